// Where the transfer refuses, repairs or retries rather than take what it was
// given as it stands: control bytes in an address, https without TLS, POST
// across a redirect, bad head lines and lengths, pooled connections.
#include "base/Deliverable.h"
#include "net/ClientSocket.h"
#include "net/TempFile.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <atomic>
#include <set>
#include <unistd.h>

using namespace nettest;
using testsupport::ReadFile;

namespace {
class Mends : public TransferTest {};
const std::string kHtml = "Content-Type: text/html\r\n";

// Stands in for the TLS socket: a plain connection to a test server that
// calls itself secure and notes the service it was asked for.
std::string fakeTlsPort;
// Shared by the tests in this file, so a test that counts entries must clear it first.
std::vector<std::string> fakeTlsServices;
class FakeTlsSocket : public ClientSocket {
public:
    FakeTlsSocket() : ClientSocket(0, '\n') {}
    // Notes the service that was asked for but connects to fakeTlsPort, so that a request for an
    // https port still reaches the test server. A test must set fakeTlsPort before its first
    // request.
    int ConnectWithin(const char* host, const char* service, WaitLimit& limit) override {
        fakeTlsServices.push_back(service);
        return ClientSocket::ConnectWithin(host, fakeTlsPort.c_str(), limit);
    }
    bool IsSecure() const override { return true; }
};
ClientSocket* MakeFakeTls() { return new FakeTlsSocket; }

// Answers one request once the test lets it (after the transfer has yielded
// while it waits, say), or when the test never does, within the bound.
ScriptedServer::Handler AnswerWhen(ScriptedServer& server, const std::atomic<bool>& release,
                                   const std::string& response) {
    // The server and the flag are captured by reference and must outlive the handler. The response
    // is copied, since callers pass a temporary.
    return [&server, &release, response](ServerConnection& c) {
        server.Record(c.ReadRequest());
        EXPECT_TRUE(testsupport::PollUntil([&] { return release.load(); })) << "the answer was never let go";
        c.Send(response);
        c.WaitClosed();
    };
}
}  // namespace

TEST_F(Mends, ControlBytesInHostOrPathAreRefusedBeforeSending) {
    ScriptedServer server({Answer(server, Response("HTTP/1.1 200 OK", kHtml, "x"))});
    // A CR LF in the path would end the request line and start a header of the caller's choosing.
    // A lone line feed, another control byte and DEL are refused as well.
    const char* paths[] = {"a\r\nX-Injected: 1", "a\nb", "a\x01", "a\x7f"};
    for (const char* p : paths) EXPECT_EQ(Get("127.0.0.1", server.Port(), p), 0) << p;
    EXPECT_EQ(Get("127.0.0.1\r\nX: y", server.Port(), "p"), 0);
    // The script has an answer ready, so a count of 0 shows that the refusal came before any
    // connection was made.
    EXPECT_EQ(server.Accepted(), 0);
}

TEST_F(Mends, HttpsWithoutTlsSendsNothing) {
    ScriptedServer server({Answer(server, Response("HTTP/1.1 200 OK", kHtml, "x"))});
    // Each build must refuse by itself, without falling back to plain http: the server would
    // answer such a request, and Accepted would no longer be 0.
    for (const Deliverable* d : {&kTarpa32, &kTarpa16S, &kTarpa32Ssl}) {
        SetDeliverable(*d);
        RefString file = "";
        EXPECT_EQ(t->Request("127.0.0.1", server.Port().c_str(), "p", file, 0, 0, 0, URLTransfer::kHttps, ""), 0)
            << d->programName;  // tarpa32ssl: no TLS socket plugged in yet
    }
    EXPECT_EQ(server.Accepted(), 0);
}

