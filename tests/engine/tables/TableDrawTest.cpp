// Table drawing on the fixed-metric surface: frames, cell backgrounds, the
// order of painting, links of tables below the first screen, repaints and
// the print pass.
#include <algorithm>

#include "engine/links/LinkArea.h"
#include "engine/draw/SurfaceColours.h"
#include "tests/engine/TableFixture.h"

namespace {

class TableDrawTest : public TableFixture {
protected:
    // The calls come back by value, so a list taken here is a snapshot that later drawing or
    // ClearCalls does not change.
    std::vector<DrawCall> Lines() const { return Surface()->CallsOf(DrawCallKind::Line); }
    std::vector<DrawCall> Rectangles() const { return Surface()->CallsOf(DrawCallKind::Rectangle); }
    FixedMetricSurface* Surface() const { return surface; }
};

TEST_F(TableDrawTest, WithoutBorderOnlyTheContentIsDrawn) {
    Layout("<TABLE><TR><TD BGCOLOR=red>a</TD><TD>b</TD></TR></TABLE>");
    EXPECT_TRUE(Lines().empty());
    // The first cell has a BGCOLOR, but without a border no background is painted.
    EXPECT_TRUE(Rectangles().empty());
    EXPECT_EQ(Surface()->DrawnTexts(), "a|b");
}

TEST_F(TableDrawTest, OuterFrameIsRaisedAndCellFramesSunken) {
    Layout("<TABLE BORDER=3><TR><TD>a</TD></TR></TABLE>");
    HtmlTable* t = FirstTable();
    auto lines = Lines();
    // Four lines for the table and four for its one cell. The outer frame comes first, and each
    // frame is drawn left, top, bottom, right, which the fixed indexes below rely on.
    ASSERT_EQ(lines.size(), 8u);
    SurfaceColour white = NamedSurfaceColour("WHITE"), grey = NamedSurfaceColour("GREY");
    float x = t->element->x, y = t->element->y;
    // Outer: left and top white, bottom and right grey, 3 wide.
    const struct {
        float x1, y1, x2, y2;
        SurfaceColour colour;
        int width;
    } outer[] = {
        {x, y, x, y + t->height, white, 3},
        {x, y, x + t->width, y, white, 3},
        {x, y + t->height, x + t->width, y + t->height, grey, 3},
        {x + t->width, y, x + t->width, y + t->height, grey, 3},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(lines[i].x, outer[i].x1);
        EXPECT_FLOAT_EQ(lines[i].y, outer[i].y1);
        EXPECT_FLOAT_EQ(lines[i].x2, outer[i].x2);
        EXPECT_FLOAT_EQ(lines[i].y2, outer[i].y2);
        EXPECT_EQ(lines[i].pen.colour, outer[i].colour);
        EXPECT_EQ(lines[i].pen.width, outer[i].width);
        EXPECT_EQ(lines[i].pen.style, kDrawSolid);
    }
    // The cell: sunken, 1 wide, at spacing + border.
    float cx = x + 2 + 3, cy = y + 2 + 3;
    // The cell's corner lies inside the outer frame by the default spacing of 2 and the border of
    // 3. Its colours are swapped against the outer frame, grey at left and top, which makes it
    // look sunken.
    EXPECT_FLOAT_EQ(lines[4].x, cx);
    EXPECT_FLOAT_EQ(lines[4].y, cy);
    EXPECT_EQ(lines[4].pen.colour, grey);
    EXPECT_EQ(lines[4].pen.width, 1);
    EXPECT_EQ(lines[6].pen.colour, white);
    // Its width: the column with its padding (the spacing after it not).
    EXPECT_FLOAT_EQ(lines[5].x2 - lines[5].x, t->maxWidths[0] + 2);
    // The row height leaves out the padding, so the frame adds the default of 1 above and 1 below.
    EXPECT_FLOAT_EQ(lines[4].y2 - lines[4].y, Row(t, 0)->height + 2);
}

TEST_F(TableDrawTest, CellBackgroundsFillTheirSpanBeforeTheContent) {
    Layout("<TABLE BORDER=1><TR><TD BGCOLOR=\"#00ff00\" COLSPAN=2>wide</TD><TD>x</TD></TR>"
           "<TR><TD>a</TD><TD>b</TD><TD BGCOLOR=blue>c</TD></TR></TABLE>");
    HtmlTable* t = FirstTable();
    auto rects = Rectangles();
    // Five cells but two rectangles: a cell without a BGCOLOR paints no background, even with a
    // border.
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].brush.colour, SurfaceColour(0, 255, 0));
    EXPECT_EQ(rects[0].brush.style, kDrawSolid);
    EXPECT_EQ(rects[0].pen.style, kDrawTransparent);
    // Two columns and the spacing between them.
    EXPECT_FLOAT_EQ(rects[0].x2, t->maxWidths[0] + t->maxWidths[1] + 2 * 2 * 1 + 2);
    // The blue cell is in the third column although it is only the third cell of its row. Its left
    // edge is 3 in (border 1, spacing 2) plus two column steps, each the column's width with 2 of
    // padding and 2 of spacing.
    EXPECT_EQ(rects[1].brush.colour, SurfaceColour(0, 0, 255));
    EXPECT_FLOAT_EQ(rects[1].x, t->element->x + 3 + (t->maxWidths[0] + 4) + (t->maxWidths[1] + 4));
    // All frames and backgrounds come before the first text of a cell.
    const auto& calls = Surface()->Calls();
    auto firstText = std::find_if(calls.begin(), calls.end(), [](const DrawCall& c) { return c.text == "wide"; });
    ASSERT_NE(firstText, calls.end());
    // Content is drawn only after the backgrounds of all cells, the second row included. Painting
    // cell by cell would put the blue rectangle after "wide" and fail here.
    for (auto it = firstText; it != calls.end(); ++it) EXPECT_NE(it->kind, DrawCallKind::Rectangle);
    EXPECT_EQ(Surface()->DrawnTexts(), "wide|x|a|b|c");
}

