// The transfer against servers that misbehave: each one ends as a browser
// must end it, within its bounds, with nothing half-written left behind.
#include "base/Deliverable.h"
#include "net/ClientSocket.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace nettest;
using testsupport::ReadFile;

namespace {
class Faults : public TransferTest {};
const std::string kHtml = "Content-Type: text/html\r\n";

// Waits, without reading anything, until the client has gone.
void WaitGone(int fd) {
    // POLLRDHUP reports that the client has closed its side even while its bytes still lie unread
    // in the socket, so nothing has to be read to notice it. The 200 rounds of 100 ms give up
    // after about 20 seconds, so a client that never leaves cannot hold the handler for ever.
    pollfd p{fd, POLLRDHUP, 0};
    for (int i = 0; i < 200; ++i)
        if (poll(&p, 1, 100) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) return;
}

// Reads the request, sends first, then unit after unit until the client goes
// away (or far beyond any limit the client may have).
ScriptedServer::Handler Flood(const std::string& first, const std::string& unit) {
    // Both strings are captured by value: callers pass temporaries that are gone by the time the
    // server runs the handler.
    return [first, unit](ServerConnection& c) {
        c.ReadRequest();
        if (!SendRaw(c.fd, first)) return;
        // The 64 MB cap only stops a client that would read without end. Normally a failed send
        // ends the loop first, once the client has given up.
        for (size_t total = 0; total < (size_t(64) << 20); total += unit.size())
            if (!SendRaw(c.fd, unit)) return;
    };
}

// Reads the request, sends bytes, then waits for the client to end it.
ScriptedServer::Handler SendThenHold(const std::string& bytes) {
    return [bytes](ServerConnection& c) {
        c.ReadRequest();
        SendRaw(c.fd, bytes);
        // Holding the connection open is the point: returning here would give the client an end of
        // stream instead of silence.
        WaitGone(c.fd);
    };
}

// Reads the request, sends bytes, and resets the connection.
ScriptedServer::Handler SendThenReset(const std::string& bytes) {
    return [bytes](ServerConnection& c) {
        c.ReadRequest();
        SendRaw(c.fd, bytes);
        // The bytes are on the client's side before the reset.
        testsupport::PollUntil([&] {
            int unsent = 0;
            // SIOCOUTQ counts the bytes the peer has not yet acknowledged, so zero means that they
            // have all arrived. A reset throws away what is still queued, and the client might
            // then see no answer at all.
            return ioctl(c.fd, SIOCOUTQ, &unsent) == 0 && unsent == 0;
        });
        // Lingering switched on with a time of zero makes the close send a reset instead of an
        // orderly end, so it must be set before Close().
        linger l{1, 0};
        setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        c.Close();
    };
}

// Returning from the handler ends the connection in the orderly way, so the client reads the bytes
// and then an end of stream, unlike after SendThenReset.
ScriptedServer::Handler SendThenClose(const std::string& bytes) {
    return [bytes](ServerConnection& c) {
        c.ReadRequest();
        SendRaw(c.fd, bytes);
    };
}

// What the test does while the transfer waits for a server that has stalled.
enum class Stall { kNone, kIdle, kStop };

using Script = std::function<std::vector<ScriptedServer::Handler>(ScriptedServer&)>;

// One row of the table in ScriptedServers: what the server does, what the test does meanwhile, and
// what must come of it. The rows are written as plain initializer lists, so the order of the
// fields matters.
struct FaultCase {
    const char* what;
    // Gets the server so that its handlers can record requests with it. It runs inside the
    // server's own initializer and may only pass the reference on.
    Script script;
    Stall stall;
    bool prime;         // one GET first, that pools a connection
    // Also the number of body bytes sent, all of them 'p'.
    size_t postLength;  // 0: a GET
    int result;
    std::string body;  // of a success
    // Includes the connection opened by the priming GET, so a primed row that expects 1 demands
    // that no second connection was made.
    int accepted;      // connections the server saw
};
}  // namespace

