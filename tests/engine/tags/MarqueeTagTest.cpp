/*
 * Lays out pages with a MARQUEE and checks that its text, colours and box size go into fields of
 * the view, while the page itself gets one marquee element and none of the words. The view has a
 * single set of these fields, so a later marquee overwrites an earlier one.
 */
#include "tests/engine/ParserFixture.h"

namespace {

class MarqueeTagTest : public ParserFixture {};

TEST_F(MarqueeTagTest, TheBoxAndTheText) {
    Layout("before<PROBE0><MARQUEE BGCOLOR=yellow TEXT=navy>Hello moving world</MARQUEE><PROBE1>after");
    EXPECT_EQ(view->marqueeText, "Hello moving world");
    EXPECT_EQ(view->marqueeBgColor, "yellow");
    EXPECT_EQ(view->marqueeTextColor, "navy");
    // One line of 15 plus 10 more, so the box is 25 high.
    EXPECT_FLOAT_EQ(view->marqueeHeight, 15 + 10);
    EXPECT_FLOAT_EQ(view->marqueeCharWidth, 6);
    EXPECT_FLOAT_EQ(view->marqueeX, view->leftMargin + 2 * view->baseLeftMargin);
    EXPECT_EQ(view->marqueeOffset, 0);
    EXPECT_EQ(Texts(), "before|after");  // the marquee's words are not laid out
    EXPECT_EQ(ProbeAt(1).skipText, 0);
    EXPECT_GE(ProbeAt(1).y, view->marqueeY + view->marqueeHeight + 5);
    int marquees = 0;
    for (PageElement* e : Elements())
        if (dynamic_cast<MarqueeElement*>(e)) ++marquees;
    EXPECT_EQ(marquees, 1);
}

TEST_F(MarqueeTagTest, ASecondMarqueeReplacesTheFirst) {
    Layout("<MARQUEE BGCOLOR=red>one</MARQUEE><MARQUEE>two</MARQUEE>");
    EXPECT_EQ(view->marqueeText, "two");
    // The second tag has no BGCOLOR, so the colour must be emptied and not carried over from the
    // first.
    EXPECT_EQ(view->marqueeBgColor, "");
}

TEST_F(MarqueeTagTest, AWordPlacedBeforeAnOpenTagIsNotShownAgain) {
    // The tag that a marquee's tag cuts short leaves the word placed before
    // it in the buffer.
    Layout("four</x<MARQUEE>m</MARQUEE>after");
    EXPECT_EQ(Texts(), "four|after");
}

TEST_F(MarqueeTagTest, AnalysisModeKeepsTheMarqueeWhole) {
    MakeProbeView();
    view->analysisMode = 1;
    Layout("<MARQUEE BGCOLOR=red>scrolling text</MARQUEE>end");
    // In this mode the words become an ordinary text element between the two raw tags.
    EXPECT_EQ(Described(), "<MARQUEE BGCOLOR=red> \"scrolling text\" </MARQUEE> \"end\"");
}

}  // namespace
