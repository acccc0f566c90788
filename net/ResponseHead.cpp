/*
 * Turns the lines of a response head, fed one at a time, into the fields of a ResponseHead.
 * ApplyResponseLine tries each line as a status line, then hands it to the first kHeaders entry
 * whose name begins it. The handlers share small scanners that move a cursor along the line and
 * report whether they found anything. The status line has to come first: TakeKeepAlive depends on
 * the version it stores, and TakeStatus sets a default for persistent that the Keep-Alive and
 * Connection lines then override.
 */
#include "net/ResponseHead.h"

#include "base/URLUtil.h"
#include "net/CookieStore.h"
#include "net/RequestHead.h"

#include <climits>
#include <cstring>
#include <string>
#include <strings.h>

namespace {
constexpr int kWorkBuffer = 1024;  // header values are scanned into buffers this big

// Compared by hand, so neither the locale nor a negative char matters, as they would with isspace.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void SkipSpace(const char*& p) {
    while (*p && IsSpace(*p)) ++p;
}

// "%*[^:]:" then the blanks a following " " in a scanf format skips.
bool PastColon(const char*& p) {
    // At least one byte must stand before the colon, so ":x" fails, while "Expires: 0" leaves p on
    // the "0".
    if (!*p || *p == ':') return false;
    while (*p && *p != ':') ++p;
    if (*p != ':') return false;
    ++p;
    SkipSpace(p);
    return true;
}

// "%[^stops]": at least one byte; longer runs are cut to the work buffer,
// unless whole is set (the line itself is bounded by the head's line limit).
bool Run(const char*& p, const char* stops, RefString* out, bool whole = false) {
    const char* start = p;
    while (*p && !std::strchr(stops, *p)) ++p;
    // An empty run leaves out untouched, so a default the caller put there survives.
    if (p == start) return false;
    long n = p - start;
    // Only the copy is cut, to 1023 bytes; p has already passed the whole run and stands on the
    // stop byte.
    if (!whole && n > kWorkBuffer - 1) n = kWorkBuffer - 1;
    if (out) *out = RefString(start, static_cast<unsigned>(n));
    return true;
}

// "%d", clamped instead of overflowing.
bool Int(const char*& p, int* out) {
    SkipSpace(p);
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // A failure may leave p past blanks and a sign, so a caller that wants to try again needs its
    // own copy of the cursor.
    if (!IsDigit(*p)) return false;
    long long v = 0;
    while (IsDigit(*p)) {
        // Digits stop counting once v reaches INT_MAX, which keeps v far inside a long long:
        // "99999999999" stays at 9999999999 and is then clamped to 2147483647.
        if (v < INT_MAX) v = v * 10 + (*p - '0');
        ++p;
    }
    if (v > INT_MAX) v = INT_MAX;
    *out = static_cast<int>(negative ? -v : v);
    return true;
}

// Case matters here, and p moves only when the whole text matches.
bool Literal(const char*& p, const char* text) {
    size_t n = std::strlen(text);
    if (std::strncmp(p, text, n) != 0) return false;
    p += n;
    return true;
}

bool NameIs(const char* line, const char* name) { return strncasecmp(line, name, std::strlen(name)) == 0; }

// Comma-separated tokens of a header value, each without blanks and without
// a "=argument"; true when one equals token ignoring case.
bool HasToken(const RefString& value, const char* token) {
    const char* p = value.Text();
    size_t n = std::strlen(token);
    while (*p) {
        while (*p == ' ' || *p == '\t' || *p == ',') ++p;
        const char* start = p;
        while (*p && *p != ',' && *p != '=' && *p != ' ' && *p != '\t' && *p != ';') ++p;
        // The length test keeps "chunkedx" from passing for "chunked". "no-cache=x" does match
        // "no-cache", because the token ends at the "=".
        if (static_cast<size_t>(p - start) == n && strncasecmp(start, token, n) == 0) return true;
        while (*p && *p != ',') ++p;
    }
    return false;
}

// A decimal number with nothing but blanks around it; -1 when it is not one.
long ParseLength(const char* line) {
    const char* p = std::strchr(line, ':');
    if (!p) return -1;
    ++p;
    while (*p == ' ' || *p == '\t') ++p;
    // A sign is refused as well: both "-5" and "+5" give -1.
    if (!IsDigit(*p)) return -1;
    long v = 0;
    while (IsDigit(*p)) {
        // Up to this bound v * 10 + 9 still fits in a long, so a number that is too long is
        // refused instead of overflowing.
        if (v > (LONG_MAX - 9) / 10) return -1;
        v = v * 10 + (*p++ - '0');
    }
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    // Anything but blanks after the digits spoils the number: "12, 12" gives -1.
    return *p ? -1 : v;
}

