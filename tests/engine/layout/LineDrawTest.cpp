// Lines: how EndLine stores them, how DrawLine places their elements, and
// which stored lines a repaint draws.
#include <wx/frame.h>

#include <cstring>

#include "engine/draw/SurfaceColours.h"
#include "engine/elements/Elements.h"
#include "engine/layout/PageLine.h"
#include "tests/engine/ViewFixture.h"

namespace {
// Lines are built by hand on a view with a recording surface, then run through EndLine, DrawLine
// or PaintLines, and the tests read back element positions, the calls the surface recorded and the
// view's fields. EndLine moves the elements gathered by AddElement into a stored line, DrawLine
// places and draws one line's elements, and PaintLines redraws the stored lines that meet the
// window. The view's fields carry state between these steps: layoutDone separates the first layout
// from later passes, so lines are stored while it is 0 and it is raised before a repaint. The last
// tests cover the page colours, paint events and scrolling.
class LineDrawTest : public ViewFixture {
protected:
    // The element takes colour, font size, family and style bits from the view's fields when it is
    // built, so a test that cares about style sets those fields before calling this. The caller
    // must hand the element on: to the view through AddElement, or to a list of its own that ends
    // in DeleteElements.
    TextElement* Word(float x, float y, float w, float h, const char* text = "w") {
        return new TextElement(view, x, y, w, h, text);
    }
    // Walks the stored lines from the head, and gives null when the index lies past the last line.
    PageLine* LineAt(int index) {
        PointerListNode* n = view->lines->head;
        for (int i = 0; n && i < index; ++i) n = n->next;
        return n ? static_cast<PageLine*>(n->data) : nullptr;
    }
    // A stored line with one text element at height h.
    void StoreLine(float y, float h, const char* text) {
        // currentY gets the same y as the element, so that the stored line and its text agree on
        // where they stand.
        view->currentY = y;
        view->AddElement(Word(0, y, 10, h, text));
        view->EndLine(Surface());
    }
};

// The flags get mixed values and the margins differ, so a field copied from the wrong source would
// show. The line's height is that of its tallest text: 14 and 23 give 23. The elements are moved,
// not copied: the line holds the same pointers and the view's own list is left empty for the next
// line.
TEST_F(LineDrawTest, EndLineStoresTheLineWithItsState) {
    MakeView();
    view->centerBlock = 1;
    view->alignCenter = 0;
    view->alignRight = 1;
    view->leftFloat = 1;
    view->rightFloat = 0;
    view->leftMargin = 4;
    view->rightMargin = 780;
    view->currentY = 33;
    TextElement* a = Word(0, 33, 20, 14);
    TextElement* b = Word(0, 33, 20, 23);
    view->AddElement(a);
    view->AddElement(b);
    EXPECT_EQ(view->lastElement, b);
    view->EndLine(Surface());
    ASSERT_EQ(view->lines->Count(), 1);
    PageLine* line = LineAt(0);
    EXPECT_EQ(line->centerBlock, 1);
    EXPECT_EQ(line->alignCenter, 0);
    EXPECT_EQ(line->alignRight, 1);
    EXPECT_EQ(line->leftFloat, 1);
    EXPECT_EQ(line->rightFloat, 0);
    EXPECT_EQ(line->leftMargin, 4);
    EXPECT_EQ(line->rightMargin, 780);
    EXPECT_EQ(line->y, 33);
    EXPECT_EQ(line->height, 23);
    ASSERT_EQ(line->elements.Count(), 2);
    EXPECT_EQ(line->elements.head->data, a);
    EXPECT_TRUE(view->lineElements.IsEmpty());

    view->EndLine(Surface());  // an empty line stores nothing
    EXPECT_EQ(view->lines->Count(), 1);
}

// A line is stored only in the first layout and on a surface that is not a printer. Each case
// breaks at least one of these conditions: the first two by layoutDone, the third by the printer
// alone, the fourth by both.
TEST_F(LineDrawTest, LaterPassesAndPrintingStoreNoLines) {
    MakeView();
    FixedMetricSurface printer(600, 800, 24, true);
    struct Case {
        int layoutDone;
        DrawSurface* dc;
    } cases[] = {{1, Surface()}, {3, Surface()}, {0, &printer}, {1, &printer}};
    for (const Case& c : cases) {
        view->layoutDone = c.layoutDone;
        TextElement* w = Word(0, 0, 10, 15);
        view->AddElement(w);
        view->EndLine(c.dc);
        EXPECT_EQ(view->lines->Count(), 0);
        EXPECT_TRUE(view->lineElements.IsEmpty());
        EXPECT_EQ(view->lastElement, w);  // still readable by the paragraph handler
    }
    // The elements of unstored lines are kept here instead of being deleted, one from each of the
    // four cases, which is why lastElement could still be read after EndLine.
    EXPECT_EQ(view->detachedElements.Count(), 4);
}

// Each line is 40 + 60 = 100 pixels wide. Centred between 4 and 204 it starts at 4 + (200 - 100) /
// 2 = 54. Between 4 and 60 the same sum would give 4 + (56 - 100) / 2 = -18, so the start is held
// at the left margin. Flush right it starts at 780 - 4 - 100 = 676. Otherwise the first element's
// own x decides, and its kind tells whether an x left of the margin is kept: a list item stays at
// 10, while text moves to 30.
TEST_F(LineDrawTest, HorizontalPlacement) {
    MakeView();
    struct Case {
        const char* name;
        int center, alignCenter, right, layoutDone;
        float left, rightMargin;
        int firstKind;  // 0 text, 1 list item, 2 image aligned left, 3 image aligned right
        float firstX;
        float expectedStart;
    } cases[] = {
        {"centred", 1, 0, 0, 0, 4, 204, 0, 0, 4 + (200 - 100) * 0.5f},
        {"align centre", 0, 1, 0, 1, 4, 204, 0, 0, 54},
        {"centred too wide", 1, 0, 0, 0, 4, 60, 0, 0, 4},
        {"right", 0, 0, 1, 0, 4, 780, 0, 0, 780 - 4 - 100},
        {"right repaint", 0, 0, 1, 1, 4, 780, 0, 0, 676},
        // Text the layout began indented (a list item's wrapped line) stays
        // where it was put; text left of the margin comes to the margin.
        {"left text", 0, 0, 0, 0, 30, 780, 0, 99, 99},
        {"left text left of the margin", 0, 0, 0, 0, 30, 780, 0, 10, 30},
        {"left list item", 0, 0, 0, 0, 30, 780, 1, 40, 40},
        {"left list item repaint", 0, 0, 0, 2, 30, 780, 1, 40, 40},
        {"left list item left of the margin", 0, 0, 0, 0, 30, 780, 1, 10, 10},
        {"left text repaint", 0, 0, 0, 2, 30, 780, 0, 99, 99},
        {"left text repaint left of the margin", 0, 0, 0, 2, 30, 780, 0, 10, 30},
        {"left image", 0, 0, 0, 1, 30, 780, 2, 300, 300},
        {"right image is not kept", 0, 0, 0, 1, 30, 780, 3, 10, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->centerBlock = c.center;
        view->alignCenter = c.alignCenter;
        view->alignRight = c.right;
        view->layoutDone = c.layoutDone;
        view->leftMargin = c.left;
        view->rightMargin = c.rightMargin;
        view->baseLeftMargin = 4;
        // This list never passes through AddElement or EndLine, so the view does not own its
        // elements and the test deletes them itself.
        PointerList elements;
        PageElement* first;
        if (c.firstKind == 1) first = new ListItemElement(view, c.firstX, 0, 40, 15);
        else if (c.firstKind >= 2)
            first = new ImageElement(view, c.firstX, 0, 40, 15, "", "", "", 0, 0, "", c.firstKind == 2 ? 4 : 5, -1);
        else first = Word(c.firstX, 0, 40, 15);
        elements.Append(first);
        PageElement* second = Word(0, 0, 60, 15);
        elements.Append(second);
        view->DrawLine(Surface(), elements);
        EXPECT_FLOAT_EQ(first->x, c.expectedStart);
        // The second element was built at x 0; it is expected where the first one ends, 40 pixels
        // on, whatever rule placed the first.
        EXPECT_FLOAT_EQ(second->x, c.expectedStart + 40);
        DeleteElements(elements);
    }
}

// Text is centred on the tallest text of the line: the 14-pixel word beside the 23-pixel one moves
// down (23 - 14) / 2 = 4.5 to 104.5. The 60-pixel image does not count towards that height, or the
// small word would have moved by 23. A later pass must leave y alone, since stored elements
// already carry the shift and would sink further with each repaint.
TEST_F(LineDrawTest, VerticalCentringInTheFirstLayoutOnly) {
    MakeView();
    view->leftMargin = 4;
    for (int layoutDone : {0, 1}) {
        view->layoutDone = layoutDone;
        PointerList elements;
        TextElement* small = Word(0, 100, 10, 14);
        TextElement* big = Word(0, 100, 10, 23);
        ImageElement* image = new ImageElement(view, 0, 100, 30, 60, "", "", "", 0, 0, "", 0, -1);
        elements.Append(small);
        elements.Append(big);
        elements.Append(image);
        view->DrawLine(Surface(), elements);
        EXPECT_FLOAT_EQ(small->y, layoutDone ? 100 : 104.5f);
        EXPECT_FLOAT_EQ(big->y, 100);
        EXPECT_FLOAT_EQ(image->y, 100);  // images keep the line's top
        DeleteElements(elements);
    }
}

TEST_F(LineDrawTest, DrawLineDrawsOutsideTablesAndRestoresTheStyle) {
    MakeView();
    wxColour* red = FindHtmlColour("red");
    wxColour* blue = FindHtmlColour("blue");
    view->backgroundDrawn = 1;
    view->textColour = red;
    view->fontSize = 20;
    view->styleBits = kStyleBold;
    view->fontFamily = 72;
    PointerList elements;
    // The words are built under this second style, and the view then goes back to red, 20 and
    // bold. The drawing must therefore use the elements' style, and the view's values afterwards
    // can be told apart from it.
    view->textColour = blue;
    view->fontSize = 10;
    view->styleBits = 0;
    view->fontFamily = 75;
    elements.Append(Word(0, 0, 10, 15, "one"));
    elements.Append(Word(0, 0, 10, 15, "two"));
    view->textColour = red;
    view->fontSize = 20;
    view->styleBits = kStyleBold;
    view->fontFamily = 72;
    view->layoutDone = 1;

    // Within a table DrawLine draws no text. The same elements drawn again at depth 0 show that
    // only the depth held them back.
    view->tableDepth = 1;
    view->DrawLine(Surface(), elements);
    EXPECT_EQ(Surface()->DrawnTexts(), "");
    view->tableDepth = 0;
    view->DrawLine(Surface(), elements);
    EXPECT_EQ(Surface()->DrawnTexts(), "one|two");
    EXPECT_EQ(Surface()->CallsOf(DrawCallKind::Text)[0].textForeground, SurfaceColour(0, 0, 255));
    EXPECT_EQ(Surface()->CallsOf(DrawCallKind::Text)[0].font.pointSize, 10);
    EXPECT_EQ(view->textColour, red);
    EXPECT_EQ(view->fontSize, 20);
    EXPECT_EQ(view->styleBits, kStyleBold);
    EXPECT_EQ(view->fontFamily, 72);
    DeleteElements(elements);
}

// Scrolled by 50 units of 50 pixels, the window shows 2500 up to 3100. A line is drawn if its
// bottom lies below 2500 and its top above 3100: 2484 + 15 = 2499 just misses, 2490 + 15 = 2505 is
// partly seen, and a line starting at 3100 is out. The tall line ends at 5000, beyond lines stored
// after it, so bottoms do not rise in stored order and a search relying on that would lose lines.
TEST_F(LineDrawTest, RepaintDrawsEveryLineThatMeetsTheWindow) {
    MakeView(800, 600);
    view->backgroundDrawn = 1;
    StoreLine(0, 15, "top");
    StoreLine(600, 15, "above");
    StoreLine(2000, 3000, "tall");  // taller than the window, top scrolled away
    StoreLine(2484, 15, "just above");
    StoreLine(2490, 15, "clipped");
    StoreLine(3000, 15, "inside");
    StoreLine(3100, 15, "below");
    StoreLine(3200, 15, "further");
    view->layoutDone = 1;
    view->SetScrollbars(50, 50, 0, 200, 0, 0);
    view->Scroll(0, 50);
    Surface()->ClearCalls();
    view->PaintLines();
    EXPECT_EQ(view->scrollY, 50);
    // The view start differs from that of the previous paint, so controls have to be placed anew.
    EXPECT_EQ(view->placeControls, 1);
    EXPECT_EQ(Surface()->GetScrollY(), 50);
    EXPECT_EQ(Surface()->DrawnTexts(), "tall|clipped|inside");

    Surface()->ClearCalls();
    view->PaintLines();  // the same start: controls stay where they are
    EXPECT_EQ(view->placeControls, 0);
    EXPECT_EQ(Surface()->DrawnTexts(), "tall|clipped|inside");
}

TEST_F(LineDrawTest, RepaintUsesTheCurrentClientSize) {
    MakeView(800, 600);
    view->backgroundDrawn = 1;
    StoreLine(0, 15, "first");
    StoreLine(700, 15, "second");
    view->layoutDone = 1;
    Surface()->ClearCalls();
    view->PaintLines();
    EXPECT_EQ(Surface()->DrawnTexts(), "first");
    // At 600 pixels the line at 700 is out of view; at 900 it is in. PaintLines has to ask the
    // surface for its size each time, since no new layout runs in between.
    Surface()->SetPageSize(800, 900);  // the window grew
    Surface()->ClearCalls();
    view->PaintLines();
    EXPECT_EQ(view->clientHeight, 900);
    EXPECT_EQ(Surface()->DrawnTexts(), "first|second");
}

TEST_F(LineDrawTest, RepaintStartsEachLineWithoutAStyle) {
    MakeView();
    view->textColour = FindHtmlColour("green");
    view->fontSize = 16;
    StoreLine(10, 20, "a");
    view->layoutDone = 1;
    view->backgroundDrawn = 1;
    view->textColour = FindHtmlColour("green");
    view->fontSize = 16;
    view->PaintLines();
    // The element sets its own colour and font although the view's fields
    // already matched: the repaint cleared them first.
    EXPECT_EQ(view->backgroundDrawn, 1);
    // Asked of the surface, because the view's own fields held these values before the repaint
    // began.
    EXPECT_EQ(Surface()->GetFont().pointSize, 16);
    EXPECT_EQ(Surface()->GetTextForeground(), SurfaceColour(0, 128, 0));
}

// Scrolled to 20 x 50 = 1000, the window lies wholly below the only line, which ends at 15. With
// no line to draw, the background is not cleared and backgroundDrawn stays 0.
TEST_F(LineDrawTest, RepaintOfNothingVisiblePaintsNoBackground) {
    MakeView(800, 600);
    view->bgColorName = "navy";
    StoreLine(0, 15, "gone");
    view->layoutDone = 1;
    view->SetScrollbars(50, 50, 0, 100, 0, 0);
    view->Scroll(0, 20);
    Surface()->ClearCalls();
    view->PaintLines();
    EXPECT_TRUE(Surface()->CallsOf(DrawCallKind::Clear).empty());
    EXPECT_EQ(view->backgroundDrawn, 0);
}

TEST_F(LineDrawTest, QueuedLoadsStartTheLoader) {
    MakeView();
    view->PaintLines();
    EXPECT_FALSE(view->loaderTimer.IsRunning());
    view->imageQueue.Append(new PendingLoad);
    view->PaintLines();
    EXPECT_TRUE(view->loaderTimer.IsRunning());
    EXPECT_EQ(view->loaderTimer.GetInterval(), 10);
    // Stopped before events are handled, so that the 10 ms timer does not fire on the blank entry
    // put in the queue.
    view->loaderTimer.Stop();
}

// At depth 8 a colour may shift: 7f, which is 127, comes out as 128, while FA stays 250. At depth
// 24 the hex digits are used as given. Names are matched in any case, as "Teal" shows.
TEST_F(LineDrawTest, DrawBackgroundSetsThePageColours) {
    struct Case {
        int depth;
        const char* text;
        const char* background;
        SurfaceColour textColour, backColour;
    } cases[] = {
        {24, "#FF0000", "navy", {255, 0, 0}, {0, 0, 128}},
        {24, "#102030", "#ffffff", {0x10, 0x20, 0x30}, {255, 255, 255}},
        {8, "#7f0000", "#FAFAFA", {128, 0, 0}, {250, 250, 250}},
        {24, "grey", "Teal", {192, 192, 192}, {0, 128, 128}},
    };
    MakeView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        wxHtml::SetDisplayDepthOverride(c.depth);
        view->textColorName = c.text;
        view->bgColorName = c.background;
        Surface()->ClearCalls();
        view->backgroundDrawn = 0;
        view->DrawBackground();
        EXPECT_EQ(view->backgroundDrawn, 1);
        EXPECT_EQ(ToSurfaceColour(view->textColour), c.textColour);
        EXPECT_EQ(ToSurfaceColour(view->backgroundColour), c.backColour);
        EXPECT_EQ(Surface()->GetPen().colour, c.textColour);
        EXPECT_EQ(Surface()->GetTextForeground(), c.textColour);
        EXPECT_EQ(Surface()->GetTextBackground(), c.backColour);
        EXPECT_EQ(Surface()->GetBrush().style, kDrawTransparent);
        EXPECT_EQ(Surface()->GetBackgroundMode(), kDrawTransparent);
        auto clears = Surface()->CallsOf(DrawCallKind::Clear);
        ASSERT_EQ(clears.size(), 1u);
        EXPECT_EQ(clears[0].background.colour, c.backColour);
        EXPECT_EQ(clears[0].background.style, kDrawSolid);
    }
    // The same colour text gives the same shared colour object.
    view->textColorName = "#123456";
    view->DrawBackground();
    wxColour* first = view->textColour;
    view->DrawBackground();
    EXPECT_EQ(view->textColour, first);
}

// These paints come from the window's own paint events, so the frame must be shown. The first case
// proves that the setup paints at all; each of the others sets a single condition, which must be
// enough to hold the paint back.
TEST_F(LineDrawTest, PaintingWaitsWhileAParseOrATransferRuns) {
    MakeView(400, 300);
    frame->Show();
    testsupport::FlushEvents();
    view->documentText = strdup("x");
    StoreLine(10, 15, "shown");
    view->layoutDone = 1;
    struct Case {
        int parseDepth, requests, analysis;
        bool paints;
    } cases[] = {{0, 0, 0, true}, {1, 0, 0, false}, {0, 1, 0, false}, {0, 0, 1, false}};
    for (const Case& c : cases) {
        view->parseDepth = c.parseDepth;
        ActiveRequestCount = c.requests;
        view->analysisMode = c.analysis;
        Surface()->ClearCalls();
        view->Refresh();
        view->Update();
        testsupport::FlushEvents();
        EXPECT_EQ(Surface()->DrawnTexts() != "", c.paints)
            << c.parseDepth << " " << c.requests << " " << c.analysis;
    }
    // This counter is global and outlives the view; left above zero it would hold back painting in
    // later tests.
    ActiveRequestCount = 0;
}

TEST_F(LineDrawTest, ShowingDrawingsDoesNotPaintOverThem) {
    MakeView(400, 300);
    frame->Show();
    view->documentText = strdup("x");
    StoreLine(10, 15, "line");
    view->layoutDone = 1;
    Surface()->ClearCalls();
    view->Refresh();
    view->Update();
    testsupport::FlushEvents();
    EXPECT_EQ(Surface()->DrawnTexts(), "line");
    Surface()->ClearCalls();
    view->ShowDrawing();  // what the loader does after it drew an image
    view->Update();
    testsupport::FlushEvents();
    // No call of any kind, not even a clear, since a repaint here would cover what was just drawn.
    // The Refresh that follows paints the line again, so the paint is held back for that one
    // showing only.
    EXPECT_TRUE(Surface()->Calls().empty());
    view->Refresh(false);
    view->Update();
    testsupport::FlushEvents();
    EXPECT_EQ(Surface()->DrawnTexts(), "line");
}

TEST_F(LineDrawTest, ScrollPositionsAreClampedToTheRange) {
    MakeView(800, 600);
    view->SetScrollbars(50, 50, 40, 100, 0, 0);
    int w = 0, h = 0;
    view->GetViewClientSize(&w, &h);
    EXPECT_EQ(w, 800);  // the test surface stands for the window
    EXPECT_EQ(h, 600);
    // The furthest start leaves one full window in view: 40 - 800 / 50 = 24 across and 100 - 600 /
    // 50 = 88 down, so a request for 500 is cut to these.
    int mostX = 40 - w / 50, mostY = 100 - h / 50;
    struct Case {
        int x, y, expectedX, expectedY;
    } cases[] = {{0, 0, 0, 0}, {5, 10, 5, 10}, {500, 500, mostX, mostY}, {-1, -1, mostX, mostY}, {-5, 3, mostX, 3}};
    for (const Case& c : cases) {
        view->Scroll(c.x, c.y);
        int x = -1, y = -1;
        view->GetViewStart(&x, &y);
        EXPECT_EQ(x, c.expectedX);
        EXPECT_EQ(y, c.expectedY);
    }
}
// The cases run on one view and build on each other: 0, 1, 2, then a page of 12 down to 14 and
// back to 2, then 1, where another page up stops at 0 instead of -11. The bottom is 100 - 12 = 88.
// Only the thumb event uses its position.
TEST_F(LineDrawTest, ScrollBarEventsMoveTheViewStart) {
    MakeView(800, 600);  // 12 units to a page
    view->SetScrollbars(50, 50, 0, 100, 0, 0);
    struct Case {
        wxEventType type;
        int position;
        int expected;
    } cases[] = {
        {wxEVT_SCROLLWIN_LINEDOWN, 0, 1},     {wxEVT_SCROLLWIN_LINEDOWN, 0, 2}, {wxEVT_SCROLLWIN_PAGEDOWN, 0, 14},
        {wxEVT_SCROLLWIN_PAGEUP, 0, 2},       {wxEVT_SCROLLWIN_LINEUP, 0, 1},   {wxEVT_SCROLLWIN_PAGEUP, 0, 0},
        {wxEVT_SCROLLWIN_THUMBTRACK, 40, 40}, {wxEVT_SCROLLWIN_BOTTOM, 0, 88},  {wxEVT_SCROLLWIN_TOP, 0, 0},
    };
    for (const Case& c : cases) {
        wxScrollWinEvent event(c.type, c.position, wxVERTICAL);
        event.SetEventObject(view);
        // Handled at once rather than queued, so the new view start can be read straight after.
        view->GetEventHandler()->ProcessEvent(event);
        int x = -1, y = -1;
        view->GetViewStart(&x, &y);
        EXPECT_EQ(y, c.expected) << "event " << (&c - cases);
        EXPECT_EQ(x, 0);
    }
}
}  // namespace
