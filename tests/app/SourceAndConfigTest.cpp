// The source window and the configuration dialog, opened from the main
// window's menu.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "app/ConfigDialog.h"
#include "app/SourceFrame.h"
#include "engine/elements/Elements.h"
#include "engine/layout/PageLine.h"
#include "tests/app/AppFixture.h"

namespace {

// The first source window among wx's top-level windows, or null. A frame stays in that list until
// it is really destroyed, so the tests let events run before they expect null.
SourceFrame* OpenSource() {
    for (wxWindow* w : wxTopLevelWindows)
        if (SourceFrame* s = dynamic_cast<SourceFrame*>(w)) return s;
    return nullptr;
}

// The words the view laid out, joined by blanks.
std::string LaidOutText(wxHtml* v) {
    std::string text;
    for (PointerListNode* l = v->lines->head; l; l = l->next)
        for (PointerListNode* e = static_cast<PageLine*>(l->data)->elements.head; e; e = e->next) {
            PageElement* element = static_cast<PageElement*>(e->data);
            // Only text elements have words, and the static cast below holds for nothing else, so
            // this check has to come first.
            if (!element->IsText()) continue;
            if (!text.empty()) text += " ";
            text += static_cast<TextElement*>(element)->text.Text();
        }
    return text;
}

}  // namespace

class SourceWindow : public AppFixture {};

TEST_F(SourceWindow, ShowsTheSourceLiterallyAndSavesIt) {
    const std::string source = "<TITLE>Bold</TITLE><P><B>x</B> and more";
    std::string page = Page("bold.html", source);
    BrowserFrame* f = StartBrowser({page});
    testsupport::FlushEvents();
    f->OnMenuCommand(kCmdViewSource);
    SourceFrame* s = OpenSource();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetTitle().ToStdString(), URL(page));
    EXPECT_EQ(s->GetPosition(), f->GetPosition());
    EXPECT_EQ(s->GetSize(), f->GetSize());
    EXPECT_EQ(OpenFrameCount, 2);
    // The view keeps the whole source unchanged. The next check is about what was laid out from
    // it, where the tags must turn up as words.
    EXPECT_STREQ(s->htmlView->documentText, source.c_str());
    EXPECT_NE(LaidOutText(s->htmlView).find("<B>x</B>"), std::string::npos) << LaidOutText(s->htmlView);
    EXPECT_EQ(s->htmlView->plainText, 0) << "the flag is set only for the layout";
    // The page's own view still reads tags.
    EXPECT_EQ(LaidOutText(f->view).find("<B>"), std::string::npos);

    // The first window waits for its source window.
    EXPECT_EQ(f->OnClose(), 0);

    std::string saved = dir + "/saved.html";
    // Takes the place of the file dialog, so the save command gets its path at once and no modal
    // window holds up the test.
    BrowserFrame::fileSelector = [&](const wxString& message, const wxString&, bool save) {
        EXPECT_EQ(message, "Save file");
        EXPECT_TRUE(save);
        return wxString(saved);
    };
    s->OnMenuCommand(SourceFrame::kCmdSaveAs);
    EXPECT_EQ(testsupport::ReadFile(saved), source);

    // Resizing moves the text view along; the lines stay as they were.
    int lines = s->htmlView->lines->Count();
    s->SetSize(300, 250);
    testsupport::FlushEvents();
    int w = 0, h = 0;
    s->GetClientSize(&w, &h);
    EXPECT_EQ(s->htmlView->GetSize(), wxSize(w, h));
    EXPECT_EQ(s->htmlView->lines->Count(), lines);

    s->OnMenuCommand(SourceFrame::kCmdClose);
    testsupport::FlushEvents();
    EXPECT_EQ(OpenSource(), nullptr);
    EXPECT_EQ(OpenFrameCount, 1);
    // The same call gave 0 while the source window was open; with that window gone the main window
    // may close.
    EXPECT_EQ(f->OnClose(), 1);
}