// Runs each row against a server of its own with a new transfer, then checks the result, the
// files, the pool and the number of connections. A failed row must leave no file name, no file and
// no pooled connection.
TEST_F(Faults, ScriptedServers) {
    const std::string ok = Response("HTTP/1.1 200 OK", kHtml, "right");
    std::vector<FaultCase> cases = {
        {"the request read, then silence", [](ScriptedServer&) { return std::vector{SendThenHold("")}; },
         Stall::kIdle, false, 0, 0, "", 1},
        {"half a status line, then silence", [](ScriptedServer&) { return std::vector{SendThenHold("HTTP/1.1 20")}; },
         Stall::kIdle, false, 0, 0, "", 1},
        {"half a header line, then silence",
         [](ScriptedServer&) { return std::vector{SendThenHold("HTTP/1.1 200 OK\r\nContent-Ty")}; }, Stall::kIdle,
         false, 0, 0, "", 1},
        {"half a header line, then Stop",
         [](ScriptedServer&) { return std::vector{SendThenHold("HTTP/1.1 200 OK\r\nContent-Ty")}; }, Stall::kStop,
         false, 0, 0, "", 1},
        {"head, then a silent body", [](ScriptedServer&) {
             // Nine bytes are promised and three are sent, so the client has to wait for the other
             // six.
             return std::vector{SendThenHold("HTTP/1.1 200 OK\r\n" + kHtml + "Content-Length: 9\r\n\r\nabc")};
         }, Stall::kIdle, false, 0, 0, "", 1},
        {"endless status line",
         [](ScriptedServer&) { return std::vector{Flood("HTTP/1.1 200 OK", std::string(4096, 'a'))}; }, Stall::kNone,
         false, 0, 0, "", 1},
        {"endless header line",
         [](ScriptedServer&) { return std::vector{Flood("HTTP/1.1 200 OK\r\nX-Pad: ", std::string(4096, 'a'))}; },
         Stall::kNone, false, 0, 0, "", 1},
        {"endless head of short lines",
         [](ScriptedServer&) { return std::vector{Flood("HTTP/1.1 200 OK\r\n", "X-Pad: a\r\n")}; }, Stall::kNone,
         false, 0, 0, "", 1},
        {"endless header line, then close", [](ScriptedServer&) {
             // The line is longer than 70000 characters and never ends. Unlike in the endless
             // rows, the server stops by itself, so the client meets an end of stream as well as
             // an overlong line.
             return std::vector{SendThenClose("HTTP/1.1 200 OK\r\nX-Pad: " + std::string(70000, 'a'))};
         }, Stall::kNone, false, 0, 0, "", 1},
        {"unread POST", [](ScriptedServer&) {
             return std::vector<ScriptedServer::Handler>{[](ServerConnection& c) {
                 char buf[512];
                 // One read of at most 512 bytes. The rest of the 16 MB body fills the socket
                 // buffers, and the client gets stuck while sending, not while waiting for an
                 // answer.
                 recv(c.fd, buf, sizeof buf, 0);
                 WaitGone(c.fd);
             }};
         }, Stall::kIdle, false, 16 << 20, 0, "", 1},
        {"reset mid-body without a length", [](ScriptedServer&) {
             // Without a length only the close marks the end of the body. A reset must therefore
             // count as a failure, or the cut-off text would pass for a whole page.
             return std::vector{SendThenReset("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\npartial")};
         }, Stall::kNone, false, 0, 0, "", 1},
        {"close after the status line",
         [](ScriptedServer&) { return std::vector{SendThenClose("HTTP/1.1 200 OK\r\n")}; }, Stall::kNone, false, 0, 0,
         "", 1},
        {"close mid-head", [](ScriptedServer&) {
             // The header line is complete, but the blank line that ends the head never comes.
             return std::vector{SendThenClose("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n")};
         }, Stall::kNone, false, 0, 0, "", 1},
        {"close after a POST on a pooled connection", [ok](ScriptedServer& s) {
             // The first handler answers the priming GET, reads the POST and returns without an
             // answer. The second would answer a repeated POST with success, so a client that
             // retries shows up in the result, the connection count and the recorded requests.
             return std::vector<ScriptedServer::Handler>{[&s, ok](ServerConnection& c) {
                 s.Record(c.ReadRequest());
                 c.Send(ok);
                 s.Record(c.ReadRequest());
             }, Answer(s, ok)};
         }, Stall::kNone, true, 5, 0, "", 1},
        {"100 Continue, then the answer", [](ScriptedServer& s) {
             // Both heads are in one string, so the client must go on to the real answer with
             // bytes it may already have read.
             return std::vector{Answer(s, "HTTP/1.1 100 Continue\r\n\r\n" + Response("HTTP/1.1 200 OK", kHtml, "real"))};
         }, Stall::kNone, false, 0, 1, "real", 1},
        {"two interim answers, then the answer", [](ScriptedServer& s) {
             return std::vector{Answer(s, "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\n" +
                                              Response("HTTP/1.1 200 OK", kHtml, "real"))};
         }, Stall::kNone, false, 0, 1, "real", 1},
        {"interim answer, then silence", [](ScriptedServer&) {
             return std::vector{SendThenHold("HTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\n")};
         }, Stall::kIdle, false, 0, 0, "", 1},
        {"redirect without a type", [](ScriptedServer& s) {
             // The first answer has no Content-Type, yet no file name may be asked for. Both
             // answers come from one handler, so following the redirect must reuse the connection.
             return std::vector{AnswerAll(s, {"HTTP/1.1 302 Found\r\nLocation: /b\r\nContent-Length: 0\r\n\r\n",
                                              Response("HTTP/1.1 200 OK", kHtml, "moved")})};
         }, Stall::kNone, false, 0, 1, "moved", 1},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is already set up when the test starts, and each row ends by dropping t, so
        // every row tears down and sets up again.
        TearDown();
        SetUp();
        // The script takes a reference to the server before its constructor has run. That works as
        // long as it only stores the reference for handlers that run later.
        ScriptedServer server(c.script(server));
        if (c.prime) {
            RefString primed;
            ASSERT_EQ(Get("127.0.0.1", server.Port(), "prime", &primed), 1);
            ASSERT_EQ(PoolSize(), 1);
            // The file of the priming GET would otherwise be found by the check that a failed row
            // leaves the directory empty.
            unlink(primed.Text());
        }
        // Each yield moves the fake clock on by 61, so an idle limit runs out without a real wait.
        // It is set after the priming GET, which has to run undisturbed.
        if (c.stall == Stall::kIdle) t->onYield = [] { fakeNow += 61; };
        // Stop pressed once the request is out.
        if (c.stall == Stall::kStop) t->onYield = [this] { t->abort = t->Showed("Requesting: "); };
        std::string body(c.postLength, 'p');
        RefString file = "";
        auto began = std::chrono::steady_clock::now();
        // A body length above zero turns the request into a POST.
        int rc = t->Request("127.0.0.1", server.Port().c_str(), "p", file, 0, c.postLength > 0, 0, URLTransfer::kHttp,
                            body.c_str());
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        EXPECT_EQ(rc, c.result);
        // An idle wait ends on the clock, at a yield after the one that moved it.
        if (c.stall == Stall::kIdle) {
            EXPECT_GE(t->yields, 2);
        }
        // This is real time. WaitGone holds a connection for up to 20 seconds, so a client that
        // waited for the server to give up would take longer than this.
        EXPECT_LT(seconds, 5.0);  // the bounds end it, not the server
        // The transfer must clear the Stop it obeyed, or the flag would still be set for the next
        // one.
        EXPECT_EQ(t->abort, 0);
        EXPECT_TRUE(t->askedSave.empty());
        if (c.result) {
            EXPECT_EQ(ReadFile(file.Text()), c.body);
            EXPECT_EQ(t->statusCode, 200);
        } else {
            EXPECT_EQ(file, "");
            EXPECT_TRUE(FilesIn(dir).empty());
            EXPECT_EQ(PoolSize(), 0);
        }
        t.reset();
        server.Stop();
        EXPECT_EQ(server.Accepted(), c.accepted);
        // A POST goes out once, whatever happens to it.
        int posts = 0;
        // Finding "POST " from the end with position 0 matches only at the start of the request.
        for (const std::string& r : server.Requests()) posts += r.rfind("POST ", 0) == 0;
        // Only the primed row records its POST. The handler of the unread POST never calls Record,
        // so zero is expected there although a POST was sent.
        EXPECT_EQ(posts, c.postLength && c.prime ? 1 : 0);
    }
}

