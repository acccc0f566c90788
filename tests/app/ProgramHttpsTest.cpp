// tarpa32ssl started on an https URL of a loopback nginx that holds a
// certificate of the test authority, seen from outside; and tarpa32, which
// has no TLS, refusing the same URL without a byte sent. The program always
// connects https to port 443, so these need that port: free, and root to
// bind it (as the CI runs); otherwise they are skipped.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/image.h>
#include <wx/mstream.h>


#include "tests/app/ProgramWindows.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/NginxServer.h"
#include "tests/ssl/TestCertificates.h"
#include "tests/support/TestSupport.h"

namespace {


std::string GreenPng() {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxImage image(40, 40);
    image.SetRGB(wxRect(0, 0, 40, 40), 0, 255, 0);
    wxMemoryOutputStream out;
    image.SaveFile(out, wxBITMAP_TYPE_PNG);
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// Why port 443 cannot be had here, or empty when it can.
std::string PortUnavailable() {
    if (geteuid() != 0) return "binding port 443 needs root";
    if (nettest::Listening(443)) return "port 443 is taken on 127.0.0.1";
    return "";
}

class ProgramHttps : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 443 of a network of the test's own, so that a run beside this
        // one (another checkout's tests) does not take it; failing that, the
        // machine's own when it is free.
        if (!testsupport::PrivateNetwork().empty()) {
            std::string why = PortUnavailable();
            if (!why.empty()) GTEST_SKIP() << "https always goes to port 443: " << why;
        }
        home = testsupport::MakeTempDir("home");
        work = testsupport::MakeTempDir("work");
        cacheBase = testsupport::MakeTempDir("cachebase");
    }
    std::string home, work, cacheBase;
};

}  // namespace

// Both programs need port 443, so one test takes it for both in turn.
TEST_F(ProgramHttps, Tarpa32RefusesHttpsAndTarpa32SslShowsASecurePageWithItsPngPicture) {
    {
        // tarpa32, started on an https URL: the window opens, shows nothing
        // and nobody is called.
        nettest::ScriptedServer* serving = nullptr;
        auto record = [&serving](nettest::ServerConnection& conn) {
            serving->Record(conn.ReadRequest());
            conn.Send("HTTP/1.0 404 Not Found\r\n\r\n");
        };
        nettest::ScriptedServer server({record, record}, 443);
        serving = &server;
        ASSERT_EQ(server.Port(), "443");
        pid_t pid = StartProgram("tarpa32", home, work, "https://localhost/page.html",
                                 {{"tarpa_cache_path", cacheBase}});
        ASSERT_GT(pid, 0);
        ProgramWindow w;
        ASSERT_TRUE(testsupport::PollUntil([&] {
            w = FindProgramWindow(pid);
            return w.id != 0;
        }));
        w = FindProgramWindow(pid);
        EXPECT_EQ(w.title.find("page"), std::string::npos) << w.title;
        int status = CloseAndWait(pid, w.id);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        // The program has gone; a request of ours now is the first the
        // server takes when the program never called.
        nettest::Knock(443, "after-exit");
        ASSERT_TRUE(testsupport::PollUntil([&] { return !server.Requests().empty(); }))
            << "waited for our own request to reach the server";
        EXPECT_EQ(server.Accepted(), 1);
        EXPECT_EQ(server.Requests()[0].substr(0, 20), "GET /after-exit HTTP");
    }

    // tarpa32ssl on the same URL, served over TLS.
    const auto& c = ssltest::TestCertificates();
    ASSERT_TRUE(c.made);
    nettest::TlsSite site;
    site.certificate = c.good;
    site.key = c.goodKey;
    site.port = 443;
    nettest::Nginx nginx(site);
    ASSERT_TRUE(nginx.Started()) << testsupport::ReadFile(nginx.prefix + "/error.log");
    ASSERT_TRUE(testsupport::WriteFile(nginx.Root() + "/green.png", GreenPng()));
    ASSERT_TRUE(testsupport::WriteFile(nginx.Root() + "/page.html",
                                       "<TITLE>Secure page</TITLE><BODY BGCOLOR=white><H1>Hello over TLS</H1>"
                                       "<P><IMG SRC=\"green.png\">"));
    // The authority's file reaches the program through SSL_CERT_FILE, which
    // the maker of the certificates set in this process.
    pid_t pid = StartProgram("tarpa32ssl", home, work, "https://localhost/page.html",
                             {{"tarpa_cache_path", cacheBase}});
    ASSERT_GT(pid, 0);
    ProgramWindow w;
    WindowPixels pixels;
    bool shown = testsupport::PollUntil([&] {
        w = FindProgramWindow(pid);
        if (w.id == 0 || w.title != "TARPA - Secure page") return false;
        pixels = ReadWindowPixels(w.id);
        return pixels.Count(testsupport::IsGreen) > 1200;
    });
    EXPECT_TRUE(shown) << "title '" << w.title << "' green " << pixels.Count(testsupport::IsGreen);
    EXPECT_GT(pixels.Count(testsupport::IsDark), 100) << "the heading's text";
    std::vector<std::string> log = testsupport::NonEmptyLines(nginx.AccessLog());
    ASSERT_EQ(log.size(), 2u) << nginx.AccessLog();
    EXPECT_NE(log[0].find("GET /page.html"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("GET /green.png"), std::string::npos) << log[1];
    int status = CloseAndWait(pid, w.id);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}
