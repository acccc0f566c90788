// Site verification over a circular site of five pages, local and served,
// and over a local site whose start page is a frameset: every page under
// the start's directory is loaded once, whether the cache keeps the pages
// or not; broken links are reported once, and links out of the directory,
// into script folders and to anchors are not followed.
#include <sys/inotify.h>
#include <unistd.h>
#include <wx/textctrl.h>

#include <map>
#include <sstream>

#include "tests/app/NetFixture.h"

using nettest::Nginx;

namespace {

// Page i links on to the next, back to the previous, to itself with an
// anchor, and to places the check must not go.
std::string SitePage(int i) {
    auto name = [](int k) { return "p" + std::to_string((k + 5) % 5 + 1) + ".html"; };
    std::string page = "<TITLE>Page " + std::to_string(i + 1) + "</TITLE><A NAME=top>top</A>";
    page += " <A HREF=\"" + name(i + 1) + "\">next</A> <A HREF=\"" + name(i - 1) + "\">back</A>";
    page += " <A HREF=\"" + name(i) + "#top\">self</A> <A HREF=\"#top\">up</A>";
    page += " <A HREF=\"../outside.html\">out</A> <A HREF=\"/cgi-bin/x\">cgi</A> <A HREF=\"_vti_bin/x\">vti</A>";
    page += " <A HREF=\"./p1.html\">dot</A>";
    if (i == 2) page += " <A HREF=\"missing.html\">broken</A> <A HREF=\"missing.html\">broken again</A>";
    return page;
}

// Counts the openings of each file in a directory, which is what loading a
// local page costs, while it lives.
class FileOpens {
public:
    explicit FileOpens(const std::string& dir) : fd(inotify_init1(IN_NONBLOCK)) {
        if (fd >= 0) inotify_add_watch(fd, dir.c_str(), IN_OPEN);
    }
    ~FileOpens() {
        if (fd >= 0) close(fd);
    }
    bool Watching() const { return fd >= 0; }
    std::map<std::string, int> Counts() {
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            for (char* p = buffer; p < buffer + n;) {
                auto* e = reinterpret_cast<inotify_event*>(p);
                if (e->len) ++counts[e->name];
                p += sizeof(inotify_event) + e->len;
            }
        }
        return counts;
    }

private:
    int fd;
    std::map<std::string, int> counts;
};

std::map<std::string, int> OutputLines(const std::string& text) {
    std::map<std::string, int> lines;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) ++lines[l];
    return lines;
}

}  // namespace

class SiteVerify : public NetFixture {
protected:
    void TearDown() override {
        if (wxTextCtrl* w = OutputWindow.get()) w->Clear();
        NetFixture::TearDown();
    }
    std::string Output() {
        wxTextCtrl* w = OutputWindow.get();
        return w ? w->GetValue().ToStdString() : std::string();
    }
    // Runs Verify from the frame's toolbar, as the user would.
    std::map<std::string, int> Verify(BrowserFrame* f) {
        if (wxTextCtrl* w = OutputWindow.get()) w->Clear();
        f->VerifyButtonProc();
        EXPECT_EQ(f->verifyButton->GetLabel(), "  Done  ");
        std::map<std::string, int> lines = OutputLines(Output());
        f->VerifyButtonProc();
        EXPECT_EQ(f->verifyButton->GetLabel(), " Verify ");
        return lines;
    }
};

TEST_F(SiteVerify, CircularLocalSiteIsVisitedOncePerPage) {
    std::string site = dir + "/site";
    ASSERT_EQ(mkdir(site.c_str(), 0777), 0);
    for (int i = 0; i < 5; ++i) testsupport::WritePage(site, "p" + std::to_string(i + 1) + ".html", SitePage(i));
    Page("outside.html", "outside");
    for (int caching = 1; caching >= 0; --caching) {
        BrowserFrame* f = StartBrowser({site + "/p1.html"});
        f->view->SetCaching(caching, 0, "");
        std::map<std::string, int> lines = Verify(f);
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(lines[URL(site) + "/p" + std::to_string(i) + ".html"], 1) << "page " << i << " caching " << caching;
        EXPECT_EQ(lines["***ERROR*** NOT FOUND: " + URL(site) + "/missing.html"], 1) << Output();
        // Five pages, the broken one and its report: nothing else was loaded.
        size_t total = 0;
        for (auto& [line, count] : lines) total += (size_t)count;
        EXPECT_EQ(total, 7u) << Output();
        EXPECT_EQ(f->view->analysisMode, 0);
        EXPECT_EQ(f->view->projectMode, 0);
        EXPECT_TRUE(BrowserView::VerifyQueue.empty());
        TearDown();
        SetUp();
    }
}

