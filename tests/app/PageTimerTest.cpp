// The page timer: the marquee's steps and client pull.
#include <algorithm>

#include "engine/view/MarqueeStep.h"
#include "tests/app/NetFixture.h"

namespace {

// Pads the text once and then hands the same offset to every call, which moves it on by one, so
// element i is the box's text after i steps from the starting offset. The caller's offset is taken
// by value and stays as it was.
std::vector<std::string> Steps(const std::string& text, int room, int count, int offset = 0) {
    std::string padded = MarqueePaddedText(text);
    std::vector<std::string> steps;
    for (int i = 0; i < count; ++i) steps.push_back(MarqueeStepText(padded, room, &offset));
    return steps;
}

// Seconds added to the real time. A test moves the clock by setting this instead of sleeping; as a
// global it lasts beyond one test, so TearDown sets it back to zero.
time_t clockShift = 0;
time_t ShiftedClock() { return time(nullptr) + clockShift; }

}  // namespace

TEST(MarqueeStep, TextComesRoundThroughTheBox) {
    // "Hi" in room for five: the cycle has the eight steps of the padded text.
    EXPECT_EQ(Steps("Hi", 5, 9), (std::vector<std::string>{"     ", "     ", "    H", "   Hi", "  Hi ", " Hi  ",
                                                            "Hi   ", "i    ", "     "}));
    // Longer than the box: a window moving left, seven blanks after the end.
    EXPECT_EQ(Steps("abcdefgh", 4, 3, 6), (std::vector<std::string>{"abcd", "bcde", "cdef"}));
    // The padded text starts with six blanks, so offset 12 is the seventh letter: "gh" is left of
    // the text and blanks fill the box.
    EXPECT_EQ(Steps("abcdefgh", 4, 3, 12), (std::vector<std::string>{"gh  ", "h   ", "    "}));
    // No room: nothing drawn, but the step still moves on.
    int offset = 3;
    EXPECT_EQ(MarqueeStepText(MarqueePaddedText("x"), 0, &offset), "");
    EXPECT_EQ(offset, 4);
    // An offset outside the text starts again; a huge box shows the text once.
    offset = 1000;
    EXPECT_EQ(MarqueeStepText(MarqueePaddedText("x"), 3, &offset), "   ");
    EXPECT_EQ(offset, 1);
    offset = -5;
    EXPECT_EQ(MarqueeStepText(MarqueePaddedText("x"), 100, &offset), "      x       x");
    EXPECT_EQ(offset, 1);
}

TEST(MarqueeStep, RoomForCharacters) {
    // Taking the 10 off once would leave 90 / 8, which is 11 characters; the expected 10 rules
    // that out.
    EXPECT_EQ(MarqueeRoom(100, 10, 8), 10);
    EXPECT_EQ(MarqueeRoom(100, 10, 0), 0);
    EXPECT_EQ(MarqueeRoom(10, 10, 8), 0);
    EXPECT_EQ(MarqueeRoom(100, 0, -1), 0);
    // The quotient, 1e60, is beyond both float and int, so the result has to be held at a limit of
    // one million. The zero and negative character widths above give no room instead of a
    // division.
    EXPECT_EQ(MarqueeRoom(1e30f, 0, 1e-30f), 1000000);
}

class PageTimerTest : public NetFixture {
protected:
    void TearDown() override {
        // PageClock is static and would carry the shifted clock into the next test.
        wxHtml::PageClock = [] { return time(nullptr); };
        clockShift = 0;
        NetFixture::TearDown();
    }
    // The marquee box's pixels, packed.
    static std::vector<std::uint32_t> BoxPixels(wxHtml* v) {
        // Row by row, each pixel as 0xRRGGBB, so that navy is 0x000080 and two readings can be
        // compared whole. Points beyond the back buffer are left out, which makes the list shorter
        // rather than reading outside the image.
        std::vector<std::uint32_t> pixels;
        wxImage image = BackBuffer(v);
        for (int y = (int)v->marqueeY; y < (int)(v->marqueeY + v->marqueeHeight); ++y)
            for (int x = (int)v->marqueeX; x < (int)(v->marqueeX + v->marqueeWidth); ++x)
                if (x < image.GetWidth() && y < image.GetHeight())
                    pixels.push_back((std::uint32_t)image.GetRed(x, y) << 16 |
                                     (std::uint32_t)image.GetGreen(x, y) << 8 | image.GetBlue(x, y));
        return pixels;
    }
};