TEST_F(Mends, TlsSeamSecureCookiesAndNoProxy) {
    SetDeliverable(kTarpa32Ssl);
    URLTransfer::SecureSocketFactory = MakeFakeTls;
    // One inner list serves one connection: the first answers the two https requests, the second
    // the plain one.
    ScriptedServer server({AnswerAll(server, {Response("HTTP/1.1 200 OK", kHtml + "Set-Cookie: s=1; Secure\r\n", "x"),
                                              Response("HTTP/1.1 200 OK", kHtml, "y")}),
                           AnswerAll(server, {Response("HTTP/1.1 200 OK", kHtml, "plain")})});
    fakeTlsPort = server.Port();
    fakeTlsServices.clear();
    // Names under .invalid do not resolve, so an https request that went through the proxy would
    // fail.
    URLTransfer::SetProxy("proxy.invalid", "1", 1, "");
    RefString file = "";
    ASSERT_EQ(t->Request("127.0.0.1", "8443", "a", file, 0, 0, 0, URLTransfer::kHttps, ""), 1);
    EXPECT_EQ(t->secure, 1);
    EXPECT_EQ(t->finalURL, "https://127.0.0.1:8443/a");
    ASSERT_EQ(fakeTlsServices.size(), 1u);
    EXPECT_EQ(fakeTlsServices[0], "443");
    file = "";
    ASSERT_EQ(t->Request("127.0.0.1", "8443", "b", file, 0, 0, 0, URLTransfer::kHttps, ""), 1);
    EXPECT_EQ(fakeTlsServices.size(), 1u);  // the pooled TLS connection again
    // Without a proxy the plain request goes straight to the test server.
    URLTransfer::SetProxy("", "", 0, "");
    // Host and port match the pooled TLS connection, but the pool must also tell secure from
    // plain. The second script can answer only if a new connection is opened.
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "c"), 1);  // plain: its own connection
    EXPECT_EQ(t->secure, 0);
    // Idle pooled connections go with the transfer, so the server scripts can run to their end
    // before Finish.
    t.reset();
    server.Finish();
    auto r = server.Requests();
    ASSERT_EQ(r.size(), 3u);
    // The Secure cookie set by the first answer goes back over TLS but is left out of the plain
    // request to the same host.
    EXPECT_NE(r[1].find("\r\nCookie: s=1\r\n"), std::string::npos);
    EXPECT_EQ(r[2].find("Cookie"), std::string::npos);
}

TEST_F(Mends, PostIsNotCarriedFromHttpsToHttp) {
    SetDeliverable(kTarpa32Ssl);
    URLTransfer::SecureSocketFactory = MakeFakeTls;
    // Built before the TLS server because the redirect needs its port.
    ScriptedServer plain({Answer(plain, Response("HTTP/1.1 200 OK", kHtml, "landed"))});
    std::string location = "Location: http://127.0.0.1:" + plain.Port() + "/done\r\n";
    ScriptedServer tls({Answer(tls, Response("HTTP/1.1 302 Found", kHtml + location, ""))});
    fakeTlsPort = tls.Port();
    RefString file = "";
    // The 1 in sixth place makes this a POST, with the last argument as its body.
    ASSERT_EQ(t->Request("127.0.0.1", "", "form", file, 0, 1, 0, URLTransfer::kHttps, "password=secret"), 1);
    EXPECT_EQ(ReadFile(file.Text()), "landed");
    t.reset();
    plain.Finish();
    tls.Finish();
    ASSERT_EQ(tls.Requests().size(), 1u);
    EXPECT_EQ(tls.Requests()[0].substr(0, 5), "POST ");
    ASSERT_EQ(plain.Requests().size(), 1u);
    // The redirect is still followed, but as a GET without the body, so the form data does not
    // cross over unencrypted.
    EXPECT_EQ(plain.Requests()[0].substr(0, 15), "GET /done HTTP/");
    EXPECT_EQ(plain.Requests()[0].find("secret"), std::string::npos);
}

// Counterpart of the test above: from http to http the redirected request stays a POST. Both
// answers are scripted on one connection.
TEST_F(Mends, PostIsResentOnAPlainRedirect) {
    ScriptedServer server({AnswerAll(server, {Response("HTTP/1.1 302 Found", kHtml + "Location: /b\r\n", ""),
                                              Response("HTTP/1.1 200 OK", kHtml, "ok")})});
    RefString file = "";
    ASSERT_EQ(t->Request("127.0.0.1", server.Port().c_str(), "a", file, 0, 1, 0, 1, "q=1"), 1);
    t.reset();
    server.Finish();
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[1].substr(0, 8), "POST /b ");
}

TEST_F(Mends, OverlongHeaderLineIsDiscardedToItsLineFeed) {
    // "Location:" begins 1111 bytes into a single header line. If the rest of a cut line were read
    // as a line of its own, padding text could pass for a header and cause a redirect.
    std::string longLine = "X-Padding: " + std::string(1100, 'a') + "Location: http://evil.invalid/\r\n";
    ScriptedServer server({Answer(server, "HTTP/1.1 200 OK\r\n" + longLine + kHtml + "Content-Length: 2\r\n\r\nok")});
    RefString file;
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "p", &file), 1);
    EXPECT_EQ(t->location, "");
    // Getting exactly the two body bytes shows that parsing picked up again at the next header,
    // with Content-Length still seen.
    EXPECT_EQ(ReadFile(file.Text()), "ok");
}