// A server sends a second, unasked answer on a connection that is already back in the pool. The
// next request must not take those bytes as its own answer, so it has to go out on a new
// connection.
TEST_F(Faults, InjectedAnswerOnAPooledConnectionIsNeverTakenForTheNext) {
    // Set by one side and awaited by the other: firstDone holds the extra answer back until the
    // first one is pooled, and injected tells the test that it was sent.
    std::atomic<bool> injected{false}, firstDone{false};
    ScriptedServer server({[&](ServerConnection& c) {
                               server.Record(c.ReadRequest());
                               c.Send(Response("HTTP/1.1 200 OK", kHtml, "one"));
                               // After the first answer has been taken whole.
                               testsupport::PollUntil([&] { return firstDone.load(); });
                               c.Send(Response("HTTP/1.1 200 OK", kHtml, "INJECTED"));
                               injected = true;
                               // Keeps the connection open, so that the client has to notice the
                               // stray bytes and not merely a closed socket.
                               c.WaitClosed();
                           },
                           Answer(server, Response("HTTP/1.1 200 OK", kHtml, "two"))});
    RefString first, second;
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "1", &first), 1);
    EXPECT_EQ(ReadFile(first.Text()), "one");
    ASSERT_EQ(PoolSize(), 1);
    firstDone = true;
    ASSERT_TRUE(testsupport::PollUntil([&] { return injected.load(); })) << "waited for the injected answer";
    // Sent does not yet mean arrived: this waits until the pooled socket has something to read, or
    // the second GET could start too early.
    ASSERT_GT(PoolEntry(0)->socket->Poll(5, 0), 0);
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "2", &second), 1);
    EXPECT_EQ(ReadFile(second.Text()), "two");
    EXPECT_EQ(server.Accepted(), 2);
}

