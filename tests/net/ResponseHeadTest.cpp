/*
 * Feeds response lines one by one to ApplyResponseLine and checks the fields they leave in a
 * ResponseHead, without any connection. Every head starts fresh and gets its status line first,
 * because the version found there decides how later headers such as Keep-Alive count. A
 * ResponseHeadContext carries what the lines cannot tell: whether a proxy is in use, whether
 * cookies are accepted, whether the load is the top level, and the requested host. Two helpers are
 * also tested by themselves: ExtensionForType, which turns a media type into a file extension, and
 * HeaderValue, which cuts the value out of a line.
 */
#include "net/ResponseHead.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {
// Applies the lines in order to one head, so each line sees what the earlier ones left behind. The
// defaults describe a direct top-level load that accepts cookies.
ResponseHead Parse(std::initializer_list<const char*> lines, bool proxied = false, bool acceptCookies = true,
                   bool topLevel = true) {
    ResponseHead head(false);
    ResponseHeadContext context;
    context.proxied = proxied;
    context.acceptCookies = acceptCookies;
    context.topLevel = topLevel;
    context.requestHost = "example.org";
    for (const char* l : lines) ApplyResponseLine(head, l, context);
    return head;
}
}  // namespace

// Checks what a status line alone decides. 302, 304, 404 and also 100 set errorFlag, while 401,
// 403 and 503 leave it at 0 and raise a flag of their own: needAuth, forgetCredentials and
// markUnreachable. The reason phrase may be missing, as in "HTTP/1.1 204". A line without a code,
// in lower case or with a version that is no number is not taken as a status line and leaves every
// field checked here at false or 0.
TEST(ResponseHead, StatusLines) {
    struct Case {
        const char* line;
        bool status;
        float version;
        int code, error, needAuth;
        bool unreachable, forget;
        int persistent;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\n", true, 1.1f, 200, 0, 0, false, false, 1},
        {"HTTP/1.0 200 OK\r\n", true, 1.0f, 200, 0, 0, false, false, 0},
        {"HTTP/1.1 204\r\n", true, 1.1f, 204, 0, 0, false, false, 1},
        {"HTTP/1.1 302 Found\r\n", true, 1.1f, 302, 1, 0, false, false, 1},
        {"HTTP/1.1 304 Not Modified\r\n", true, 1.1f, 304, 1, 0, false, false, 1},
        {"HTTP/1.1 404 Not Found\r\n", true, 1.1f, 404, 1, 0, false, false, 1},
        {"HTTP/1.1 401 Unauthorized\r\n", true, 1.1f, 401, 0, 1, false, false, 1},
        {"HTTP/1.1 403 Forbidden\r\n", true, 1.1f, 403, 0, 0, false, true, 1},
        {"HTTP/1.1 503 Busy\r\n", true, 1.1f, 503, 0, 0, true, false, 1},
        {"HTTP/1.1 100 Continue\r\n", true, 1.1f, 100, 1, 0, false, false, 1},
        {"HTTP/2 200\r\n", true, 2.0f, 200, 0, 0, false, false, 1},
        {"HTTP/1.1\r\n", false, 0, 0, 0, 0, false, false, 0},
        {"http/1.1 200 OK\r\n", false, 0, 0, 0, 0, false, false, 0},
        {"HTTP/x 200\r\n", false, 0, 0, 0, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        ResponseHead h = Parse({c.line});
        EXPECT_EQ(h.haveStatus, c.status) << c.line;
        // An exact comparison without tolerance: the parsed version must equal the float literal,
        // such as 1.1f.
        EXPECT_EQ(h.httpVersion, c.version) << c.line;
        EXPECT_EQ(h.statusCode, c.code) << c.line;
        EXPECT_EQ(h.errorFlag, c.error) << c.line;
        EXPECT_EQ(h.needAuth, c.needAuth) << c.line;
        EXPECT_EQ(h.markUnreachable, c.unreachable) << c.line;
        EXPECT_EQ(h.forgetCredentials, c.forget) << c.line;
        // Persistence starts out from the version: 1 for HTTP/1.1 and HTTP/2, 0 for HTTP/1.0 and
        // for a line that was not recognised. The header rows of the next test build on these
        // starting values.
        EXPECT_EQ(h.persistent, c.persistent) << c.line;
    }
    // A 204 answer has no body, so the status line by itself must settle the length at 0 and keep
    // the answer out of the cache, with no Content-Length or Cache-Control line to say so.
    ResponseHead noContent = Parse({"HTTP/1.1 204 No Content\r\n"});
    EXPECT_EQ(noContent.noCache, 1);
    EXPECT_EQ(noContent.contentLength, 0);
}

// One row per header of the response table, in table order.
TEST(ResponseHead, HeaderRows) {
    // check is a function because each header fills different fields. The two flags stand last and
    // have defaults, so only the rows about cookies or the top level need to name them.
    struct Case {
        std::vector<const char*> lines;
        bool proxied;
        std::function<void(const ResponseHead&)> check;
        const char* what;
        bool acceptCookies = true;
        bool topLevel = true;
    };
    // The status line of a row is chosen so that an honoured header has something to change.
    // "Connection: keep-alive" is tried on 1.0, which starts at 0 and must become 1; "Connection:
    // close" is tried on 1.1, which starts at 1 and must become 0. With a proxy the starting value
    // must survive.
    std::vector<Case> cases = {
        {{"HTTP/1.1 200 OK", "Set-Cookie: id=42; path=/; expires=Wed, 09 Jun 2021; domain=example.org; Secure"}, false,
         [](const ResponseHead& h) {
             // Fatal, because the lines below index the list; it ends this lambda and not the loop
             // over the rows. The cookie line names no host, so host has to come from requestHost,
             // while domain comes from the attribute. Secure has no '=' and still must be
             // recognised, and the comma inside the expires date must not end the cookie.
             ASSERT_EQ(h.cookies.size(), 1u);
             EXPECT_EQ(h.cookies[0].host, "example.org");
             EXPECT_EQ(h.cookies[0].name, "id");
             EXPECT_EQ(h.cookies[0].value, "42");
             EXPECT_EQ(h.cookies[0].path, "/");
             EXPECT_EQ(h.cookies[0].domain, "example.org");
             EXPECT_EQ(h.cookies[0].secure, 1);
         },
         "Set-Cookie"},
        {{"HTTP/1.1 200 OK", "Set-Cookie: a=1"}, false, [](const ResponseHead& h) { EXPECT_TRUE(h.cookies.empty()); },
         "Set-Cookie when cookies are not accepted", false},
        {{"HTTP/1.1 200 OK", "Set-Cookie: novalue"}, false, [](const ResponseHead& h) { EXPECT_TRUE(h.cookies.empty()); },
         "Set-Cookie without '='"},
        {{"HTTP/1.1 200 OK", "Set-Cookie: a=\x01"}, false, [](const ResponseHead& h) { EXPECT_TRUE(h.cookies.empty()); },
         "Set-Cookie with a control byte"},
        {{"HTTP/1.1 401 No", "WWW-Authenticate: Basic realm=\"Files\"\r\n"}, false,
         [](const ResponseHead& h) {
             // The value is split after its first word: "Basic" is the scheme, and the rest is
             // kept with its quotes but without the line end. The next row has nothing after the
             // scheme, and then the header counts as not seen at all.
             EXPECT_TRUE(h.authSeen);
             EXPECT_EQ(h.scheme, "Basic");
             EXPECT_EQ(h.parameters, "realm=\"Files\"");
         },
         "WWW-Authenticate"},
        {{"HTTP/1.1 401 No", "WWW-Authenticate: Basic\r\n"}, false, [](const ResponseHead& h) { EXPECT_FALSE(h.authSeen); },
         "WWW-Authenticate without parameters"},
        {{"HTTP/1.0 200 OK", "Keep-Alive: timeout=15, max=100\r\n"}, false,
         [](const ResponseHead& h) {
             // HTTP/1.0 starts with persistent at 0, so the 1 expected here comes from the
             // Keep-Alive line.
             EXPECT_EQ(h.keepAliveTimeout, 15);
             EXPECT_EQ(h.keepAliveMax, 100);
             EXPECT_EQ(h.persistent, 1);
         },
         "Keep-Alive on 1.0"},
        {{"HTTP/1.0 200 OK", "Keep-Alive: max=7, timeout=3\r\n"}, false,
         [](const ResponseHead& h) {
             // The two numbers are found by their names and not by their places.
             EXPECT_EQ(h.keepAliveTimeout, 3);
             EXPECT_EQ(h.keepAliveMax, 7);
         },
         "Keep-Alive, other order"},
        {{"HTTP/1.1 200 OK", "Keep-Alive: timeout=15, max=100\r\n"}, false,
         [](const ResponseHead& h) { EXPECT_EQ(h.keepAliveMax, 0); }, "Keep-Alive on 1.1 ignored"},
        {{"HTTP/1.0 200 OK", "Keep-Alive: timeout=15, max=100\r\n"}, true,
         [](const ResponseHead& h) { EXPECT_EQ(h.persistent, 0); }, "Keep-Alive through a proxy ignored"},
        {{"HTTP/1.0 200 OK", "Connection: keep-alive\r\n"}, false, [](const ResponseHead& h) { EXPECT_EQ(h.persistent, 1); },
         "Connection keep-alive"},
        {{"HTTP/1.0 200 OK", "Connection: Persist\r\n"}, false, [](const ResponseHead& h) { EXPECT_EQ(h.persistent, 1); },
         "Connection persist"},
        {{"HTTP/1.1 200 OK", "Connection: close\r\n"}, false, [](const ResponseHead& h) { EXPECT_EQ(h.persistent, 0); },
         "Connection close"},
        {{"HTTP/1.1 200 OK", "Connection: close\r\n"}, true, [](const ResponseHead& h) { EXPECT_EQ(h.persistent, 1); },
         "Connection close through a proxy ignored"},
        {{"HTTP/1.1 200 OK", "Connection: keep-alive,close\r\n"}, false,
         [](const ResponseHead& h) { EXPECT_EQ(h.persistent, 0); }, "Connection: close wins"},
        {{"HTTP/1.1 200 OK", "Server: nginx/1.22\r\n"}, false,
         [](const ResponseHead& h) { EXPECT_EQ(h.serverText, "nginx/1.22"); }, "Server"},
        {{"HTTP/1.1 200 OK", "Server-Timing: db;dur=53\r\n"}, false,
         [](const ResponseHead& h) { EXPECT_EQ(h.serverText, "db;dur=53"); }, "any name beginning with Server"},
        {{"HTTP/1.1 302 Found", "Location: http://example.org/new\r\n"}, false,
         [](const ResponseHead& h) { EXPECT_EQ(h.location, "http://example.org/new"); }, "Location"},
        {{"HTTP/1.1 200 OK", "Last-Modified: Tue, 15 Nov 1994 12:45:26 GMT\r\n"}, false,
         [](const ResponseHead& h) { EXPECT_EQ(h.lastModified, "Tue, 15 Nov 1994 12:45:26 GMT"); }, "Last-Modified"},
        {{"HTTP/1.1 200 OK", "Date: Tue, 15 Nov 1994 08:12:31 GMT\r\n"}, false,
         [](const ResponseHead& h) {
             // "none" is the text these fields hold while no header has filled them. A Date line
             // must not be mistaken for either of the two other dates.
             EXPECT_EQ(h.lastModified, "none");
             EXPECT_EQ(h.expires, "none");
         },
         "Date"},
        {{"HTTP/1.1 200 OK", "Expires: Thu, 01 Dec 1994 16:00:00 GMT\r\n"}, false,
         [](const ResponseHead& h) { EXPECT_EQ(h.expires, "Thu, 01 Dec 1994 16:00:00 GMT"); }, "Expires"},
        {{"HTTP/1.1 200 OK", "Content-Type: text/html; charset=utf-8\r\n"}, false,
         [](const ResponseHead& h) {
             // The type is cut at the semicolon before the extension is looked up. Nothing may be
             // left over from the cut: as the extension table shows, even one trailing blank gives
             // an empty extension.
             EXPECT_EQ(h.contentType, "text/html");
             EXPECT_EQ(h.mediaType, "text/html");
             EXPECT_EQ(h.extension, ".html");
         },
         "Content-Type"},
        {{"HTTP/1.1 200 OK", "Content-Length: 1234\r\n"}, false,
         [](const ResponseHead& h) {
             // haveLength is what tells a length that was sent from the 0 of a head without one.
             // The three rows after this one set badLength instead: a negative number, digits
             // followed by letters, and a number too large to hold.
             EXPECT_EQ(h.haveLength, 1);
             EXPECT_EQ(h.contentLength, 1234);
             EXPECT_FALSE(h.badLength);
         },
         "Content-Length"},
        {{"HTTP/1.1 200 OK", "Content-Length: -5\r\n"}, false, [](const ResponseHead& h) { EXPECT_TRUE(h.badLength); },
         "negative Content-Length"},
        {{"HTTP/1.1 200 OK", "Content-Length: 12abc\r\n"}, false, [](const ResponseHead& h) { EXPECT_TRUE(h.badLength); },
         "Content-Length not a number"},
        {{"HTTP/1.1 200 OK", "Content-Length: 99999999999999999999999\r\n"}, false,
         [](const ResponseHead& h) { EXPECT_TRUE(h.badLength); }, "Content-Length too big"},
        {{"HTTP/1.1 200 OK", "Pragma: no-cache\r\n"}, false, [](const ResponseHead& h) { EXPECT_EQ(h.noCache, 1); },
         "Pragma"},
        {{"HTTP/1.1 200 OK", "Cache-Control: no-cache\r\n"}, false, [](const ResponseHead& h) { EXPECT_EQ(h.noCache, 1); },
         "Cache-Control no-cache"},
        {{"HTTP/1.1 200 OK", "Cache-Control: private, max-age=0, NO-STORE\r\n"}, false,
         [](const ResponseHead& h) { EXPECT_EQ(h.noCache, 1); }, "Cache-Control no-store in a list"},
        {{"HTTP/1.1 200 OK", "Cache-Control: max-age=60\r\n"}, false, [](const ResponseHead& h) { EXPECT_EQ(h.noCache, 0); },
         "Cache-Control without either"},
        {{"HTTP/1.1 200 OK", "Transfer-Encoding: chunked\r\n"}, false, [](const ResponseHead& h) { EXPECT_TRUE(h.chunked); },
         "Transfer-Encoding"},
        {{"HTTP/1.1 200 OK", "X-Other: 1\r\n"}, false,
         [](const ResponseHead& h) {
             // contentType begins as text/html even if the server names no type, while mediaType
             // stays empty until a Content-Type line arrives. The pair therefore tells an assumed
             // type from a stated one.
             EXPECT_EQ(h.contentType, "text/html");
             EXPECT_EQ(h.mediaType, "");
         },
         "unknown header ignored"},
        {{"HTTP/1.1 200 OK", "Server: x"}, false, [](const ResponseHead& h) { EXPECT_FALSE(h.serverSeen); },
         "Server of a load that is not the top level", true, false},
        {{"HTTP/1.1 200 OK", "Server: x"}, false, [](const ResponseHead& h) { EXPECT_TRUE(h.serverSeen); },
         "Server of the top-level load"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new head for each row, since the fields add up over the lines applied to it.
        ResponseHead head(false);
        ResponseHeadContext context;
        context.proxied = c.proxied;
        context.acceptCookies = c.acceptCookies;
        context.topLevel = c.topLevel;
        context.requestHost = "example.org";
        for (const char* l : c.lines) ApplyResponseLine(head, l, context);
        // A fatal failure inside check returns from the lambda alone, so the remaining rows still
        // run.
        c.check(head);
    }
}

// Listed types have fixed extensions; for others the part after the slash is used, so
// application/zip gives ".zip". The result is meant for a file name, so a further slash, a
// backslash or a blank in that part gives an empty extension. The length limit is 16 characters:
// the row ending in p has 16 and passes, the one ending in q has 17 and does not. Without a slash
// only the dot is left.
TEST(ResponseHead, ExtensionTable) {
    struct Case {
        const char* type;
        const char* extension;
    } cases[] = {
        {"text/html", ".html"},
        {"text/plain", ".txt"},
        {"image/jpeg", ".jpg"},
        {"image/pjpeg", ".jpg"},
        {"audio/x-wav", ".wav"},
        {"image/x-ms-bmp", ".bmp"},
        {"application/x-msvideo", ".avi"},
        {"image/svg+xml", ".svg+xml"},
        {"application/zip", ".zip"},
        {"x/../../etc/passwd", ""},
        {"x/a\\b", ""},
        {"x/abcdefghijklmnopq", ""},
        {"x/abcdefghijklmnop", ".abcdefghijklmnop"},
        {"text/html ", ""},
        {"noslash", "."},
    };
    for (const Case& c : cases) EXPECT_EQ(ExtensionForType(c.type), c.extension) << c.type;
}

TEST(ResponseHead, HeaderValueIsCappedAtTheWorkBuffer) {
    std::string line = "Location: " + std::string(3000, 'a') + "\r\n";
    // Of the 3000 characters 1023 are kept, and the rest is dropped without an error.
    EXPECT_EQ(HeaderValue(line.c_str()).Length(), 1023);
    // Blanks before the value are skipped and the line end is not part of it, so nothing remains.
    EXPECT_EQ(HeaderValue("Location:    \r\n"), "");
    // A line without a name before the colon yields no value, even though text follows.
    EXPECT_EQ(HeaderValue(": x"), "");
}
