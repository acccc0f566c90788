/*
 * Loads pages from files written by the tests and checks how the view records, revisits, reloads
 * and stops them. Loading a page appends the one being left to the history, and Back takes the
 * newest entry off again and restores its scroll position. Back, Reload and Stop all depend on the
 * global count of active requests, which some tests set by hand and must return to zero for the
 * tests that follow.
 */
#include "engine/elements/PageElement.h"
#include "platform/MediaCommand.h"
#include "engine/view/HistoryEntry.h"
#include "tests/engine/LoadFixture.h"

class History : public LoadFixture {
protected:
    // A hundred paragraphs make the page much taller than the 200-pixel view, so that scrolling
    // has somewhere to go.
    std::string LongPage(const std::string& name, const std::string& label) {
        std::string text = "<A NAME=\"top\">" + label + "</A>";
        for (int i = 0; i < 100; ++i) text += "<P>" + label + " " + std::to_string(i);
        text += "<A NAME=\"end\">end</A><P>last";
        return Page(name, text);
    }
    std::string NewestURL() {
        void* data = nullptr;
        // Last reports false on an empty list; the marker string then shows up in the failure
        // message in place of a null read.
        if (!view->history.Last(data)) return "<empty>";
        return static_cast<HistoryEntry*>(data)->url.Text();
    }
};

TEST_F(History, KeepsAtMost99Entries) {
    MakeView();
    std::vector<std::string> urls;
    for (int i = 0; i < 101; ++i) urls.push_back(Page("p" + std::to_string(i) + ".html", "<P>" + std::to_string(i)));
    for (int i = 0; i < 101; ++i) ASSERT_EQ(view->LoadURL(URL(urls[i]).c_str(), 0, 0, 0), 1);
    // After 101 loads the shown page, p100, is not in the history. That leaves p0 to p99, one more
    // than the limit, so p0 is dropped.
    ASSERT_EQ(view->history.Count(), 99);
    void* first = nullptr;
    PointerListIterator it(view->history);
    it.Next(first);
    // 100 pages were left; the oldest one went.
    EXPECT_EQ(std::string(static_cast<HistoryEntry*>(first)->url.Text()), URL(urls[1]));
    EXPECT_EQ(NewestURL(), URL(urls[99]));
    // The first step goes from p100 to p99 and the last one reaches p1, which empties the history.
    // One more Back then has nothing to do and returns 0.
    for (int i = 0; i < 99; ++i) ASSERT_EQ(view->Back(), 1);
    EXPECT_EQ(std::string(view->currentURL.Text()), URL(urls[1]));
    EXPECT_EQ(view->Back(), 0);
}

TEST_F(History, BackRestoresPageAndScroll) {
    MakeView(400, 200);
    std::string a = LongPage("a.html", "alpha"), b = LongPage("b.html", "beta");
    ASSERT_EQ(view->LoadURL(URL(a).c_str(), 0, 0, 0), 1);
    view->Scroll(0, 7);
    int x, y;
    view->GetViewStart(&x, &y);
    ASSERT_EQ(y, 7);
    ASSERT_EQ(view->LoadURL(URL(b).c_str(), 0, 0, 0), 1);
    view->GetViewStart(&x, &y);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(NewestURL(), URL(a));
    ASSERT_EQ(view->Back(), 1);
    EXPECT_EQ(std::string(view->currentURL.Text()), URL(a));
    EXPECT_NE(std::string(view->documentText).find("alpha"), std::string::npos);
    view->GetViewStart(&x, &y);
    EXPECT_EQ(y, 7);
    // Back put no entry of its own.
    EXPECT_TRUE(view->history.IsEmpty());
}