TEST_F(Faults, SameCookieOnEveryAnswerStaysOneCookie) {
    const int kAnswers = 600;
    ScriptedServer server({[&](ServerConnection& c) {
        for (int i = 0; i < kAnswers; ++i) {
            std::string request = c.ReadRequest();
            // An empty request means that the client has gone.
            if (request.empty()) return;
            server.Record(request);
            c.Send(Response("HTTP/1.1 200 OK",
                            kHtml + "Set-Cookie: session=" + std::to_string(i) + "; path=/\r\nSet-Cookie: theme=dark\r\n",
                            "x"));
        }
        c.WaitClosed();
    }});
    for (int i = 0; i < kAnswers; ++i) {
        RefString file;
        ASSERT_EQ(Get("127.0.0.1", server.Port(), "p", &file), 1) << i;
        unlink(file.Text());
    }
    // The 600 values of session replace one another, and the repeated theme adds nothing, which
    // leaves one cookie of each name.
    EXPECT_EQ(URLTransfer::CookieList.Count(), 2);
    t.reset();
    server.Finish();
    auto r = server.Requests();
    ASSERT_EQ(r.size(), size_t(kAnswers));
    // The last request, number 599 counting from 0, goes out before answer 599 arrives, so it
    // carries the value from answer 598, which is kAnswers - 2.
    EXPECT_NE(r.back().find("\r\nCookie: theme=dark; session=" + std::to_string(kAnswers - 2) + "\r\n"), std::string::npos);
}

TEST_F(Faults, AuthorizationAndRedirectsWithoutATypeAskNoFileName) {
    std::string noType401 = "HTTP/1.1 401 No\r\nWWW-Authenticate: Basic realm=\"r\"\r\nContent-Length: 2\r\n\r\nno";
    std::string loop = "HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\n\r\n";
    // The first handler serves the challenge and the repeated request on one connection. The
    // second has 21 redirects that lead back to themselves, enough for the client to reach its own
    // limit.
    ScriptedServer server({AnswerAll(server, {noType401, Response("HTTP/1.1 200 OK", kHtml, "in")}),
                           AnswerAll(server, std::vector<std::string>(21, loop))});
    t->credentialAnswers = {"dTpw"};
    RefString file;
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "private", &file), 1);
    EXPECT_EQ(ReadFile(file.Text()), "in");
    EXPECT_EQ(t->askedCredentials.size(), 1u);
    t->onYield = nullptr;
    PoolEntry(0)->socket->Close();  // the redirect loop on a connection of its own
    EXPECT_EQ(Get("127.0.0.1", server.Port(), "loop"), 0);
    EXPECT_TRUE(t->askedSave.empty());
}

TEST_F(Faults, RedirectToFtpWithoutAProxySendsNothing) {
    // It would answer with success if anything reached it, so a request sent there by mistake
    // would be seen in the result as well as in the count.
    ScriptedServer ftp({Answer(ftp, Response("HTTP/1.1 200 OK", kHtml, "wrong"))});
    ScriptedServer server(
        {Answer(server, "HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1:" + ftp.Port() + "/pub\r\nContent-Length: 0\r\n\r\n")});
    EXPECT_EQ(Get("127.0.0.1", server.Port(), "p"), 0);
    RefString file = "";
    // The same address asked for directly, without a redirect, must fail in the same way.
    EXPECT_EQ(t->Request("127.0.0.1", ftp.Port().c_str(), "pub", file, 0, 0, 0, URLTransfer::kFtp, ""), 0);
    EXPECT_EQ(ftp.Accepted(), 0);
    EXPECT_TRUE(FilesIn(dir).empty());
}

