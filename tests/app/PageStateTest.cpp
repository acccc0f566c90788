// What the main window says about the page it shows, against a site on
// loopback: the window title, the " Document:" field, the status line, the
// throbber and Stop; what the server is asked after a Stop, a cancelled
// login, a POST and a download; and how far frames that hold frames go.
#include <sys/resource.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>

#include "app/FrameView.h"
#include "engine/frames/FrameTree.h"
#include "net/wx/LoginDialog.h"
#include "tests/app/LoopbackSite.h"
#include "tests/app/NetFixture.h"
#include "tests/engine/FormActions.h"

namespace {

// Runs the action once, from the event loop, as soon as the condition holds.
class ActWhen : public wxTimer {
public:
    ActWhen(std::function<bool()> condition, std::function<void()> action)
        : condition(std::move(condition)), action(std::move(action)) {
        Start(10);
    }
    void Notify() override {
        if (done || !condition()) return;
        done = true;
        Stop();
        at = std::chrono::steady_clock::now();
        action();
    }
    bool done = false;
    std::chrono::steady_clock::time_point at;

private:
    std::function<bool()> condition;
    std::function<void()> action;
};

// Cancels every login dialog that shows, counting them.
class CancelLogins : public wxTimer {
public:
    CancelLogins() { Start(10); }
    void Notify() override {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* d = dynamic_cast<LoginDialog*>(w);
            // Once answered it is modal no more.
            if (!d || !d->IsModal()) continue;
            ++shown;
            wxCommandEvent e(wxEVT_BUTTON, d->cancelButton->GetId());
            e.SetEventObject(d->cancelButton);
            d->cancelButton->ProcessWindowEvent(e);
            return;
        }
    }
    int shown = 0;
};

std::string Field(BrowserFrame* f) { return WxToLatin1(f->urlText->GetValue()); }
std::string Status(BrowserFrame* f) { return WxToLatin1(f->GetStatusBar()->GetStatusText(0)); }
std::string Title(BrowserFrame* f) { return WxToLatin1(f->GetTitle()); }

std::string Path(const std::string& request) {
    size_t a = request.find(' ');
    size_t b = request.find(' ', a + 1);
    return request.substr(a + 1, b - a - 1);
}

std::string Gif() { return fixtures::SolidGif(0x00FF00, 40); }

int ViewsUnder(wxWindow* w) {
    int n = 0;
    for (wxWindow* c : w->GetChildren()) n += (AsView(c) ? 1 : 0) + ViewsUnder(c);
    return n;
}

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

}  // namespace

class PageState : public NetFixture {
protected:
    // Paints of the view from now on.
    void CountPaints(wxHtml* v) {
        v->Bind(wxEVT_PAINT, [this](wxPaintEvent& e) {
            ++paints;
            e.Skip();
        });
    }
    // A repaint has happened and everything it started has ended.
    bool RepaintedAndSettled(BrowserFrame* f, int before) {
        return paints > before && Settled(f) && !f->view->loaderTimer.IsRunning();
    }
    std::atomic<int> paints{0};
};

