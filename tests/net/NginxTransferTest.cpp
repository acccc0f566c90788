// The transfer against a real nginx that each test starts for itself.
#include "tests/net/NetTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace nettest;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {
class AgainstNginx : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        // Real time for these tests, set after the base SetUp so that it has the last word. The
        // test of the unreachable port puts a fake clock in its place.
        URLTransfer::Clock = [] { return time(nullptr); };
    }
};

// nginx writes a log line after the response has gone out: the lines once
// as many as expected are there (the caller checks how many came).
std::vector<std::string> LogLines(const Nginx& nginx, bool proxy, size_t expected) {
    std::vector<std::string> lines;
    // When the lines do not come in time, the ones found so far are returned, so callers assert
    // the size before they index.
    testsupport::PollUntil([&] {
        lines = testsupport::NonEmptyLines(proxy ? nginx.ProxyLog() : nginx.AccessLog());
        return lines.size() >= expected;
    });
    return lines;
}
}  // namespace

TEST_F(AgainstNginx, GetHeadAndReuseOfThePooledConnection) {
    Nginx nginx;
    ASSERT_TRUE(nginx.Started());
    std::string page = "<HTML><BODY>static page</BODY></HTML>\n";
    ASSERT_TRUE(WriteFile(nginx.Root() + "/index.html", page));
    ASSERT_TRUE(WriteFile(nginx.Root() + "/notes.txt", "plain text"));
    std::string port = std::to_string(nginx.port);

    RefString file;
    ASSERT_EQ(Get("127.0.0.1", port, "index.html", &file), 1);
    EXPECT_EQ(ReadFile(file.Text()), page);
    EXPECT_EQ(t->contentType, "text/html");
    EXPECT_EQ(std::string(t->serverText.Text()).substr(0, 5), "nginx");
    EXPECT_NE(t->lastModified, "none");

    RefString second;
    ASSERT_EQ(Get("127.0.0.1", port, "notes.txt", &second), 1);
    EXPECT_EQ(ReadFile(second.Text()), "plain text");
    EXPECT_EQ(std::string(second.Text()).substr(second.Length() - 4), ".txt");

    RefString head = "";
    ASSERT_EQ(t->Request("127.0.0.1", port.c_str(), "index.html", head, 0, 0, 1, 1, ""), 1);
    EXPECT_EQ(ReadFile(head.Text()), "");
    EXPECT_EQ(t->contentType, "text/html");

    // A 404 counts as a failed Get, yet the connection must stay in the pool: the error page has
    // to be read to its end, or the next request on that connection would meet its remains.
    EXPECT_EQ(Get("127.0.0.1", port, "missing.html"), 0);
    EXPECT_EQ(t->statusCode, 404);
    EXPECT_EQ(PoolSize(), 1);

    t.reset();
    auto log = LogLines(nginx, false, 4);
    ASSERT_EQ(log.size(), 4u);
    // "$connection $connection_requests ...": one connection, four requests.
    std::string connection = log[0].substr(0, log[0].find(' '));
    // $connection_requests counts from 1, so line i must carry i + 1. In a line beginning "7 3 "
    // with connection "7", the second field starts at offset 2, the next space is at 3, and 3 - 1
    // - 1 gives a length of 1: "3".
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].substr(0, log[i].find(' ')), connection) << log[i];
        EXPECT_EQ(log[i].substr(connection.size() + 1, log[i].find(' ', connection.size() + 1) - connection.size() - 1),
                  std::to_string(i + 1))
            << log[i];
    }
    EXPECT_NE(log[2].find("\"HEAD /index.html HTTP/1.1\" 200"), std::string::npos);
}

TEST_F(AgainstNginx, LargeFileArrivesWhole) {
    Nginx nginx;
    ASSERT_TRUE(nginx.Started());
    // 3145745 bytes. The odd 17 keeps the size from being a multiple of any usual buffer size, so
    // the last read is a partial one.
    std::string big(3 * 1024 * 1024 + 17, '\0');
    // The bytes begin 0, 16, 32, 49. Zeros and values above 127 both occur, so handling the data
    // as a C string would show up as a difference.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 131) >> 3);
    ASSERT_TRUE(WriteFile(nginx.Root() + "/big.gif", big));
    RefString file = "";
    ASSERT_EQ(t->Request("127.0.0.1", std::to_string(nginx.port).c_str(), "big.gif", file, 1, 0, 0, 1, ""), 1);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 3 MB.
    EXPECT_TRUE(ReadFile(file.Text()) == big);
    EXPECT_EQ(t->bytesReceived, static_cast<int>(big.size()));
}

TEST_F(AgainstNginx, PutStoresTheDocument) {
    Nginx nginx;
    ASSERT_TRUE(nginx.Started());
    std::string page = "<HTML><BODY><P>published</BODY></HTML>";
    ASSERT_EQ(t->Put("127.0.0.1", std::to_string(nginx.port).c_str(), "site/new.html", 1, page.c_str()), 1);
    // nginx answers 201 for a file that was not there before. The directory site does not exist
    // either; create_full_put_path in the configuration makes it.
    EXPECT_EQ(t->statusCode, 201);
    EXPECT_EQ(ReadFile(nginx.Root() + "/site/new.html"), page);
    EXPECT_TRUE(t->askedSave.empty());
    auto log = LogLines(nginx, false, 1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("\"PUT /site/new.html HTTP/1.1\" 201"), std::string::npos);
}

