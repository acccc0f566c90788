// A main window whose view is in the middle of laying out a large local
// file when the window is resized, a link is clicked or the window is closed.
#include <wx/button.h>
#include <wx/event.h>
#include <wx/textctrl.h>

#include "app/SourceFrame.h"
#include "engine/links/LinkArea.h"
#include "tests/app/AppFixture.h"
#include "tests/support/LinkClick.h"

class FrameReentrancy : public AppFixture {
protected:
    std::string BigPage() {
        std::string text = "<P><A HREF=\"target.html\">first link</A>\n";
        for (int i = 0; i < 20000; ++i) text += "<P>line " + std::to_string(i) + " of a long local file\n";
        return Page("big.html", text);
    }
    static void ClickFirstLink(wxHtml* v) { testsupport::ClickFirstLink(v); }
};

TEST_F(FrameReentrancy, ResizeAndLinkClickDuringALayout) {
    std::string target = Page("target.html", "<P>the target");
    BrowserFrame* f = StartBrowser({});
    testsupport::FlushEvents();
    wxHtml* v = f->view;
    bool during = false;
    v->CallAfter([&] {
        during = v->IsBusy();
        f->SetSize(wxSize(640, 520));
        wxSizeEvent size(f->GetSize(), f->GetId());
        size.SetEventObject(f);
        f->ProcessWindowEvent(size);  // OnSize reloads: that waits
        ClickFirstLink(v);
    });
    v->LoadURL(URL(BigPage()).c_str(), 0, 0, 0);
    EXPECT_TRUE(during);
    testsupport::FlushEvents();
    EXPECT_EQ(std::string(v->currentURL.Text()), URL(target));
    EXPECT_STREQ(v->documentText, "<P>the target");
    EXPECT_EQ(f->urlText->GetValue().ToStdString(), URL(target));
    int w, h;
    f->GetClientSize(&w, &h);
    EXPECT_EQ(v->GetSize().GetWidth(), w);
}

TEST_F(FrameReentrancy, ClosingAWindowWhoseViewIsBusy) {
    BrowserFrame* first = StartBrowser({});
    first->OnMenuCommand(kCmdNewBrowser);
    BrowserFrame* second = OnlyOtherFrame(first);
    ASSERT_NE(second, nullptr);
    wxWeakRef<BrowserFrame> watch(second);
    bool stillThere = false;
    int abortWhileParsing = 0;
    second->view->CallAfter([&] {
        second->Close();
        abortWhileParsing = ViewAbortFlag;
        // The parse is on the stack: the window must outlive it.
        testsupport::FlushEvents();
        stillThere = watch.get() != nullptr;
    });
    second->view->LoadURL(URL(BigPage()).c_str(), 0, 0, 0);
    EXPECT_TRUE(stillThere);
    // Closing cut the parse short, and the flag ended with it.
    EXPECT_EQ(abortWhileParsing, 1);
    EXPECT_EQ(ViewAbortFlag, 0);
    testsupport::FlushEvents();
    EXPECT_EQ(watch.get(), nullptr);
    EXPECT_EQ(OpenFrameCount, 1);
}

TEST_F(FrameReentrancy, TogglesAndPrintWaitForTheLayout) {
    BrowserFrame* f = StartBrowser({});
    wxHtml* v = f->view;
    int imagesDuring = -1;
    v->CallAfter([&] {
        f->OnMenuCommand(kCmdToggleImages);
        imagesDuring = v->imagesEnabled;
    });
    v->LoadURL(URL(BigPage()).c_str(), 0, 0, 0);
    EXPECT_EQ(imagesDuring, 1);
    testsupport::FlushEvents();
    EXPECT_EQ(v->imagesEnabled, 0);
}