TEST_F(TableDrawTest, NegativeBorderDrawsWithPenWidthZero) {
    Layout("<TABLE BORDER=-4><TR><TD>a</TD></TR></TABLE>");
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 8u);
    // A negative border still counts as a border, so all eight lines are drawn, but the outer pen
    // width stops at 0. The cell frames are 1 wide whatever the border's value.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[i].pen.width, 0);
    for (int i = 4; i < 8; ++i) EXPECT_EQ(lines[i].pen.width, 1);
}

TEST_F(TableDrawTest, LinksInATableBelowTheFirstScreenRegister) {
    std::string html;
    // Eighty lines push the table well below the 300 pixel window, so its link must be registered
    // by the layout itself and cannot depend on painting.
    for (int i = 0; i < 80; ++i) html += "line<BR>";
    html += "<TABLE BORDER=1><TR><TD>x</TD><TD><A HREF=\"far.html\">far link</A></TD></TR></TABLE>";
    Layout(html, 600, 300);
    HtmlTable* t = FirstTable();
    ASSERT_NE(t, nullptr);
    EXPECT_GT(t->element->y, 300 + 100);
    ASSERT_EQ(view->linkAreas.Count(), 1);
    void* data = nullptr;
    // Last hands the entry out as an untyped pointer. The count asserted before ensures that there
    // is one, and the cast relies on the list holding LinkArea objects.
    view->linkAreas.Last(data);
    LinkArea* area = static_cast<LinkArea*>(data);
    EXPECT_STREQ(area->href.Text(), "far.html");
    // Where the link's text is on the page.
    TextElement* text = TextsOf(Cell(t, 0, 1)->lines)[0];
    // Positions inside a cell are relative to the table, while link areas are in page coordinates,
    // so the table's own position is added.
    EXPECT_FLOAT_EQ(area->x, t->element->x + text->x);
    EXPECT_FLOAT_EQ(area->y, t->element->y + text->y);
    EXPECT_FLOAT_EQ(area->width, text->width);
    EXPECT_EQ(view->FindLinkAt(area->x + 1, area->y + 1), area);
    // Nothing of it was painted during the layout.
    EXPECT_EQ(Surface()->DrawnTexts().find("far link"), std::string::npos);
}

