// The table tag handler: what TABLE, CAPTION, TR, TD and TH record, how
// cells find their columns, and how malformed tables degrade.
#include "tests/engine/TableFixture.h"

namespace {

// Each test lays out a string of HTML and reads back the records it left. Cell takes a row and the
// cell's place within that row, not its column, so Cell(t, 1, 0) can stand in column 1 when a span
// from above covers column 0.
class TableModelTest : public TableFixture {};

// The Given flags tell an attribute that was written from a default that happens to be equal. A
// bare BORDER counts as 1, while a bare CELLPADDING or CELLSPACING keeps its default of 1 or 2 and
// still sets its flag. WIDTH=50% is stored as 50 with the percent flag set.
TEST_F(TableModelTest, TableAttributesAndTheirDefaults) {
    const struct {
        const char* tag;
        float border, padding, spacing, width;
        int borderGiven, paddingGiven, spacingGiven, percent;
    } cases[] = {
        {"<TABLE>", 0, 1, 2, 0, 0, 0, 0, 0},
        {"<TABLE BORDER>", 1, 1, 2, 0, 1, 0, 0, 0},
        {"<TABLE border=3 cellpadding=5 cellspacing=7 width=300>", 3, 5, 7, 300, 1, 1, 1, 0},
        {"<TABLE CELLPADDING CELLSPACING WIDTH=50%>", 0, 1, 2, 50, 0, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        Layout(std::string(c.tag) + "<TR><TD>x</TD></TR></TABLE>");
        HtmlTable* t = FirstTable();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->border, c.border);
        EXPECT_EQ(t->cellPadding, c.padding);
        EXPECT_EQ(t->cellSpacing, c.spacing);
        EXPECT_EQ(t->widthAttr, c.width);
        EXPECT_EQ(t->borderGiven, c.borderGiven);
        EXPECT_EQ(t->paddingGiven, c.paddingGiven);
        EXPECT_EQ(t->spacingGiven, c.spacingGiven);
        EXPECT_EQ(t->tableWidthIsPercent, c.percent);
    }
}

TEST_F(TableModelTest, UnclosedCellsAndRowsEndAtTheNextOne) {
    Layout("<TABLE><TR><TD>a<TD>b<TR><TD>c</TABLE>after");
    HtmlTable* t = FirstTable();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->rows.Count(), 2);
    ASSERT_EQ(Row(t, 0)->cells.Count(), 2);
    ASSERT_EQ(Row(t, 1)->cells.Count(), 1);
    EXPECT_EQ(CellText(Cell(t, 0, 0)), "a");
    EXPECT_EQ(CellText(Cell(t, 0, 1)), "b");
    EXPECT_EQ(CellText(Cell(t, 1, 0)), "c");
    // The widest row decides: two cells in the first row, one in the second.
    EXPECT_EQ(t->columnCount, 2);
    // The cells' content is not on the page's lines; the text after is.
    EXPECT_EQ(Texts(), "after");
    // No table may stay current or open once the last one is closed, or later content would still
    // be taken for the table's.
    EXPECT_EQ(view->CurrentTable, nullptr);
    EXPECT_TRUE(view->OpenTables.IsEmpty());
}

TEST_F(TableModelTest, RowSpanSkipsCoveredColumnsInTheRowsBelow) {
    Layout("<TABLE><TR><TD>a<TD ROWSPAN=3>b<TD>c"
           "<TR><TD>d<TD>e"
           "<TR><TD>f<TD>g"
           "<TR><TD>h<TD>i</TABLE>");
    HtmlTable* t = FirstTable();
    ASSERT_EQ(t->rows.Count(), 4);
    // The columns expected for each row's cells, with -1 ending a short row. The cell b holds
    // column 1 in rows 0 to 2, so e and g move on to column 2; in row 3 the span has run out and i
    // gets column 1.
    const int columns[4][3] = {{0, 1, 2}, {0, 2, -1}, {0, 2, -1}, {0, 1, -1}};
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 3 && columns[r][i] >= 0; ++i) {
            SCOPED_TRACE(r * 10 + i);
            ASSERT_NE(Cell(t, r, i), nullptr);
            EXPECT_EQ(Cell(t, r, i)->column, columns[r][i]);
        }
}

