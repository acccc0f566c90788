// The main window browsing a private nginx: pages with pictures, links over
// the pooled connection, Back and Reload through the cache.
#include <wx/statusbr.h>
#include <cstring>
#include <wx/textctrl.h>

#include "tests/app/NetFixture.h"

using nettest::Nginx;

namespace {
}  // namespace

// Drives a browser window against a local server and checks both what the user would see and what
// the server was asked for. The nginx tests write their pages under the server's root, start the
// browser on one of them and poll until Settled before reading the view's fields. The server's log
// then tells a network load from one answered locally, because a cache hit adds no line to it. The
// other tests cover loads that show no new document, where the status line, throbber and Stop
// button have to come to rest all the same.
class BrowserViewNet : public NetFixture {};

TEST_F(BrowserViewNet, PageWithAGifAPngAndAJpegFromTheServer) {
    Nginx nginx;
    ASSERT_TRUE(nginx.Started());
    const std::string root = nginx.Root();
    ASSERT_TRUE(testsupport::WriteFile(root + "/red.gif", fixtures::SolidGif(0xFF0000, 30)));
    ASSERT_TRUE(testsupport::WriteFile(root + "/green.png", SolidPicture(wxBITMAP_TYPE_PNG, 0, 255, 0, 30)));
    ASSERT_TRUE(testsupport::WriteFile(root + "/blue.jpg", SolidPicture(wxBITMAP_TYPE_JPEG, 0, 0, 255, 30)));
    // The picture names are relative, so they resolve against the page's own address and come from
    // the same server root.
    ASSERT_TRUE(testsupport::WriteFile(root + "/page.html",
                                       "<TITLE>Served page</TITLE><BODY BGCOLOR=white><H1>Hello from nginx</H1>"
                                       "<P><IMG SRC=\"red.gif\"> <IMG SRC=\"green.png\"> <IMG SRC=\"blue.jpg\">"));
    const std::string url = "http://127.0.0.1:" + std::to_string(nginx.port) + "/page.html";

    BrowserFrame* f = StartBrowser({url});
    wxHtml* v = f->view;
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
    EXPECT_EQ(f->GetTitle().ToStdString(), "TARPA - Served page");
    EXPECT_EQ(Str(v->currentURL), url);
    EXPECT_EQ(f->urlText->GetValue().ToStdString(), url);
    // This has to be an ASSERT: building a std::string from a null pointer on the next line would
    // be undefined.
    ASSERT_NE(v->documentText, nullptr);
    EXPECT_NE(std::string(v->documentText).find("Hello from nginx"), std::string::npos);
    EXPECT_FALSE(f->stopButton->IsEnabled());
    // The server's name went to the second field of the status line.
    EXPECT_EQ(f->GetStatusBar()->GetStatusText(1).ToStdString().substr(0, 5), "nginx");

    // The result is dropped on purpose: if the pixels never come, the expectations below fail and
    // print the real counts.
    testsupport::PollUntil([&] { return CountPixels(v, testsupport::IsBlue) > 400; });
    // A 30 by 30 square has 900 pixels, so 800 asks for nearly the whole picture. Blue has a lower
    // bound because JPEG is lossy and may shift some pixels away from the pure colour.
    EXPECT_GT(CountPixels(v, testsupport::IsRed), 800);
    EXPECT_GT(CountPixels(v, testsupport::IsGreen), 800);
    EXPECT_GT(CountPixels(v, testsupport::IsBlue), 400);
    EXPECT_GT(CountPixels(v, testsupport::IsDark), 50);  // the heading's text

    // One page and three pictures make four lines. A count of exactly 1 for each name also shows
    // that nothing was fetched twice.
    auto log = LogLines(nginx, 4);
    EXPECT_EQ(CountRequests(log, "page.html"), 1);
    EXPECT_EQ(CountRequests(log, "red.gif"), 1);
    EXPECT_EQ(CountRequests(log, "green.png"), 1);
    EXPECT_EQ(CountRequests(log, "blue.jpg"), 1);
    // The images left the page's address and base alone.
    EXPECT_EQ(Str(v->baseURL), url);
}

