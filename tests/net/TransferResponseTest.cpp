// The response side of a transfer against scripted loopback servers.
#include "base/Deliverable.h"
#include "net/ClientSocket.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <atomic>
#include <unistd.h>
#include <sys/stat.h>

using namespace nettest;
using testsupport::ReadFile;

namespace {
// The tests share the members of TransferTest: t is the transfer under test, dir the directory its
// temp files go to, and fakeNow a clock the tests move by hand.
class Transfer : public TransferTest {};
// Ends in CRLF so that a test can append further header lines by plain concatenation.
const std::string kHtml = "Content-Type: text/html\r\n";
}  // namespace

TEST_F(Transfer, GetWritesTheBodyToAPrivateTempFile) {
    // Each element of the outer list scripts one accepted connection. The server is named inside
    // its own initializer, so a script maker used here may bind the reference but must not touch
    // the object before its constructor has finished.
    ScriptedServer server({Answer(server, Response("HTTP/1.1 200 OK", kHtml + "Server: Scripted/1\r\n", "<P>hello"))});
    RefString file;
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "index.html", &file), 1);
    EXPECT_EQ(ReadFile(file.Text()), "<P>hello");
    std::string name = file.Text();
    ASSERT_EQ(name.substr(0, dir.size() + 1), dir + "/");
    std::string base = name.substr(dir.size() + 1);
    // Eight digits plus the five characters of ".html" make 13.
    ASSERT_EQ(base.size(), 13u);
    EXPECT_EQ(base.substr(8), ".html");
    // The first character outside the uppercase hex digits is the dot at index 8, which proves
    // that the eight before it are all hex digits.
    EXPECT_EQ(base.find_first_not_of("0123456789ABCDEF"), 8u);
    struct stat st;
    ASSERT_EQ(stat(file.Text(), &st), 0);
    // The mask strips the file type bits from st_mode; what is left must be read and write for the
    // owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(t->statusCode, 200);
    EXPECT_EQ(t->serverText, "Scripted/1");
    EXPECT_EQ(t->contentType, "text/html");
    EXPECT_EQ(t->bytesReceived, 8);
    EXPECT_EQ(t->finalURL, ("http://127.0.0.1:" + server.Port() + "/index.html").c_str());
    EXPECT_EQ(t->finalURLCopy, t->finalURL);
    EXPECT_TRUE(t->Showed("Connecting ... 127.0.0.1:" + server.Port()));
    EXPECT_TRUE(t->Showed("Requesting: http://127.0.0.1:"));
    EXPECT_TRUE(t->Showed("Receiving: index.html"));
    // The eight bytes of the body are 8/1024 = 0.008K, shown with one decimal as 0.0K.
    EXPECT_TRUE(t->Showed("Received: 0.0K bytes"));
    // An HTTP/1.1 answer without "Connection: close" leaves its connection in the pool after the
    // request is done.
    EXPECT_EQ(PoolSize(), 1);
}

TEST_F(Transfer, SecondRequestReusesThePooledConnection) {
    // AnswerAll puts both answers on one connection. A second connection would find no script, and
    // Accepted() below would count it.
    ScriptedServer server({AnswerAll(server, {Response("HTTP/1.1 200 OK", kHtml, "one"),
                                              Response("HTTP/1.1 200 OK", kHtml, "two")})});
    RefString a, b;
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "1", &a), 1);
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "2", &b), 1);
    EXPECT_EQ(ReadFile(a.Text()), "one");
    EXPECT_EQ(ReadFile(b.Text()), "two");
    EXPECT_EQ(server.Accepted(), 1);
    ASSERT_EQ(PoolSize(), 1);
    // The entry stays in the pool between requests but is marked free, which is what lets the next
    // request take it.
    EXPECT_EQ(PoolEntry(0)->inUse, 0);
}

TEST_F(Transfer, KeepAliveParametersOfHttp10) {
    // HTTP/1.0 connections are kept only on request, and either header is enough to ask. Without
    // parameters the entry gets 60 seconds and 255 requests. With max=100 it is left with 99, one
    // less than the header says. With neither header the connection is not pooled, and the last
    // two columns are not looked at.
    struct Case {
        const char* headers;
        int pooled, timeout, left;
    } cases[] = {
        {"Connection: keep-alive\r\n", 1, 60, 255},
        {"Connection: keep-alive\r\nKeep-Alive: timeout=15, max=100\r\n", 1, 15, 99},
        {"Keep-Alive: timeout=15, max=100\r\n", 1, 15, 99},
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headers);
        // The framework runs SetUp once per test, not once per case, so the fixture is renewed by
        // hand to keep one case's pool and settings out of the next.
        TearDown();
        SetUp();
        ScriptedServer server({Answer(server, Response("HTTP/1.0 200 OK", kHtml + c.headers, "x"))});
        ASSERT_EQ(Get("127.0.0.1", server.Port(), "p"), 1);
        ASSERT_EQ(PoolSize(), c.pooled);
        if (c.pooled) {
            EXPECT_EQ(PoolEntry(0)->keepAliveTimeout, c.timeout);
            EXPECT_EQ(PoolEntry(0)->requestsLeft, c.left);
            EXPECT_EQ(PoolEntry(0)->httpVersion, 1.0f);
        }
        // The server dies at the end of this iteration, so the transfer, and with it the pooled
        // connection, is ended first.
        t.reset();
    }
}

