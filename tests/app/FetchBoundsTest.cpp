// The window against servers without end and name servers without answer:
// the status line says what happened, the disk stays within its bound, and
// the window answers while a name is looked up.
#include <wx/statusbr.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sys/socket.h>
#include <thread>

#include "net/Socket.h"
#include "platform/SocketLayer.h"
#include "tests/app/NetFixture.h"

using nettest::DiskWatch;
using nettest::ScriptedServer;
using nettest::SendRaw;
using nettest::ServerConnection;

namespace {
// Reads the request, sends the head, then body without end (or far past any
// bound) until the client goes.
ScriptedServer::Handler Endless(const std::string& type) {
    return [type](ServerConnection& c) {
        c.ReadRequest();
        if (!SendRaw(c.fd, "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\n\r\n")) return;
        const std::string unit(64 * 1024, 'x');
        for (long total = 0; total < 4 * URLTransfer::kShownBodyLimit; total += static_cast<long>(unit.size()))
            if (!SendRaw(c.fd, unit)) return;
    };
}

ScriptedServer::Handler ServePage(const std::string& html) {
    return [html](ServerConnection& c) {
        c.ReadRequest();
        c.Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
               std::to_string(html.size()) + "\r\n\r\n" + html);
        c.WaitClosed();
    };
}

// A name server that answers only when the test lets it, and then not at all.
std::mutex resolverMutex;
std::condition_variable resolverReleased;
bool resolverReleasedFlag = false;
std::atomic<int> resolverAsked{0};
int SilentResolver(const char*, uint32_t*) {
    ++resolverAsked;
    std::unique_lock<std::mutex> hold(resolverMutex);
    // Bounded, so that a look-up that froze the window still ends the test.
    resolverReleased.wait_for(hold, std::chrono::seconds(10), [] { return resolverReleasedFlag; });
    return -1;
}
}  // namespace

class FetchBounds : public NetFixture {
protected:
    std::string StatusText(BrowserFrame* f) { return f->GetStatusBar()->GetStatusText(0).ToStdString(); }
    std::string CacheDir() { return Str(URLTransfer::CacheDirectory); }
};

TEST_F(FetchBounds, AnEndlessPageFailsAtTheBoundAndSaysSo) {
    ScriptedServer server({Endless("text/html")});
    BrowserFrame* f = StartBrowser({});
    wxHtml* v = f->view;
    testsupport::FlushEvents();
    DiskWatch watch(CacheDir());
    const std::string url = "http://127.0.0.1:" + server.Port() + "/endless.html";
    EXPECT_EQ(v->LoadURL(url.c_str(), 0, 0, 0), 0);
    EXPECT_LE(watch.End(), URLTransfer::kShownBodyLimit);
    EXPECT_EQ(StatusText(f), "Too large to show (over 64 MB): " + url);
    EXPECT_TRUE(FilesIn(CacheDir()).empty());
    EXPECT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
}

TEST_F(FetchBounds, AnEndlessPictureFailsAtTheBoundAndThePageStays) {
    ScriptedServer server({ServePage("<P>a page<P><IMG SRC=\"pic.bmp\" WIDTH=40 HEIGHT=40>"), Endless("image/x-ms-bmp")});
    BrowserFrame* f = StartBrowser({});
    wxHtml* v = f->view;
    testsupport::FlushEvents();
    std::vector<std::string> statuses;
    wxTimer sample;
    sample.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (ActiveRequestCount > 0) statuses.push_back(StatusText(f));
    });
    sample.Start(5);
    DiskWatch watch(CacheDir());
    const std::string page = "http://127.0.0.1:" + server.Port() + "/page.html";
    ASSERT_EQ(v->LoadURL(page.c_str(), 0, 0, 0), 1);
    const std::string afterLoad = StatusText(f);
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
    sample.Stop();
    const long most = watch.End();
    EXPECT_NE(afterLoad, "Done.") << "the picture is still to come";
    for (const std::string& s : statuses) EXPECT_NE(s, "Done.");
    EXPECT_EQ(StatusText(f), "Too large to show (over 64 MB): http://127.0.0.1:" + server.Port() + "/pic.bmp");
    EXPECT_NE(std::string(v->documentText).find("a page"), std::string::npos);
    // The page's own file and the index, and no more than the bound besides.
    EXPECT_LE(most, URLTransfer::kShownBodyLimit + 4096);
    long left = 0;
    for (const std::string& name : FilesIn(CacheDir())) left += std::filesystem::file_size(CacheDir() + "/" + name);
    EXPECT_LT(left, 4096);
}