// In its own row the cell a takes columns 0 and 1, which puts b in column 2. In the row below only
// column 0 counts as covered, so c starts at column 1, under the second half of a.
TEST_F(TableModelTest, ColSpanWithRowSpanCoversOnlyItsFirstColumnBelow) {
    Layout("<TABLE><TR><TD COLSPAN=2 ROWSPAN=2>a<TD>b<TR><TD>c<TD>d</TABLE>");
    HtmlTable* t = FirstTable();
    EXPECT_EQ(Cell(t, 0, 0)->colSpan, 2);
    EXPECT_EQ(Cell(t, 0, 1)->column, 2);
    EXPECT_EQ(Cell(t, 1, 0)->column, 1);
    EXPECT_EQ(Cell(t, 1, 1)->column, 2);
    EXPECT_EQ(t->columnCount, 3);
}

TEST_F(TableModelTest, CellAttributes) {
    Layout("<TABLE><TR ALIGN=right VALIGN=bottom><TD>a<TD align=LEFT valign=Top bgcolor=\"#ff0000\" nowrap>b"
           "<TH>c<TH HALIGN=right>d<THEAD>e<TD BGCOLOR=navy>f</TABLE>");
    HtmlTable* t = FirstTable();
    HtmlTableRow* row = Row(t, 0);
    EXPECT_EQ(row->alignRight, 1);
    EXPECT_EQ(row->valignBottom, 1);
    // Six cells, because THEAD opens one just as TD and TH do.
    ASSERT_EQ(row->cells.Count(), 6);
    HtmlTableCell* a = Cell(t, 0, 0);
    // This cell has no attributes of its own, so both alignments come from its row.
    EXPECT_EQ(a->alignRight, 1);
    EXPECT_EQ(a->valignBottom, 1);
    EXPECT_STREQ(a->bgColorText.Text(), "");
    HtmlTableCell* b = Cell(t, 0, 1);
    EXPECT_EQ(b->alignLeft, 1);
    // A cell's own alignment replaces the row's: the flag taken from the row must be cleared, not
    // merely joined by another.
    EXPECT_EQ(b->alignRight, 0);
    EXPECT_EQ(b->valignTop, 1);
    EXPECT_EQ(b->valignBottom, 0);
    EXPECT_EQ(b->noWrap, 1);
    EXPECT_STREQ(b->bgColorText.Text(), "#ff0000");
    EXPECT_EQ(b->colour, SharedColour(view->NearestColour(0xff0000)));
    HtmlTableCell* c = Cell(t, 0, 2);
    EXPECT_EQ(c->isHeader, 1);
    // A header cell without an alignment of its own is centred even though its row asks for right.
    EXPECT_EQ(c->alignCenter, 1);
    // Header text is bold.
    ASSERT_EQ(TextsOf(c->lines).size(), 1u);
    EXPECT_TRUE(TextsOf(c->lines)[0]->styleBits & kStyleBold);
    EXPECT_FALSE(TextsOf(a->lines)[0]->styleBits & kStyleBold);
    EXPECT_EQ(Cell(t, 0, 3)->alignRight, 1);
    EXPECT_EQ(Cell(t, 0, 4)->isHeader, 1);  // THEAD starts a header cell
    EXPECT_EQ(Cell(t, 0, 5)->colour, FindHtmlColour("navy"));
}

// Both cells share column 0. The later 100 replaces the 50, but the percent flag set by the first
// cell stays, so the column ends as 100 percent.
TEST_F(TableModelTest, ColumnWidthAttributeIsTheLastAndStaysAPercentage) {
    Layout("<TABLE><TR><TD WIDTH=50%>a<TR><TD WIDTH=100>b</TABLE>");
    HtmlTable* t = FirstTable();
    EXPECT_EQ(t->widthAttrs[0], 100);
    EXPECT_EQ(t->widthIsPercent[0], 1);
}

