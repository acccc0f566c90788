/*
 * Builds the HTML documents that layout is measured on, and counts the distinct words in one.
 * Generated and Zipf make theirs from syllables with seeded generators, while RealText gathers
 * text files and pages from a directory tree and falls back on Zipf when they are too few. The
 * builders append whole blocks until the document reaches the target size, so a result is usually
 * somewhat longer than asked. Each draw advances the generator that a document shares throughout,
 * so adding, dropping or moving one changes all the text after it.
 */
#include "bench/corpus/LayoutCorpus.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace benchcorpus {

namespace {

// A fixed linear congruential generator: the same documents on every run.
class Random {
public:
    explicit Random(unsigned seed) : state_(seed) {}
    // The low bits of such a generator repeat after short periods, so the lowest eight are dropped
    // and the next 24 returned.
    unsigned Next() {
        state_ = state_ * 1103515245u + 12345u;
        return (state_ >> 8) & 0xFFFFFF;
    }
    // n must be above 0, as it is the divisor.
    int Below(int n) { return (int)(Next() % (unsigned)n); }
    // The half keeps the result strictly between 0 and 1, as Next() stays below 16777216, which is
    // 2^24.
    double Unit() { return (Next() + 0.5) / 16777216.0; }

private:
    unsigned state_;
};

// The order and number of syllables are part of the generated documents: a change here changes
// their words.
const char* const kSyllables[] = {"ka", "lo", "mi", "ne", "ta", "ri", "su", "be", "do", "fa",
                                  "gi", "ho", "ju", "pe", "qua", "sto", "ver", "wan", "xi", "zel"};
constexpr int kSyllableCount = sizeof kSyllables / sizeof kSyllables[0];

// Duplicates stay in: a one-syllable word has just 20 spellings, so the 3000 entries hold fewer
// distinct words. About one entry in 40 gets a hyphen and another syllable.
std::vector<std::string> SmallVocabulary(Random& r) {
    std::vector<std::string> words;
    for (int i = 0; i < 3000; ++i) {
        std::string w;
        int n = 1 + r.Below(4);
        for (int s = 0; s < n; ++s) w += kSyllables[r.Below(kSyllableCount)];
        if (r.Below(40) == 0) w += "-" + std::string(kSyllables[r.Below(kSyllableCount)]);
        words.push_back(w);
    }
    return words;
}

// Frequent words come first, as in natural text.
const std::string& SmallWord(Random& r, const std::vector<std::string>& words) {
    unsigned a = (unsigned)r.Below(1000), b = (unsigned)r.Below(1000);
    // The product reaches 998001 and is wrapped to the vocabulary: with 3000 words, 50 and 70 give
    // 3500 and so index 500. A zero in either draw gives index 0. The reference lasts as long as
    // the vector does.
    return words[(a * b) % words.size()];
}

// count is the number of turns, not of words: a link takes a second word within its turn. The
// vocabulary holds only letters and hyphens, so nothing needs escaping.
std::string Sentence(Random& r, const std::vector<std::string>& words, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        if (i) s += ' ';
        // Four of the 60 values add something, so about one turn in 15 has a link, bold, italics
        // or an entity.
        int markup = r.Below(60);
        const std::string& w = SmallWord(r, words);
        if (markup == 0)
            s += "<A HREF=\"page" + std::to_string(r.Below(500)) + ".html\">" + w + " " + SmallWord(r, words) + "</A>";
        else if (markup == 1)
            s += "<B>" + w + "</B>";
        else if (markup == 2)
            s += "<I>" + w + "</I>";
        else if (markup == 3)
            s += w + " &amp;";
        else
            s += w;
    }
    return s;
}

void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '\0' || c == '\f') out += ' ';
        else out += c;
    }
}