TEST_F(Transfer, Http11KeepsIgnoringKeepAliveAndClosesOnClose) {
    {
        ScriptedServer server({Answer(server, Response("HTTP/1.1 200 OK", kHtml + "Keep-Alive: timeout=15, max=100\r\n", "x"))});
        ASSERT_EQ(Get("127.0.0.1", server.Port(), "p"), 1);
        ASSERT_EQ(PoolSize(), 1);
        // The header's timeout=15 and max=100 must leave no trace: a timeout of 0 and a count of
        // -1 stand for an HTTP/1.1 connection without such limits.
        EXPECT_EQ(PoolEntry(0)->keepAliveTimeout, 0);
        EXPECT_EQ(PoolEntry(0)->requestsLeft, -1);
        t.reset();
    }
    TearDown();
    SetUp();
    ScriptedServer server({Answer(server, Response("HTTP/1.1 200 OK", kHtml + "Connection: close\r\n", "x"))});
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "p"), 1);
    // The same request and HTTP version as above; "Connection: close" alone makes the difference
    // between one pooled connection and none.
    EXPECT_EQ(PoolSize(), 0);
}

TEST_F(Transfer, ProxiedConnectionIgnoresConnectionClose) {
    ScriptedServer proxy({Answer(proxy, Response("HTTP/1.1 200 OK", kHtml + "Connection: close\r\n", "x"))});
    URLTransfer::SetProxy("127.0.0.1", proxy.Port().c_str(), 1, "");
    // Names under .invalid are reserved and do not resolve, so success here shows that the client
    // connected to the proxy and did not look the host up itself.
    ASSERT_EQ(Get("www.example.invalid", "", "p"), 1);
    ASSERT_EQ(PoolSize(), 1);
    // The pool entry carries the address actually connected to, the proxy's, and not the host
    // named in the request.
    EXPECT_EQ(PoolEntry(0)->host, "127.0.0.1");
    EXPECT_EQ(PoolEntry(0)->port, proxy.Port().c_str());
    EXPECT_TRUE(t->Showed("Connecting (via proxy ... 127.0.0.1:" + proxy.Port() + " ) to www.example.invalid"));
}

TEST_F(Transfer, TimedOutHttp10ConnectionIsKilledAtTheNextStart) {
    // -1 means the script has not got that far yet. The value is atomic because the server's
    // script writes it while the test is polling.
    std::atomic<int> firstClosed{-1};
    ScriptedServer server({[&](ServerConnection& c) {
                               server.Record(c.ReadRequest());
                               c.Send(Response("HTTP/1.0 200 OK", kHtml + "Keep-Alive: timeout=15, max=100\r\n", "x"));
                               firstClosed = c.WaitClosed();
                           },
                           Answer(server, Response("HTTP/1.0 200 OK", kHtml, "y"))});
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "p"), 1);
    ASSERT_EQ(PoolSize(), 1);
    // One second past the timeout=15 the first answer granted. The clock is moved, so the test
    // need not wait.
    fakeNow += 16;
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "q"), 1);
    EXPECT_EQ(server.Accepted(), 2);
    // Zero covers both connections: the expired one was removed when the second request started,
    // and the new one was not kept because its HTTP/1.0 answer has no keep-alive header.
    EXPECT_EQ(PoolSize(), 0);
    // The client ended the timed-out connection itself.
    ASSERT_TRUE(testsupport::PollUntil([&] { return firstClosed != -1; }));
    EXPECT_EQ(firstClosed, 1);
}

TEST_F(Transfer, CookiesAreStoredAndSentNewestFirstPerHost) {
    ScriptedServer server({AnswerAll(server, {Response("HTTP/1.1 200 OK", kHtml + "Set-Cookie: a=1; path=/\r\n", "x"),
                                              Response("HTTP/1.1 200 OK", kHtml + "Set-Cookie: b=2\r\n", "x"),
                                              Response("HTTP/1.1 200 OK", kHtml + "Set-Cookie: a=3\r\n", "x"),
                                              Response("HTTP/1.1 200 OK", kHtml, "x")}),
                           AnswerAll(server, {Response("HTTP/1.1 200 OK", kHtml, "x")})});
    for (const char* p : {"1", "2", "3", "4"}) ASSERT_EQ(Get("127.0.0.1", server.Port(), p), 1);
    // Same server under another name: another host for the cookies.
    ASSERT_EQ(Get("localhost", server.Port(), "5"), 1);
    // Ending the transfer closes its pooled connections, so the scripts can come to their end
    // before Finish() and the record of requests is complete when it is read.
    t.reset();
    server.Finish();
    auto r = server.Requests();
    ASSERT_EQ(r.size(), 5u);
    // A cookie arrives with an answer, so it can first appear in the request after it: r[0] has
    // none, r[1] has the cookie of the first answer, and so on.
    EXPECT_EQ(r[0].find("Cookie:"), std::string::npos);
    // With the line breaks included the match covers the whole header line, so an extra, missing
    // or reordered cookie fails the test.
    EXPECT_NE(r[1].find("\r\nCookie: a=1\r\n"), std::string::npos);
    EXPECT_NE(r[2].find("\r\nCookie: b=2; a=1\r\n"), std::string::npos);
    // The later a=3 goes in front of a=1 and does not replace it. The first was set with path=/,
    // the third without a path.
    EXPECT_NE(r[3].find("\r\nCookie: a=3; b=2; a=1\r\n"), std::string::npos);
    EXPECT_EQ(r[4].find("Cookie:"), std::string::npos);
    // The list is static and outlives the transfer reset above. The three cookies are still there,
    // a=1 and a=3 as separate entries.
    EXPECT_EQ(URLTransfer::CookieList.Count(), 3);
}