TEST_F(Mends, DeadPooledConnectionIsRetriedOnceOnANewOne) {
    // The final true makes the server close the connection after its answer, though the answer
    // itself lets the client pool it.
    ScriptedServer server({AnswerAll(server, {Response("HTTP/1.1 200 OK", kHtml, "one")}, true),
                           Answer(server, Response("HTTP/1.1 200 OK", kHtml, "two"))});
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "1"), 1);
    ASSERT_EQ(PoolSize(), 1);
    // The server has closed the first connection; the pool cannot know.
    ASSERT_TRUE(testsupport::PollUntil([&] { return server.Closed() == 1; }))
        << "waited for the server to close the first connection";
    RefString file;
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "2", &file), 1);
    EXPECT_EQ(ReadFile(file.Text()), "two");
    // One connection for the first request and one for the retry. The dead entry is gone from the
    // pool and the new one has taken its place.
    EXPECT_EQ(server.Accepted(), 2);
    EXPECT_EQ(PoolSize(), 1);
}

TEST_F(Mends, NoStatusLineOnANewConnectionFails) {
    // Reads the request and returns, which closes the connection without an answer.
    ScriptedServer server({[](ServerConnection& c) { c.ReadRequest(); }});
    RefString file;
    EXPECT_EQ(Get("127.0.0.1", server.Port(), "p", &file), 0);
    EXPECT_EQ(file, "");
    // Retrying is for reused connections only. A new one that closes without a status line is a
    // real failure, so there is no second attempt, no file and no question about saving.
    EXPECT_EQ(server.Accepted(), 1);
    EXPECT_TRUE(t->askedSave.empty());
}

TEST_F(Mends, BadContentLengthFailsAndDropsTheConnection) {
    // "12x" covers a parser that stops at the first non-digit and would take the length as 12; the
    // whole value must be a number.
    for (const char* length : {"-5", "abc", "12x"}) {
        // The framework has already called SetUp once, so TearDown comes first to keep the calls
        // paired. Each pass then starts with a new transfer, an empty pool and an empty directory.
        TearDown();
        SetUp();
        ScriptedServer server({Answer(server, "HTTP/1.1 200 OK\r\n" + kHtml + "Content-Length: " + length + "\r\n\r\nabc")});
        RefString file;
        EXPECT_EQ(Get("127.0.0.1", server.Port(), "p", &file), 0) << length;
        EXPECT_EQ(PoolSize(), 0);
        // The failed transfer must not leave a partly written file behind.
        EXPECT_TRUE(FilesIn(dir).empty());
        t.reset();
    }
}

TEST_F(Mends, BytesBeyondTheBodyKeepTheConnectionOutOfThePool) {
    ScriptedServer server({Answer(server, Response("HTTP/1.1 200 OK", kHtml, "ab") + "garbage")});
    RefString file;
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "p", &file), 1);
    EXPECT_EQ(ReadFile(file.Text()), "ab");
    // The request itself succeeds with the two bytes announced. If the connection were reused,
    // "garbage" would be read as the start of the next answer's status line.
    EXPECT_EQ(PoolSize(), 0);
}

TEST_F(Mends, NestedTransactionKeepsItsOwnStateAndAbortStaysWithTheOuter) {
    // Status, content type and Location all differ from the outer answer, so any field the nested
    // request leaves behind is noticed below.
    ScriptedServer inner({Answer(inner, Response("HTTP/1.1 404 Missing", "Content-Type: text/plain\r\nLocation: /x\r\n", "no"))});
    std::atomic<bool> release{false};
    ScriptedServer outer({AnswerWhen(
        outer, release, Response("HTTP/1.1 200 OK", "Content-Type: text/html\r\nLast-Modified: outer\r\n", "outer"))});
    bool nestedDone = false;
    int nestedResult = -1;
    // Runs while the outer request waits for its answer, and starts a second request on the same
    // object.
    t->onYield = [&] {
        if (nestedDone) return;
        // Set before the nested request, which may yield through this same hook and would
        // otherwise start yet another one.
        nestedDone = true;
        RefString f = "";
        nestedResult = t->Request("127.0.0.1", inner.Port().c_str(), "i", f, 1, 0, 0, 1, "");
        release = true;  // the outer has waited through the nested one
    };
    RefString file;
    ASSERT_EQ(Get("127.0.0.1", outer.Port(), "o", &file), 1);
    EXPECT_TRUE(nestedDone);
    EXPECT_EQ(nestedResult, 0);
    // The outer request finishes last and must report its own values: 200 and not 404, and an
    // empty location in spite of the nested "/x".
    EXPECT_EQ(t->statusCode, 200);
    EXPECT_EQ(t->location, "");
    EXPECT_EQ(t->contentType, "text/html");
    EXPECT_EQ(t->lastModified, "outer");
    EXPECT_EQ(ReadFile(file.Text()), "outer");
}

