// The TLS socket against a loopback nginx with certificates of a test
// authority, alone and under the transfer.
#include "base/Deliverable.h"
#include "net/WaitLimit.h"
#include "ssl/SSLClientSocket.h"
#include "ssl/SecureSocketRegistration.h"
#include "tests/net/NetTestSupport.h"
#include "tests/ssl/MovedPortSocket.h"
#include "tests/ssl/TestCertificates.h"
#include "tests/ssl/TlsTransferTest.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/socket.h>
#include <unistd.h>

using namespace nettest;
using ssltest::TestCertificates;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// GetHttps goes through the fixture's transfer t, whose secure sockets are MovedPortSocket
// objects. A test therefore sets movedPort to its server's port before it asks for anything.
class Tls : public ssltest::TlsTransferTest {
protected:
    TlsSite Site(const std::string& certificate, const std::string& key) const {
        TlsSite s;
        s.certificate = certificate;
        s.key = key;
        return s;
    }
    // The good certificate, with only these protocols and ciphers offered.
    TlsSite Offering(const char* protocols, const char* ciphers) const {
        TlsSite s = Site(TestCertificates().good, TestCertificates().goodKey);
        s.protocols = protocols;
        s.ciphers = ciphers;
        return s;
    }
    // Hands back Request's own result: 1 for an answer, 0 when the transfer failed or was stopped.
    // The file name is copied out in both cases.
    int GetHttps(const char* host, const char* path, RefString* file = nullptr) {
        RefString local = "";
        int rc = t->Request(host, "", path, local, 0, 0, 0, URLTransfer::kHttps, "");
        if (file) *file = local;
        return rc;
    }
};
}  // namespace

TEST_F(Tls, HandshakeGetAndASecondRequestOnThePooledConnection) {
    const auto& c = TestCertificates();
    Nginx nginx(Site(c.good, c.goodKey));
    ASSERT_TRUE(nginx.Started());
    ssltest::movedPort = std::to_string(nginx.port);
    ASSERT_TRUE(WriteFile(nginx.Root() + "/a.html", "<P>secure a"));
    // A TLS record carries at most 16384 bytes, so these 100000 need at least seven records, and
    // the body has to be put together across their borders.
    ASSERT_TRUE(WriteFile(nginx.Root() + "/b.html", std::string(100000, 'b')));
    RefString file;
    ASSERT_EQ(GetHttps("localhost", "a.html", &file), 1);
    EXPECT_EQ(ReadFile(file.Text()), "<P>secure a");
    EXPECT_EQ(t->secure, 1);
    EXPECT_EQ(t->finalURL, "https://localhost/a.html");
    ASSERT_EQ(PoolSize(), 1);
    EXPECT_TRUE(PoolEntry(0)->socket->IsSecure());
    ASSERT_EQ(GetHttps("localhost", "b.html", &file), 1);
    EXPECT_EQ(ReadFile(file.Text()), std::string(100000, 'b'));
    // The certificate also names the address.
    ASSERT_EQ(GetHttps("127.0.0.1", "a.html"), 1);
    t.reset();
    std::vector<std::string> log;
    // nginx writes a log line when it has finished a request, which can be after the client has
    // read the whole body, so the lines are waited for.
    EXPECT_TRUE(testsupport::PollUntil([&] {
        log = testsupport::NonEmptyLines(nginx.AccessLog());
        return log.size() >= 3;
    })) << "waited for the three requests in the access log";
    // The poll is content with three lines or more; this also rules out a fourth, such as a
    // request sent twice.
    ASSERT_EQ(log.size(), 3u);
    // "$connection $connection_requests ...": the first two on one connection,
    // so with one handshake.
    EXPECT_EQ(log[0].substr(0, log[0].find(' ')), log[1].substr(0, log[1].find(' ')));
    EXPECT_NE(log[1].find(" 2 \"GET /b.html HTTP/1.1\" 200"), std::string::npos) << log[1];
    EXPECT_NE(log[2].find(" 1 \"GET /a.html HTTP/1.1\" 200"), std::string::npos) << log[2];
}