void StripSemicolon(RefString& s) {
    // The length is tested first because an empty text has no last byte to look at.
    if (s.Length() > 0 && s.Text()[s.Length() - 1] == ';') s = RefString(s, 0, static_cast<unsigned>(s.Length() - 1));
}
}  // namespace

// Both outputs are written only when version and code have been read, and the reason phrase is not
// looked at. "HTTP/1.1 200 OK" gives 1.1 and 200.
int ParseStatusLine(const char* line, float* version, int* code) {
    const char* p = line;
    if (!Literal(p, "HTTP/")) return 0;
    SkipSpace(p);
    // A locale-independent "%f": the decimal point is always '.'.
    const char* start = p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    double v = 0;
    int digits = 0;
    while (IsDigit(*p)) v = v * 10 + (*p++ - '0'), ++digits;
    if (*p == '.') {
        ++p;
        double scale = 0.1;
        while (IsDigit(*p)) v += (*p++ - '0') * scale, scale /= 10, ++digits;
    }
    // "HTTP/." has no digit at all and so is no status line.
    if (digits == 0 || p == start) return 0;
    // A double beyond the range of float has no defined conversion, so a long row of digits is
    // capped first.
    if (v > 1e30) v = 1e30;
    int c;
    if (!Int(p, &c)) return 0;
    *version = static_cast<float>(negative ? -v : v);
    *code = c;
    return 1;
}

// Gives the text up to the line end without its leading blanks, at most 1023 bytes, or "" when the
// header has no value. Trailing blanks stay.
RefString HeaderValue(const char* line) {
    const char* p = line;
    RefString value = "";
    if (PastColon(p)) Run(p, "\r\n", &value);
    return value;
}

RefString ExtensionForType(const RefString& mediaType) {
    static const struct {
        const char* type;
        const char* extension;
    } fixed[] = {{"audio/x-wav", ".wav"}, {"image/x-ms-bmp", ".bmp"}, {"application/x-msvideo", ".avi"},
                 {"image/jpeg", ".jpg"},  {"image/pjpeg", ".jpg"},    {"text/plain", ".txt"}};
    // The fixed list goes first, since for these types the subtype would make a wrong extension:
    // "text/plain" must give ".txt", not ".plain".
    for (const auto& f : fixed)
        if (mediaType == f.type) return RefString(f.extension);
    const char* slash = std::strchr(mediaType.Text(), '/');
    const char* sub = slash ? slash + 1 : "";
    size_t n = std::strlen(sub);
    // The subtype is the server's own text, so one that is long or holds a byte outside the set
    // below gives no extension. "image/png" gives ".png" and "image/svg+xml" gives ".svg+xml".
    if (n > 16) return RefString("");
    for (const char* p = sub; *p; ++p) {
        char c = *p;
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '+' || c == '.' || c == '-';
        if (!ok) return RefString("");
    }
    return RefString(".") + sub;
}

// Reads "Set-Cookie: id=7; Path=/a; Secure" as name "id", value "7" and the rest as attributes. An
// empty name or value is refused, and cookie is not written to until every check has passed, so it
// is unchanged when the result is 0.
int ParseSetCookie(const char* line, const RefString& requestHost, CookieEntry* cookie) {
    const char* p = line;
    RefString name, value, rest = "";
    // A session cookie may be long; one that could never go out in a Cookie
    // line is no use keeping.
    if (!PastColon(p) || !Run(p, "=", &name, true) || *p != '=') return 0;
    ++p;
    if (!Run(p, ";\r\n", &value, true)) return 0;
    // The same sum as in ComposeRequestHead for a cookie alone on its line: "id=7" needs 8 + 2 + 1
    // + 1 + 2 = 14 bytes.
    if (std::strlen("Cookie: ") + name.Length() + 1 + value.Length() + 2 > static_cast<size_t>(kCookieLineLimit))
        return 0;
    if (*p == ';') {
        ++p;
        SkipSpace(p);
        // Unlike name and value, the attributes are cut to the work buffer.
        Run(p, "\r\n", &rest);
    }
    // A control byte would end up inside the Cookie line of a later request.
    if (HasControlBytes(name) || HasControlBytes(value)) return 0;
    // ComposeRequestHead matches on this host, the one that was asked; a DOMAIN attribute is
    // stored beside it and does not change it.
    cookie->host = requestHost;
    cookie->name = name;
    cookie->value = value;
    const char* cursor = rest.Text();
    RefString attribute, argument;
    while (ReadAttribute(&cursor, &attribute, &argument)) {
        StripSemicolon(attribute);
        StripSemicolon(argument);
        // Attribute names ignore case, unknown ones are passed over, and a repeated one overwrites
        // the earlier argument.
        if (strcasecmp(attribute.Text(), "EXPIRES") == 0) cookie->expires = argument;
        else if (strcasecmp(attribute.Text(), "DOMAIN") == 0) cookie->domain = argument;
        else if (strcasecmp(attribute.Text(), "PATH") == 0) cookie->path = argument;
        else if (strcasecmp(attribute.Text(), "SECURE") == 0) cookie->secure = 1;
    }
    return 1;
}