TEST_F(Mends, AbortSetDuringANestedTransactionStopsTheOuter) {
    ScriptedServer inner({Answer(inner, Response("HTTP/1.1 200 OK", kHtml, "inner"))});
    std::atomic<bool> release{false};
    ScriptedServer outer({AnswerWhen(outer, release, Response("HTTP/1.1 200 OK", kHtml, "outer"))});
    bool once = false;
    int nestedResult = -1;
    // If the nested request cleared the flag on its way out, the outer one would carry on and
    // return 1 with the answer that is released afterwards.
    t->onYield = [&] {
        if (once) return;
        once = true;
        t->abort = 1;  // Stop pressed while the outer transfer waits
        RefString f = "";
        nestedResult = t->Request("127.0.0.1", inner.Port().c_str(), "i", f, 1, 0, 0, 1, "");
        // Released even though the outer request is to stop, because the server's handler would
        // otherwise report that its wait ran out.
        release = true;
    };
    RefString file;
    EXPECT_EQ(Get("127.0.0.1", outer.Port(), "o", &file), 0);
    EXPECT_EQ(nestedResult, 0);  // the nested one saw the flag too
    EXPECT_EQ(t->abort, 0);      // cleared by the outermost transaction only
}

TEST_F(Mends, PruningSkipsAConnectionInUse) {
    ScriptedServer other({Answer(other, Response("HTTP/1.1 200 OK", kHtml, "other"))});
    // The second answer waits until the transfer has yielded while it waits.
    std::atomic<bool> release{false};
    // Both answers are on one connection and there is no second script, so the later request
    // succeeds only if the pooled connection survives.
    ScriptedServer server({[&release](ServerConnection& c) {
        c.ReadRequest();
        c.Send(Response("HTTP/1.0 200 OK", "Content-Type: text/html\r\nKeep-Alive: timeout=15, max=100\r\n", "1"));
        c.ReadRequest();
        EXPECT_TRUE(testsupport::PollUntil([&] { return release.load(); })) << "the answer was never let go";
        c.Send(Response("HTTP/1.0 200 OK", "Content-Type: text/html\r\nKeep-Alive: timeout=15, max=100\r\n", "2"));
        c.WaitClosed();
    }});
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "1"), 1);
    ASSERT_EQ(PoolSize(), 1);
    bool once = false;
    t->onYield = [&] {
        if (once) return;
        once = true;
        // The connection was announced with a time-out of 15, so after 30 it counts as expired.
        // The nested request to another server gives the pool a reason to prune while the outer
        // request is still using that entry.
        fakeNow += 30;  // past the in-use connection's time-out, within the idle limit
        RefString f = "";
        EXPECT_EQ(t->Request("127.0.0.1", other.Port().c_str(), "x", f, 1, 0, 0, 1, ""), 1);
        release = true;
    };
    RefString file;
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "2", &file), 1);
    EXPECT_TRUE(once);
    EXPECT_EQ(ReadFile(file.Text()), "2");
}

TEST_F(Mends, LastDestructorLeavesAConnectionInUse) {
    ScriptedServer server({Answer(server, Response("HTTP/1.1 200 OK", kHtml, "x"))});
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "p"), 1);
    ASSERT_EQ(PoolSize(), 1);
    // Marked by hand to imitate a request still under way when the last transfer object is
    // destroyed.
    PoolEntry(0)->inUse = 1;
    t.reset();
    ASSERT_EQ(PoolSize(), 1);
    // The pool outlives the transfer, so the mark is taken off again and the entry does not stay
    // busy after this test.
    PoolEntry(0)->inUse = 0;
}

