/*
 * Turns file names and URLs into decisions and into small generated pages, using little more than
 * the strings passed in; the exceptions are the working directory and a stat of the file system.
 * Comparison ignoring ASCII case underlies the scheme and extension tests. File URLs are taken
 * apart by cutting the fragment and then decoding escapes, and built by encoding the bytes that
 * would be misread, so an absolute path survives the trip both ways. The page builders escape
 * their text and attribute values separately, because the two places follow different rules. No
 * state is kept between calls.
 */
#include "engine/view/wxHtmlNavigation.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>

namespace {

// Folds ASCII letters alone, so the result doesn't depend on the locale and bytes above ASCII
// compare exactly.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

bool HasPrefixIgnoringCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix)
        if (!*text || Lower(*text) != Lower(*prefix)) return false;
    return true;
}

bool ExtensionIn(const std::string& ext, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (SameTextIgnoringCase(ext.c_str(), n)) return true;
    return false;
}

bool IsHtmlExtension(const std::string& ext) {
    return ExtensionIn(ext, {".htm", ".html", ".sht", ".shtml", ".wsml"});
}

}  // namespace

// Null counts as empty text. The loop stops at the shorter text's end, so the last comparison is
// true only when both ended together: "ab" and "abc" differ there.
bool SameTextIgnoringCase(const char* a, const char* b) {
    if (!a) a = "";
    if (!b) b = "";
    for (; *a && *b; ++a, ++b)
        if (Lower(*a) != Lower(*b)) return false;
    return *a == *b;
}

// The search for the dot starts after the last slash, so "/a.b/readme" gives "" and "x.tar.gz"
// gives ".gz". The dot is part of the result, as the extension lists expect.
std::string LastComponentExtension(const char* fileName) {
    if (!fileName) return {};
    const char* component = std::strrchr(fileName, '/');
    component = component ? component + 1 : fileName;
    const char* dot = std::strrchr(component, '.');
    return dot ? std::string(dot) : std::string();
}

// A name without an extension, or with .txt, counts as a page here; IsPlainTextFileName is what
// separates those from HTML.
LocalFileKind ClassifyLocalFile(const char* fileName) {
    std::string ext = LastComponentExtension(fileName);
    if (ext.empty() || IsHtmlExtension(ext) || SameTextIgnoringCase(ext.c_str(), ".txt")) return LocalFileKind::Page;
    if (ExtensionIn(ext, {".gif", ".bmp", ".xpm", ".jpg", ".png"})) return LocalFileKind::Image;
    if (ExtensionIn(ext, {".wav"})) return LocalFileKind::Sound;
    if (ExtensionIn(ext, {".avi"})) return LocalFileKind::Video;
    return LocalFileKind::Other;
}

bool IsPlainTextFileName(const char* fileName) {
    return !IsHtmlExtension(LastComponentExtension(fileName));
}

bool FileURLToPath(const char* url, std::string* path) {
    if (!url || !HasPrefixIgnoringCase(url, "file:")) return false;
    const char* rest = url + 5;
    if (rest[0] == '/' && rest[1] == '/') {
        // Skips the nine letters of "localhost" but keeps the slash after it, which begins the
        // path.
        rest += 2;
        // Only the local machine may be named as the authority.
        if (HasPrefixIgnoringCase(rest, "localhost/")) rest += 9;
        else if (*rest != '/') return false;
    }
    // The fragment is cut before decoding, so an encoded "%23" remains a '#' in the file name.
    const char* end = std::strchr(rest, '#');
    std::string p;
    if (!PercentDecode(end ? std::string(rest, end) : std::string(rest), &p)) return false;
    // The shortest path accepted is a slash and one more character; *path is written only on
    // success.
    if (p.size() < 2 || p[0] != '/') return false;
    *path = p;
    return true;
}

std::string PathToFileURL(const std::string& absolutePath) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    url.reserve(url.size() + absolutePath.size());
    for (char ch : absolutePath) {
        // Unsigned, so that a byte above ASCII yields indexes 0 to 15 below: 0xC3 becomes "%C3".
        unsigned char c = (unsigned char)ch;
        // '#' would start a fragment, '%' an escape, '?' a query; blanks,
        // controls, quotes, angle brackets and bytes above ASCII cannot stand
        // in a URL as they are.
        bool plain = c > ' ' && c < 0x7F && c != '%' && c != '#' && c != '?' && c != '"' && c != '<' && c != '>';
        if (plain) {
            url += ch;
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

// Decodes in a single pass, so "%2541" becomes "%41" and not "A". On failure *decoded is left as
// it was.
bool PercentDecode(const std::string& text, std::string* decoded) {
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        int high = -1, low = -1;
        if (text[i] == '%' && i + 2 < text.size()) {
            high = hex(text[i + 1]);
            low = hex(text[i + 2]);
        }
        if (high < 0 || low < 0) {
            out += text[i];
            continue;
        }
        char c = (char)(high * 16 + low);
        if (c == 0) return false;  // no file name holds a NUL
        out += c;
        // Skips the two digits; the loop's own step passes the '%'.
        i += 2;
    }
    *decoded = out;
    return true;
}

std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (ec) return path;
    // Resolves "." and ".." by text alone, without following symbolic links: "/home/u/../x.html"
    // becomes "/home/x.html".
    return p.lexically_normal().string();
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsInlineScheme(const char* scheme) {
    return SameTextIgnoringCase(scheme, "file") || SameTextIgnoringCase(scheme, "http") ||
           SameTextIgnoringCase(scheme, "https") || SameTextIgnoringCase(scheme, "ftp");
}

std::string EscapeHtmlText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// '%' passes through unchanged, so escapes already in a URL are not encoded twice.
std::string EscapeHtmlAttribute(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '<': out += "%3C"; break;
            case '>': out += "%3E"; break;
            case '"': out += "%22"; break;
            default: out += c;
        }
    }
    return out;
}

std::string MediaWrapperPage(LocalFileKind kind, const std::string& resolvedURL, const std::string& baseURL,
                             bool projectMode) {
    if (kind != LocalFileKind::Image && kind != LocalFileKind::Sound && kind != LocalFileKind::Video) return "";
    std::string title = EscapeHtmlText(resolvedURL);
    if (projectMode) return kind == LocalFileKind::Image ? "<HTML><TITLE>" + title + "</TITLE></HTML>" : "";
    const char* body = kind == LocalFileKind::Sound   ? "<BODY><BGSOUND src="
                       : kind == LocalFileKind::Video ? "<BODY><IMG dynsrc="
                                                      : "<BODY><IMG src=";
    // The body strings stop at "src=", so the opening quote is added here.
    return "<HEAD><TITLE>" + title + "</TITLE></HEAD>" + body + "\"" + EscapeHtmlAttribute(baseURL) +
           "\"></BODY>";
}

std::string DroppedFilesPage(const std::vector<std::string>& paths) {
    std::string page;
    for (const std::string& p : paths)
        page += "<IMG src=\"" + EscapeHtmlAttribute(PathToFileURL(p)) + "\"> " + EscapeHtmlText(p) + "<P>";
    return page;
}

std::string ProposedFileNameOf(const std::string& url) {
    size_t slash = url.rfind('/');
    std::string last = slash == std::string::npos ? url : url.substr(slash + 1);
    return last.find('.') != std::string::npos ? last : std::string();
}