TEST_F(Transfer, CookiesNotKeptWhenRefusedOrIn16BitBuilds) {
    for (int variant = 0; variant < 2; ++variant) {
        TearDown();
        SetUp();
        // Has to follow SetUp(), since the setting belongs to the new transfer object. The second
        // variant leaves the transfer as it is and changes the deliverable instead.
        if (variant == 0) t->acceptCookies = 0;
        else SetDeliverable(kTarpa16S);
        ScriptedServer server({Answer(server, Response("HTTP/1.1 200 OK", kHtml + "Set-Cookie: a=1\r\n", "x"))});
        ASSERT_EQ(Get("127.0.0.1", server.Port(), "p"), 1);
        EXPECT_EQ(URLTransfer::CookieList.Count(), 0) << variant;
        t.reset();
    }
}

TEST_F(Transfer, UnauthorizedThenCredentialsThenPreemptive) {
    std::string auth = Response("HTTP/1.1 401 Unauthorized", kHtml + "WWW-Authenticate: Basic realm=\"Files\"\r\n", "no");
    // All three answers are on one connection: the 401, its repetition with credentials inside the
    // same Get, and the second Get.
    ScriptedServer server({AnswerAll(server, {auth, Response("HTTP/1.1 200 OK", kHtml, "secret page"),
                                              Response("HTTP/1.1 200 OK", kHtml, "again")})});
    // The single answer the test transfer gives when asked. It must reach the Authorization header
    // unchanged, and a second question would show in the size of askedCredentials.
    t->credentialAnswers = {"dXNlcjpwdw=="};
    RefString file;
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "private/p.html", &file), 1);
    EXPECT_EQ(ReadFile(file.Text()), "secret page");
    ASSERT_EQ(t->askedCredentials.size(), 1u);
    // The question carries the challenge without its scheme word "Basic".
    EXPECT_EQ(t->askedCredentials[0], "realm=\"Files\"");
    EXPECT_EQ(t->credentialsHost, "127.0.0.1");
    EXPECT_EQ(t->credentialsPort, server.Port().c_str());
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "private/p.html"), 1);
    EXPECT_EQ(t->askedCredentials.size(), 1u);
    t.reset();
    server.Finish();
    auto r = server.Requests();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].find("Authorization"), std::string::npos);
    EXPECT_NE(r[1].find("\r\nAuthorization: Basic dXNlcjpwdw==\r\n"), std::string::npos);
    // The second Get sends the credentials at once, without waiting for another 401; three
    // requests in all, not four, confirm it.
    EXPECT_NE(r[2].find("\r\nAuthorization: Basic dXNlcjpwdw==\r\n"), std::string::npos);
    EXPECT_EQ(FilesIn(dir).size(), 2u);  // the 401 page was deleted
}

TEST_F(Transfer, UnauthorizedAndCancelledOrNotBasic) {
    for (const char* scheme : {"Basic", "Digest"}) {
        TearDown();
        SetUp();
        std::string header = std::string("WWW-Authenticate: ") + scheme + " realm=\"x\"\r\n";
        ScriptedServer server({Answer(server, Response("HTTP/1.1 401 No", kHtml + header, "no"))});
        // An empty answer stands for the user cancelling. For Digest a usable answer is laid
        // ready, so that the request can fail only because nobody was asked.
        t->credentialAnswers = {std::string(scheme) == "Basic" ? "" : "offered"};
        RefString file = "x";
        file = "";
        EXPECT_EQ(Get("127.0.0.1", server.Port(), "p", &file), 0) << scheme;
        EXPECT_EQ(file, "");
        // Credentials are offered for Basic only.
        EXPECT_EQ(t->askedCredentials.size(), std::string(scheme) == "Basic" ? 1u : 0u);
        // The body of the refused 401 must not stay behind as a temp file.
        EXPECT_TRUE(FilesIn(dir).empty());
        t.reset();
    }
}