TEST_F(FetchBounds, DoneWaitsForThePicturesOfThePage) {
    // The picture comes in two halves; the second only once the test has
    // seen the status line while the first was in.
    const std::string picture = SolidPicture(wxBITMAP_TYPE_BMP, 200, 30, 30, 40);
    std::atomic<bool> secondHalf{false};
    ScriptedServer server({ServePage("<P>pictures<P><IMG SRC=\"pic.bmp\" WIDTH=40 HEIGHT=40>"),
                           [&](ServerConnection& c) {
                               c.ReadRequest();
                               const size_t half = picture.size() / 2;
                               c.Send("HTTP/1.1 200 OK\r\nContent-Type: image/x-ms-bmp\r\nContent-Length: " +
                                      std::to_string(picture.size()) + "\r\n\r\n" + picture.substr(0, half));
                               testsupport::PollUntil([&] { return secondHalf.load(); });
                               c.Send(picture.substr(half));
                               c.WaitClosed();
                           }});
    BrowserFrame* f = StartBrowser({});
    wxHtml* v = f->view;
    testsupport::FlushEvents();
    // A pointer over no link clears the status line; the test's main keeps
    // it off the windows.
    ASSERT_FALSE(f->GetScreenRect().Contains(wxGetMousePosition())) << "the pointer is over the window";
    std::string whileComing;
    wxTimer sample;
    sample.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // The picture's transfer, not the page's.
        const bool pageShown = v->documentText && std::strstr(v->documentText, "pictures");
        if (ActiveRequestCount > 0 && pageShown && !secondHalf) {
            whileComing = StatusText(f);
            secondHalf = true;
        }
    });
    sample.Start(5);
    ASSERT_EQ(v->LoadURL(("http://127.0.0.1:" + server.Port() + "/page.html").c_str(), 0, 0, 0), 1);
    EXPECT_EQ(StatusText(f), "Loading pictures...");
    ASSERT_TRUE(testsupport::PollUntil([&] { return secondHalf && Settled(f); }));
    sample.Stop();
    EXPECT_EQ(whileComing, "Loading pictures...");
    EXPECT_EQ(StatusText(f), "Done.");
    EXPECT_GT(CountPixels(v, [](testsupport::Rgb c) { return c.red == 200 && c.green == 30 && c.blue == 30; }), 0);
}

TEST_F(FetchBounds, TheWindowAnswersWhileANameIsLookedUpAndStopEndsIt) {
    resolverReleasedFlag = false;
    resolverAsked = 0;
    HostLookup = SilentResolver;
    ScriptedServer server({ServePage("<P>never")});
    BrowserFrame* f = StartBrowser({});
    wxHtml* v = f->view;
    testsupport::FlushEvents();
    int paints = 0;
    v->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
        ++paints;
        e.Skip();
    });
    using Clock = std::chrono::steady_clock;
    Clock::time_point stoppedAt;
    int paintsAtAsk = -1;
    bool stopEnabled = false, stopped = false;
    wxTimer repaint, watch;
    repaint.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { v->Refresh(); });
    // Stop once the window has painted a few times while the name server
    // keeps silent.
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (stopped || resolverAsked == 0) return;
        if (paintsAtAsk < 0) paintsAtAsk = paints;
        if (paints < paintsAtAsk + 3) return;
        stopped = true;
        stopEnabled = f->stopButton->IsEnabled();
        stoppedAt = Clock::now();
        f->OnMenuCommand(kCmdStop);
    });
    repaint.Start(20);
    watch.Start(10);
    int result = v->LoadURL(("http://slow.invalid:" + server.Port() + "/page.html").c_str(), 0, 0, 0);
    const auto afterStop = Clock::now() - stoppedAt;
    repaint.Stop();
    watch.Stop();
    {
        std::lock_guard<std::mutex> hold(resolverMutex);
        resolverReleasedFlag = true;
        resolverReleased.notify_all();
    }
    HostLookup = ResolveHostName;

    EXPECT_EQ(result, 0);
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(stopEnabled);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(afterStop).count(), 1000);
    EXPECT_EQ(server.Accepted(), 0);
    EXPECT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
    EXPECT_FALSE(f->stopButton->IsEnabled());
}