// After Stop the field and the status line speak of the page still shown,
// not of the load that was stopped, however that load was started.
TEST_F(PageState, AfterStopFieldAndStatusShowThePageShown) {
    LoopbackSite site([](const std::string& r) {
        if (Path(r) == "/a.html") return LoopbackSite::Html("<TITLE>A</TITLE><P>page a <A HREF=\"b.html\">b</A>");
        return std::string();  // b.html never comes
    });
    const std::string a = site.Base() + "/a.html", b = site.Base() + "/b.html";
    struct Case {
        const char* how;
        std::function<void(BrowserFrame*)> start;
    } cases[] = {
        {"typed into the field",
         [&](BrowserFrame* f) {
             f->urlText->ChangeValue(Latin1ToWx(b));
             f->URLTextEnter();
         }},
        {"a followed link", [&](BrowserFrame* f) { ClickLink(f->view, "b.html"); }},
        {"Open URL", [&](BrowserFrame* f) { f->view->LoadURL(b.c_str(), 0, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        BrowserFrame* f = StartBrowser({});
        wxHtml* v = f->view;
        v->LoadURL(a.c_str(), 0, 0, 0);
        ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
        ASSERT_EQ(Field(f), a);
        int asked = site.Count("GET /b.html");
        ActWhen stop([&] { return site.Count("GET /b.html") > asked; }, [&] { f->OnMenuCommand(kCmdStop); });
        c.start(f);
        // Read at once: a pointer that moves over the window later (another
        // test's window going) rewrites the status line, as it should.
        const std::string status = Status(f);
        ASSERT_TRUE(stop.done);
        ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
        EXPECT_EQ(Field(f), a);
        EXPECT_EQ(status, "Done.");
        EXPECT_EQ(Title(f), "TARPA - A");
        EXPECT_FALSE(f->stopButton->IsEnabled());
        delete f;
        testsupport::FlushEvents();
    }
}

// The window title and the field follow the page shown, whatever kind of
// page it is and however it has a title or none.
TEST_F(PageState, TitleAndFieldFollowThePageShown) {
    LoopbackSite site([](const std::string& r) {
        std::string p = Path(r);
        if (p == "/titled.html")
            return LoopbackSite::Html("<TITLE>First</TITLE><P><A HREF=\"about:\">about</A> <A HREF=\"pic.gif\">pic</A>");
        if (p == "/untitled.html") return LoopbackSite::Html("<P>no title here");
        if (p == "/pic.gif") return LoopbackSite::Response("200 OK", "Content-Type: image/gif\r\n", Gif());
        return LoopbackSite::Response("404 Not Found", "", "");
    });
    const std::string titled = site.Base() + "/titled.html";
    struct Case {
        const char* what;
        std::string link;  // followed from the titled page
        std::string title, field;
    } cases[] = {
        {"a page without TITLE", site.Base() + "/untitled.html", "TARPA - " + site.Base() + "/untitled.html",
         site.Base() + "/untitled.html"},
        {"a picture", "pic.gif", "TARPA - " + site.Base() + "/pic.gif", site.Base() + "/pic.gif"},
        {"about:", "about:", "TARPA - About TARPA", "about:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BrowserFrame* f = StartBrowser({});
        wxHtml* v = f->view;
        v->LoadURL(titled.c_str(), 0, 0, 0);
        ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
        ASSERT_EQ(Title(f), "TARPA - First");
        if (c.link.find("://") != std::string::npos)
            v->LoadURL(c.link.c_str(), 0, 0, 0);
        else
            ClickLink(v, c.link.c_str());
        // The throbber and Stop go out once the page is there.
        EXPECT_TRUE(testsupport::PollUntil([&] { return Settled(f); }, 5000)) << "the window kept loading";
        EXPECT_FALSE(f->stopButton->IsEnabled());
        EXPECT_EQ(Title(f), c.title);
        EXPECT_EQ(Field(f), c.field);
        delete f;
        testsupport::FlushEvents();
    }
}

// Pictures that a Stop dropped stay unfetched when the page is painted
// again; the next load the user starts fetches them.
TEST_F(PageState, StopHoldsUntilTheNextLoad) {
    std::atomic<int> pictures{0};
    LoopbackSite site([&](const std::string& r) {
        if (Path(r) == "/p.html") return LoopbackSite::Html("<P>text <IMG SRC=\"pic.gif\" WIDTH=40 HEIGHT=40>");
        // The first asking is never answered: the Stop comes meanwhile.
        if (pictures++ == 0) return std::string();
        return LoopbackSite::Response("200 OK", "Content-Type: image/gif\r\n", Gif());
    });
    BrowserFrame* f = StartBrowser({});
    wxHtml* v = f->view;
    CountPaints(v);
    ActWhen stop([&] { return site.Count("GET /pic.gif") == 1; }, [&] { f->OnMenuCommand(kCmdStop); });
    v->LoadURL((site.Base() + "/p.html").c_str(), 0, 0, 0);
    ASSERT_TRUE(testsupport::PollUntil([&] { return stop.done && Settled(f); }));
    for (int repaint = 0; repaint < 3; ++repaint) {
        int before = paints;
        v->Refresh(true);
        ASSERT_TRUE(testsupport::PollUntil([&] { return RepaintedAndSettled(f, before); }));
    }
    EXPECT_EQ(site.Count("GET /pic.gif"), 1) << "a repaint fetched what the Stop dropped";
    v->LoadURL((site.Base() + "/p.html").c_str(), 0, 0, 0);
    EXPECT_TRUE(testsupport::PollUntil([&] { return site.Count("GET /pic.gif") == 2 && Settled(f); }));
    delete f;
}

// A Cancel in the login dialog answers for the realm until the user starts
// a new load: the other pictures of the folder and repaints do not ask.
TEST_F(PageState, CancelledLoginIsNotAskedAgainUntilANewLoad) {
    LoopbackSite site([](const std::string& r) {
        if (Path(r) == "/p.html")
            return LoopbackSite::Html("<P><IMG SRC=\"private/1.gif\" WIDTH=20 HEIGHT=20> "
                                      "<IMG SRC=\"private/2.gif\" WIDTH=20 HEIGHT=20> "
                                      "<IMG SRC=\"private/3.gif\" WIDTH=20 HEIGHT=20>");
        return LoopbackSite::Response("401 Unauthorized",
                                      "WWW-Authenticate: Basic realm=\"Folder\"\r\nContent-Type: text/html\r\n",
                                      "<P>no");
    });
    CancelLogins cancel;
    BrowserFrame* f = StartBrowser({});
    wxHtml* v = f->view;
    CountPaints(v);
    v->LoadURL((site.Base() + "/p.html").c_str(), 0, 0, 0);
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f) && !v->loaderTimer.IsRunning(); }));
    for (int repaint = 0; repaint < 2; ++repaint) {
        int before = paints;
        v->Refresh(true);
        ASSERT_TRUE(testsupport::PollUntil([&] { return RepaintedAndSettled(f, before); }));
    }
    EXPECT_EQ(cancel.shown, 1);
    v->LoadURL((site.Base() + "/p.html").c_str(), 0, 0, 0);
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f) && !v->loaderTimer.IsRunning(); }));
    EXPECT_EQ(cancel.shown, 2) << "a new load asks again";
    delete f;
}