TEST_F(TableDrawTest, RepaintDrawsTheTableAgainWhereTheLayoutPutIt) {
    Layout("<P>top<TABLE BORDER=2><TR><TD BGCOLOR=red>a</TD><TD>b</TD></TR></TABLE>");
    // This is a copy, so clearing the surface below does not empty it.
    auto first = Surface()->Calls();
    Surface()->ClearCalls();
    view->PaintLines();
    std::vector<DrawCall> again;
    // Clearing the background is left out of both lists, so that the comparison covers only what
    // the table and the text draw.
    for (const DrawCall& c : Surface()->Calls())
        if (c.kind != DrawCallKind::Clear) again.push_back(c);
    std::vector<DrawCall> before;
    for (const DrawCall& c : first)
        if (c.kind != DrawCallKind::Clear) before.push_back(c);
    // Equal sizes are asserted before the loop, which indexes both lists with the same counter.
    ASSERT_EQ(again.size(), before.size());
    for (size_t i = 0; i < again.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(again[i].kind, before[i].kind);
        EXPECT_EQ(again[i].text, before[i].text);
        EXPECT_FLOAT_EQ(again[i].x, before[i].x);
        EXPECT_FLOAT_EQ(again[i].y, before[i].y);
    }
    EXPECT_EQ(view->linkAreas.Count(), 0);
}

TEST_F(TableDrawTest, ATableWhoseTopHasScrolledAwayIsStillDrawn) {
    std::string html = "<P>top<TABLE>";
    for (int i = 0; i < 200; ++i) html += "<TR><TD>row " + std::to_string(i) + "</TD></TR>";
    Layout(html + "</TABLE>");
    // The view will show the page from 2000 to 2500, so the page must be taller than that for the
    // scroll to reach its place.
    ASSERT_GT(view->pageHeight, 2500);
    view->layoutDone = 1;
    // Scroll units are 50 pixels. The added 1 makes up for the fraction cut off by the cast, so a
    // page of 2520 gets 51 units and its last 20 pixels can be reached. Scrolling to unit 40 then
    // puts the top at 40 * 50 = 2000.
    view->SetScrollbars(50, 50, 0, (int)(view->pageHeight / 50) + 1, 0, 0);
    view->Scroll(0, 40);
    Surface()->ClearCalls();
    view->PaintLines();
    // The rows in sight, 2000 pixels below the table's top.
    std::vector<std::string> shown;
    // Recorded positions are on the page and not in the window, so the rows in sight are those
    // from 2000 on. If the table were skipped because its top is out of view, none would be found.
    for (const DrawCall& c : Surface()->CallsOf(DrawCallKind::Text))
        if (c.y >= 2000 && c.y < 2000 + 500) shown.push_back(c.text);
    EXPECT_FALSE(shown.empty());
}

TEST_F(TableDrawTest, ThePrintPassDrawsTheTable) {
    Layout("<P>top<TABLE BORDER=1><TR><TD>cell one</TD><TD>cell two</TD></TR></TABLE><P>bottom");
    int lineCount = view->lines->Count();
    FixedMetricSurface printer(600, 800, 24, true);
    // Printing parses the document again onto the other surface. The line count is taken
    // beforehand to show that this second parse leaves the screen's layout alone.
    view->ParseHtml(&printer);
    EXPECT_EQ(printer.DrawnTexts(), "top|cell one|cell two|bottom");
    // Four lines for the outer frame and four for each of the two cells make 12.
    EXPECT_EQ(printer.CallsOf(DrawCallKind::Line).size(), 4u + 2 * 4u);
    // The screen's lines stay as they were.
    EXPECT_EQ(view->lines->Count(), lineCount);
    ASSERT_EQ(Tables().size(), 1u);
    // The second parse must also leave no table open, or content parsed later would be taken as
    // belonging to it.
    EXPECT_EQ(view->CurrentTable, nullptr);
}

}  // namespace