TEST_F(SourceWindow, GeneratedSourceAndAnEmptyDocument) {
    BrowserFrame* f = StartBrowser({});
    testsupport::FlushEvents();
    f->OnMenuCommand(kCmdViewSource);
    EXPECT_EQ(OpenSource(), nullptr) << "no document, no source window";
    f->OnMenuCommand(kCmdViewGenerated);
    SourceFrame* s = OpenSource();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetTitle().ToStdString(), "");
    EXPECT_STREQ(s->htmlView->documentText, f->view->GetGeneratedHtml().Text());
    // Deleting the frame directly takes it out of the top-level list at once, so the next
    // OpenSource finds the new window and not this one.
    delete s;

    std::string page = Page("gen.html", "<P><B>bold</B>");
    f->view->LoadURL(URL(page).c_str(), 0, 0, 0);
    testsupport::FlushEvents();
    f->OnMenuCommand(kCmdViewGenerated);
    s = OpenSource();
    ASSERT_NE(s, nullptr);
    EXPECT_NE(std::string(s->htmlView->documentText).find("<B>"), std::string::npos);
    EXPECT_NE(LaidOutText(s->htmlView).find("<B>bold"), std::string::npos) << LaidOutText(s->htmlView);
}

// A long source takes a while to lay out, and the layout lets the window
// run: closing the source window meanwhile (by its menu or its close box)
// ends the layout, and the window goes after it.
TEST_F(SourceWindow, ClosingWhileTheTextIsLaidOut) {
    // The 20000 paragraphs come to 608,890 characters: 26 fixed ones in each, and 88,890 digits in
    // all.
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "<P>line " + std::to_string(i) + " of a long source\n";
    BrowserFrame* f = StartBrowser({Page("long.html", text)});
    testsupport::FlushEvents();
    // Both rounds use the same main window, so the second also shows that the first left no stop
    // behind that would cut its layout short.
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Close command");
        bool ran = false, stillThere = false, busyWhenClosed = false;
        // Queued before the menu command, because that call returns only when the layout is over.
        // The lambda runs from the events the layout lets through; if it let none through, ran
        // would still be false at the assertion below.
        wxTheApp->CallAfter([&] {
            SourceFrame* s = OpenSource();
            if (!s) return;
            ran = true;
            busyWhenClosed = s->htmlView->IsBusy();
            // The weak reference turns null when the frame is destroyed, so it can be asked
            // afterwards without touching a dead window.
            wxWeakRef<SourceFrame> watch(s);
            if (closeBox) s->Close();
            else s->OnMenuCommand(SourceFrame::kCmdClose);
            // The layout is still on the call stack here. Running events gives a pending
            // destruction its chance, and the frame must outlast it, since the layout returns into
            // its view.
            testsupport::FlushEvents();
            stillThere = watch.get() != nullptr;
        });
        f->OnMenuCommand(kCmdViewSource);
        ASSERT_TRUE(ran);
        EXPECT_TRUE(busyWhenClosed);
        EXPECT_TRUE(stillThere) << "the window went from under its layout";
        // Now the layout has returned, and this second run of events is where the window may go.
        testsupport::FlushEvents();
        EXPECT_EQ(OpenSource(), nullptr);
        EXPECT_EQ(OpenFrameCount, 1);
        EXPECT_EQ(ViewAbortFlag, 0) << "the stop ended with the layout";
    }
    // The page itself was not stopped.
    EXPECT_STREQ(f->view->documentText, text.c_str());
}

class Configure : public AppFixture {
protected:
    // Runs Configure with a step that works the modal dialog once it shows.
    void RunConfigure(BrowserFrame* f, std::function<void(ConfigDialog*)> step) {
        // The menu command does not return while the dialog is modal, so the step has to come from
        // inside the dialog's own event loop. The timer provides that: it ticks every 20 ms and
        // does nothing until a modal ConfigDialog is found.
        wxTimer timer;
        bool ran = false;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* w : wxTopLevelWindows)
                if (ConfigDialog* d = dynamic_cast<ConfigDialog*>(w); d && d->IsModal() && !ran) {
                    // Set before the step, because the step may let events run, and another tick
                    // would otherwise work the dialog a second time.
                    ran = true;
                    // The step must end the dialog, by a button or by closing it; otherwise the
                    // menu command never comes back. It may also change the list being walked,
                    // hence the return right after it.
                    step(d);
                    return;
                }
        });
        timer.Start(20);
        f->OnMenuCommand(kCmdConfigure);
        timer.Stop();
        EXPECT_TRUE(ran);
    }
    // Sends the click straight to the button's handlers and returns when they have run. No pointer
    // or focus is needed.
    static void Press(wxButton* b) {
        wxCommandEvent e(wxEVT_BUTTON, b->GetId());
        e.SetEventObject(b);
        b->ProcessWindowEvent(e);
    }
};

