// Events that arrive while a view is in the middle of a parse (which yields
// to the event loop every 100 line feeds) or of a fetch.
#include <wx/event.h>

#include "engine/links/LinkArea.h"
#include "tests/engine/LoadFixture.h"
#include "tests/support/LinkClick.h"

// Each test queues its interfering calls with CallAfter or sets fetchHook, then calls LoadURL. The
// queued calls run at a yield inside that LoadURL, so the locals they capture by reference are
// still alive.
class LoadReentrancy : public LoadFixture {
protected:
    // Holds 20001 line feeds, so at one yield per 100 the parser returns to the event loop about
    // 200 times. The link stands in the first line, so it is already laid out when the first
    // queued call looks for it.
    std::string BigPage() {
        std::string text = "<P><A HREF=\"target.html\">first link</A>\n";
        for (int i = 0; i < 20000; ++i) text += "<P>line " + std::to_string(i) + " of a long local file\n";
        return Page("big.html", text);
    }
    void ClickFirstLink() {
        if (testsupport::ClickFirstLink(view)) clicked = true;
    }
    bool clicked = false;
};

TEST_F(LoadReentrancy, ResizeAndClickDuringTheLayoutOfALargeFile) {
    MakeView(400, 300);
    std::string target = Page("target.html", "<P>target page");
    std::string big = BigPage();
    int sawBusy = 0;
    // CallAfter only queues the lambda. It first gets to run when the parser yields, which is why
    // a parseDepth above 0 proves that it ran mid-parse.
    view->CallAfter([&] {
        sawBusy = view->parseDepth;
        frame->SetClientSize(500, 350);
        view->SetSize(0, 0, 500, 350);
        EXPECT_EQ(view->Reload(0), 1);  // waits for the layout
        EXPECT_TRUE(view->HasDeferredOperation());
        // The click comes after the Reload request, and the target page must be what is shown in
        // the end: the later request decides.
        ClickFirstLink();
    });
    view->LoadURL(URL(big).c_str(), 0, 0, 0);
    EXPECT_GT(sawBusy, 0) << "the events came in during the parse";
    EXPECT_TRUE(clicked);
    // LoadURL returns once its own parse is over, but the waiting operation starts from the event
    // loop, so the events have to be run before the final state is checked.
    testsupport::FlushEvents();
    EXPECT_FALSE(view->HasDeferredOperation());
    EXPECT_EQ(std::string(view->currentURL.Text()), URL(target));
    EXPECT_STREQ(view->documentText, "<P>target page");
    EXPECT_EQ(view->parseDepth, 0);
}

TEST_F(LoadReentrancy, ResizeAloneLaysThePageOutAgainAfterwards) {
    MakeView(400, 300);
    std::string big = BigPage();
    // No page has generation -1, so the later ASSERT_GE tells whether the queued call ran at all.
    int generationDuring = -1;
    view->CallAfter([&] {
        generationDuring = view->pageGeneration;
        view->Reload(0);
    });
    view->LoadURL(URL(big).c_str(), 0, 0, 0);
    ASSERT_GE(generationDuring, 0);
    int afterFirst = view->pageGeneration;
    EXPECT_EQ(afterFirst, generationDuring) << "nothing replaced the page under the parser";
    testsupport::FlushEvents();
    // Exactly one step further: the waiting reload ran once, after the first parse had finished.
    EXPECT_EQ(view->pageGeneration, afterFirst + 1);
    EXPECT_EQ(std::string(view->currentURL.Text()), URL(big));
    EXPECT_TRUE(view->history.IsEmpty());
}

TEST_F(LoadReentrancy, PageReplacingOperationsWaitForTheParse) {
    std::string other = Page("other.html", "<P>other");
    // An empty expect marks the About page, which is checked by a phrase instead of its whole
    // text. The two SetPage rows differ in ownership: a literal goes in with 1, while the strdup
    // buffer goes in with 0 and is not freed here.
    struct Case {
        const char* what;
        std::function<void(RecordingView*)> during;
        std::string expect;  // document afterwards
    } cases[] = {
        {"SetPage", [](RecordingView* v) { v->SetPage(const_cast<char*>("<P>set"), 1); }, "<P>set"},
        {"SetPage taking its buffer", [](RecordingView* v) { v->SetPage(strdup("<P>owned"), 0); }, "<P>owned"},
        {"LoadURL", [&](RecordingView* v) { v->LoadURL(URL(other).c_str(), 0, 0, 0); }, "<P>other"},
        {"drop of two files",
         [](RecordingView* v) {
             // This array is gone when the lambda returns, yet the page appears later, so a
             // waiting drop cannot keep a pointer to it.
             const char* files[] = {"/a.gif", "/b.gif"};
             v->DropFiles(2, files);
         },
         "<IMG src=\"file:///a.gif\"> /a.gif<P><IMG src=\"file:///b.gif\"> /b.gif<P>"},
        {"About", [](RecordingView* v) { v->LoadURL("about:", 0, 0, 0); }, ""},
    };
    for (Case& c : cases) {
        MakeView(400, 300);
        std::string big = BigPage();
        bool ran = false;
        view->CallAfter([&] {
            ran = view->IsBusy();
            // Compares the pointer, not the text, so that a swapped buffer is noticed even if its
            // contents were equal.
            char* before = view->documentText;
            c.during(view);
            EXPECT_EQ(view->documentText, before) << c.what;
        });
        view->LoadURL(URL(big).c_str(), 0, 0, 0);
        EXPECT_TRUE(ran) << c.what;
        testsupport::FlushEvents();
        if (c.expect.empty()) {
            EXPECT_NE(std::string(view->documentText).find("About TARPA"), std::string::npos) << c.what;
        } else {
            EXPECT_EQ(std::string(view->documentText), c.expect) << c.what;
        }
        delete frame;
        frame = nullptr;
    }
}

TEST_F(LoadReentrancy, StopDropsAWaitingLoad) {
    MakeView(400, 300);
    std::string other = Page("other.html", "<P>other");
    std::string big = BigPage();
    view->CallAfter([&] {
        view->LoadURL(URL(other).c_str(), 0, 0, 0);
        // Stop drops the load queued just above it, but the big page stays the current one.
        view->Stop();
    });
    view->LoadURL(URL(big).c_str(), 0, 0, 0);
    testsupport::FlushEvents();
    EXPECT_FALSE(view->HasDeferredOperation());
    EXPECT_EQ(std::string(view->currentURL.Text()), URL(big));
}

TEST_F(LoadReentrancy, APageSetWhileAFetchWaitsComesAfterIt) {
    MakeView(400, 300);
    std::string fetched = Page("fetched.html", "<P>fetched");
    view->fetchResult = 1;
    view->fetchFile = fetched;
    bool busy = false;
    // Runs while the fetch is under way. The page set here has to wait: LoadURL first shows the
    // fetched file, and the set page replaces it when events are flushed.
    view->fetchHook = [&] {
        busy = view->IsBusy();
        view->SetPage(const_cast<char*>("<P>during the fetch"), 1);
    };
    ASSERT_EQ(view->LoadURL("http://h/x.html", 0, 0, 0), 1);
    EXPECT_TRUE(busy);
    EXPECT_STREQ(view->documentText, "<P>fetched");
    testsupport::FlushEvents();
    EXPECT_STREQ(view->documentText, "<P>during the fetch");
}
