/*
 * Cuts URLs into parts, resolves one URL against another and walks attribute text, by scanning C
 * strings and copying the pieces out. CombineURL runs both URLs through SplitURL, takes the base
 * path's directory from DirectoryOf and glues the parts together again. DirectoryOf keeps its
 * result in one static buffer, so a result has to be used or copied before the next call.
 * ReadAttribute is called repeatedly, its cursor carrying the position from one item to the next.
 */
#include "base/URLUtil.h"

#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// ReadAttribute relies on the null test too: a caller may pass null for a name or value it does
// not want.
void Set(RefString* out, const char* p, size_t n) {
    if (out) *out = RefString(p, static_cast<unsigned>(n));
}

// isalpha is undefined for negative values other than EOF, so a char goes through unsigned char
// first.
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

}  // namespace

int SplitURL(const char* text, RefString* scheme, RefString* host, RefString* port,
             RefString* path, RefString* fragment) {
    if (!text || !*text) {
        Set(scheme, "", 0);
        Set(host, "", 0);
        Set(port, "", 0);
        Set(path, "", 0);
        Set(fragment, "", 0);
        return 0;
    }
    const char* rest = text;
    // The first of these marks decides: a ':' ends a scheme only when no '/', '?' or '#' comes
    // before it, so "a/b:c" has no scheme.
    size_t s = std::strcspn(text, "#/:?");
    if (text[s] == ':') {
        Set(scheme, text, s);
        rest = text + s + 1;
    } else {
        Set(scheme, "", 0);
    }

    if (rest[0] == '/' && rest[1] == '/') {
        const char* authority = rest + 2;
        // The authority also ends at a query or fragment, so a ':' inside
        // them is not taken for a port.
        size_t n = std::strcspn(authority, "/?#");
        const char* colon = static_cast<const char*>(std::memchr(authority, ':', n));
        if (colon) {
            Set(host, authority, colon - authority);
            Set(port, colon + 1, authority + n - colon - 1);
        } else {
            Set(host, authority, n);
            Set(port, "", 0);
        }
        const char* end = authority + n;
        if (*end == 0) {
            Set(path, "", 0);
            Set(fragment, "", 0);
            return 1;
        }
        // The '/' after the host is dropped, but a '?' or '#' stays: the query then begins the
        // path, and the search below still finds the fragment.
        rest = *end == '/' ? end + 1 : end;
    } else {
        Set(host, "", 0);
        Set(port, "", 0);
    }

    const char* hash = std::strchr(rest, '#');
    if (hash) {
        Set(path, rest, hash - rest);
        Set(fragment, hash + 1, std::strlen(hash + 1));
    } else {
        Set(path, rest, std::strlen(rest));
        Set(fragment, "", 0);
    }
    return 1;
}

RefString CombineURL(RefString* result, const RefString& base, const RefString& url) {
    RefString rel = url.Replace('\\', '/');
    RefString out;
    RefString relScheme, relHost, relPort, relPath, relFragment;
    RefString bScheme, bHost, bPort, bPath, bFragment;
    // The order matters: the first call fills the rel parts that the later tests and branches
    // read. An empty url, a url with a scheme or an empty base gives url back with just its
    // backslashes turned.
    if (!SplitURL(rel.Text(), &relScheme, &relHost, &relPort, &relPath, &relFragment) ||
        !relScheme.IsEmpty() ||
        !SplitURL(base.Text(), &bScheme, &bHost, &bPort, &bPath, &bFragment)) {
        out = rel;
    } else if (rel.Text()[0] == '/' && rel.Text()[1] == '/') {
        // A network-path reference keeps its own host and takes the base's scheme.
        out = bScheme.IsEmpty() ? rel : bScheme + ":" + rel;
    } else {
        std::string joined;
        char first = rel.Text()[0];
        if (first == '/') {
            joined.assign(relPath.Text() + (relPath.IsEmpty() ? 0 : 1));
        } else if (first == '~') {
            joined.assign(relPath.Text());
        } else {
            const char* d = DirectoryOf(bPath.Text());
            if (!d) {
                joined.assign(relPath.Text());
            } else {
                std::string dir(d);
                const char* p = relPath.Text();
                // Each "../" takes one directory off the end: from "a/b", "../d" gives "a" and
                // then "a/d". Once dir is empty, further ones are dropped without effect.
                while (std::strncmp(p, "../", 3) == 0) {
                    size_t slash = dir.rfind('/');
                    dir.resize(slash == std::string::npos ? 0 : slash);
                    p += 3;
                }
                if (*p == '/') ++p;
                // The '/' after the host is added below, so an empty dir must not bring another.
                if (dir.empty()) {
                    joined.assign(p);
                } else {
                    joined = dir;
                    joined += '/';
                    joined += p;
                }
            }
        }
        std::string r(bScheme.Text());
        r += ':';
        if (strcasecmp(bScheme.Text(), "mailto") != 0) r += "//";
        r += bHost.Text();
        if (!bPort.IsEmpty()) {
            r += ':';
            r += bPort.Text();
        }
        r += '/';
        r += joined;
        if (!relFragment.IsEmpty()) {
            r += '#';
            r += relFragment.Text();
        }
        out = RefString(r.c_str());
    }
    // Written last, so result may point to base or url themselves.
    if (result) *result = out;
    return out;
}