TEST_F(Mends, NothingLogsCredentialsCookiesOrPostBodies) {
    std::string logPath = dir + "/tarpa.log";
    ASSERT_TRUE(URLTransfer::OpenLog(logPath.c_str()));
    std::string auth = Response("HTTP/1.1 401 No", kHtml + "WWW-Authenticate: Basic realm=\"r\"\r\n", "");
    // The three answers cover a login challenge, the repeated request, which also receives a
    // cookie, and a POST. Each kind of secret has therefore passed through the transfer before the
    // log is searched.
    ScriptedServer server({AnswerAll(server, {auth, Response("HTTP/1.1 200 OK", kHtml + "Set-Cookie: session=TOPSECRETCOOKIE\r\n", "x"),
                                              Response("HTTP/1.1 200 OK", kHtml, "y")})});
    t->credentialAnswers = {"U0FRHwDOP9UVPA=="};
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "p"), 1);
    RefString file = "";
    ASSERT_EQ(t->Request("127.0.0.1", server.Port().c_str(), "f", file, 0, 1, 0, 1, "password=HUNTER2"), 1);
    // Closed before reading, so that everything written is in the file.
    URLTransfer::CloseLog();
    std::string log = ReadFile(logPath);
    // These lines prove that logging was on; an empty log would pass the search for secrets too.
    // The POST body appears only as its length: "password=" is 9 bytes and the value 7, which
    // makes 16.
    EXPECT_NE(log.find("CONNECT: 127.0.0.1"), std::string::npos);
    EXPECT_NE(log.find("GOT: HTTP/1.1 200 OK"), std::string::npos);
    EXPECT_NE(log.find("POST: (16 bytes)"), std::string::npos);
    for (const char* secret : {"U0FRHwDOP9UVPA==", "TOPSECRETCOOKIE", "HUNTER2"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST_F(Mends, SixteenBitCacheGetsTheFetchTime) {
    SetDeliverable(kTarpa16S);
    // A global switch; with caching disabled there would be no added entry to look at.
    URLTransfer::CachingDisabled = 0;
    ScriptedServer server({Answer(server, Response("HTTP/1.1 200 OK", kHtml + "Last-Modified: x\r\n", "x"))});
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "p"), 1);
    ASSERT_EQ(t->added.size(), 1u);
    EXPECT_EQ(t->added[0].expires, "0");
    // The server's Last-Modified value is replaced by a time written as a decimal number. atol
    // gives 0 for text that does not start with one, so the next check rejects such text.
    EXPECT_NE(t->added[0].lastModified, "x");
    EXPECT_GT(std::atol(t->added[0].lastModified.c_str()), 0);
}

namespace {
// Name numbers the test chooses: 1, 1, 2, 3, ...
unsigned nextNumber = 0;
bool repeated = false;
// Starting from 0 with repeated false, the calls return 0, 1, 1, 2, 3. The first 1 is returned
// without advancing the counter, so the next call gives 1 again. Both variables must be reset
// before use.
int RepeatingNumbers() {
    if (nextNumber == 1 && !repeated) {
        repeated = true;
        return 1;
    }
    return static_cast<int>(nextNumber++);
}
}  // namespace

TEST_F(Mends, TempNamesAreNewFilesEvenOnAClash) {
    // 00000000.gif exists as a file, 00000001.gif as a link to a file that
    // must stay untouched; the number 1 comes twice.
    testsupport::WriteFile(dir + "/00000000.gif", "taken");
    std::string target = dir + "/target";
    testsupport::WriteFile(target, "keep");
    // Creating the file through this link would open and change the target, so a link has to count
    // as a name already taken.
    ASSERT_EQ(symlink(target.c_str(), (dir + "/00000001.gif").c_str()), 0);
    nextNumber = 0;
    repeated = false;
    // The number source is global. It is put back right after the two calls, before any check, so
    // later tests get the usual one.
    TempNameSource saved = TempNameNumber;
    TempNameNumber = RepeatingNumbers;
    // Uses up 0 (a file), 1 (the link), 1 again and then 2, which is free. The second call gets 3
    // at its first try.
    RefString name = MakeTempFileName((dir + "/").c_str(), ".gif");
    RefString next = MakeTempFileName((dir + "/").c_str(), ".gif");
    TempNameNumber = saved;
    EXPECT_EQ(name, (dir + "/00000002.gif").c_str());
    EXPECT_EQ(next, (dir + "/00000003.gif").c_str());
    EXPECT_EQ(ReadFile(dir + "/00000000.gif"), "taken");
    EXPECT_EQ(ReadFile(target), "keep");
    EXPECT_EQ(ReadFile(name.Text()), "");
    // The planted file, the link, its target and the two new files: the clashes left nothing extra
    // behind, and both names already exist as files.
    EXPECT_EQ(FilesIn(dir).size(), 5u);
}
