// A server that accepts and never answers: Stop ends the load, the window
// keeps painting meanwhile, and without Stop the idle limit ends it.
#include <wx/statusbr.h>
#include <wx/timer.h>

#include <chrono>
#include <filesystem>

#include "base/Deliverable.h"
#include "tests/app/NetFixture.h"
#include "tests/support/LinkClick.h"

using nettest::ScriptedServer;
using nettest::ServerConnection;

namespace {
// Reads the request and then keeps silent until the client goes.
ScriptedServer::Handler Silent() {
    return [](ServerConnection& c) {
        c.ReadRequest();
        c.WaitClosed();
    };
}
}  // namespace

class FetchStop : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        nettest::fakeNow = 1000000000;
        URLTransfer::Clock = nettest::FakeClock;
    }
    // Counts the view's paints while the test runs.
    void CountPaints(wxHtml* v) {
        v->Bind(wxEVT_PAINT, [this](wxPaintEvent& e) {
            ++paints;
            e.Skip();
        });
    }
    int paints = 0;
};

TEST_F(FetchStop, StopEndsTheWaitAndLeavesNoFile) {
    ScriptedServer server({Silent()});
    BrowserFrame* f = StartBrowser({});
    wxHtml* v = f->view;
    testsupport::FlushEvents();
    CountPaints(v);
    using Clock = std::chrono::steady_clock;
    Clock::time_point stoppedAt;
    int paintsBeforeStop = -1;
    bool stopEnabled = false;
    wxTimer repaint, stop;
    repaint.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { v->Refresh(); });
    stop.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        paintsBeforeStop = paints;
        stopEnabled = f->stopButton->IsEnabled();
        stoppedAt = Clock::now();
        f->OnMenuCommand(kCmdStop);
    });
    repaint.Start(50);
    stop.StartOnce(1500);
    int result = v->LoadURL(("http://127.0.0.1:" + server.Port() + "/never.html").c_str(), 0, 0, 0);
    const auto afterStop = Clock::now() - stoppedAt;
    repaint.Stop();

    EXPECT_EQ(result, 0);
    EXPECT_TRUE(stopEnabled);
    EXPECT_GT(paintsBeforeStop, 0) << "the window painted while the transfer waited";
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(afterStop).count(), 1000);
    EXPECT_EQ(nettest::fakeNow, 1000000000) << "the idle limit played no part";
    EXPECT_EQ(server.Accepted(), 1);
    EXPECT_TRUE(FilesIn(Str(URLTransfer::CacheDirectory)).empty());
    EXPECT_FALSE(f->throbber.IsRunning());
    EXPECT_FALSE(f->stopButton->IsEnabled());
    EXPECT_TRUE(v->currentURL.IsEmpty());
}

TEST_F(FetchStop, WithoutStopTheIdleLimitEndsTheLoad) {
    ScriptedServer server({Silent()});
    BrowserFrame* f = StartBrowser({});
    wxHtml* v = f->view;
    testsupport::FlushEvents();
    CountPaints(v);
    // Each tick is half a minute of the transfer's clock.
    wxTimer clock;
    clock.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        nettest::fakeNow += 30;
        v->Refresh();
    });
    clock.Start(100);
    const std::string url = "http://127.0.0.1:" + server.Port() + "/never.html";
    int result = v->LoadURL(url.c_str(), 0, 0, 0);
    clock.Stop();

    EXPECT_EQ(result, 0);
    EXPECT_GE(nettest::fakeNow - 1000000000, 60);
    EXPECT_GT(paints, 0);
    EXPECT_TRUE(FilesIn(Str(URLTransfer::CacheDirectory)).empty());
    EXPECT_EQ(f->GetStatusBar()->GetStatusText(0).ToStdString(), "Cannot open: " + url);
    EXPECT_FALSE(f->throbber.IsRunning());
}