TEST_F(TableModelTest, TagsNotTakenStayRawTags) {
    Layout("<TBODY><TD>x</TD><TABLE><TBODY><TR><TD>a</TD><TFOOT></TR></TABLE></TABLE>");
    // Outside a table TD, /TD and /TABLE are not taken; TBODY and TFOOT
    // never are (text between cells goes, raw tags with it).
    std::string d = Described();
    EXPECT_NE(d.find("<TBODY> <TD> \"x\" </TD>"), std::string::npos) << d;
    EXPECT_NE(d.find("</TABLE>"), std::string::npos) << d;
    // The first closing tag ends the table; the second finds none open and stays in the text as a
    // raw tag.
    EXPECT_EQ(Tables().size(), 1u);
}

TEST_F(TableModelTest, AnalysisModeAndDisabledTablesKeepTheTagsRaw) {
    // The first pass sets analysis mode with tables enabled, the second disables tables with
    // analysis mode off, so each switch is shown to be enough alone.
    for (int analysis : {1, 0}) {
        SCOPED_TRACE(analysis);
        MakeProbeView();
        view->analysisMode = analysis;
        view->tablesEnabled = analysis ? 1 : 0;
        Layout("<TABLE><TR><TD>a</TD><TD>b</TD></TR></TABLE>");
        EXPECT_TRUE(Tables().empty());
        EXPECT_EQ(Texts(), "a|b");
        EXPECT_NE(Described().find("<TABLE>"), std::string::npos);
        DestroyView();
    }
}

TEST_F(TableModelTest, NestedTableWidensItsColumnAndLeavesTheOuterTableCurrent) {
    Layout("<TABLE><TR><TD>a<TD>"
           "<TABLE><TR><TD>" + std::string(30, 'n') + "</TD></TR></TABLE>"
           "<TD>c</TABLE>");
    HtmlTable* t = FirstTable();
    // Only the outer table stands on the page's own lines; the nested one is reached through the
    // lines of its cell.
    ASSERT_EQ(Tables().size(), 1u);
    ASSERT_EQ(Row(t, 0)->cells.Count(), 3);
    HtmlTable* inner = NestedIn(Cell(t, 0, 1));
    ASSERT_NE(inner, nullptr);
    // 30 characters of 6 px: 184 with the two pixels each side; the inner
    // table adds 2 of spacing and 2 of padding each side.
    EXPECT_FLOAT_EQ(inner->maxWidths[0], 184);
    // The sum is 190. The 6 beyond the column equal the default spacing of 2 and padding of 1,
    // each counted twice.
    EXPECT_FLOAT_EQ(inner->width, 2 + 184 + 2 + 2);
    EXPECT_GE(t->maxWidths[1], inner->width);
    // The cell c comes after the nested table has closed, so it finds its column only if the outer
    // table is current again.
    EXPECT_EQ(Cell(t, 0, 2)->column, 2);
    EXPECT_EQ(CellText(Cell(t, 0, 2)), "c");
}

TEST_F(TableModelTest, TextBetweenCellsIsDroppedWithoutClosingLinks) {
    // An anchor between cells is deleted; the page after the table still
    // wraps its long lines, as it does outside links.
    std::string words;
    for (int i = 0; i < 40; ++i) words += "wordword ";
    Layout("<TABLE><TR><TD>a</TD> <A NAME=n>lost</A> <TD>b</TD> junk </TR></TABLE><P>" + words);
    // The anchor's text is dropped, yet the count of open anchors must still return to zero.
    EXPECT_EQ(view->openAnchorCount, 0);
    HtmlTable* t = FirstTable();
    EXPECT_EQ(CellText(Cell(t, 0, 0)), "a");
    EXPECT_EQ(CellText(Cell(t, 0, 1)), "b");
    EXPECT_EQ(Texts().find("lost"), std::string::npos);
    EXPECT_EQ(Texts().find("junk"), std::string::npos);
    // The 40 words make one paragraph, so more than three text elements show that it was broken
    // into lines.
    EXPECT_GT(TextElements().size(), 3u);
}

}  // namespace
