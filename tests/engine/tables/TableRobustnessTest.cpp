// Malformed and hostile tables: spans out of range, too many columns, stray
// and unclosed captions, tables left open, and deep nesting. Run under the
// sanitizers these show that nothing reads or writes past the tables'
// arrays and nothing is used after it is freed.
#include <string>

#include "tests/engine/TableFixture.h"

namespace {

class TableRobustnessTest : public TableFixture {};

TEST_F(TableRobustnessTest, SpansAreClampedToTheColumnsThereAre) {
    const struct {
        const char* cell;
        int colSpan, rowSpan;
    } cases[] = {
        {"<TD COLSPAN=-5 ROWSPAN=-5>", 1, 1},
        {"<TD COLSPAN=0 ROWSPAN=0>", 1, 1},
        {"<TD COLSPAN=1000 ROWSPAN=1000>", 256, 1000},
        {"<TD COLSPAN=99999999999999 ROWSPAN=-99999999999>", 256, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        MakeProbeView();
        Layout(std::string("<TABLE BORDER><TR>") + c.cell + "a<TD>b<TR><TD>c<TD>d</TABLE>after");
        HtmlTable* t = FirstTable();
        ASSERT_NE(t, nullptr);
        HtmlTableCell* first = Cell(t, 0, 0);
        EXPECT_EQ(first->colSpan, c.colSpan);
        EXPECT_EQ(first->rowSpan, c.rowSpan);
        EXPECT_LE(t->columnCount, kTableColumns);
        // The cell after a full-width span has no column left: it goes.
        EXPECT_EQ(Row(t, 0)->cells.Count(), c.colSpan == 256 ? 1 : 2);
        EXPECT_EQ(Texts(), "after");
        DestroyView();
    }
}

TEST_F(TableRobustnessTest, CellsPastTheLastColumnAreDropped) {
    std::string html = "<TABLE BORDER=1><TR>";
    for (int i = 0; i < 300; ++i) html += "<TD><A HREF=\"#c" + std::to_string(i) + "\">c" + std::to_string(i) + "</A>";
    html += "</TABLE><P>after";
    Layout(html);
    HtmlTable* t = FirstTable();
    ASSERT_EQ(Row(t, 0)->cells.Count(), 256);
    EXPECT_EQ(t->columnCount, 256);
    EXPECT_EQ(CellText(Cell(t, 0, 255)), "c255");
    EXPECT_EQ(view->openAnchorCount, 0);
    EXPECT_EQ(Texts(), "after");
    // The links of the cells that stayed are registered once each.
    EXPECT_EQ(view->linkAreas.Count(), 256);
}

TEST_F(TableRobustnessTest, RowSpanOverTheLastColumnLeavesNoRoom) {
    Layout("<TABLE><TR><TD COLSPAN=255>a<TD ROWSPAN=2>b<TR><TD COLSPAN=255>c<TD>d</TABLE>");
    HtmlTable* t = FirstTable();
    EXPECT_EQ(Cell(t, 0, 1)->column, 255);
    EXPECT_EQ(Row(t, 1)->cells.Count(), 1);
}

TEST_F(TableRobustnessTest, StrayAndUnclosedCaptions) {
    const char* pages[] = {
        "</CAPTION><TABLE></CAPTION><TR><TD>a</TD></CAPTION></TR></TABLE></CAPTION>after",
        "<TABLE><CAPTION>one<TR><TD>a</TD></TR></TABLE>after",
        "<TABLE><TR><TD>a<CAPTION>one<TD>b</TABLE>after",
        "<TABLE><CAPTION>one<CAPTION>two</CAPTION><TR><TD>a</TABLE>after",
        "<TABLE><TR><TD>a<CAPTION>one</TABLE>after",
        "<TABLE><TR><TD>a<CAPTION>one</TD>two<TD>b</TR></TABLE>after",
        "<TABLE><TR><TD>a<TD COLSPAN=255>b<TD>dropped<CAPTION>one</TD>two</TR><TR><TD>c</TABLE>after",
    };
    for (const char* page : pages) {
        SCOPED_TRACE(page);
        MakeProbeView();
        Layout(page);
        ASSERT_EQ(Tables().size(), 1u);
        HtmlTable* t = FirstTable();
        EXPECT_EQ(t->captionOpen, 0);
        EXPECT_EQ(CellText(Cell(t, 0, 0)), "a");
        // The page's own lines go on after the table.
        EXPECT_EQ(TextElements().back()->text.Text(), std::string("after"));
        DestroyView();
    }
}

TEST_F(TableRobustnessTest, AnUnclosedTableIsClosedAtTheEndAndTheNextPageStartsClean) {
    Layout("<TABLE BORDER><TR><TD>a<TD><TABLE><TR><TD><A HREF=x>open");
    HtmlTable* t = FirstTable();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->laidOut, 1);
    EXPECT_NE(NestedIn(Cell(t, 0, 1)), nullptr);
    EXPECT_EQ(view->CurrentTable, nullptr);
    EXPECT_TRUE(view->OpenTables.IsEmpty());
    EXPECT_EQ(view->tableDepth, 0);
    EXPECT_EQ(view->inTable, 0);
    EXPECT_GE(view->pageHeight, t->element->y + t->height);

    Layout("<P>second page wraps " + std::string(200, 'x') + " and more words to wrap on the line");
    EXPECT_TRUE(Tables().empty());
    EXPECT_GE(TextElements().size(), 2u);
    EXPECT_EQ(view->CurrentTable, nullptr);
}

TEST_F(TableRobustnessTest, DeepNestingIsLaidOutAsTextBeyondTheLimit) {
    std::string html;
    for (int i = 0; i < 1000; ++i) html += "<TABLE BORDER=1><TR><TD>" + std::to_string(i);
    for (int i = 0; i < 1000; ++i) html += "</TD></TR></TABLE>";
    html += "after";
    Layout(html);
    ASSERT_EQ(Tables().size(), 1u);
    // Down to the limit every cell holds its number and the next table.
    HtmlTable* t = FirstTable();
    int depth = 1;
    while (HtmlTable* inner = NestedIn(Cell(t, 0, 0))) {
        t = inner;
        ++depth;
    }
    EXPECT_EQ(depth, kMaxTableNesting);
    // The deepest table's cell holds the rest as text and raw tags.
    std::string text = CellText(Cell(t, 0, 0));
    EXPECT_EQ(text.rfind("31", 0), 0u) << text.substr(0, 40);
    EXPECT_NE(text.find("999"), std::string::npos);
    EXPECT_EQ(TextElements().back()->text.Text(), std::string("after"));
    EXPECT_EQ(view->tableOverflowDepth, 0);
}

TEST_F(TableRobustnessTest, HugeNumbersStayInsideTheDrawableRange) {
    Layout("<TABLE BORDER=2147483647 CELLPADDING=99999999999 CELLSPACING=-99999999999 WIDTH=99999999999%>"
           "<TR><TD WIDTH=2147483647 BGCOLOR=red>a<TD WIDTH=-5>b</TABLE>after");
    HtmlTable* t = FirstTable();
    ASSERT_NE(t, nullptr);
    EXPECT_LE(t->width, 16777216.0f);
    EXPECT_GE(t->width, -16777216.0f);
    EXPECT_LE(t->height, 16777216.0f);
    for (const DrawCall& c : Surface()->Calls()) {
        EXPECT_LT(std::abs(c.x), 1e9f);
        EXPECT_LT(std::abs(c.y), 1e9f);
    }
}

TEST_F(TableRobustnessTest, NestedTableBeforeTheFirstCellWidensNoColumn) {
    // The same table without the stray one, for its column widths.
    struct Columns {
        int count;
        float min, max, width;
    };
    auto columnsOf = [this](const char* html) -> Columns {
        MakeProbeView();
        Layout(html);
        // The stray table is shown before the one it stood in.
        std::vector<HtmlTable*> tables = Tables();
        HtmlTable* t = tables.empty() ? nullptr : tables.back();
        Columns c = t ? Columns{t->columnCount, t->minWidths[0], t->maxWidths[0], t->width} : Columns{-1, 0, 0, 0};
        EXPECT_EQ(TextElements().back()->text.Text(), std::string("after")) << html;
        DestroyView();
        return c;
    };
    Columns plain = columnsOf("<TABLE><TR><TD>a</TD></TR></TABLE>after");
    Columns stray = columnsOf(
        "<TABLE><TR><TABLE><TR><TD>inner words that are wide</TD></TR></TABLE><TD>a</TD></TR></TABLE>after");
    ASSERT_EQ(plain.count, 1);
    EXPECT_EQ(stray.count, 1);
    EXPECT_FLOAT_EQ(stray.min, plain.min);
    EXPECT_FLOAT_EQ(stray.max, plain.max);
    EXPECT_FLOAT_EQ(stray.width, plain.width);
}

}  // namespace