TEST_F(SiteVerify, FramesetSiteIsVisitedOncePerPageAndItsBrokenLinkReportedOnce) {
    // The start page shows two frames; their pages link on to two more pages
    // and back (to the frameset, to each other), and the left frame's page
    // holds a broken link twice, the right one's once more.
    std::string site = dir + "/frames";
    ASSERT_EQ(mkdir(site.c_str(), 0777), 0);
    testsupport::WritePage(site, "index.html",
                           "<TITLE>Frames</TITLE><FRAMESET COLS=\"50%,50%\"><FRAME SRC=\"left.html\" NAME=left>"
                           "<FRAME SRC=\"right.html\" NAME=right></FRAMESET>");
    testsupport::WritePage(site, "left.html",
                           "<A HREF=\"a.html\" TARGET=right>a</A> <A HREF=\"index.html\" TARGET=_top>top</A>"
                           " <A HREF=\"missing.html\">broken</A> <A HREF=\"missing.html\">again</A>");
    testsupport::WritePage(site, "right.html",
                           "<A HREF=\"b.html\">b</A> <A HREF=\"left.html\">left</A> <A HREF=\"missing.html\">broken</A>");
    testsupport::WritePage(site, "a.html", "<A HREF=\"b.html\">b</A> <A HREF=\"index.html\">top</A>");
    testsupport::WritePage(site, "b.html", "<A HREF=\"a.html\">a</A> <A HREF=\"right.html\">right</A>");
    const std::vector<std::string> pages = {"index.html", "left.html", "right.html", "a.html", "b.html"};
    for (int caching = 1; caching >= 0; --caching) {
        BrowserFrame* f = StartBrowser({site + "/index.html"});
        f->view->SetCaching(caching, 0, "");
        testsupport::FlushEvents();
        FileOpens opens(site);
        ASSERT_TRUE(opens.Watching());
        std::map<std::string, int> lines = Verify(f);
        std::map<std::string, int> loads = opens.Counts();
        for (const std::string& page : pages) {
            EXPECT_EQ(lines[URL(site) + "/" + page], 1) << page << " caching " << caching << "\n" << Output();
            // Each page is read for its own visit; the frames' pages once more
            // as frames of the start page when that is visited.
            bool frame = page == "left.html" || page == "right.html";
            EXPECT_EQ(loads[page], frame ? 2 : 1) << page << " caching " << caching;
        }
        EXPECT_EQ(lines["***ERROR*** NOT FOUND: " + URL(site) + "/missing.html"], 1) << Output();
        size_t total = 0;
        for (auto& [line, count] : lines) total += (size_t)count;
        EXPECT_EQ(total, pages.size() + 2) << Output();
        EXPECT_TRUE(BrowserView::VerifyQueue.empty());
        TearDown();
        SetUp();
    }
}

TEST_F(SiteVerify, CircularServedSiteIsFetchedOncePerPageWithCachingOnAndOff) {
    Nginx nginx;
    ASSERT_TRUE(nginx.Started());
    std::string root = nginx.Root();
    ASSERT_EQ(mkdir((root + "/site").c_str(), 0777), 0);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(testsupport::WriteFile(root + "/site/p" + std::to_string(i + 1) + ".html", SitePage(i)));
    ASSERT_TRUE(testsupport::WriteFile(root + "/outside.html", "outside"));
    const std::string base = "http://127.0.0.1:" + std::to_string(nginx.port) + "/site/";
    size_t before = 0;
    for (int caching = 1; caching >= 0; --caching) {
        BrowserFrame* f = StartBrowser({base + "p1.html"});
        ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
        f->view->SetCaching(caching, 0, "");
        std::map<std::string, int> lines = Verify(f);
        std::vector<std::string> log = LogLines(nginx, before + 7);
        std::vector<std::string> run(log.begin() + (long)std::min(before + 1, log.size()), log.end());
        before = log.size();
        for (int i = 1; i <= 5; ++i) {
            std::string page = "p" + std::to_string(i) + ".html";
            EXPECT_EQ(lines[base + page], 1) << page << " caching " << caching << "\n" << Output();
            EXPECT_EQ(CountRequests(run, "site/" + page), 1) << page << " caching " << caching;
        }
        EXPECT_EQ(CountRequests(run, "site/missing.html"), 1);
        EXPECT_EQ(CountRequests(run, "outside.html"), 0);
        EXPECT_EQ(lines["***ERROR*** NOT FOUND: " + base + "missing.html"], 1) << Output();
        TearDown();
        SetUp();
    }
}