TEST_F(AgainstNginx, ProxyRouteAndExclusionList) {
    Nginx nginx(true);
    ASSERT_TRUE(nginx.Started());
    ASSERT_TRUE(WriteFile(nginx.Root() + "/p.html", "through"));
    std::string origin = std::to_string(nginx.port);
    URLTransfer::SetProxy("127.0.0.1", std::to_string(nginx.proxyPort).c_str(), 1, "localhost, 127.0.0.1");

    // A name that only the proxy can reach.
    RefString file;
    ASSERT_EQ(Get("www.example.invalid", "", "p.html", &file), 1);
    EXPECT_EQ(ReadFile(file.Text()), "through");
    ASSERT_EQ(Get("www.example.invalid", "", "p.html"), 1);
    auto proxyLog = LogLines(nginx, true, 2);
    ASSERT_EQ(proxyLog.size(), 2u);
    // A proxy is sent the full URL in the request line, where the direct requests further down
    // carry just the path.
    EXPECT_NE(proxyLog[0].find("\"GET http://www.example.invalid/p.html HTTP/1.1\" 200"), std::string::npos);
    // The first field is the connection number: both requests went to the proxy over one
    // connection.
    EXPECT_EQ(proxyLog[1].substr(0, proxyLog[1].find(' ')), proxyLog[0].substr(0, proxyLog[0].find(' ')));

    // "localhost" always goes direct; so does an excluded host.
    ASSERT_EQ(Get("localhost", origin, "p.html"), 1);
    // Replaces the earlier exclusion list, so what keeps the next request off the proxy is this
    // pattern alone.
    URLTransfer::SetProxy("127.0.0.1", std::to_string(nginx.proxyPort).c_str(), 1, "LOCAL*");
    URLTransfer::CachingDisabled = 1;
    RefString excluded;
    // The same name in capitals is not "localhost", but the list excludes it.
    ASSERT_EQ(Get("LOCALHOST", origin, "p.html", &excluded), 1);
    EXPECT_EQ(ReadFile(excluded.Text()), "through");
    auto originLog = LogLines(nginx, false, 4);
    // Checked after the direct requests have been answered. Had one of them gone through the
    // proxy, there would be a third line here.
    EXPECT_EQ(testsupport::NonEmptyLines(nginx.ProxyLog()).size(), 2u);
    ASSERT_EQ(originLog.size(), 4u);  // two via the proxy, two direct
    EXPECT_NE(originLog[2].find("\"GET /p.html HTTP/1.1\""), std::string::npos);
    EXPECT_NE(originLog[3].find("\"GET /p.html HTTP/1.1\""), std::string::npos);
}

TEST_F(AgainstNginx, ClosedPortIsUnreachableForTwoSeconds) {
    // From here time moves only when the test adds to fakeNow, so the two seconds pass without
    // waiting.
    URLTransfer::Clock = FakeClock;
    Nginx nginx;
    ASSERT_TRUE(nginx.Started());
    ASSERT_TRUE(WriteFile(nginx.Root() + "/a.html", "a"));
    // FreePort keeps this port bound with nothing listening, so connecting fails at once and no
    // other program can start to answer there.
    std::string closed = std::to_string(FreePort());
    EXPECT_EQ(Get("127.0.0.1", closed, "a.html"), 0);
    EXPECT_TRUE(t->Showed("Unreachable: 127.0.0.1"));
    int attempts = URLTransfer::ConnectionCount;
    fakeNow += 1;
    EXPECT_EQ(Get("127.0.0.1", closed, "a.html"), 0);
    // One second after the failure the host and port still count as unreachable: Get fails without
    // a new connection attempt.
    EXPECT_EQ(URLTransfer::ConnectionCount, attempts);
    // Another port of the same host is not affected.
    EXPECT_EQ(Get("127.0.0.1", std::to_string(nginx.port), "a.html"), 1);
    fakeNow += 1;
    EXPECT_EQ(Get("127.0.0.1", closed, "a.html"), 0);
    // One attempt went to the open port above. The other is the retry of the closed port, now two
    // seconds after its failure.
    EXPECT_EQ(URLTransfer::ConnectionCount, attempts + 2);
}

TEST_F(AgainstNginx, SessionCookieOnEveryAnswerForTwoThousandPages) {
    Nginx nginx;
    ASSERT_TRUE(nginx.Started());
    std::filesystem::create_directories(nginx.Root() + "/session");
    ASSERT_TRUE(WriteFile(nginx.Root() + "/session/page.html", "<P>page"));
    std::string port = std::to_string(nginx.port);
    const int kPages = 2000;
    for (int i = 0; i < kPages; ++i) {
        RefString file;
        ASSERT_EQ(Get("127.0.0.1", port, "session/page.html", &file), 1) << i;
        ASSERT_EQ(t->statusCode, 200) << i;
        // Every Get leaves its page in a file of its own; without this the test would leave 2000
        // of them behind.
        unlink(file.Text());
    }
    // Each answer set the same cookie name with a new value, so the value must be replaced and not
    // added to the list.
    EXPECT_EQ(URLTransfer::CookieList.Count(), 1);
    t.reset();
    std::vector<std::string> session;
    testsupport::PollUntil([&] {
        session = testsupport::NonEmptyLines(nginx.SessionLog());
        return session.size() >= size_t(kPages);
    });
    ASSERT_EQ(session.size(), size_t(kPages));
    // The first request has no cookie to send yet, and nginx logs an empty variable as "-".
    EXPECT_EQ(session[0], "200 \"-\"");
    for (size_t i = 1; i < session.size(); ++i) {
        // One cookie: "session=" and the 32 hexadecimal digits of one answer.
        ASSERT_EQ(session[i].size(), std::string("200 \"session=\"").size() + 32) << session[i];
        // Without a value the line has 14 characters, so with 32 digits it must have 46; a second
        // cookie in the header would make it longer. The first 13 characters are the status, the
        // quote and the cookie's name.
        ASSERT_EQ(session[i].substr(0, 13), "200 \"session=") << session[i];
    }
}