// A slow server that keeps sending never goes idle: only Stop can end the
// transfer, in every program that fetches over the network.
TEST_F(FetchStop, StopEndsATransferThatKeepsReceiving) {
    // The transfer lets the window run between blocks as the seconds go by.
    URLTransfer::Clock = [] { return time(nullptr); };
    nettest::Nginx nginx;
    ASSERT_TRUE(nginx.Started());
    std::filesystem::create_directories(nginx.Root() + "/slow");
    ASSERT_TRUE(testsupport::WriteFile(nginx.Root() + "/slow/big.html", "<P>" + std::string(600000, 'x')));
    const std::string url = "http://127.0.0.1:" + std::to_string(nginx.port) + "/slow/big.html";
    for (const Deliverable* program : {&kTarpa32, &kTarpa32Ssl, &kTarpa16S}) {
        SCOPED_TRACE(program->programName);
        SetDeliverable(*program);
        BrowserFrame* f = StartBrowser({});
        wxHtml* v = f->view;
        testsupport::FlushEvents();
        using Clock = std::chrono::steady_clock;
        Clock::time_point stoppedAt;
        wxTimer stop;
        stop.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            stoppedAt = Clock::now();
            f->OnMenuCommand(kCmdStop);
        });
        stop.StartOnce(1000);
        int result = v->LoadURL(url.c_str(), 0, 0, 0);
        const auto afterStop = Clock::now() - stoppedAt;

        EXPECT_EQ(result, 0);
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(afterStop).count(), 1000);
        EXPECT_TRUE(FilesIn(Str(URLTransfer::CacheDirectory)).empty());
        EXPECT_FALSE(f->stopButton->IsEnabled());
        delete f;
        testsupport::FlushEvents();
    }
}

// A click on a link while a page's pictures come only stops the loading; the
// picture that arrives after it must not start the rest again.
TEST_F(FetchStop, ALinkClickWhilePicturesComeStopsThem) {
    URLTransfer::Clock = [] { return time(nullptr); };
    nettest::Nginx nginx;
    ASSERT_TRUE(nginx.Started());
    std::filesystem::create_directories(nginx.Root() + "/slow");
    const std::string picture = SolidPicture(wxBITMAP_TYPE_BMP, 200, 30, 30, 96);
    constexpr int kPictures = 10;
    std::string page = "<P><A HREF=\"other.html\">elsewhere</A><P>";
    for (int i = 0; i < kPictures; ++i) {
        const std::string name = "p" + std::to_string(i) + ".bmp";
        ASSERT_TRUE(testsupport::WriteFile(nginx.Root() + "/slow/" + name, picture));
        page += "<IMG SRC=\"slow/" + name + "\" WIDTH=48 HEIGHT=48> ";
    }
    ASSERT_TRUE(testsupport::WriteFile(nginx.Root() + "/pictures.html", page));
    ASSERT_TRUE(testsupport::WriteFile(nginx.Root() + "/other.html", "<P>other"));
    auto picturesAsked = [&] {
        const std::string log = nginx.AccessLog();
        int n = 0;
        for (size_t at = log.find("/slow/p"); at != std::string::npos; at = log.find("/slow/p", at + 1)) ++n;
        return n;
    };

    BrowserFrame* f = StartBrowser({});
    wxHtml* v = f->view;
    testsupport::FlushEvents();
    int askedAtClick = -1;
    wxTimer click;
    click.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        askedAtClick = picturesAsked();
        testsupport::ClickFirstLink(v);
    });
    click.StartOnce(2500);
    ASSERT_TRUE(v->LoadURL(("http://127.0.0.1:" + std::to_string(nginx.port) + "/pictures.html").c_str(), 0, 0, 0));
    ASSERT_TRUE(testsupport::PollUntil([&] { return askedAtClick >= 0 && Settled(f); }));
    testsupport::FlushEvents();
    ASSERT_GE(askedAtClick, 1);
    ASSERT_LT(askedAtClick, kPictures - MaxRequests);
    // Those on their way when the click came may still end; no new one starts.
    EXPECT_LE(picturesAsked(), askedAtClick + MaxRequests);
    EXPECT_NE(Str(v->currentURL).find("pictures.html"), std::string::npos);
    delete f;
    testsupport::FlushEvents();
}
