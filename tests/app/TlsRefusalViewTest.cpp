// A browser window refusing https servers whose certificate does not hold:
// nothing is asked of the server, the page stays, and the status line says
// why.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/statusbr.h>

#include "ssl/SSLClientSocket.h"
#include "tests/app/TlsNetFixture.h"
#include "tests/net/NginxServer.h"
#include "tests/ssl/MovedPortSocket.h"
#include "tests/ssl/TestCertificates.h"
#include "tests/support/TestSupport.h"

namespace {
// A loopback port where nothing listens.
int ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    close(fd);
    return ntohs(a.sin_port);
}

class TlsRefusalView : public TlsNetFixture {};
}  // namespace

TEST_F(TlsRefusalView, StatusLineSaysWhyTheServerWasRefused) {
    const auto& c = ssltest::TestCertificates();
    nettest::TlsSite good;
    good.certificate = c.good;
    good.key = c.goodKey;
    nettest::TlsSite expired = good;
    expired.certificate = c.expired;
    expired.key = c.expiredKey;
    nettest::Nginx goodServer(good), expiredServer(expired);
    ASSERT_TRUE(goodServer.Started() && expiredServer.Started());
    ASSERT_TRUE(testsupport::WriteFile(goodServer.Root() + "/a.html", "<TITLE>Good</TITLE><P>secure"));
    ASSERT_TRUE(testsupport::WriteFile(expiredServer.Root() + "/b.html", "<TITLE>Never</TITLE><P>never"));
    // A page of a plain server that links to the refused one, so that the
    // refusal also comes through a redirect from http.
    nettest::ScriptedServer plain({[](nettest::ServerConnection& conn) {
        conn.ReadRequest();
        conn.Send("HTTP/1.0 302 Found\r\nLocation: https://localhost/b.html\r\n\r\n");
    }});

    BrowserFrame* f = StartBrowser({});
    testsupport::FlushEvents();
    wxHtml* v = f->view;
    ssltest::movedPort = std::to_string(goodServer.port);
    ASSERT_EQ(v->LoadURL("https://localhost/a.html", 0, 0, 0), 1);
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
    ASSERT_EQ(Str(v->currentURL), "https://localhost/a.html");

    // The pool knows the connection as localhost:443, whatever port it has.
    nettest::DropConnectionPool();
    ssltest::movedPort = std::to_string(expiredServer.port);
    const std::string asked[] = {"https://localhost/b.html", "http://127.0.0.1:" + plain.Port() + "/moved.html"};
    for (const std::string& url : asked) {
        SCOPED_TRACE(url);
        URLTransfer::ClearUnreachable();
        // Read at once: the pointer moving over the window clears the field.
        EXPECT_EQ(v->LoadURL(url.c_str(), 0, 0, 0), 0);
        EXPECT_EQ(f->GetStatusBar()->GetStatusText(0).ToStdString(), "Refused (certificate expired): " + url);
        ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
        EXPECT_EQ(Str(v->currentURL), "https://localhost/a.html");
        EXPECT_EQ(f->GetTitle().ToStdString(), "TARPA - Good");
    }
    // A server that is simply not there says no more than before.
    nettest::DropConnectionPool();
    ssltest::movedPort = std::to_string(ClosedPort());
    URLTransfer::ClearUnreachable();
    EXPECT_EQ(v->LoadURL("https://localhost/c.html", 0, 0, 0), 0);
    EXPECT_EQ(f->GetStatusBar()->GetStatusText(0).ToStdString(), "Cannot open: https://localhost/c.html");
    delete f;
    EXPECT_EQ(expiredServer.AccessLogBeforeMark(), "");
}