namespace {
void TakeStatus(ResponseHead& head, float version, int code) {
    head.haveStatus = true;
    head.httpVersion = version;
    head.statusCode = code;
    if (code == 401) {
        head.needAuth = 1;
    } else if (code == 403) {
        head.forgetCredentials = true;
    } else if (code >= 200 && code <= 299) {
        if (code == 204) {
            head.noCache = 1;
            // A 204 has no body, so the length is known without a Content-Length line.
            head.contentLength = 0;
        }
    } else if (code >= 500 && code <= 599) {
        head.markUnreachable = true;
    } else {
        // Lands here for 1xx, 3xx and the 4xx codes other than 401 and 403, so a redirect such as
        // 302 sets errorFlag too.
        head.errorFlag = 1;
    }
    // Connections stay open by default from HTTP/1.1 on; a later Connection line with "close"
    // takes this back.
    head.persistent = version >= 1.1f ? 1 : 0;
}

void TakeCookie(ResponseHead& head, const char* line, const ResponseHeadContext& context) {
    if (!context.acceptCookies) return;
    CookieEntry cookie;
    if (ParseSetCookie(line, context.requestHost, &cookie)) head.cookies.push_back(cookie);
}

void TakeAuthenticate(ResponseHead& head, const char* line, const ResponseHeadContext&) {
    const char* p = line;
    RefString word, rest;
    // 'Basic realm="x"' splits into the scheme "Basic" and the parameters 'realm="x"'. A scheme
    // without parameters changes nothing, so it cannot displace a challenge taken from another
    // line; of several complete ones the last stays.
    if (!PastColon(p) || !Run(p, " \t\r\n\v\f", &word)) return;
    SkipSpace(p);
    if (Run(p, "\r\n", &rest)) {
        head.authSeen = true;
        head.scheme = word;
        head.parameters = rest;
    }
}

// "<first>%d, <second>%d".
bool TwoNumbers(const char* p, const char* first, int* a, const char* second, int* b) {
    // p is a copy, so a failed first order leaves the caller's cursor in place for the second. The
    // numbers may be half filled after a failure and count only when the result is true.
    return Literal(p, first) && Int(p, a) && Literal(p, ",") && (SkipSpace(p), Literal(p, second)) && Int(p, b);
}

void TakeKeepAlive(ResponseHead& head, const char* line, const ResponseHeadContext& context) {
    // Only HTTP/1.0 needs this header to keep a connection open; 1.0 is exact in a float, so the
    // comparison holds.
    if (context.proxied || head.httpVersion != 1.0f) return;
    const char* p = line;
    if (!PastColon(p)) return;
    int timeout = 0, max = 0;
    if (TwoNumbers(p, "timeout=", &timeout, "max=", &max) || TwoNumbers(p, "max=", &max, "timeout=", &timeout)) {
        head.keepAliveTimeout = timeout;
        head.keepAliveMax = max;
        head.persistent = 1;
    }
}

void TakeConnection(ResponseHead& head, const char* line, const ResponseHeadContext& context) {
    if (context.proxied) return;
    const char* p = line;
    if (!PastColon(p)) return;
    // Every token of the list, trimmed: "keep-alive, close" closes.
    bool keep = false, close = false;
    while (*p && *p != '\r' && *p != '\n') {
        while (*p == ' ' || *p == '\t' || *p == ',') ++p;
        const char* start = p;
        while (*p && !std::strchr(",\r\n", *p)) ++p;
        const char* end = p;
        while (end > start && (end[-1] == ' ' || end[-1] == '\t')) --end;
        std::string token(start, end);
        if (strcasecmp(token.c_str(), "keep-alive") == 0 || strcasecmp(token.c_str(), "persist") == 0) keep = true;
        else if (strcasecmp(token.c_str(), "close") == 0) close = true;
    }
    if (keep) head.persistent = 1;
    // Applied after keep, so "close" wins wherever it stands in the list. With neither token,
    // persistent keeps its earlier value.
    if (close) head.persistent = 0;
}

void TakeServer(ResponseHead& head, const char* line, const ResponseHeadContext& context) {
    if (!context.topLevel) return;
    head.serverSeen = true;
    head.serverText = HeaderValue(line);
}

// A redirect keeps its whole address, however long.
void TakeLocation(ResponseHead& head, const char* line, const ResponseHeadContext&) {
    const char* p = line;
    RefString value = "";
    if (PastColon(p)) Run(p, "\r\n", &value, true);
    // A Location line without a value stores "" and so replaces an earlier address.
    head.location = value;
}

void TakeLastModified(ResponseHead& head, const char* line, const ResponseHeadContext&) {
    head.lastModified = HeaderValue(line);
}

// Read, not used.
void TakeDate(ResponseHead&, const char*, const ResponseHeadContext&) {}

void TakeExpires(ResponseHead& head, const char* line, const ResponseHeadContext&) {
    head.expires = HeaderValue(line);
}

void TakeContentType(ResponseHead& head, const char* line, const ResponseHeadContext&) {
    const char* p = line;
    RefString type = "";
    // Stops at the semicolon: "text/html; charset=utf-8" gives the type "text/html" and the
    // extension ".html".
    if (PastColon(p)) Run(p, ";\r\n", &type);
    head.mediaType = type;
    head.contentType = type;
    head.extension = ExtensionForType(type);
}

void TakeContentLength(ResponseHead& head, const char* line, const ResponseHeadContext&) {
    // Set even when the number is unusable; badLength tells the two cases apart, and contentLength
    // then keeps its former value.
    head.haveLength = 1;
    long n = ParseLength(line);
    if (n < 0) head.badLength = true;
    else head.contentLength = n;
}

void TakeTransferEncoding(ResponseHead& head, const char* line, const ResponseHeadContext&) {
    if (HasToken(HeaderValue(line), "chunked")) head.chunked = true;
}

void TakePragma(ResponseHead& head, const char* line, const ResponseHeadContext&) {
    if (HasToken(HeaderValue(line), "no-cache")) head.noCache = 1;
}

void TakeCacheControl(ResponseHead& head, const char* line, const ResponseHeadContext&) {
    RefString v = HeaderValue(line);
    // Shares noCache with TakePragma and the 204 case; the handlers only raise it, so the order of
    // these lines does not matter.
    if (HasToken(v, "no-cache") || HasToken(v, "no-store")) head.noCache = 1;
}

// The first name that begins the line, ignoring case, handles it; a line
// that none begins is ignored. "Server" has no colon, so that it takes any
// name that begins so.
const struct {
    const char* name;
    // One signature serves the whole table, so handlers that need no context leave that parameter
    // unnamed.
    void (*take)(ResponseHead& head, const char* line, const ResponseHeadContext& context);
} kHeaders[] = {
    {"Set-Cookie:", TakeCookie},
    {"WWW-Authenticate:", TakeAuthenticate},
    {"Keep-Alive:", TakeKeepAlive},
    {"Connection:", TakeConnection},
    {"Server", TakeServer},
    {"Location:", TakeLocation},
    {"Last-Modified:", TakeLastModified},
    {"Date:", TakeDate},
    {"Expires:", TakeExpires},
    {"Content-Type:", TakeContentType},
    {"Content-Length:", TakeContentLength},
    {"Transfer-Encoding:", TakeTransferEncoding},
    {"Pragma:", TakePragma},
    {"Cache-Control:", TakeCacheControl},
};
}  // namespace

void ApplyResponseLine(ResponseHead& head, const char* line, const ResponseHeadContext& context) {
    float version;
    int code;
    // version and code have no value unless this succeeds, so they are read only inside the
    // branch.
    if (ParseStatusLine(line, &version, &code)) {
        TakeStatus(head, version, code);
        return;
    }
    for (const auto& header : kHeaders)
        if (NameIs(line, header.name)) {
            header.take(head, line, context);
            // One handler per line: the search ends at the first match.
            return;
        }
}