TEST_F(Transfer, RedirectsAbsoluteAndRelative) {
    // Two servers on different ports, so that the final URL and the file's content show that the
    // redirect left the first server.
    ScriptedServer target({AnswerAll(target, {Response("HTTP/1.1 200 OK", kHtml, "absolute"),
                                              Response("HTTP/1.1 200 OK", kHtml, "relative")})});
    std::string absolute = "Location: http://127.0.0.1:" + target.Port() + "/dest.html\r\n";
    ScriptedServer server({AnswerAll(server, {Response("HTTP/1.1 302 Found", kHtml + absolute, "moved")})});
    RefString file;
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "start.html", &file), 1);
    EXPECT_EQ(ReadFile(file.Text()), "absolute");
    EXPECT_EQ(t->finalURL, ("http://127.0.0.1:" + target.Port() + "/dest.html").c_str());
    EXPECT_EQ(t->statusCode, 200);
    // The file left is the destination's; whatever was written for the "moved" page is gone.
    EXPECT_TRUE(FilesIn(dir).size() == 1u);
}

TEST_F(Transfer, RelativeRedirectResolvesAgainstTheRequestURL) {
    // The request path is /a/x/start.html. Dropping its last part gives /a/x/, the ".." goes up to
    // /a/, and b/c.html is added there: /a/b/c.html. Both answers are on one connection, so the
    // redirect also reuses it.
    ScriptedServer server({AnswerAll(server, {Response("HTTP/1.1 302 Found", kHtml + "Location: ../b/c.html\r\n", ""),
                                              Response("HTTP/1.1 200 OK", kHtml, "there")})});
    RefString file;
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "a/x/start.html", &file), 1);
    EXPECT_EQ(ReadFile(file.Text()), "there");
    EXPECT_EQ(t->finalURL, ("http://127.0.0.1:" + server.Port() + "/a/b/c.html").c_str());
    t.reset();
    server.Finish();
    auto r = server.Requests();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].substr(0, r[1].find("\r\n")), "GET /a/b/c.html HTTP/1.1");
    EXPECT_EQ(FilesIn(dir).size(), 1u);
}

TEST_F(Transfer, RedirectLoopEnds) {
    // Thirty answers are more than the 21 requests expected, so it is the transfer's own limit
    // that must end the loop, not a server that has run out of answers.
    std::vector<std::string> answers(30, Response("HTTP/1.1 302 Found", kHtml + "Location: /loop\r\n", ""));
    ScriptedServer server({AnswerAll(server, answers)});
    EXPECT_EQ(Get("127.0.0.1", server.Port(), "loop"), 0);
    t.reset();
    server.Finish();
    EXPECT_EQ(server.Requests().size(), 21u);  // the first request and 20 redirects
    EXPECT_TRUE(FilesIn(dir).empty());
}

TEST_F(Transfer, OnlyStatus302IsFollowed) {
    for (const char* status : {"HTTP/1.1 301 Moved", "HTTP/1.1 404 Not Found"}) {
        TearDown();
        SetUp();
        // The name is a negative: 0 turns caching on, which these tests need before they look for
        // entries in t->added.
        URLTransfer::CachingDisabled = 0;
        ScriptedServer server({Answer(server, Response(status, kHtml + "Location: /elsewhere\r\n", "page"))});
        RefString file;
        // The result is a failure although the page was received: the file is still handed back
        // and the entry is stored, marked as an error. The Location header of a 301 or 404 changes
        // nothing.
        EXPECT_EQ(Get("127.0.0.1", server.Port(), "p", &file), 0) << status;
        ASSERT_EQ(t->added.size(), 1u);
        EXPECT_EQ(t->added[0].error, 1);
        EXPECT_EQ(ReadFile(file.Text()), "page");
        t.reset();
    }
}

TEST_F(Transfer, ChunkedBodyIsDecodedAndTheConnectionKept) {
    // Two chunks: 5 bytes "hello" and 7 bytes ", world", together the 12 that bytesReceived must
    // show. The chunk extension ";x=y" and the trailer line after the zero chunk are framing and
    // must not get into the file.
    std::string chunked = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n"
                          "5\r\nhello\r\n7;x=y\r\n, world\r\n0\r\nX-Trailer: 1\r\n\r\n";
    ScriptedServer server({AnswerAll(server, {chunked, Response("HTTP/1.1 200 OK", kHtml, "next")})});
    RefString file;
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "c.txt", &file), 1);
    EXPECT_EQ(ReadFile(file.Text()), "hello, world");
    EXPECT_EQ(std::string(file.Text()).substr(file.Length() - 4), ".txt");
    EXPECT_EQ(t->bytesReceived, 12);
    ASSERT_EQ(PoolSize(), 1);
    // The real check of the trailer: had any of it been left unread on the connection, this
    // request would find it in front of its own answer.
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "n"), 1);
    EXPECT_EQ(server.Accepted(), 1);
}

