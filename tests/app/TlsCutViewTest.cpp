// An https page whose body had no length and ended without the TLS close:
// the window shows it, says it may be incomplete, and does not keep it.
#include <gtest/gtest.h>
#include <wx/statusbr.h>

#include "ssl/SSLClientSocket.h"
#include "tests/app/TlsNetFixture.h"
#include "tests/ssl/MovedPortSocket.h"
#include "tests/ssl/TestCertificates.h"
#include "tests/ssl/TlsScriptedServer.h"

namespace {
class TlsCutView : public TlsNetFixture {};
}  // namespace

TEST_F(TlsCutView, ACutPageIsShownWithADoubtAndFetchedAgainNextTime) {
    const std::string response =
        "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n<P>perhaps all of it";
    nettest::ScriptedServer server(
        {ssltest::TlsAnswer(server, response, false), ssltest::TlsAnswer(server, response, false)});
    ssltest::movedPort = server.Port();
    BrowserFrame* f = StartBrowser({});
    wxHtml* v = f->view;
    testsupport::FlushEvents();
    ASSERT_EQ(URLTransfer::CachingDisabled, 0) << "the cache would keep what it is given";
    const std::string url = "https://localhost/cut.html";
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        ASSERT_EQ(v->LoadURL(url.c_str(), 0, 0, 0), 1);
        ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
        EXPECT_STREQ(v->documentText, "<P>perhaps all of it");
        EXPECT_EQ(f->GetStatusBar()->GetStatusText(0).ToStdString(),
                  "Done, but may be incomplete (the secure connection was cut): " + url);
        // Not from the cache: the server is asked again.
        EXPECT_EQ(server.Accepted(), load);
        if (load == 1) {
            ASSERT_EQ(v->LoadURL("about:", 0, 0, 0), 1);
        }
    }
}