TEST_F(Configure, OkAppliesAndWritesTheSettings) {
    BrowserFrame* f = StartBrowser({});
    testsupport::FlushEvents();
    RunConfigure(f, [](ConfigDialog* d) {
        EXPECT_EQ(d->GetTitle(), "Proxy Server Configuration");
        EXPECT_TRUE(d->cachingBox->GetValue());
        // This box is the reverse of the Persistent key: ticked stands for 0. Unticking it below
        // therefore makes OK write 1.
        EXPECT_TRUE(d->sessionOnlyBox->GetValue());
        EXPECT_TRUE(d->cookiesBox->GetValue());
        // ChangeValue sets the text without sending a text event, unlike SetValue.
        d->hostText->ChangeValue("proxy.example");
        d->portText->ChangeValue("3128");
        d->exclusionText->ChangeValue("localhost, *.lan");
        d->proxiesBox->SetValue(true);
        d->cachingBox->SetValue(false);
        d->sessionOnlyBox->SetValue(false);
        d->sansSerifBox->SetValue(false);
        d->cookiesBox->SetValue(false);
        Press(d->okButton);
    });
    RefString host, port, exclusion;
    int enabled = 0;
    URLTransfer::GetProxy(host, port, enabled, exclusion);
    EXPECT_EQ(host, "proxy.example");
    EXPECT_EQ(enabled, 1);
    // The flag is the reverse of the box and of the Caching key: box unticked, key 0, flag 1.
    EXPECT_EQ(URLTransfer::CachingDisabled, 1);
    EXPECT_EQ(TransferSettings().acceptCookies, 0);
    EXPECT_EQ(f->view->IsSansSerif(), 0);
    EXPECT_EQ(Profile("ProxyServer"), "proxy.example");
    EXPECT_EQ(Profile("ProxyPort"), "3128");
    EXPECT_EQ(Profile("ProxyExclude"), "localhost, *.lan");
    EXPECT_EQ(Profile("Proxies"), "1");
    EXPECT_EQ(Profile("Caching"), "0");
    EXPECT_EQ(Profile("Persistent"), "1");
    EXPECT_EQ(Profile("Family"), "wxROMAN");
    EXPECT_EQ(Profile("Cookies"), "0");
    f->view->SetSansSerif(1);
}

TEST_F(Configure, CancelAndTheCloseBoxChangeNothing) {
    // Each round calls SetUp and TearDown itself, inside the pair that gtest runs around the body,
    // so the fixture must bear two SetUp calls in a row.
    for (bool closeBox : {false, true}) {
        SetUp();
        BrowserFrame* f = StartBrowser({});
        testsupport::FlushEvents();
        RunConfigure(f, [closeBox](ConfigDialog* d) {
            d->hostText->ChangeValue("proxy.example");
            d->proxiesBox->SetValue(true);
            d->cachingBox->SetValue(false);
            d->cookiesBox->SetValue(false);
            if (closeBox) d->Close();
            else Press(d->cancelButton);
        });
        RefString host, port, exclusion;
        int enabled = 0;
        URLTransfer::GetProxy(host, port, enabled, exclusion);
        EXPECT_EQ(host, "") << closeBox;
        EXPECT_EQ(enabled, 0) << closeBox;
        EXPECT_EQ(URLTransfer::CachingDisabled, 0) << closeBox;
        EXPECT_EQ(TransferSettings().acceptCookies, 1) << closeBox;
        // The keys are written all the same, with what the dialog showed.
        EXPECT_EQ(Profile("Proxies"), "0") << closeBox;
        // The box was unticked before the dialog ended, yet the key holds 1: what is written are
        // the values the dialog opened with, not the edits.
        EXPECT_EQ(Profile("Caching"), "1") << closeBox;
        EXPECT_EQ(Profile("Persistent"), "0") << closeBox;
        EXPECT_EQ(Profile("Cookies"), "1") << closeBox;
        TearDown();
    }
}

TEST_F(Configure, TheSmallProgramsHaveNoCookieBox) {
    // The program is chosen before the window starts, and the dialog then leaves its cookie box
    // null. Code that uses the box has to check for that.
    SetDeliverable(kTarpa16S);
    BrowserFrame* f = StartBrowser({});
    testsupport::FlushEvents();
    RunConfigure(f, [](ConfigDialog* d) {
        EXPECT_EQ(d->cookiesBox, nullptr);
        Press(d->okButton);
    });
    // Without the box, OK writes no Cookies key at all, rather than a 0 or a 1.
    EXPECT_EQ(Profile("Cookies"), "<absent>");
}