namespace {
// A listener whose accept queue is full: further connection attempts get no
// answer at all, like a host that drops them.
class FullBacklog {
public:
    FullBacklog() {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        // Nothing ever accepts, and a backlog of 0 keeps the queue as short as the system allows,
        // so a few connections fill it.
        listen(listener, 0);
        socklen_t len = sizeof sa;
        // Binding to port 0 let the system choose. This reads the port back into sa, which the
        // connects below use as their target.
        getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len);
        port = ntohs(sa.sin_port);
        for (int i = 0; i < 64 && !full; ++i) {
            int f = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            connect(f, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
            // Kept open until the destructor, because each finished connection holds its place in
            // the queue.
            fillers.push_back(f);
            pollfd p{f, POLLOUT, 0};
            // A loopback connect finishes at once while there is room. One still pending after 300
            // ms, when poll returns 0, shows that the queue is full.
            full = poll(&p, 1, 300) == 0;
        }
    }
    ~FullBacklog() {
        for (int f : fillers) close(f);
        close(listener);
    }
    int listener = -1;
    int port = 0;
    // Stays false if 64 connections did not fill the queue, so a test has to check it before
    // relying on the silence.
    bool full = false;
    std::vector<int> fillers;
};
}  // namespace

TEST_F(Faults, ConnectToAHostThatNeverAnswersIsBounded) {
    FullBacklog host;
    ASSERT_TRUE(host.full);
    std::string port = std::to_string(host.port);
    t->onYield = [] { fakeNow += 61; };
    EXPECT_EQ(Get("127.0.0.1", port, "p"), 0);
    EXPECT_TRUE(t->Showed("Unreachable: 127.0.0.1"));
    EXPECT_GE(t->yields, 1);
    EXPECT_EQ(URLTransfer::UnreachableList.Count(), 1);

    // Stop ends it too, and the host is not marked for it.
    URLTransfer::ClearUnreachable();
    // The messages of the first attempt must go, or its "Unreachable: " line would be mistaken for
    // one from the second.
    t->progress.clear();
    t->onYield = [this] { t->abort = 1; };
    EXPECT_EQ(Get("127.0.0.1", port, "p"), 0);
    EXPECT_EQ(t->abort, 0);
    EXPECT_FALSE(t->Showed("Unreachable: "));
    EXPECT_EQ(URLTransfer::UnreachableList.Count(), 0);
}

// A second transfer is started from inside a yield of the first, after the first has its body and
// the server has closed the connection. Each must end with its own file, and the nested one needs
// a new connection.
TEST_F(Faults, SixteenBitTransferStartedAfterTheBodyLeavesTheConnectionAlone) {
    SetDeliverable(kTarpa16S);
    std::atomic<bool> closed{false};
    ScriptedServer server({[&](ServerConnection& c) {
                               for (const char* body : {"one", "two"}) {
                                   server.Record(c.ReadRequest());
                                   c.Send(Response("HTTP/1.1 200 OK", kHtml, body));
                               }
                               c.Close();
                               closed = true;
                           },
                           Answer(server, Response("HTTP/1.1 200 OK", kHtml, "nested"))});
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "1"), 1);
    ASSERT_EQ(PoolSize(), 1);
    bool nested = false;
    // Neither success nor failure, so a nested transfer that never ran cannot pass for one that
    // did.
    int nestedResult = -1;
    RefString nestedFile = "";
    t->onYield = [&] {
        // Waits for the first yield whose latest message is "Received: ". The check for an empty
        // list must come before back().
        if (nested || t->progress.empty() || t->progress.back().rfind("Received: ", 0) != 0) return;
        // Set before the nested request, whose own yields call this function again and would
        // otherwise start another one.
        nested = true;
        // By now the server has closed the connection the outer transfer
        // still holds.
        EXPECT_TRUE(testsupport::PollUntil([&] { return closed && (PoolSize() == 0 || PoolEntry(0)->socket->Poll(0, 0) > 0); }))
            << "waited for the server's close to reach the pooled connection";
        nestedResult = t->Request("127.0.0.1", server.Port().c_str(), "3", nestedFile, 1, 0, 0, 1, "");
    };
    RefString file;
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "2", &file), 1);
    ASSERT_TRUE(nested);
    EXPECT_EQ(ReadFile(file.Text()), "two");
    EXPECT_EQ(nestedResult, 1);
    EXPECT_EQ(ReadFile(nestedFile.Text()), "nested");
    // One connection for the two outer requests and one for the nested request.
    EXPECT_EQ(server.Accepted(), 2);
}