TEST_F(BrowserViewNet, LinkBackAndReloadThroughThePoolAndTheCache) {
    Nginx nginx;
    ASSERT_TRUE(nginx.Started());
    ASSERT_TRUE(testsupport::WriteFile(nginx.Root() + "/first.html",
                                       "<TITLE>First</TITLE><P>first page <A HREF=\"second.html\">onwards</A>"));
    ASSERT_TRUE(testsupport::WriteFile(nginx.Root() + "/second.html", "<TITLE>Second</TITLE><P>second page"));
    const std::string base = "http://127.0.0.1:" + std::to_string(nginx.port) + "/";

    BrowserFrame* f = StartBrowser({base + "first.html"});
    wxHtml* v = f->view;
    // ClickLink needs a link area to aim at, so a settled load is not enough here; the link must
    // have been laid out too.
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f) && v->linkAreas.Count() > 0; }));
    ClickLink(v, "second.html");
    // Settled may still hold for the first page just after the click, so the address is checked as
    // well.
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f) && Str(v->currentURL) == base + "second.html"; }));
    EXPECT_EQ(f->GetTitle().ToStdString(), "TARPA - Second");

    auto log = LogLines(nginx, 2);
    // The lines below index log[0] and log[1], so the test must stop here if either is absent.
    ASSERT_EQ(log.size(), 2u);
    // "$connection $connection_requests ...": the link went over the same connection.
    EXPECT_EQ(log[0].substr(0, log[0].find(' ')), log[1].substr(0, log[1].find(' ')));
    // Takes the two characters after the first blank: a line starting "7 2 " gives "2 ". The
    // trailing blank keeps 20 or 21 from matching.
    EXPECT_EQ(log[1].substr(log[1].find(' ') + 1, 2), "2 ");

    ASSERT_EQ(v->Back(), 1);
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
    EXPECT_EQ(Str(v->currentURL), base + "first.html");
    EXPECT_NE(std::string(v->documentText).find("first page"), std::string::npos);
    // After a load from the cache this field holds "Cached" instead of a server name.
    EXPECT_EQ(f->GetStatusBar()->GetStatusText(1).ToStdString(), "Cached");

    v->Reload(0);
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
    EXPECT_EQ(LogLines(nginx).size(), 2u) << "Back and Reload(0) come from the cache";

    // A nonzero argument goes back to the server. The log grows from two lines to three, and
    // first.html is now counted twice: once from the start and once from here.
    v->Reload(1);
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
    log = LogLines(nginx, 3);
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(CountRequests(log, "first.html"), 2);
    EXPECT_NE(std::string(v->documentText).find("first page"), std::string::npos);
}

// Generated documentation quotes its attributes with apostrophes.
TEST_F(BrowserViewNet, PictureAndLinkQuotedWithApostrophes) {
    Nginx nginx;
    ASSERT_TRUE(nginx.Started());
    ASSERT_TRUE(testsupport::WriteFile(nginx.Root() + "/red.gif", fixtures::SolidGif(0xFF0000, 30)));
    // If an apostrophe were kept as part of a value, the browser would ask for a name the server
    // does not have. The CLASS attribute after HREF also checks that the link's value ends at its
    // own closing quote.
    ASSERT_TRUE(testsupport::WriteFile(nginx.Root() + "/first.html",
                                       "<TITLE>First</TITLE><BODY BGCOLOR='white'><P><IMG SRC='red.gif'> "
                                       "<A HREF='second.html' CLASS='x'>onwards</A>"));
    ASSERT_TRUE(testsupport::WriteFile(nginx.Root() + "/second.html", "<TITLE>Second</TITLE><P>second page"));
    const std::string base = "http://127.0.0.1:" + std::to_string(nginx.port) + "/";

    BrowserFrame* f = StartBrowser({base + "first.html"});
    wxHtml* v = f->view;
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f) && v->linkAreas.Count() > 0; }));
    testsupport::PollUntil([&] { return CountPixels(v, testsupport::IsRed) > 800; });
    EXPECT_GT(CountPixels(v, testsupport::IsRed), 800);
    ClickLink(v, "second.html");
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f) && Str(v->currentURL) == base + "second.html"; }));
    EXPECT_EQ(f->GetTitle().ToStdString(), "TARPA - Second");
    // One line each is expected for first.html, red.gif and second.html.
    auto log = LogLines(nginx, 3);
    EXPECT_EQ(CountRequests(log, "red.gif"), 1);
    EXPECT_EQ(CountRequests(log, "second.html"), 1);
}