TEST_F(SiteVerify, StopWhileNoPageLoadsEndsTheRun) {
    std::string site = dir + "/site";
    ASSERT_EQ(mkdir(site.c_str(), 0777), 0);
    for (int i = 0; i < 5; ++i) testsupport::WritePage(site, "p" + std::to_string(i + 1) + ".html", SitePage(i));
    BrowserFrame* f = StartBrowser({site + "/p1.html"});
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
    // The small pages load without a yield of their own: the Stop comes in
    // a yield of the run itself, when no page is loading, and the next
    // page's load must not forget it.
    wxTheApp->CallAfter([f] { f->OnMenuCommand(kCmdStop); });
    std::map<std::string, int> lines = Verify(f);
    int visited = 0;
    for (int i = 1; i <= 5; ++i) visited += lines[URL(site) + "/p" + std::to_string(i) + ".html"];
    EXPECT_GE(visited, 1);
    EXPECT_LT(visited, 5) << Output();
    // The page the Stop cut short is there: it is not reported missing.
    EXPECT_EQ(Output().find("NOT FOUND"), std::string::npos) << Output();
    EXPECT_TRUE(BrowserView::VerifyQueue.empty());
    // The Stop ended with the run: the next page the user opens loads.
    EXPECT_EQ(ViewAbortFlag, 0);
    EXPECT_EQ(f->view->LoadURL((URL(site) + "/p2.html").c_str(), 0, 0, 0), 1);
    EXPECT_EQ(std::string(f->view->title.Text()), "Page 2");
}

TEST_F(SiteVerify, LocalFilesThatAreNoPagesAreCheckedByTheFile) {
    // A picture that is there, one that is not, and a file of a type the
    // view does not show: only the missing picture is not found.
    std::string site = dir + "/pictures";
    ASSERT_EQ(mkdir(site.c_str(), 0777), 0);
    ASSERT_TRUE(testsupport::WriteFile(site + "/logo.gif", fixtures::ToString(fixtures::HalvesGif(4, 4))));
    ASSERT_TRUE(testsupport::WriteFile(site + "/drawing.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"));
    testsupport::WritePage(site, "index.html",
                           "<IMG SRC=\"logo.gif\"> <IMG SRC=\"gone.gif\"> <A HREF=\"drawing.svg\">drawing</A>");
    BrowserFrame* f = StartBrowser({site + "/index.html"});
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
    std::map<std::string, int> lines = Verify(f);
    const std::string base = URL(site) + "/";
    for (const char* name : {"index.html", "logo.gif", "gone.gif", "drawing.svg"})
        EXPECT_EQ(lines[base + name], 1) << name << "\n" << Output();
    EXPECT_EQ(lines["***ERROR*** NOT FOUND: " + base + "gone.gif"], 1) << Output();
    EXPECT_EQ(lines["***ERROR*** NOT FOUND: " + base + "logo.gif"], 0) << Output();
    EXPECT_EQ(lines["***ERROR*** NOT FOUND: " + base + "drawing.svg"], 0) << Output();
}

TEST_F(SiteVerify, ServedFilesThatAreNoPagesAreFound) {
    Nginx nginx;
    ASSERT_TRUE(nginx.Started());
    std::string root = nginx.Root();
    ASSERT_EQ(mkdir((root + "/site").c_str(), 0777), 0);
    ASSERT_TRUE(testsupport::WriteFile(root + "/site/drawing.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"));
    ASSERT_TRUE(testsupport::WriteFile(root + "/site/index.html",
                                       "<IMG SRC=\"drawing.svg\"> <A HREF=\"gone.html\">gone</A>"));
    const std::string base = "http://127.0.0.1:" + std::to_string(nginx.port) + "/site/";
    BrowserFrame* f = StartBrowser({base + "index.html"});
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
    std::map<std::string, int> lines = Verify(f);
    EXPECT_EQ(lines[base + "drawing.svg"], 1) << Output();
    EXPECT_EQ(lines["***ERROR*** NOT FOUND: " + base + "drawing.svg"], 0) << Output();
    EXPECT_EQ(lines["***ERROR*** NOT FOUND: " + base + "gone.html"], 1) << Output();
}