// A frameset page is laid out until its last frame has loaded: asked for
// meanwhile, its generated text would lack the frameset.
TEST_F(FrameReentrancy, GeneratedSourceAndSaveWaitForTheLayout) {
    BrowserFrame* f = StartBrowser({});
    wxHtml* v = f->view;
    Page("small.html", "<P>small frame");
    BigPage();
    std::string set = Page("set.html",
                           "<HTML><HEAD><TITLE>Set</TITLE></HEAD>\n<FRAMESET COLS=\"50%,50%\">\n"
                           "<FRAME SRC=\"big.html\" NAME=\"left\">\n<FRAME SRC=\"small.html\" NAME=\"right\">\n"
                           "</FRAMESET></HTML>\n");
    std::string saved = dir + "/generated.html";
    BrowserFrame::fileSelector = [&](const wxString&, const wxString&, bool) { return wxString(saved); };
    // One command per load: a later command asked for during a layout
    // takes the place of an earlier one.
    for (int command : {kCmdViewGenerated, kCmdSaveGeneratedAs}) {
        bool during = false;
        v->CallAfter([&] {
            during = v->IsBusy();
            f->OnMenuCommand(command);
        });
        v->LoadURL(URL(set).c_str(), 0, 0, 0);
        EXPECT_TRUE(during);
        testsupport::FlushEvents();
    }
    SourceFrame* source = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* s = dynamic_cast<SourceFrame*>(w)) source = s;
    ASSERT_NE(source, nullptr);
    const char* shown = source->htmlView->documentText;
    EXPECT_NE(std::string(shown ? shown : "").find("<FRAME SRC=\"small.html\" NAME=\"right\">"), std::string::npos)
        << (shown ? shown : "");
    EXPECT_NE(testsupport::ReadFile(saved).find("</FRAMESET>"), std::string::npos) << testsupport::ReadFile(saved);
    source->Destroy();
}

TEST_F(FrameReentrancy, ClosingTheWindowWhileTheProgramStarts) {
    std::string page = Page("p.html", "<P>first");
    wxTheApp->CallAfter([] {
        if (FirstBrowserFrame) FirstBrowserFrame->Close();
    });
    BrowserFrame* f = StartBrowser({page});
    wxWeakRef<BrowserFrame> watch(f);
    ASSERT_NE(watch.get(), nullptr);  // start-up could finish with its window
    EXPECT_TRUE(f->closePending);
    testsupport::FlushEvents();
    EXPECT_EQ(watch.get(), nullptr);
    EXPECT_EQ(OpenFrameCount, 0);
}

TEST_F(FrameReentrancy, StopEndsALayoutPartWay) {
    BrowserFrame* f = StartBrowser({});
    wxHtml* v = f->view;
    std::string big = URL(BigPage());
    v->LoadURL(big.c_str(), 0, 0, 0);
    int fullLines = v->lines->Count();
    v->CallAfter([&] { f->OnMenuCommand(kCmdStop); });
    v->LoadURL(big.c_str(), 0, 0, 0);
    testsupport::FlushEvents();
    EXPECT_GT(v->lines->Count(), 0);
    EXPECT_LT(v->lines->Count(), fullLines / 2);
    EXPECT_FALSE(f->throbber.IsRunning());
    EXPECT_FALSE(f->stopButton->IsEnabled());
    // The window still works afterwards.
    f->OnMenuCommand(kCmdRefresh);
    EXPECT_EQ(v->lines->Count(), fullLines);
}

// A closed window is deleted at a later idle time. Until then its view must
// start no fetch: the fetch's yield is where the toolkit deletes the window,
// under the fetch's feet. A repaint meanwhile queues the pictures again.
TEST_F(FrameReentrancy, AClosedWindowsViewStartsNoMoreLoads) {
    BrowserFrame* first = StartBrowser({});
    first->OnMenuCommand(kCmdNewBrowser);
    BrowserFrame* second = OnlyOtherFrame(first);
    ASSERT_NE(second, nullptr);
    wxWeakRef<BrowserFrame> watch(second);
    wxHtml* v = second->view;
    v->LoadURL(URL(Page("pics.html", "<IMG SRC=\"http://127.0.0.1:9/a.gif\" WIDTH=20 HEIGHT=20>")).c_str(), 0, 0, 0);
    second->Close();
    ASSERT_NE(watch.get(), nullptr);  // still waiting for its idle time
    EXPECT_FALSE(v->loaderTimer.IsRunning());
    v->PaintLines();
    ASSERT_FALSE(v->imageQueue.IsEmpty());
    v->loaderTimer.Notify();
    EXPECT_FALSE(v->imageQueue.IsEmpty()) << "the loader took a picture of a closed window";
    EXPECT_FALSE(v->loaderTimer.IsRunning());
    testsupport::FlushEvents();
    EXPECT_EQ(watch.get(), nullptr);
}