TEST_F(Transfer, TruncatedChunkedBodyFails) {
    // The chunk announces 5 bytes and sends 3; then the script returns and the connection ends in
    // the middle of the chunk.
    ScriptedServer server({[](ServerConnection& c) {
        c.ReadRequest();
        c.Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel");
    }});
    RefString file;
    EXPECT_EQ(Get("127.0.0.1", server.Port(), "p", &file), 0);
    EXPECT_EQ(file, "");
    EXPECT_TRUE(FilesIn(dir).empty());
    EXPECT_EQ(PoolSize(), 0);
}

TEST_F(Transfer, ShortBodyDeletesTheFileAndDropsTheConnection) {
    ScriptedServer server({[](ServerConnection& c) {
        c.ReadRequest();
        c.Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 10\r\n\r\nabcd");
    }});
    RefString file;
    EXPECT_EQ(Get("127.0.0.1", server.Port(), "p", &file), 0);
    EXPECT_EQ(file, "");
    EXPECT_TRUE(FilesIn(dir).empty());
    EXPECT_EQ(PoolSize(), 0);
    // Ten bytes were announced and four sent, so six are missing.
    EXPECT_TRUE(t->Showed("ERROR: left-over bytes = 6"));
}

TEST_F(Transfer, BodyUntilCloseIsKeptButTheConnectionIsNot) {
    // With neither a length nor chunks the end of the connection is the end of the body. That
    // makes the short read a success here, unlike in the two tests before, and leaves no
    // connection to pool.
    ScriptedServer server({[](ServerConnection& c) {
        c.ReadRequest();
        c.Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\nuntil the end");
    }});
    RefString file;
    EXPECT_EQ(Get("127.0.0.1", server.Port(), "p", &file), 1);
    EXPECT_EQ(ReadFile(file.Text()), "until the end");
    EXPECT_EQ(PoolSize(), 0);
}

TEST_F(Transfer, ServerErrorMarksTheHostUnreachableForTwoSeconds) {
    ScriptedServer server({[&server](ServerConnection& c) {
                               server.Record(c.ReadRequest());
                               // "Connection: close" keeps this connection out of the pool, so a
                               // later request that really goes out shows as a second accept.
                               c.Send(Response("HTTP/1.1 500 Oops", kHtml + "Connection: close\r\n", "broken"));
                           },
                           Answer(server, Response("HTTP/1.1 200 OK", kHtml, "fine"))});
    URLTransfer::CachingDisabled = 0;
    RefString file;
    EXPECT_EQ(Get("127.0.0.1", server.Port(), "p", &file), 1);  // stored and used like a success
    EXPECT_EQ(ReadFile(file.Text()), "broken");
    ASSERT_EQ(t->added.size(), 1u);
    EXPECT_EQ(t->added[0].error, 0);
    fakeNow += 1;
    // One second after the 500 the host still counts as unreachable, and the request fails without
    // a connection. At two seconds, below, it is tried again.
    EXPECT_EQ(Get("127.0.0.1", server.Port(), "p"), 0);
    EXPECT_EQ(server.Accepted(), 1);
    fakeNow += 1;
    EXPECT_EQ(Get("127.0.0.1", server.Port(), "p"), 1);
    EXPECT_EQ(server.Accepted(), 2);
}