// The answer to a POST stands for that submission only: a later GET of the
// action asks the server.
TEST_F(PageState, AnswerToPostIsNotCached) {
    LoopbackSite site([](const std::string& r) {
        if (Path(r) == "/form.html")
            return LoopbackSite::Html(
                "<FORM METHOD=POST ACTION=\"/action\"><INPUT NAME=q VALUE=x><INPUT TYPE=submit NAME=go VALUE=Go></FORM>");
        if (r.rfind("POST /action", 0) == 0) return LoopbackSite::Html("<P>posted answer");
        return LoopbackSite::Html("<P>fresh get");
    });
    BrowserFrame* f = StartBrowser({});
    wxHtml* v = f->view;
    v->LoadURL((site.Base() + "/form.html").c_str(), 0, 0, 0);
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
    formtest::Press(formtest::Find(v, FormControlKind::Submit, "go"));
    ASSERT_TRUE(testsupport::PollUntil([&] { return site.Count("POST /action") == 1 && Settled(f) && v->pageControls.empty(); }));
    EXPECT_EQ(Str(RefString(v->documentText)), "<P>posted answer");
    v->LoadURL((site.Base() + "/action").c_str(), 0, 0, 0);
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
    EXPECT_EQ(site.Count("GET /action"), 1);
    EXPECT_EQ(Str(RefString(v->documentText)), "<P>fresh get");
    delete f;
}

// A download goes to the file the user names each time it is followed, and
// the cache never takes that file for its own.
TEST_F(PageState, DownloadIsOfferedAgainAndTheSavedFileIsLeftAlone) {
    LoopbackSite site([](const std::string&) {
        return LoopbackSite::Response("200 OK", "Content-Type: application/zip\r\n", "ZIPDATA");
    });
    std::vector<std::string> names = {dir + "/first.zip", dir + "/second.zip"};
    size_t asked = 0;
    BrowserView::saveFileSelector = [&](const std::string&) {
        return asked < names.size() ? names[asked++] : std::string();
    };
    BrowserFrame* f = StartBrowser({});
    wxHtml* v = f->view;
    const std::string url = site.Base() + "/f.zip";
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        v->LoadURL(url.c_str(), 0, 0, 0);
        const std::string status = Status(f);
        ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
        EXPECT_EQ(asked, static_cast<size_t>(time));
        EXPECT_EQ(site.Count("GET /f.zip"), time);
        // The file just saved, not the one of the time before.
        EXPECT_EQ(status, "Unimplemented type: " + names[time - 1]);
    }
    f->OnMenuCommand(kCmdClearCache);
    testsupport::FlushEvents();
    delete f;
    testsupport::FlushEvents();
    for (const std::string& n : names) EXPECT_EQ(testsupport::ReadFile(n), "ZIPDATA") << n;
}