// Paragraphs are separated by lines holding nothing but blanks.
void AppendParagraphs(std::string& doc, std::string_view text) {
    // "a\nb\n\nc" becomes "<P>a\nb\n<P>c\n": the tag comes with the first line after a gap, so
    // several blank lines in a row make no empty paragraphs.
    size_t i = 0;
    bool open = false;
    while (i < text.size()) {
        size_t end = text.find('\n', i);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(i, end - i);
        bool blank = line.find_first_not_of(" \t\r") == std::string_view::npos;
        if (blank) {
            open = false;
        } else {
            if (!open) doc += "<P>";
            open = true;
            AppendEscaped(doc, line);
            doc += '\n';
        }
        i = end + 1;
    }
}

bool ReadGzip(const std::string& path, std::string* out) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) out->append(buf, (size_t)n);
    // gzread gives 0 at the end of the data and -1 on an error; what was read before an error
    // stays in out, so the caller has to heed the result.
    bool ok = n == 0;
    gzclose(f);
    return ok;
}

bool ReadPlain(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Text, not a binary or markup file: no NUL, few control bytes, and not HTML.
bool LooksLikeText(const std::string& s) {
    if (s.size() < 64) return false;
    size_t control = 0;
    // The size test above keeps the sample from being empty.
    size_t sample = std::min<size_t>(s.size(), 8192);
    for (size_t i = 0; i < sample; ++i) {
        unsigned char c = (unsigned char)s[i];
        if (c == 0) return false;
        if (c < 32 && c != '\n' && c != '\r' && c != '\t' && c != '\f') ++control;
    }
    // More than one control byte in a hundred refuses the file: of 8192 bytes, 81 pass and 82 do
    // not. Bytes from 128 up are not counted, so accented text passes.
    if (control * 100 > sample) return false;
    std::string head = s.substr(0, 512);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return (char)std::tolower(c); });
    return head.find("<html") == std::string::npos && head.find("<!doctype") == std::string::npos &&
           head.find("<?xml") == std::string::npos;
}

bool IsHtmlName(const std::string& name) {
    // The .gz comes off first, so "index.html.gz" counts as a page. Case matters: "INDEX.HTML"
    // does not.
    std::string_view n(name);
    if (n.ends_with(".gz")) n.remove_suffix(3);
    return n.ends_with(".html") || n.ends_with(".htm");
}

// The markup between a real page's BODY tags (the whole text where it has
// none), so that a manual is laid out with its own headings, lists, tables
// and links; empty for a page too short to count.
std::string HtmlBody(const std::string& page) {
    // Lowering keeps the length, so positions found in the copy hold in page.
    std::string lower(page);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return (char)std::tolower(c); });
    size_t start = lower.find("<body");
    start = start == std::string::npos ? 0 : lower.find('>', start);
    if (start == std::string::npos) return "";
    // 0 means that there is no BODY tag; the '>' of a real one lies further on, and the body
    // begins just after it.
    if (start) ++start;
    size_t end = lower.rfind("</body");
    // The second test also keeps the subtraction below from wrapping around.
    if (end == std::string::npos || end < start) end = page.size();
    if (end - start < 256 || page.find('\0') != std::string::npos) return "";
    return page.substr(start, end - start);
}

// Names with an unlisted ending or none at all pass, and LooksLikeText then judges them by
// content.
bool IsDocumentName(const std::string& name) {
    if (IsHtmlName(name)) return true;
    static const char* const skipped[] = {".png", ".jpg", ".gif", ".svg", ".pdf", ".css",
                                          ".js",   ".xml", ".ico", ".json", ".py", ".c", ".h", ".sh"};
    for (const char* s : skipped) {
        std::string_view suffix(s);
        std::string_view n(name);
        if (n.ends_with(suffix) || (n.ends_with(".gz") && n.substr(0, n.size() - 3).ends_with(suffix))) return false;
    }
    return true;
}

}  // namespace