TEST_F(History, BackOnTheSamePageOnlyScrolls) {
    MakeView(400, 200);
    std::string a = LongPage("same.html", "same");
    ASSERT_EQ(view->LoadURL(URL(a).c_str(), 0, 0, 0), 1);
    view->Scroll(0, 3);
    // Loading the same address again still adds an entry, and that entry holds the scroll position
    // 3.
    ASSERT_EQ(view->LoadURL(URL(a).c_str(), 0, 0, 0), 1);
    int generation = view->pageGeneration;
    ASSERT_EQ(view->Back(), 1);
    EXPECT_EQ(view->pageGeneration, generation);  // not loaded again
    int x, y;
    view->GetViewStart(&x, &y);
    EXPECT_EQ(y, 3);
}

TEST_F(History, BackAndReloadRefuseWhileTransfersRun) {
    MakeView();
    std::string a = Page("a.html", "<P>a"), b = Page("b.html", "<P>b");
    ASSERT_EQ(view->LoadURL(URL(a).c_str(), 0, 0, 0), 1);
    ASSERT_EQ(view->LoadURL(URL(b).c_str(), 0, 0, 0), 1);
    // Pretends that transfers are running. Only EXPECT checks follow until the reset, so a failure
    // cannot leave the count at 2.
    ActiveRequestCount = 2;
    EXPECT_EQ(view->Back(), 0);
    // A refused Back must leave the entry in place, or the page could not be reached later.
    EXPECT_EQ(view->history.Count(), 1);
    // Reload has three results in these tests: 0 with no page shown, 1 when it has loaded, and 2
    // while transfers run.
    EXPECT_EQ(view->Reload(0), 2);
    ActiveRequestCount = 0;
    EXPECT_EQ(std::string(view->currentURL.Text()), URL(b));
}

TEST_F(History, ReloadShowsTheFileAgainWithoutAnEntry) {
    MakeView();
    std::string a = Page("r.html", "<P>one");
    EXPECT_EQ(view->Reload(0), 0);  // nothing shown yet
    ASSERT_EQ(view->LoadURL(URL(a).c_str(), 0, 0, 0), 1);
    // Changing the file between the two loads proves that Reload reads it again and does not reuse
    // the old text.
    testsupport::WriteFile(a, "<P>two");
    EXPECT_EQ(view->Reload(0), 1);
    EXPECT_STREQ(view->documentText, "<P>two");
    EXPECT_TRUE(view->history.IsEmpty());
    // Recording must be on after the reload, or later loads would add no entries.
    EXPECT_EQ(view->recordHistory, 1);
}

TEST_F(History, StopEndsLoadsAndEmptiesTheQueues) {
    MakeView();
    // The marquee is there to keep the page timer running, so that Stop has a timer to end.
    std::string a = Page("s.html", "<P>s<MARQUEE>the timer steps it</MARQUEE>");
    ASSERT_EQ(view->LoadURL(URL(a).c_str(), 0, 0, 0), 1);
    EXPECT_TRUE(view->pageTimer.IsRunning());
    view->imageQueue.Append((void*)new PendingLoad);
    EXPECT_EQ(view->Stop(), 0);
    // No load was running: the flag does not outlive the Stop.
    EXPECT_EQ(ViewAbortFlag, 0);
    EXPECT_FALSE(view->pageTimer.IsRunning());
    EXPECT_FALSE(view->loaderTimer.IsRunning());
    EXPECT_TRUE(view->imageQueue.IsEmpty());
    // Empties the log so that it holds only what the second Stop sends.
    ClearMediaCommandLog();
    ActiveRequestCount = 1;
    EXPECT_EQ(view->Stop(), 1);
    // With a request active, Stop returns 1 and leaves the abort flag set for the running load to
    // see.
    EXPECT_EQ(ViewAbortFlag, 1);
    EXPECT_EQ(MediaCommandLog(), std::vector<std::string>{"close Animation"});
    ActiveRequestCount = 0;
    // The next load clears the flag.
    ASSERT_EQ(view->LoadURL(URL(a).c_str(), 0, 0, 0), 1);
    EXPECT_EQ(ViewAbortFlag, 0);
}