// Every frame's page is a frameset of three frames again: the frames of
// one page stay bounded in number and memory, and Stop ends the load.
TEST_F(PageState, FramesThatHoldFramesAreBoundedAndStop) {
    // Past this many answers the site ends the nesting, so that a browser
    // without a bound still finishes.
    constexpr int kSiteLimit = 1500;
    std::atomic<int> served{0};
    std::atomic<int> delayMs{0};
    LoopbackSite site([&](const std::string& r) {
        if (delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        std::string p = Path(r);
        std::string last = p.substr(p.rfind('/') + 1);
        if (served++ > kSiteLimit) return LoopbackSite::Html("<P>leaf");
        return LoopbackSite::Html("<FRAMESET COLS=\"*,*,*\"><FRAME SRC=\"" + last + "a\"><FRAME SRC=\"" + last +
                                  "b\"><FRAME SRC=\"" + last + "c\"></FRAMESET>");
    });
    {
        SCOPED_TRACE("bounded");
        BrowserFrame* f = StartBrowser({});
        wxHtml* v = f->view;
        testsupport::FlushEvents();
        long before = ResidentKilobytes();
        v->LoadURL((site.Base() + "/f").c_str(), 0, 0, 0);
        ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }, 120000));
        int views = ViewsUnder(v);
        long grown = ResidentKilobytes() - before;
        EXPECT_LE(views, kMaxFrameViews);
        EXPECT_GT(views, 40);
        EXPECT_LE(site.Total(), kMaxFrameViews + 1);
        EXPECT_LT(grown, 400 * 1024) << "kilobytes";
        delete f;
        testsupport::FlushEvents();
    }
    {
        SCOPED_TRACE("stopped");
        served = 0;
        delayMs = 20;
        int start = site.Total();
        BrowserFrame* f = StartBrowser({});
        wxHtml* v = f->view;
        ActWhen stop([&] { return site.Total() >= start + 20; }, [&] { f->OnMenuCommand(kCmdStop); });
        v->LoadURL((site.Base() + "/s").c_str(), 0, 0, 0);
        const auto ended = std::chrono::steady_clock::now();
        ASSERT_TRUE(stop.done);
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(ended - stop.at).count(), 5000);
        ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }, 5000));
        int atEnd = site.Total();
        int before = paints;
        CountPaints(v);
        v->Refresh(true);
        EXPECT_TRUE(testsupport::PollUntil([&] { return RepaintedAndSettled(f, before); }));
        EXPECT_EQ(site.Total(), atEnd) << "frames went on loading after Stop";
        EXPECT_LE(atEnd - start, 30);
        delete f;
        testsupport::FlushEvents();
    }
}

// The cache directory removed while the window runs (by a cleaner, say):
// the next page is fetched into a new one and shown.
TEST_F(PageState, VanishedCacheDirectoryIsMadeAgain) {
    LoopbackSite site([](const std::string& r) { return LoopbackSite::Html("<P>page " + Path(r)); });
    BrowserFrame* f = StartBrowser({});
    wxHtml* v = f->view;
    v->LoadURL((site.Base() + "/one.html").c_str(), 0, 0, 0);
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
    const std::string cache = Str(URLTransfer::CacheDirectory);
    std::error_code ec;
    std::filesystem::remove_all(cache, ec);
    ASSERT_FALSE(std::filesystem::exists(cache));
    v->LoadURL((site.Base() + "/two.html").c_str(), 0, 0, 0);
    const std::string status = Status(f);
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
    EXPECT_EQ(Str(RefString(v->documentText)), "<P>page /two.html");
    EXPECT_EQ(status, "Done.");
    EXPECT_TRUE(std::filesystem::is_directory(cache));
    delete f;
}