TEST_F(Tls, CertificatesAndProtocolsThatMustFailSayWhy) {
    const auto& c = TestCertificates();
    // Each row is tried twice, first with a bare socket and then through the transfer, and both
    // must give `why` word for word.
    struct Case {
        const char* what;
        TlsSite site;
        const char* host;
        const char* why;
    } cases[] = {
        {"untrusted certificate", Site(c.selfSigned, c.selfSignedKey), "localhost", "self-signed certificate"},
        {"certificate for another host", Site(c.otherHost, c.otherHostKey), "localhost",
         "certificate for another host"},
        {"certificate without the address", Site(c.otherHost, c.otherHostKey), "127.0.0.1",
         "certificate for another address"},
        {"expired certificate", Site(c.expired, c.expiredKey), "localhost", "certificate expired"},
        {"certificate without the intermediate that signed it", Site(c.leafOnly, c.leafKey), "localhost",
         "certificate of an untrusted authority"},
        {"1024-bit key", [&] {
             TlsSite s = Site(c.weakKey, c.weakKeyKey);
             // At security level 2 OpenSSL turns down RSA keys under 2048 bits, even a server's
             // own. Level 0 lifts that on the nginx side, so the refusal comes from the client.
             s.ciphers = "DEFAULT:@SECLEVEL=0";
             return s;
         }(), "localhost", "certificate with too weak a key"},
        {"TLS 1.0 and 1.1 only", Offering("TLSv1 TLSv1.1", "DEFAULT:@SECLEVEL=0"), "localhost",
         "no TLS version in common with the server"},
        {"only ciphers without encryption", Offering("TLSv1.2", "NULL-SHA256:@SECLEVEL=0"), "localhost",
         "no cipher in common with the server"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // gtest calls SetUp once per test, not per row. Doing both again gives each row a new
        // transfer and directory, so messages and files of an earlier row cannot satisfy or spoil
        // its checks. The calls still pair up with gtest's own SetUp before the body and TearDown
        // after it.
        TearDown();
        SetUp();
        Nginx nginx(k.site);
        ASSERT_TRUE(nginx.Started());
        // The page exists, so a connection accepted by mistake would bring a real answer and fail
        // the checks below.
        ASSERT_TRUE(WriteFile(nginx.Root() + "/a.html", "never"));
        ssltest::movedPort = std::to_string(nginx.port);
        SSLClientSocket s(0, '\n');
        EXPECT_EQ(s.Connect(k.host, ssltest::movedPort.c_str()), -1);
        EXPECT_STREQ(s.Refusal(), k.why);
        EXPECT_EQ(GetHttps(k.host, "a.html"), 0);
        EXPECT_TRUE(t->Showed(std::string("Unreachable: ") + k.host));
        EXPECT_EQ(t->refusal, k.why);
        // Asked again at once, the host is still unreachable, for the same reason.
        EXPECT_EQ(GetHttps(k.host, "a.html"), 0);
        EXPECT_EQ(t->refusal, k.why);
        EXPECT_TRUE(FilesIn(dir).empty());
        EXPECT_EQ(nginx.AccessLogBeforeMark(), "");  // no request reached the server
    }
}

TEST_F(Tls, ServerThatIsNoTlsServerIsRefusedAndAnAnswerClearsTheRefusal) {
    nettest::ScriptedServer plain({[](nettest::ServerConnection& conn) {
        // Sent without waiting for the client's hello. A TLS record starts with a five-byte
        // header, and in its place the client reads "HTTP/".
        conn.Send("HTTP/1.0 400 Bad Request\r\n\r\n");
    }});
    ssltest::movedPort = plain.Port();
    EXPECT_EQ(GetHttps("localhost", "a.html"), 0);
    EXPECT_EQ(t->refusal, "the server does not speak TLS");

    const auto& c = TestCertificates();
    Nginx nginx(Site(c.good, c.goodKey));
    ASSERT_TRUE(nginx.Started());
    ASSERT_TRUE(WriteFile(nginx.Root() + "/a.html", "fine"));
    ssltest::movedPort = std::to_string(nginx.port);
    // The failure above left localhost marked as unreachable, and the new server goes by the same
    // name. Without this the request could be refused from memory, with no connection tried.
    URLTransfer::ClearUnreachable();
    EXPECT_EQ(GetHttps("localhost", "a.html"), 1);
    EXPECT_EQ(t->refusal, "");
}

TEST_F(Tls, CertificateOfAnIntermediateAuthorityThatTheServerSends) {
    const auto& c = TestCertificates();
    // The leaf and key are those of the leafOnly row above, which is refused. Only the
    // intermediate sent along with the leaf differs; it links the leaf to the one authority the
    // client trusts.
    Nginx nginx(Site(c.chained, c.leafKey));
    ASSERT_TRUE(nginx.Started());
    ssltest::movedPort = std::to_string(nginx.port);
    ASSERT_TRUE(WriteFile(nginx.Root() + "/a.html", "<P>chained"));
    RefString file;
    ASSERT_EQ(GetHttps("localhost", "a.html", &file), 1);
    EXPECT_EQ(ReadFile(file.Text()), "<P>chained");
    EXPECT_EQ(t->refusal, "");
}

TEST_F(Tls, StopDuringASlowBodyEndsTheTransferAndKeepsNothing) {
    const auto& c = TestCertificates();
    Nginx nginx(Site(c.good, c.goodKey));
    ASSERT_TRUE(nginx.Started());
    ssltest::movedPort = std::to_string(nginx.port);
    // Twenty seconds of body at the slow site's rate.
    std::filesystem::create_directories(nginx.Root() + "/slow");
    ASSERT_TRUE(WriteFile(nginx.Root() + "/slow/big.html", std::string(400000, 'x')));
    // Abort stays 0 until the transfer has shown that it is receiving, so the stop falls in the
    // body and not in the handshake or the headers.
    t->onYield = [this] { t->abort = t->Showed("Receiving: "); };
    EXPECT_EQ(GetHttps("localhost", "slow/big.html"), 0);
    // Showed still finds the old "Receiving: " message, so a hook left in place would abort the
    // next request at its first yield.
    t->onYield = nullptr;
    EXPECT_TRUE(t->Showed("Receiving: "));
    EXPECT_TRUE(FilesIn(dir).empty());
    // The rest of the body is still on its way on that connection. If it were pooled, the next
    // answer would begin with leftover x's.
    EXPECT_EQ(PoolSize(), 0);
    EXPECT_EQ(t->refusal, "");
    // The next request gets a connection of its own, and all of its answer.
    ASSERT_TRUE(WriteFile(nginx.Root() + "/a.html", "after"));
    RefString file;
    ASSERT_EQ(GetHttps("localhost", "a.html", &file), 1);
    EXPECT_EQ(ReadFile(file.Text()), "after");
}

TEST_F(Tls, PollWaitsNoLongerThanItsTimeOutAndSeesData) {
    const auto& c = TestCertificates();
    Nginx nginx(Site(c.good, c.goodKey));
    ASSERT_TRUE(nginx.Started());
    ASSERT_TRUE(WriteFile(nginx.Root() + "/a.html", "data"));
    SSLClientSocket s(0, '\n');
    ASSERT_GE(s.Connect("localhost", std::to_string(nginx.port).c_str()), 0);
    // The session tickets that follow the handshake are no data.
    for (int i = 0; i < 3; ++i) {
        auto start = Clock::now();
        // The wait is 0 seconds and 200000 microseconds. A ticket makes the TCP socket readable
        // without any application data, so a Poll that looked only at the descriptor would return
        // early; 0.15 catches that, and 2.0 leaves room for a busy machine.
        EXPECT_EQ(s.Poll(0, 200000), 0);
        double took = Since(start);
        EXPECT_GE(took, 0.15);
        EXPECT_LT(took, 2.0);
    }
    std::string request = "GET /a.html HTTP/1.1\r\nHost: localhost\r\n\r\n";
    ASSERT_EQ(s.SendAll(request.data(), static_cast<int>(request.size())), static_cast<int>(request.size()));
    ASSERT_EQ(s.Poll(5, 0), 1);
    char line[256];
    int n = s.ReadLine(line, sizeof line);
    ASSERT_GT(n, 0);
    // ReadLine leaves the line end in place and counts it: 15 characters and the two of \r\n make
    // n 17.
    EXPECT_EQ(std::string(line, static_cast<size_t>(n)), "HTTP/1.1 200 OK\r\n");
    EXPECT_EQ(s.Close(), 1);
    EXPECT_EQ(s.Close(), 1);  // the handle goes once; the second Close finds none
    // With the handle gone there is nothing to wait for, and Poll reports no data instead of an
    // error.
    EXPECT_EQ(s.Poll(0, 0), 0);
}

TEST_F(Tls, FailedWriteIsNegative) {
    const auto& c = TestCertificates();
    Nginx nginx(Site(c.good, c.goodKey));
    ASSERT_TRUE(nginx.Started());
    SSLClientSocket s(0, '\n');
    ASSERT_GE(s.Connect("localhost", std::to_string(nginx.port).c_str()), 0);
    // Shuts the sending half beneath the TLS layer, which is not told. The session still looks
    // open, and the error comes from the kernel when the record is written.
    shutdown(s.Handle(), SHUT_WR);
    EXPECT_LT(s.SendAll("GET / HTTP/1.1\r\n\r\n", 18), 0);
    // Deleted without Close: the destructor frees what Close would have.
}

TEST_F(Tls, ServerThatStopsMidHandshakeIsBoundedByTheIdleLimit) {
    ScriptedServer silent({[](ServerConnection& c) {
        char hello[4096];
        recv(c.fd, hello, sizeof hello, 0);  // the client's hello, then nothing
        // The connection has to stay open until the client gives up. A close from this side would
        // end the handshake with an error, and the limit would not be tested.
        c.WaitClosed();
    }});
    ssltest::movedPort = silent.Port();
    // Each yield moves the fake clock on by 61 seconds, so the idle limit runs out with hardly any
    // real waiting. Since measures on the real clock and confirms it.
    t->onYield = [] { fakeNow += 61; };
    auto start = Clock::now();
    EXPECT_EQ(GetHttps("localhost", "a.html"), 0);
    EXPECT_LT(Since(start), 5.0);
    EXPECT_GE(t->yields, 1);
    EXPECT_TRUE(t->Showed("Unreachable: localhost"));

    // And Stop ends it as well.
    URLTransfer::ClearUnreachable();
    ScriptedServer again({[](ServerConnection& c) {
        char hello[4096];
        recv(c.fd, hello, sizeof hello, 0);
        c.WaitClosed();
    }});
    ssltest::movedPort = again.Port();
    // This hook no longer moves the fake clock, so it is the abort that ends the wait, not the
    // idle limit.
    t->onYield = [this] { t->abort = 1; };
    EXPECT_EQ(GetHttps("localhost", "a.html"), 0);
    // The request uses up the stop: the flag is back at 0, and a later request is not ended by it.
    EXPECT_EQ(t->abort, 0);
}

TEST(TlsRegistration, OnlyTheProgramThatLinksTlsMakesTlsSockets) {
    // The factory is a static shared by the whole process. Emptied first, it can only be filled by
    // the call below; it is emptied again at the end so that no later test inherits it.
    URLTransfer::SecureSocketFactory = nullptr;
    RegisterSecureSockets();
    ASSERT_NE(URLTransfer::SecureSocketFactory, nullptr);
    ClientSocket* s = URLTransfer::SecureSocketFactory();
    EXPECT_TRUE(s->IsSecure());
    delete s;
    URLTransfer::SecureSocketFactory = nullptr;
}
