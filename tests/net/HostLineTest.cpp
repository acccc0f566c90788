// The Host line names the port a request is for unless it is the scheme's
// own, directly and through a proxy, as servers that build redirects from it
// and proxies that connect to it need.
#include "tests/net/NetTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace nettest;
using testsupport::ReadFile;

namespace {
class HostLine : public TransferTest {};
const std::string kHtml = "Content-Type: text/html\r\n";
}  // namespace

TEST_F(HostLine, HostLineNamesThePortUnlessItIsTheSchemesOwn) {
    // The one server plays both parts, first the site itself and then the proxy, and gives its
    // three answers in the order of the requests.
    ScriptedServer server({AnswerAll(server, {Response("HTTP/1.1 200 OK", kHtml, "direct"),
                                              Response("HTTP/1.1 200 OK", kHtml, "proxied"),
                                              Response("HTTP/1.1 200 OK", kHtml, "proxied 80")})});
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "a"), 1);
    URLTransfer::SetProxy("127.0.0.1", server.Port().c_str(), 1, "");
    // Names under .invalid never resolve, so these requests can only succeed by going to the
    // proxy.
    ASSERT_EQ(Get("site.invalid", "8080", "b"), 1);
    ASSERT_EQ(Get("site.invalid", "80", "c"), 1);
    t.reset();
    server.Finish();
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NE(requests[0].find("\r\nHost: 127.0.0.1:" + server.Port() + "\r\n"), std::string::npos) << requests[0];
    EXPECT_NE(requests[1].find("\r\nHost: site.invalid:8080\r\n"), std::string::npos) << requests[1];
    // Port 80 is the default for http, so the name must stand alone here, also through a proxy.
    EXPECT_NE(requests[2].find("\r\nHost: site.invalid\r\n"), std::string::npos) << requests[2];
}

TEST_F(HostLine, ARedirectBuiltFromTheHostLineKeepsThePort) {
    Nginx nginx(true);
    ASSERT_TRUE(nginx.Started());
    ASSERT_TRUE(testsupport::WriteFile(nginx.Root() + "/a.html", "<P>here"));
    ASSERT_TRUE(testsupport::WriteFile(nginx.Root() + "/b.html", "<P>behind the proxy"));
    const std::string port = std::to_string(nginx.port);
    RefString file;
    ASSERT_EQ(Get("127.0.0.1", port, "host/r", &file), 1);
    EXPECT_EQ(ReadFile(file.Text()), "<P>here");
    // A Host line without the port would have made the server redirect to port 80, and the page
    // would not have been found there.
    EXPECT_EQ(t->finalURL, ("http://127.0.0.1:" + port + "/a.html").c_str());
    // Through the proxy, to another loopback address that it does not exclude.
    URLTransfer::SetProxy("127.0.0.1", std::to_string(nginx.proxyPort).c_str(), 1, "");
    ASSERT_EQ(Get("127.0.0.2", port, "b.html", &file), 1);
    EXPECT_EQ(ReadFile(file.Text()), "<P>behind the proxy");
    t.reset();
    std::string log;
    // The log line may be written a moment after the client has its answer, so the log is read
    // again until the request shows up.
    EXPECT_TRUE(testsupport::PollUntil([&] {
        log = nginx.HostLog();
        return log.find("b.html") != std::string::npos;
    })) << "waited for the proxied request in the log";
    // Each entry starts with the Host value that the server received, ahead of the request line.
    EXPECT_NE(log.find("127.0.0.1:" + port + " \"GET /host/r HTTP/1.1\" 302"), std::string::npos) << log;
    // Through a proxy the request line carries the whole URL, and the Host value must agree with
    // it.
    EXPECT_NE(log.find("127.0.0.2:" + port + " \"GET http://127.0.0.2:" + port + "/b.html HTTP/1.1\""),
              std::string::npos)
        << log;
}