TEST_F(BrowserViewNet, HttpsWithoutTlsSendsNothing) {
    // The script would read a request if a connection came, but the test rests on the count of
    // accepted connections at the end.
    nettest::ScriptedServer server({[](nettest::ServerConnection& c) { c.ReadRequest(); }});
    const Deliverable* programs[] = {&kTarpa32, &kTarpa16S, &kTarpa32Ssl};
    for (const Deliverable* program : programs) {
        // The program is set before its window is created, and the window is deleted at the end of
        // the pass, so the next program starts with a window of its own.
        SetDeliverable(*program);
        BrowserFrame* f = StartBrowser({});
        testsupport::FlushEvents();
        // Read at once: the pointer moving over the window clears the field.
        EXPECT_EQ(f->view->LoadURL(("https://127.0.0.1:" + server.Port() + "/x.html").c_str(), 0, 0, 0), 0);
        EXPECT_EQ(f->GetStatusBar()->GetStatusText(0).ToStdString(), "Unimplemented resource-type: https")
            << program->programName;
        testsupport::FlushEvents();
        // The window was started without a page, so an address here could only have come from the
        // refused load.
        EXPECT_TRUE(f->view->currentURL.IsEmpty());
        EXPECT_FALSE(f->throbber.IsRunning());
        delete f;
    }
    // Checked after the loop, so one connection from any of the three programs fails the test.
    EXPECT_EQ(server.Accepted(), 0);
}

TEST_F(BrowserViewNet, ThrobberEndsAfterALoadThatShowsNothingNew) {
    std::string doc = Page("letter.doc", "not a page");
    std::string shown = Page("shown.html", "<P>the page that stays");
    BrowserFrame* f = StartBrowser({shown});
    testsupport::FlushEvents();
    const std::string loads[] = {URL(doc), "news:comp.infosystems", "gopher://127.0.0.1/1", "javascript:void(0)"};
    for (const std::string& url : loads) {
        f->view->LoadURL(url.c_str(), 0, 0, 0);
        testsupport::FlushEvents();
        EXPECT_FALSE(f->throbber.IsRunning()) << url;
        EXPECT_FALSE(f->stopButton->IsEnabled()) << url;
        // The text is compared whole, so a load that replaced or added to the document fails here,
        // named by its URL.
        EXPECT_STREQ(f->view->documentText, "<P>the page that stays") << url;
    }
}

// A server's error page is shown in place of the document; it stands at the
// address that was asked for, so the URL field shows that address and the
// page's links resolve there, not against the page shown before.
TEST_F(BrowserViewNet, AnErrorPageStandsAtTheAddressAskedFor) {
    Nginx nginx;
    ASSERT_TRUE(nginx.Started());
    ASSERT_TRUE(testsupport::WriteFile(nginx.Root() + "/first.html",
                                       "<TITLE>First</TITLE><P><A HREF=\"sub/missing.html\">gone</A>"));
    const std::string base = "http://127.0.0.1:" + std::to_string(nginx.port) + "/";

    BrowserFrame* f = StartBrowser({base + "first.html"});
    wxHtml* v = f->view;
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f) && v->linkAreas.Count() > 0; }));
    ClickLink(v, "sub/missing.html");
    // The first page has no "404" in its text, so finding it shows that the server's error page
    // took over. The null check must come before strstr.
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f) && v->documentText && std::strstr(v->documentText, "404"); }));
    EXPECT_EQ(Str(v->currentURL), base + "sub/missing.html");
    EXPECT_EQ(Str(v->baseURL), base + "sub/missing.html");
    EXPECT_EQ(f->urlText->GetValue().ToStdString(), base + "sub/missing.html");
    // The last segment of the base is replaced: sub/missing.html gives sub/other.html. Had the
    // base stayed at first.html, the result would lack "sub/".
    EXPECT_EQ(Str(v->ResolveURL("other.html")), base + "sub/other.html");
}
