/*
 * Turns cache index entries and file-root records into single lines of blank-separated words and
 * back, and reads or replaces the text files that hold such lines. The encoders refuse a field
 * that splitting at blanks would not give back, so a line they accept splits into the word count
 * the decoders insist on. Encoders and decoders leave the caller's output untouched when they
 * return false. Nothing here keeps state between calls.
 */
#include "app/CacheIndex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "base/RefString.h"

namespace {

bool HasSpace(const std::string& s) {
    for (unsigned char c : s)
        if (std::isspace(c)) return true;
    return false;
}

// A field that sscanf's "%s" would read back unchanged.
bool Carries(const std::string& s) { return !s.empty() && !HasSpace(s) && s.find('\0') == std::string::npos; }

std::string Escaped(const std::string& s) {
    RefString r(s.c_str(), static_cast<unsigned>(s.size()));
    RefString e = r.EscapeBlanks();
    return std::string(e.Text(), static_cast<size_t>(e.Length()));
}

// Undoes Escaped on a date field after the line has been split; unescaping earlier would let its
// blanks break the split.
std::string Unescaped(const std::string& s) {
    RefString r(s.c_str(), static_cast<unsigned>(s.size()));
    RefString u = r.UnescapeBlanks();
    return std::string(u.Text(), static_cast<size_t>(u.Length()));
}

// Digits only, and small enough for an unsigned long.
bool UnsignedNumber(const std::string& s, unsigned long* value) {
    // The largest 64-bit value, 18446744073709551615, has 20 digits; a larger 20-digit number gets
    // past this test and is caught by ERANGE below. Checking for digits first matters because
    // strtoul itself accepts a sign and would wrap "-1" to a huge value.
    if (s.empty() || s.size() > 20) return false;
    for (unsigned char c : s)
        if (!std::isdigit(c)) return false;
    // strtoul sets errno only on failure, so an old ERANGE would otherwise reject a good number.
    errno = 0;
    unsigned long v = std::strtoul(s.c_str(), nullptr, 10);
    if (errno == ERANGE) return false;
    *value = v;
    return true;
}

bool IntNumber(const std::string& s, int* value) {
    size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    // Refuses an empty string and a lone sign; 11 characters are just enough for "-2147483648".
    if (i == s.size() || s.size() > 11) return false;
    for (size_t k = i; k < s.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
    long v = std::strtol(s.c_str(), nullptr, 10);
    if (v < -2147483647L - 1 || v > 2147483647L) return false;
    *value = static_cast<int>(v);
    return true;
}

// Runs of blanks count as one separator, so "a  b" gives two words and an empty field cannot be
// represented.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

}  // namespace

bool EncodeIndexLine(const IndexEntry& e, IndexForm form, std::string* line) {
    std::string first, second;
    if (form == IndexForm::Numbers) {
        unsigned long fetched = 0;
        // This form holds only digits: a date in words is written as 0, and the expiry is written
        // as 0 whatever the entry holds.
        if (!UnsignedNumber(e.lastModified, &fetched)) fetched = 0;
        first = std::to_string(fetched);
        second = std::to_string(0);
    } else {
        // An empty date would drop a word from the line, so "none" takes its place; decoding
        // returns "none", not an empty string.
        first = Escaped(e.lastModified.empty() ? std::string("none") : e.lastModified);
        second = Escaped(e.expires.empty() ? std::string("none") : e.expires);
    }
    const std::string method = e.head ? "HEAD" : "GET";
    // Only the two dates are escaped, so a blank in the content type, file name or URL refuses the
    // entry.
    if (!Carries(first) || !Carries(second) || !Carries(e.contentType) || !Carries(e.localFile) || !Carries(e.url))
        return false;
    *line = first + " " + second + " " + (e.errorFlag ? "1" : "0") + " " + e.contentType + " " + method + " " +
            e.localFile + " " + e.url;
    return true;
}

bool DecodeIndexLine(const std::string& text, IndexForm form, IndexEntry* entry) {
    std::string line = text;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> w = Words(line);
    if (w.size() != 7) return false;
    IndexEntry e;
    if (form == IndexForm::Numbers) {
        unsigned long a = 0, b = 0;
        if (!UnsignedNumber(w[0], &a) || !UnsignedNumber(w[1], &b)) return false;
        e.lastModified = std::to_string(a);
        e.expires = std::to_string(b);
    } else {
        e.lastModified = Unescaped(w[0]);
        e.expires = Unescaped(w[1]);
    }
    int flag = 0;
    if (!IntNumber(w[2], &flag)) return false;
    e.errorFlag = flag != 0;
    e.contentType = w[3];
    // Any word but HEAD, in either case, is taken as GET.
    e.head = strcasecmp(w[4].c_str(), "HEAD") == 0;
    e.localFile = w[5];
    e.url = w[6];
    *entry = std::move(e);
    return true;
}

std::vector<std::string> ReadTextLines(const std::string& path) {
    std::vector<std::string> lines;
    // O_NONBLOCK keeps the open itself from waiting on a fifo before fstat can reject it;
    // O_NOFOLLOW refuses a symbolic link as the last path component.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return lines;
    struct stat st;
    // Only a plain file: a fifo or device planted there would block or never end.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return lines;
    }
    // On success the stream owns the descriptor and fclose closes both.
    FILE* f = fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        return lines;
    }
    std::string current;
    char block[4096];
    size_t n;
    bool any = false;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) {
        for (size_t i = 0; i < n; ++i) {
            if (block[i] == '\n') {
                lines.push_back(current);
                current.clear();
                any = false;
            } else {
                current += block[i];
                any = true;
            }
        }
    }
    // Keeps a last line without a newline: "a\nb" gives two lines, while "a\n" gives one.
    if (any) lines.push_back(current);
    std::fclose(f);
    return lines;
}

bool ReplaceFileAtomically(const std::string& path, const std::string& text) {
    // The temporary sits beside the target so that rename stays on one file system and readers see
    // either the old text or the new.
    std::string temporary = path + ".XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) return false;
    const char* p = text.data();
    size_t left = text.size();
    bool ok = true;
    while (ok && left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else {
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
    // close can report a delayed write error, so it comes before the rename.
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(name.data(), path.c_str()) != 0) ok = false;
    if (!ok) ::unlink(name.data());
    return ok;
}

bool EncodeFileRootLine(const FileRootLine& root, std::string* line) {
    if (!Carries(root.name) || !Carries(root.url)) return false;
    *line = root.name + " " + root.url;
    return true;
}

bool DecodeFileRootLine(const std::string& text, FileRootLine* root) {
    std::string line = text;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> w = Words(line);
    if (w.size() != 2) return false;
    root->name = w[0];
    root->url = w[1];
    return true;
}
