/*
 * Rewrites a message body so that markup which would act outside it shows as plain text, by
 * turning the "<" of such a tag into "&lt;". One forward scan copies text, tags and closed
 * comments to the output and decides at each "<" whether it may stay. The name helpers compare tag
 * names without regard to case, and the finders remember earlier searches. Those memories are
 * valid only because the scan position never moves back.
 */
#include "app/MailBody.h"

#include <cctype>
#include <initializer_list>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Only name is uppercased, so what has to be given in capitals; one with a lowercase letter would
// match nothing.
bool NameIs(const std::string& name, const char* what) {
    size_t n = std::strlen(what);
    if (name.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != what[i]) return false;
    return true;
}

bool NameIn(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (NameIs(name, n)) return true;
    return false;
}

// Where "</name" (any case, then a character that ends a name) begins in
// text from at, or npos.
size_t FindEndTag(const std::string& text, size_t at, const std::string& name) {
    for (size_t p = text.find("</", at); p != std::string::npos; p = text.find("</", p + 1)) {
        // Any later "</" stands even nearer the end, so it could not hold the name either.
        if (p + 2 + name.size() > text.size()) return std::string::npos;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
            same = std::toupper(static_cast<unsigned char>(text[p + 2 + i])) ==
                   std::toupper(static_cast<unsigned char>(name[i]));
        if (!same) continue;
        size_t after = p + 2 + name.size();
        // The next character must not lengthen the name: for "XMP", "</xmp>" counts and so does
        // "</xmp" at the very end, but "</xmpx>" does not.
        if (after == text.size() || !std::isalnum(static_cast<unsigned char>(text[after]))) return p;
    }
    return std::string::npos;
}

// Does the tag text (between "<" and ">") name an anchor?
bool HasNameAttribute(const std::string& tag) {
    // Starts at 1 because the word needs white space before it: "a name=x" matches at 2, while "a
    // rename=x" does not match.
    for (size_t i = 1; i + 4 <= tag.size(); ++i) {
        if (!std::isspace(static_cast<unsigned char>(tag[i - 1]))) continue;
        std::string word = tag.substr(i, 4);
        if (!NameIs(word, "NAME")) continue;
        size_t after = i + 4;
        while (after < tag.size() && std::isspace(static_cast<unsigned char>(tag[after]))) ++after;
        if (after < tag.size() && tag[after] == '=') return true;
    }
    return false;
}

// The next place of a fixed text at or after a position, remembered while
// the positions asked for do not pass it: a body of many tags is searched
// once over, not once per tag.
class NextFinder {
public:
    NextFinder(const std::string& t, std::string w) : text(t), what(std::move(w)) {}
    size_t From(size_t at) {
        // Once known is set, npos means that none is left, which stays true for every later
        // position, so the text is not searched again.
        if (!known || (found != std::string::npos && found < at)) {
            found = text.find(what, at);
            known = true;
        }
        return found;
    }

private:
    // A reference, not a copy: the string must outlive the finder and stay unchanged, or found
    // would point to the wrong place.
    const std::string& text;
    std::string what;
    size_t found = std::string::npos;
    bool known = false;
};

}  // namespace

std::string MailBodyHtml(const char* body) {
    std::string text = body ? body : "";
    std::string out;
    out.reserve(text.size() + 64);
    NextFinder tagEnd(text, ">"), commentStart(text, "!--"), commentEnd(text, "-->");
    // Per raw-text name, the end tag found last (npos: none further on).
    std::vector<std::pair<std::string, size_t>> endTags;
    // Tells whether name has an end tag at or after from. A remembered position still ahead
    // answers at once, one already passed is searched for anew, and npos is final. Names are
    // stored in capitals so that "xmp" and "XMP" share one entry.
    auto closedAfter = [&](const std::string& name, size_t from) {
        std::string upper;
        for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (auto& e : endTags) {
            if (e.first != upper) continue;
            if (e.second == std::string::npos) return false;
            if (e.second >= from) return true;
            e.second = FindEndTag(text, from, upper);
            return e.second != std::string::npos;
        }
        endTags.emplace_back(upper, FindEndTag(text, from, upper));
        return endTags.back().second != std::string::npos;
    };
    size_t at = 0;
    while (at < text.size()) {
        size_t lt = text.find('<', at);
        if (lt == std::string::npos) lt = text.size();
        out.append(text, at, lt - at);
        at = lt;
        if (at >= text.size()) break;
        unsigned char next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
        // A "<" before a space, a digit or the end of the text starts no tag and stays as it is,
        // as in "a < b".
        if (!std::isalpha(next) && next != '#' && next != '!' && next != '/') {
            out += '<';
            ++at;
            continue;
        }
        size_t gt = tagEnd.From(at + 1);
        size_t comment = commentStart.From(at + 1);
        if (comment != std::string::npos && (gt == std::string::npos || comment < gt)) {
            // A comment runs to its "-->", whatever stands between.
            size_t end = commentEnd.From(comment + 3);
            if (end == std::string::npos) {
                out += "&lt;";
                ++at;
                continue;
            }
            // In "<!-- a > b -->x" the ">" at 7 does not end the comment: "-->" is found at 11, 14
            // characters are copied and the scan goes on at the "x".
            out.append(text, at, end + 3 - at);
            at = end + 3;
            continue;
        }
        // Without its own ">" the tag would run on into the markup that the mail page writes after
        // the body.
        if (gt == std::string::npos) {
            out += "&lt;";
            ++at;
            continue;
        }
        std::string tag = text.substr(at + 1, gt - at - 1);
        size_t nameEnd = 0;
        while (nameEnd < tag.size() && std::isalnum(static_cast<unsigned char>(tag[nameEnd]))) ++nameEnd;
        std::string name = tag.substr(0, nameEnd);
        bool pageWide = NameIn(name, {"META", "BASE", "FRAMESET", "FRAME", "BODY", "WSML"}) ||
                        (NameIs(name, "A") && HasNameAttribute(tag));
        bool unclosed = NameIn(name, {"PLAINTEXT", "COMMENT", "SCRIPT", "NOFRAMES", "TITLE", "XMP", "LISTING",
                                      "TEXTAREA", "SELECT"}) &&
                        !closedAfter(name, gt + 1);
        if (pageWide || unclosed) {
            // Only the "<" is passed, and the rest is scanned again as text, so a further "<" in
            // it is judged by itself. An unclosed "<title>x" comes out as "&lt;title>x".
            out += "&lt;";
            ++at;
            continue;
        }
        out.append(text, at, gt + 1 - at);
        at = gt + 1;
    }
    return out;
}