std::string Generated(size_t target) {
    Random r(20261227);
    std::vector<std::string> words = SmallVocabulary(r);
    std::string doc = "<HTML><HEAD><TITLE>Generated</TITLE></HEAD><BODY>\n";
    int section = 0;
    // The size is tested between sections only, so no element is cut in the middle. A target no
    // longer than the opening tags gives an empty body.
    while (doc.size() < target) {
        doc += "<H2>" + std::to_string(++section) + " " + Sentence(r, words, 3 + r.Below(5)) + "</H2>\n";
        int paragraphs = 2 + r.Below(4);
        for (int p = 0; p < paragraphs; ++p) doc += "<P>" + Sentence(r, words, 40 + r.Below(120)) + "\n";
        switch (r.Below(4)) {
        case 0: {
            // Drawn once and kept, so that the closing tag matches the opening one.
            bool ordered = r.Below(2);
            doc += ordered ? "<OL>\n" : "<UL>\n";
            int items = 3 + r.Below(6);
            for (int i = 0; i < items; ++i) doc += "<LI>" + Sentence(r, words, 5 + r.Below(25)) + "\n";
            doc += ordered ? "</OL>\n" : "</UL>\n";
            break;
        }
        case 1: {
            doc += "<PRE>\n";
            int lines = 4 + r.Below(12);
            for (int i = 0; i < lines; ++i) {
                // Up to seven leading blanks, and two after each word: PRE keeps such runs, which
                // ordinary text would collapse.
                std::string line((size_t)r.Below(8), ' ');
                for (int k = 0; k < 6; ++k) line += SmallWord(r, words) + "  ";
                doc += line + "\n";
            }
            doc += "</PRE>\n";
            break;
        }
        case 2:
            doc += "<H3>" + Sentence(r, words, 4) + "</H3>\n<P>" + Sentence(r, words, 30) + "\n";
            break;
        default:
            doc += "<BLOCKQUOTE>" + Sentence(r, words, 50) + "</BLOCKQUOTE>\n";
            break;
        }
    }
    doc += "</BODY></HTML>\n";
    return doc;
}

std::string RealText(size_t target, const std::string& docRoot, std::string* source) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code ec;
    // The error_code forms keep the walk from throwing. A docRoot that cannot be opened gives no
    // files and so leads to the Zipf text; an error on the way ends the walk with the files found
    // so far.
    for (fs::recursive_directory_iterator it(docRoot, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        // is_regular_file follows links, so the second test is what leaves out a link to a file.
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        std::string name = it->path().filename().string();
        if (IsDocumentName(name)) files.push_back(it->path().string());
    }
    // Directory order is unspecified; sorting gives the same document for an unchanged tree.
    std::sort(files.begin(), files.end());
    // Text files and pages by turns, so that both kinds fill either size.
    std::vector<std::string> pages, texts;
    for (std::string& f : files) (IsHtmlName(f) ? pages : texts).push_back(std::move(f));
    files.clear();
    // With texts t1, t2, t3 and one page p1 the order is t1, p1, t2, t3: the longer list simply
    // runs on when the other ends.
    for (size_t i = 0; i < std::max(pages.size(), texts.size()); ++i) {
        if (i < texts.size()) files.push_back(texts[i]);
        if (i < pages.size()) files.push_back(pages[i]);
    }

    std::string doc = "<HTML><HEAD><TITLE>Documentation</TITLE></HEAD><BODY>\n";
    std::unordered_set<size_t> seen;
    size_t used = 0, usedHtml = 0;
    for (const std::string& path : files) {
        if (doc.size() >= target) break;
        std::string text;
        bool ok = path.ends_with(".gz") ? ReadGzip(path, &text) : ReadPlain(path, &text);
        bool html = IsHtmlName(path);
        if (html) text = HtmlBody(text);
        if (!ok || (html ? text.empty() : !LooksLikeText(text))) continue;
        // Copies of a file under other names count once. The hash is of the whole text, so this
        // has to come before the cut below.
        if (!seen.insert(std::hash<std::string>()(text)).second) continue;
        // A page cut short would leave its tables and lists open for the rest.
        if (!html && doc.size() + text.size() > target + target / 8) text.resize(target + target / 8 - doc.size());
        doc += "<H2>";
        AppendEscaped(doc, path);
        doc += "</H2>\n";
        if (html) {
            doc += text;
            doc += "\n";
            ++usedHtml;
        } else {
            AppendParagraphs(doc, text);
        }
        ++used;
    }
    // What was gathered is then thrown away, not topped up, so a document is either real text or
    // Zipf text, and source says which.
    if (doc.size() < target) {
        if (source) *source = "Zipf vocabulary of 120000 words (too little text under " + docRoot + ")";
        return Zipf(target, 120000);
    }
    doc += "</BODY></HTML>\n";
    if (source)
        *source = std::to_string(used) + " files under " + docRoot + " (" + std::to_string(usedHtml) +
                  " of them pages with their markup)";
    return doc;
}