const char* DirectoryOf(const char* path) {
    // Grows with the path instead of truncating it.
    static std::string buffer;
    if (!path || !*path) return nullptr;
    // Copied before the buffer changes, so path may be the result of an earlier call.
    std::string copy(path);
    size_t sep = copy.find_last_of("/\\");
    // A separator at the very start gives "", not null: "/x" has a directory, "x" has none.
    if (sep != std::string::npos) {
        copy.resize(sep);
        buffer.swap(copy);
        return buffer.c_str();
    }
    if (IsLetter(copy[0]) && copy[1] == ':') {
        buffer.assign(1, copy[0]);
        buffer += ":.";
        return buffer.c_str();
    }
    return nullptr;
}

int ReadAttribute(const char** cursor, RefString* name, RefString* value) {
    if (!cursor || !*cursor) {
        Set(name, "", 0);
        Set(value, "", 0);
        return 0;
    }
    const char* p = *cursor;
    while (*p == ' ') ++p;
    if (!*p) {
        *cursor = p;
        Set(name, "", 0);
        Set(value, "", 0);
        return 0;
    }
    const char* start = p;
    while (*p && *p != '=' && *p != ' ' && *p != ',') ++p;
    Set(name, start, p - start);
    if (!*p) {
        *cursor = p;
        Set(value, "", 0);
        return 1;
    }
    while (*p == ' ' || *p == ',') ++p;
    // Blanks may stand before the '='. Anything else here is the next item, so in "a b=1" the
    // cursor stops at b and a gets an empty value.
    if (*p != '=') {
        *cursor = p;
        Set(value, "", 0);
        return 1;
    }
    while (*p == '=' || *p == ' ') ++p;
    if (!*p) {
        *cursor = p;
        Set(value, "", 0);
        return 1;
    }
    // Pages quote with either mark; a value quoted with apostrophes that kept
    // them would be a link nobody can follow.
    char stop = ' ';
    if (*p == '"' || *p == '\'') {
        stop = *p;
        ++p;
    }
    // An unquoted value runs to the next blank, commas included: "c=0,0,9,9 d" gives 0,0,9,9. A
    // quoted one without its closing mark runs to the end of the text.
    start = p;
    while (*p && *p != stop) ++p;
    const char* end = p;
    if (*p && *p == stop && stop != ' ') ++p;
    while (*p == ' ' || *p == ',') ++p;
    *cursor = p;
    Set(value, start, end - start);
    return 1;
}

int ReadAttribute(char** cursor, RefString* name, RefString* value) {
    if (!cursor) return ReadAttribute(static_cast<const char**>(nullptr), name, value);
    // The const overload works on a copy of the pointer, as a char** does not convert to a const
    // char**. A null text passes through and stays null.
    const char* p = *cursor;
    int r = ReadAttribute(&p, name, value);
    *cursor = const_cast<char*>(p);
    return r;
}