TEST_F(Transfer, HeadHasNoBodyAndIsNotCached) {
    // The length tells what a GET would have brought. The client must not wait for those 500
    // bytes, and with none outstanding the connection can be pooled.
    ScriptedServer server({Answer(server, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 500\r\n\r\n")});
    URLTransfer::CachingDisabled = 0;
    RefString file = "";
    // The three flags after file are, in order: not a top-level document, POST, and HEAD. Here the
    // third is set.
    EXPECT_EQ(t->Request("127.0.0.1", server.Port().c_str(), "p", file, 0, 0, 1, 1, ""), 1);
    EXPECT_EQ(ReadFile(file.Text()), "");
    EXPECT_TRUE(t->added.empty());
    EXPECT_EQ(PoolSize(), 1);
}

TEST_F(Transfer, NoContentSucceedsEmptyAndUncached) {
    // There is no Content-Length, yet the client must not read until the connection closes as it
    // does for a 200: the status alone says that no body follows, and so the connection is kept.
    ScriptedServer server({Answer(server, "HTTP/1.1 204 No Content\r\nContent-Type: text/html\r\n\r\n")});
    URLTransfer::CachingDisabled = 0;
    RefString file;
    EXPECT_EQ(Get("127.0.0.1", server.Port(), "p", &file), 1);
    EXPECT_EQ(ReadFile(file.Text()), "");
    EXPECT_TRUE(t->added.empty());
    EXPECT_EQ(PoolSize(), 1);
}

TEST_F(Transfer, CacheEntriesAndNoCacheHeaders) {
    // An entry is stored unless a header forbids it, and a directive must also be found behind
    // another one, as in "private, no-store".
    struct Case {
        const char* headers;
        bool cached;
    } cases[] = {
        {"Last-Modified: Tue, 15 Nov 1994 12:45:26 GMT\r\nExpires: never\r\n", true},
        {"Pragma: no-cache\r\n", false},
        {"Cache-Control: no-cache\r\n", false},
        {"Cache-Control: private, no-store\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headers);
        TearDown();
        SetUp();
        URLTransfer::CachingDisabled = 0;
        ScriptedServer server({Answer(server, Response("HTTP/1.1 200 OK", kHtml + c.headers, "x"))});
        RefString file;
        ASSERT_EQ(Get("127.0.0.1", server.Port(), "p", &file), 1);
        ASSERT_EQ(t->added.size(), c.cached ? 1u : 0u);
        if (c.cached) {
            EXPECT_EQ(t->added[0].url, "http://127.0.0.1:" + server.Port() + "/p");
            EXPECT_EQ(t->added[0].file, file.Text());
            EXPECT_EQ(t->added[0].lastModified, "Tue, 15 Nov 1994 12:45:26 GMT");
            // The header's text is stored as received: "never" is not a date, and it is neither
            // rejected nor converted.
            EXPECT_EQ(t->added[0].expires, "never");
            EXPECT_EQ(t->added[0].type, "text/html");
        }
        t.reset();
    }
}

TEST_F(Transfer, CacheHitNeedsNoNetworkButPostAlwaysGoesOut) {
    ScriptedServer server({Answer(server, Response("HTTP/1.1 200 OK", kHtml, "posted"))});
    URLTransfer::CachingDisabled = 0;
    t->haveCached = true;
    // The entry the test transfer answers a cache lookup with: URL, file, last modified, expires,
    // type and error mark.
    t->cached = {"http://127.0.0.1:" + server.Port() + "/p", dir + "/cached.html", "lm", "ex", "text/html", 0};
    // The file must exist, because an entry whose file is gone is not used but fetched again.
    ASSERT_TRUE(testsupport::WriteFile(dir + "/cached.html", "cached"));
    RefString file = "";
    EXPECT_EQ(Get("127.0.0.1", server.Port(), "p", &file), 1);
    EXPECT_EQ(file, (dir + "/cached.html").c_str());
    EXPECT_EQ(t->serverText, "Cached");
    EXPECT_EQ(t->lastModified, "lm");
    EXPECT_EQ(server.Accepted(), 0);
    file = "";
    // The URL is the one the cache entry has, but with the POST flag set the request must go to
    // the server.
    EXPECT_EQ(t->Request("127.0.0.1", server.Port().c_str(), "p", file, 0, 1, 0, 1, "a=1"), 1);
    EXPECT_EQ(ReadFile(file.Text()), "posted");
    EXPECT_EQ(server.Accepted(), 1);
    // An entry marked as an error gives the same result from the cache as a failed answer does
    // when it arrives: 0.
    t->cached.error = 1;
    EXPECT_EQ(Get("127.0.0.1", server.Port(), "p"), 0);
}

// A download saved where the user chose, then deleted, or a cache file
// that something else removed: the entry still names the file, but the
// document is no longer there to show.
TEST_F(Transfer, CachedEntryWhoseFileIsGoneIsFetchedAgain) {
    const std::string zip = "Content-Type: application/zip\r\n";
    ScriptedServer server({Answer(server, Response("HTTP/1.1 200 OK", zip, "PK again"))});
    URLTransfer::CachingDisabled = 0;
    t->haveCached = true;
    // Nothing ever writes deleted.zip, so the lookup succeeds but the file it names is missing.
    t->cached = {"http://127.0.0.1:" + server.Port() + "/a.zip", dir + "/deleted.zip", "none", "none",
                 "application/zip", 0};
    // A zip is not shown but saved, so fetching it again asks for a file name again.
    t->saveAnswer = dir + "/saved-again.zip";
    RefString file = "";
    EXPECT_EQ(Get("127.0.0.1", server.Port(), "a.zip", &file), 1);
    EXPECT_EQ(server.Accepted(), 1);
    EXPECT_EQ(t->askedSave, std::vector<std::string>{"a.zip"});
    EXPECT_EQ(file, t->saveAnswer.c_str());
    EXPECT_EQ(ReadFile(t->saveAnswer), "PK again");
    EXPECT_NE(t->serverText, "Cached");
}

TEST_F(Transfer, UnlistedTypeAsksForAFileNameTopLevelOnly) {
    std::string zip = "Content-Type: application/zip\r\n";
    // Two connections are scripted because the cancelled download costs the first one. The second
    // then serves the saved download and the one that is not top level.
    ScriptedServer server({Answer(server, Response("HTTP/1.1 200 OK", zip, "PK")),
                           AnswerAll(server, {Response("HTTP/1.1 200 OK", zip, "PK"), Response("HTTP/1.1 200 OK", zip, "PK")})});
    RefString file = "";
    // saveAnswer is still empty, which counts as cancelling the question.
    EXPECT_EQ(Get("127.0.0.1", server.Port(), "files/a.zip", &file), 0);  // cancelled
    ASSERT_EQ(t->askedSave.size(), 1u);
    EXPECT_EQ(t->askedSave[0], "files/a.zip");
    EXPECT_EQ(PoolSize(), 0);
    std::string chosen = dir + "/chosen.zip";
    t->saveAnswer = chosen;
    file = "";
    EXPECT_EQ(Get("127.0.0.1", server.Port(), "files/a.zip", &file), 1);
    EXPECT_EQ(file, chosen.c_str());
    EXPECT_EQ(ReadFile(chosen), "PK");
    file = "";
    // With the first flag set the document is not a top-level one: nobody is asked, so the count
    // stays at 2, and the file gets a generated name.
    EXPECT_EQ(t->Request("127.0.0.1", server.Port().c_str(), "files/a.zip", file, 1, 0, 0, 1, ""), 1);
    EXPECT_EQ(t->askedSave.size(), 2u);
    EXPECT_EQ(std::string(file.Text()).substr(file.Length() - 4), ".zip");
}

TEST_F(Transfer, PutSendsThePageAndKeepsTheReplyUnrecorded) {
    // The reply has no Content-Type, which must not lead to a question where to save it.
    ScriptedServer server({Answer(server, "HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n")});
    URLTransfer::CachingDisabled = 0;
    EXPECT_EQ(t->Put("127.0.0.1", server.Port().c_str(), "pub/page.html", 1, "<P>page"), 1);
    EXPECT_TRUE(t->added.empty());
    EXPECT_TRUE(t->askedSave.empty());
    t.reset();
    server.Finish();
    auto r = server.Requests();
    ASSERT_EQ(r.size(), 1u);
    // 29 is the length of the expected request line with its CRLF, and the 7 below that of
    // "<P>page", so the page must be the very end of the request.
    EXPECT_EQ(r[0].substr(0, 29), "PUT /pub/page.html HTTP/1.1\r\n");
    EXPECT_EQ(r[0].substr(r[0].size() - 7), "<P>page");
}

TEST_F(Transfer, ConnectFailureRecordsTheHostForTwoSeconds) {
    std::string closed = std::to_string(FreePort());
    EXPECT_EQ(Get("127.0.0.1", closed, "p"), 0);
    EXPECT_TRUE(t->Showed("Unreachable: 127.0.0.1"));
    // Taken after the first failure, so that the comparisons below count only new attempts.
    int count = URLTransfer::ConnectionCount;
    // Without this the "Connecting" text of the first attempt would still be found below.
    t->progress.clear();
    fakeNow += 1;
    EXPECT_EQ(Get("127.0.0.1", closed, "p"), 0);
    EXPECT_EQ(URLTransfer::ConnectionCount, count);  // no attempt at all
    EXPECT_FALSE(t->Showed("Connecting"));
    fakeNow += 1;
    EXPECT_EQ(Get("127.0.0.1", closed, "p"), 0);
    EXPECT_EQ(URLTransfer::ConnectionCount, count + 1);
    // The retry after two seconds adds a second record; the expired one is still in the list.
    EXPECT_EQ(URLTransfer::UnreachableList.Count(), 2);
}

TEST_F(Transfer, FetchToStringReadsTheDocumentAndRemovesTheFile) {
    ScriptedServer server({Answer(server, Response("HTTP/1.1 200 OK", "Content-Type: text/plain\r\n", "text body"))});
    EXPECT_EQ(t->FetchToString(("http://127.0.0.1:" + server.Port() + "/t.txt").c_str()), "text body");
    EXPECT_TRUE(FilesIn(dir).empty());
    // A scheme that cannot be fetched gives an empty string, the same as an empty document would.
    EXPECT_EQ(t->FetchToString("gopher://127.0.0.1/"), "");
}

TEST_F(Transfer, LastTransferClosesThePool) {
    std::atomic<bool> closed{false};
    ScriptedServer server({[&](ServerConnection& c) {
        for (int i = 0; i < 2; ++i) {
            server.Record(c.ReadRequest());
            c.Send(Response("HTTP/1.1 200 OK", kHtml, "x"));
        }
        closed = c.WaitClosed();
    }});
    // Made before the first request and kept past t.reset(), so that t is not the last transfer
    // when it ends.
    auto second = std::make_unique<TestTransfer>();
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "p"), 1);
    ASSERT_EQ(PoolSize(), 1);
    t.reset();
    EXPECT_EQ(PoolSize(), 1);  // another transfer still exists
    // The other transfer's request goes on the same connection, so the
    // first one's end left it open.
    RefString file = "";
    ASSERT_EQ(second->Request("127.0.0.1", server.Port().c_str(), "q", file, 0, 0, 0, URLTransfer::kHttp, ""), 1);
    EXPECT_EQ(server.Accepted(), 1);
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[1].substr(0, 6), "GET /q");
    EXPECT_FALSE(closed);
    second.reset();
    EXPECT_EQ(PoolSize(), 0);
    // Only after the script has ended is closed sure to hold its result.
    server.Finish();
    EXPECT_TRUE(closed);  // the server saw the connection end
}

TEST_F(Transfer, FtpGoesToTheProxyAsAnFtpURL) {
    ScriptedServer proxy({Answer(proxy, Response("HTTP/1.1 200 OK", "Content-Type: text/plain\r\n", "listing"))});
    URLTransfer::SetProxy("127.0.0.1", proxy.Port().c_str(), 1, "");
    RefString file = "";
    // The port is empty, and the final URL accordingly names none.
    ASSERT_EQ(t->Request("ftp.example.invalid", "", "pub/README", file, 0, 0, 0, URLTransfer::kFtp, ""), 1);
    EXPECT_EQ(t->finalURL, "ftp://ftp.example.invalid/pub/README");
    t.reset();
    proxy.Finish();
    ASSERT_EQ(proxy.Requests().size(), 1u);
    // The 46 characters stop right after "HTTP/", so the version is left open. The request line
    // carries the full ftp URL, since the proxy has to know scheme and host.
    EXPECT_EQ(proxy.Requests()[0].substr(0, 46), "GET ftp://ftp.example.invalid/pub/README HTTP/");
}

namespace {
time_t ticks = 1000000000;
// No two calls return the same time, so code that waits for the clock to move on before it shows
// progress gets to show it at each block.
time_t TickingClock() { return ++ticks; }  // a second passes at every look
}  // namespace

TEST_F(Transfer, ProgressTextsOfTheBody) {
    URLTransfer::Clock = TickingClock;
    // 3000 bytes arrive as blocks ending at 1024, 2048 and 3000. The first text is 1K at 1024/3000
    // = 34%, the last 2K at 100%, as whole K are cut off; the closing text has a decimal,
    // 3000/1024 = 2.9K.
    ScriptedServer server({Answer(server, Response("HTTP/1.1 200 OK", kHtml, std::string(3000, 'x')))});
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "big.html"), 1);
    std::vector<std::string> blocks;
    for (const std::string& p : t->progress)
        if (p.rfind("big.html: ", 0) == 0) blocks.push_back(p);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].substr(0, 25), "big.html: 1K bytes (34% a");
    EXPECT_NE(blocks[2].find(": 2K bytes (100% at "), std::string::npos);
    // The rate in front depends on how often the clock was looked at, so only its unit is checked.
    EXPECT_EQ(blocks[2].substr(blocks[2].size() - 6), "K bps)");
    EXPECT_TRUE(t->Showed("Received: 2.9K bytes"));
}