std::string Zipf(size_t target, size_t wordCount) {
    Random r(5150);
    std::vector<std::string> words;
    words.reserve(wordCount);
    std::unordered_set<std::string> taken;
    // Unlike SmallVocabulary, this keeps a word only once. One to five syllables form at most
    // 3368420 strings, so wordCount has to stay well below that for the loop to end, and be at
    // least 1 for draw to have a word.
    while (words.size() < wordCount) {
        std::string w;
        int n = 1 + r.Below(5);
        for (int s = 0; s < n; ++s) w += kSyllables[r.Below(kSyllableCount)];
        if (taken.insert(w).second) words.push_back(w);
    }
    // Cumulative Zipf weights 1/rank; a uniform draw finds its rank by search.
    std::vector<double> cumulative(wordCount);
    double sum = 0;
    // For three words the sums are 1, 1.5 and about 1.83. A draw of 1.2 finds 1.5 and so the
    // second word, while the first gets all draws up to 1, more than half of them.
    for (size_t i = 0; i < wordCount; ++i) cumulative[i] = sum += 1.0 / (double)(i + 1);
    auto draw = [&]() -> const std::string& {
        double u = r.Unit() * sum;
        size_t i = (size_t)(std::lower_bound(cumulative.begin(), cumulative.end(), u) - cumulative.begin());
        return words[std::min(i, wordCount - 1)];
    };
    std::string doc = "<HTML><HEAD><TITLE>Zipf</TITLE></HEAD><BODY>\n";
    int section = 0;
    while (doc.size() < target) {
        doc += "<H2>Section " + std::to_string(++section) + "</H2>\n";
        // The count is drawn once, in the loop's first part; in the condition it would be drawn
        // anew on each pass.
        for (int p = 0, n = 2 + r.Below(6); p < n; ++p) {
            doc += "<P>";
            for (int k = 0, m = 20 + r.Below(150); k < m; ++k) {
                // A full stop and a line break come after every twelfth word, a blank between the
                // others.
                if (k) doc += (k % 12 == 0) ? ".\n" : " ";
                doc += draw();
            }
            doc += ".\n";
        }
    }
    doc += "</BODY></HTML>\n";
    return doc;
}

// Words are split at tags and white space only, so case and punctuation count: "ka", "Ka" and
// "ka." are three words. The views point into html, which saves copying each word.
size_t DistinctWords(const std::string& html) {
    std::unordered_set<std::string_view> words;
    size_t i = 0, n = html.size();
    while (i < n) {
        char c = html[i];
        if (c == '<') {
            size_t end = html.find('>', i);
            // A '<' that is never closed ends the count, as the rest is taken for a tag.
            i = end == std::string::npos ? n : end + 1;
            continue;
        }
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < n && html[i] != ' ' && html[i] != '\n' && html[i] != '\t' && html[i] != '\r' && html[i] != '<') ++i;
        words.insert(std::string_view(html).substr(start, i - start));
    }
    return words.size();
}

}  // namespace benchcorpus