TEST_F(PageTimerTest, MarqueeMovesEverySecondTickUnlessAFetchRuns) {
    std::string page = Page("marquee.html",
                            "<BODY BGCOLOR=white><MARQUEE BGCOLOR=\"#000080\" TEXT=yellow>Moving words go by</MARQUEE>");
    BrowserFrame* f = StartBrowser({page});
    wxHtml* v = f->view;
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
    ASSERT_FALSE(v->marqueeText.IsEmpty());
    // From here ticks come only from the calls to Notify, so they can be counted.
    v->pageTimer.Stop();
    for (int i = 0; i < 14; ++i) v->pageTimer.Notify();  // the text is in the box now
    std::vector<std::uint32_t> first = BoxPixels(v);
    EXPECT_NE(std::count(first.begin(), first.end(), 0x000080u), 0) << "navy box";
    int offset = v->marqueeOffset;
    // Of two ticks in a row exactly one moves the text, whether the last step fell on an odd or an
    // even tick.
    v->pageTimer.Notify();
    v->pageTimer.Notify();
    EXPECT_EQ(v->marqueeOffset, offset + 1);
    EXPECT_NE(BoxPixels(v), first);

    // A request counted as running holds the marquee still: two ticks that would have moved it
    // leave the offset alone. The count is global, so it goes back to zero before the check.
    ActiveRequestCount = 1;
    v->pageTimer.Notify();
    v->pageTimer.Notify();
    ActiveRequestCount = 0;
    EXPECT_EQ(v->marqueeOffset, offset + 1);
}

TEST_F(PageTimerTest, ClientPullLoadsItsURLOnceTheDelayHasPassed) {
    std::string target = Page("target.html", "<TITLE>Pulled</TITLE><P>the pulled page");
    std::string page = Page("pull.html", "<META HTTP-EQUIV=Refresh CONTENT=\"5; URL=target.html\"><P>waiting");
    // Set before the browser starts, so that loading the page and the later ticks go by the same
    // clock.
    wxHtml::PageClock = ShiftedClock;
    BrowserFrame* f = StartBrowser({page});
    wxHtml* v = f->view;
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
    EXPECT_EQ(v->refreshDelay, 5);
    v->pageTimer.Stop();
    // Three of the five seconds. Real time still runs underneath, so this check has about two
    // seconds to spare.
    clockShift = 3;
    v->pageTimer.Notify();
    EXPECT_EQ(Str(v->currentURL), URL(page));
    clockShift = 6;
    v->pageTimer.Notify();
    testsupport::PollUntil([&] { return Settled(f); });
    EXPECT_EQ(Str(v->currentURL), URL(target));
    // The pulled page has no Refresh of its own, and -1 stands for no delay.
    EXPECT_EQ(v->refreshDelay, -1);
}

TEST_F(PageTimerTest, ClientPullWithoutAURLFetchesThePageAgain) {
    // The URL stays the same when a page is fetched again, so the server's log has to show that it
    // happened.
    nettest::Nginx nginx;
    ASSERT_TRUE(nginx.Started());
    ASSERT_TRUE(testsupport::WriteFile(nginx.Root() + "/again.html",
                                       "<META HTTP-EQUIV=Refresh CONTENT=2><P>comes again"));
    wxHtml::PageClock = ShiftedClock;
    BrowserFrame* f = StartBrowser({"http://127.0.0.1:" + std::to_string(nginx.port) + "/again.html"});
    wxHtml* v = f->view;
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
    v->pageTimer.Stop();
    v->pageTimer.Notify();
    EXPECT_EQ(LogLines(nginx, 1).size(), 1u);
    clockShift = 3;
    v->pageTimer.Notify();
    // Back to real time before waiting, so that the three seconds cannot count towards the
    // two-second delay of the page just fetched and pull it a third time.
    clockShift = 0;
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
    // From the network, not the cache; and once per showing of the page.
    EXPECT_EQ(CountRequests(LogLines(nginx, 2), "again.html"), 2);
    EXPECT_EQ(v->refreshDelay, 2) << "the page sets its own delay again";
}