TEST_F(Transfer, UsedUpHttp10ConnectionIsKilledAtTheNextStart) {
    // The server allows two requests on its connection, as its answers say.
    std::atomic<int> firstClosed{-1};
    ScriptedServer server({[&](ServerConnection& c) {
                               // After max=2 one more request is allowed, after max=1 none. The
                               // clock does not move in this test, so the used-up count and not
                               // the timeout must end the connection.
                               for (const char* max : {"2", "1"}) {
                                   server.Record(c.ReadRequest());
                                   c.Send(Response("HTTP/1.0 200 OK",
                                                   kHtml + "Keep-Alive: timeout=15, max=" + max + "\r\n", "x"));
                               }
                               firstClosed = c.WaitClosed();
                           },
                           Answer(server, Response("HTTP/1.0 200 OK", kHtml, "z"))});
    RefString file;
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "p"), 1);
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "q"), 1);
    EXPECT_EQ(server.Accepted(), 1);
    // The third goes on a new connection, and the used-up one is ended.
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "r", &file), 1);
    EXPECT_EQ(ReadFile(file.Text()), "z");
    EXPECT_EQ(server.Accepted(), 2);
    ASSERT_TRUE(testsupport::PollUntil([&] { return firstClosed != -1; }));
    EXPECT_EQ(firstClosed, 1);
    std::vector<std::string> r = server.Requests();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[2].substr(0, 6), "GET /r");
}

TEST_F(Transfer, AnErrorAnswerOfAnUnlistedTypeIsNotOfferedForSaving) {
    // A directory asked for without its slash, as a small file server answers it.
    const std::string moved = "HTTP/1.0 301 Moved Permanently\r\nLocation: /pics/\r\nContent-Length: 0\r\n\r\n";
    const std::string missing = Response("HTTP/1.1 404 Not Found", "Content-Type: application/json\r\n", "{}");
    for (const std::string& answer : {moved, missing}) {
        ScriptedServer server({Answer(server, answer)});
        URLTransfer::CachingDisabled = 0;
        // A usable name is laid ready, so that a question asked by mistake would also show in the
        // file handed back.
        t->saveAnswer = dir + "/never.bin";
        // The transfer lives on through both rounds, so the entry of the first has to be cleared
        // before the second is counted.
        t->added.clear();
        RefString file = "";
        EXPECT_EQ(Get("127.0.0.1", server.Port(), "pics", &file), 0);
        EXPECT_TRUE(t->askedSave.empty());
        ASSERT_EQ(t->added.size(), 1u);
        EXPECT_EQ(t->added[0].error, 1);
        EXPECT_NE(file, t->saveAnswer.c_str());
    }
}
