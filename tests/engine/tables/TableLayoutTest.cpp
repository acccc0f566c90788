// Table layout on the fixed-metric surface: column widths, re-wrapping of
// cell lines, row heights and the cells' positions.
#include "tests/engine/TableFixture.h"

namespace {

class TableLayoutTest : public TableFixture {
protected:
    // The first text of a cell, relative to the table.
    static TextElement* FirstText(HtmlTableCell* cell) {
        auto texts = TextsOf(cell->lines);
        return texts.empty() ? nullptr : texts[0];
    }
};

// One row, two cells: lines of 30 and 50 px whose first words are 20 and
// 40 px (10 pt: 5 px per character, 12.5 px high). The available width is
// the window's less 20 for the scroll bar and 8 for the table's margins.
TEST_F(TableLayoutTest, TwoCellRowWithRoomToSpare) {
    LayoutSmall("<TABLE><TR><TD>abcd e</TD><TD>abcdefgh i</TD></TR></TABLE>", 528);
    HtmlTable* t = FirstTable();
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->minWidths[0], 24);
    EXPECT_FLOAT_EQ(t->minWidths[1], 44);
    EXPECT_FLOAT_EQ(t->maxWidths[0], 34);
    EXPECT_FLOAT_EQ(t->maxWidths[1], 54);
    EXPECT_FLOAT_EQ(t->width, 2 + (34 + 2 + 2) + (54 + 2 + 2));
    EXPECT_FLOAT_EQ(Row(t, 0)->height, 12.5f + 8);
    EXPECT_FLOAT_EQ(t->height, 2 + (20.5f + 2 + 2));
    // The table stands at the page's margin, 4 below the top margin.
    EXPECT_FLOAT_EQ(t->element->x, 4);
    EXPECT_FLOAT_EQ(t->element->y, 8);
    EXPECT_FLOAT_EQ(t->element->width, 98);
    // Left and middle: x + padding + 2; y + (cell height - content - padding) / 2.
    TextElement* a = FirstText(Cell(t, 0, 0));
    TextElement* b = FirstText(Cell(t, 0, 1));
    EXPECT_FLOAT_EQ(a->x, 2 + 1 + 2);
    EXPECT_FLOAT_EQ(a->y, 2 + (24.5f - 12.5f - 1) * 0.5f);
    EXPECT_FLOAT_EQ(b->x, 2 + 38 + 1 + 2);
    EXPECT_FLOAT_EQ(b->y, a->y);
    // Drawn at the table's place on the page.
    bool drawn = false;
    for (const DrawCall& c : Surface()->CallsOf(DrawCallKind::Text))
        if (c.text == "abcdefgh i") {
            drawn = true;
            EXPECT_FLOAT_EQ(c.x, 4 + 43);
            EXPECT_FLOAT_EQ(c.y, 8 + 7.5f);
        }
    EXPECT_TRUE(drawn);
}

TEST_F(TableLayoutTest, TwoCellRowShrunkToItsAvailableWidth) {
    LayoutSmall("<TABLE><TR><TD>abcd e</TD><TD>abcdefgh i</TD></TR></TABLE>", 108);
    HtmlTable* t = FirstTable();
    // extra 80 - 68 = 12 over a range of 20, less padding and spacing.
    EXPECT_FLOAT_EQ(t->maxWidths[0], 26);
    EXPECT_FLOAT_EQ(t->maxWidths[1], 46);
    EXPECT_FLOAT_EQ(t->width, 2 + 30 + 50);
    // Both lines wrap before their last word, which goes to a line of its
    // own; the cells become top-left aligned and the row grows.
    for (int i = 0; i < 2; ++i) {
        HtmlTableCell* cell = Cell(t, 0, i);
        auto texts = TextsOf(cell->lines);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(cell->alignLeft, 1);
        EXPECT_EQ(cell->valignTop, 1);
        EXPECT_FLOAT_EQ(cell->width, t->maxWidths[i]);
        EXPECT_FLOAT_EQ(texts[1]->y - texts[0]->y, 12.5f);
        EXPECT_FLOAT_EQ(texts[0]->x, texts[1]->x);
        EXPECT_FLOAT_EQ(texts[0]->y, 2 + 1 + 4);
    }
    EXPECT_EQ(CellText(Cell(t, 0, 0)), "abcd |e");
    EXPECT_EQ(CellText(Cell(t, 0, 1)), "abcdefgh |i");
    EXPECT_FLOAT_EQ(TextsOf(Cell(t, 0, 0)->lines)[0]->width, 25);
    EXPECT_FLOAT_EQ(Row(t, 0)->height, 25 + 5);
}

TEST_F(TableLayoutTest, TableWidthStretchesTheColumns) {
    const struct {
        const char* width;
        float expected;  // sum of the two column widths
    } cases[] = {
        {"300", 300},
        {"100%", 500},
        {"50%", 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        MakeProbeView(528, 400);
        LayoutSmall(std::string("<TABLE WIDTH=") + c.width + "><TR><TD>abcd e</TD><TD>abcdefgh i</TD></TR></TABLE>", 528);
        HtmlTable* t = FirstTable();
        EXPECT_FLOAT_EQ(t->maxWidths[0] + t->maxWidths[1], c.expected);
        // In proportion to the natural widths 34 and 54.
        EXPECT_NEAR(t->maxWidths[0] / t->maxWidths[1], 34.0 / 54.0, 1e-5);
        EXPECT_FLOAT_EQ(t->width, 2 + c.expected + 8);
        DestroyView();
    }
}

TEST_F(TableLayoutTest, CellWidthPercentIsOfTheColumnsOwnWidth) {
    // 40 characters: 200 px of text, 204 natural; 50% gives 102.
    LayoutSmall("<TABLE><TR><TD WIDTH=50%>" + std::string(40, 'x') + "</TD><TD WIDTH=77>y</TD></TR></TABLE>");
    HtmlTable* t = FirstTable();
    EXPECT_FLOAT_EQ(t->maxWidths[0], 102);
    EXPECT_FLOAT_EQ(t->maxWidths[1], 77);
}

TEST_F(TableLayoutTest, AWordWiderThanItsColumnStaysOnItsLine) {
    // A 200-pixel word in a table 100 pixels wide.
    LayoutSmall("<TABLE WIDTH=100><TR><TD>" + std::string(40, 'w') + " more</TD></TR></TABLE>");
    HtmlTable* t = FirstTable();
    EXPECT_EQ(CellText(Cell(t, 0, 0)), std::string(40, 'w') + " |more");
}

TEST_F(TableLayoutTest, ASplitLinePushesTheLinesAfterItDown) {
    LayoutSmall("<TABLE WIDTH=60><TR><TD>aaaa bbbb cccc<BR>dddd</TD></TR></TABLE>");
    HtmlTable* t = FirstTable();
    auto texts = TextsOf(Cell(t, 0, 0)->lines);
    ASSERT_GE(texts.size(), 3u);
    for (size_t i = 1; i < texts.size(); ++i) EXPECT_GE(texts[i]->y, texts[i - 1]->y + 12.5f) << i;
    EXPECT_STREQ(texts.back()->text.Text(), "dddd");
}

TEST_F(TableLayoutTest, AWordMovedOnByASplitPushesTheLinesAfterItDown) {
    // A menu column of links narrower than some of its words: such a word
    // goes whole to a line of its own, and the next item comes below it.
    const char* cases[] = {
        "<TABLE WIDTH=80><TR><TD><UL><LI><A HREF=a>Home</A></LI><LI><A HREF=b>Introduction</A></LI>"
        "<LI><A HREF=c>Documentation</A></LI><LI><A HREF=d>Reporting bugs</A></LI></UL></TD></TR></TABLE>",
        "<TABLE WIDTH=60><TR><TD><UL><LI>Introduction<LI>Documentation<LI>next</UL></TD></TR></TABLE>",
        "<TABLE WIDTH=60><TR><TD>a <B>Documentation</B> <I>x</I><BR>after</TD></TR></TABLE>",
    };
    for (const char* html : cases) {
        DestroyView();
        Layout(html);
        HtmlTableCell* cell = Cell(FirstTable(), 0, 0);
        ASSERT_NE(cell, nullptr) << html;
        // What shows on each line, top to bottom: text with letters, bullets.
        float bottom = 0;
        std::string above;
        for (PointerListNode* l = cell->lines.head; l; l = l->next) {
            float top = -1, lineBottom = 0;
            std::string shown;
            for (PointerListNode* n = static_cast<PageLine*>(l->data)->elements.head; n; n = n->next) {
                PageElement* e = static_cast<PageElement*>(n->data);
                const char* text = e->IsText() ? static_cast<TextElement*>(e)->text.Text() : "";
                if (!text[strspn(text, " ")] && Describe(e) != "bullet") continue;
                if (top < 0 || e->y < top) top = e->y;
                lineBottom = std::max(lineBottom, e->y + std::max(e->height, 1.0f));
                shown += Describe(e);
            }
            if (top < 0) continue;
            EXPECT_GE(top, bottom) << html << ": " << shown << " over " << above;
            bottom = lineBottom;
            above = shown;
        }
    }
}

TEST_F(TableLayoutTest, AMenuItemStaysBesideItsBulletInANarrowColumn) {
    // A menu column beside a long paragraph: the column is squeezed to its
    // minimum, which holds each item's indent and bullet with its word.
    const char* menus[] = {
        "<UL><LI>Introduction<LI>Home<LI>Documentation</UL>",
        "<UL><LI><A HREF=a>Introduction</A></LI><LI><A HREF=b>Home</A></LI></UL>",
    };
    for (const char* padding : {"", " CELLPADDING=3", " CELLPADDING=0 CELLSPACING=0"}) {
        for (const char* menu : menus) {
            SCOPED_TRACE(std::string(padding) + menu);
            DestroyView();
            Layout(std::string("<TABLE WIDTH=100") + padding + "><TR><TD>" + menu + "</TD><TD>" +
                   std::string(60, 'w') + " " + std::string(60, 'v') + "</TD></TR></TABLE>");
            HtmlTableCell* cell = Cell(FirstTable(), 0, 0);
            ASSERT_NE(cell, nullptr);
            std::vector<PageElement*> elements = ElementsOf(cell->lines);
            int items = 0;
            for (size_t i = 0; i < elements.size(); ++i) {
                if (Describe(elements[i]) != "bullet") continue;
                for (size_t j = i + 1; j < elements.size(); ++j) {
                    if (!elements[j]->IsText()) continue;
                    const char* text = static_cast<TextElement*>(elements[j])->text.Text();
                    if (!text[strspn(text, " ")]) continue;  // what a split left empty
                    EXPECT_FLOAT_EQ(elements[j]->y, elements[i]->y) << static_cast<TextElement*>(elements[j])->text.Text();
                    EXPECT_GE(elements[j]->x, elements[i]->x + elements[i]->width);
                    ++items;
                    break;
                }
            }
            EXPECT_GE(items, 2);
        }
    }
}

TEST_F(TableLayoutTest, ARowStartsBelowTheLowestLineOfTheRowAbove) {
    // Paragraphs leave room between their lines that no line holds; the
    // row is as tall as its lines reach, with or without a split.
    const char* cases[] = {
        "<TABLE><TR><TD><P>one</P><P>two</P><P>three</P></TD></TR><TR><TD>next</TD></TR></TABLE>",
        "<TABLE WIDTH=300><TR><TD>A</TD><TD><P>The Val as in the word value. The grind is pronounced with a "
        "short i.</P><P>Do not feel bad: almost everyone gets it wrong at first.</P></TD></TR>"
        "<TR><TD>B</TD><TD><B>Where does the name come from?</B></TD></TR></TABLE>",
    };
    for (const char* html : cases) {
        DestroyView();
        Layout(html);
        HtmlTable* t = FirstTable();
        ASSERT_NE(Row(t, 1), nullptr) << html;
        float above = 0, below = 1e9f;
        for (int row = 0; row < 2; ++row)
            for (PointerListNode* c = Row(t, row)->cells.head; c; c = c->next)
                for (TextElement* e : TextsOf(static_cast<HtmlTableCell*>(c->data)->lines)) {
                    if (!e->text.Text()[strspn(e->text.Text(), " ")]) continue;
                    if (row == 0) above = std::max(above, e->y + e->height);
                    else below = std::min(below, e->y);
                }
        EXPECT_GE(below, above) << html;
    }
}

TEST_F(TableLayoutTest, NoBreakSpacesBeforeAWordWidenTheColumnWithIt) {
    // A module index: each name indented with no-break spaces before its
    // link, beside a description long enough to squeeze the columns.
    const std::string description = "Build a dumb installer, a simple archive of files, and then some more words";
    for (const char* lead : {"&nbsp;&nbsp;&nbsp;", "&#160;", "&#160;&#160;&#160;\n       ", ""}) {
        DestroyView();
        Layout(std::string("<TABLE WIDTH=300><TR><TD>") + lead +
               "<A HREF=x>distutils.command.bdist_dumb</A></TD><TD>" + description + "</TD></TR></TABLE>");
        HtmlTable* t = FirstTable();
        float nameRight = 0, descriptionLeft = 1e9f;
        for (TextElement* e : TextsOf(Cell(t, 0, 0)->lines)) nameRight = std::max(nameRight, e->x + e->width);
        for (TextElement* e : TextsOf(Cell(t, 0, 1)->lines)) descriptionLeft = std::min(descriptionLeft, e->x);
        EXPECT_LE(nameRight, descriptionLeft) << lead;
    }
}

TEST_F(TableLayoutTest, AnImageWiderThanItsColumnKeepsItsLine) {
    LayoutSmall("<TABLE WIDTH=60><TR><TD><IMG SRC=x.gif WIDTH=200 HEIGHT=20>after</TD></TR></TABLE>");
    HtmlTable* t = FirstTable();
    HtmlTableCell* cell = Cell(t, 0, 0);
    // The image stays; a line is added after it, and the text that did not
    // fit behind it begins another.
    auto elements = ElementsOf(cell->lines);
    ASSERT_FALSE(elements.empty());
    EXPECT_TRUE(elements[0]->IsImage() || elements[1]->IsImage());
    EXPECT_GE(cell->lines.Count(), 2);
}

TEST_F(TableLayoutTest, ASpanningCellWiderThanItsColumnsWidensThemEvenly) {
    // Row 1: cells of 10 and 20 characters; row 2: one cell of 60 spanning
    // both: 300 - (54 + 104) = 142 more, 71 each.
    LayoutSmall("<TABLE><TR><TD>" + std::string(10, 'a') + "<TD>" + std::string(20, 'b') +
                "<TR><TD COLSPAN=2>" + std::string(60, 'c') + "</TABLE>");
    HtmlTable* t = FirstTable();
    EXPECT_FLOAT_EQ(t->maxWidths[0], 54 + 71);
    EXPECT_FLOAT_EQ(t->maxWidths[1], 104 + 71);
    EXPECT_FLOAT_EQ(t->width, 2 + (125 + 4) + (175 + 4));
}

TEST_F(TableLayoutTest, PaddingSpacingAndBorderMoveTheCells) {
    LayoutSmall("<TABLE BORDER=3 CELLPADDING=5 CELLSPACING=7><TR><TD>ab</TD><TD>cd</TD></TR></TABLE>");
    HtmlTable* t = FirstTable();
    // Columns 14 wide; each advances by 14 + 7 + 10.
    EXPECT_FLOAT_EQ(t->maxWidths[0], 14);
    EXPECT_FLOAT_EQ(t->width, 2 * 3 + 7 + 2 * (14 + 7 + 10));
    float rowH = 12.5f + 8;
    EXPECT_FLOAT_EQ(t->height, 2 * 3 + 7 + (rowH + 10 + 7));
    TextElement* a = FirstText(Cell(t, 0, 0));
    TextElement* b = FirstText(Cell(t, 0, 1));
    float x0 = 7 + 3;
    EXPECT_FLOAT_EQ(a->x, x0 + 5 + 2);
    EXPECT_FLOAT_EQ(b->x, x0 + 31 + 5 + 2);
    float cellH = 2 * 5 + rowH + 7;
    EXPECT_FLOAT_EQ(a->y, x0 + (cellH - 12.5f - 5) * 0.5f);
}

TEST_F(TableLayoutTest, AlignAndVAlignPlaceTheContentInTheCell) {
    // A tall first cell (three lines) makes the row 3 * 12.5 + 8 high; the
    // second cell's one word is placed by its alignment in a cell of
    // 2 + 45.5 + 2 high.
    const struct {
        const char* attributes;
        float dx, dy;  // relative to the cell's left and top
    } cases[] = {
        {"", 1 + 2, (45.5f + 2 + 2 - 12.5f - 1) * 0.5f},
        {"ALIGN=RIGHT", 100 - 10 - 1 + 2, (45.5f + 2 + 2 - 12.5f - 1) * 0.5f},
        {"ALIGN=CENTER VALIGN=TOP", (100 - 10 - 1) * 0.5f, 1 + 4},
        {"VALIGN=BOTTOM", 1 + 2, 45.5f + 2 + 2 - 12.5f - 1 - 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        MakeProbeView();
        LayoutSmall(std::string("<TABLE><TR><TD>a<BR>b<BR>c</TD><TD WIDTH=100 ") + c.attributes +
                    ">ab</TD></TR></TABLE>");
        HtmlTable* t = FirstTable();
        ASSERT_FLOAT_EQ(Row(t, 0)->height, 3 * 12.5f + 8);
        float cellLeft = 2 + t->maxWidths[0] + 2 + 2;
        TextElement* text = FirstText(Cell(t, 0, 1));
        EXPECT_FLOAT_EQ(text->x, cellLeft + c.dx);
        EXPECT_FLOAT_EQ(text->y, 2 + c.dy);
        DestroyView();
    }
}

TEST_F(TableLayoutTest, NestedTableIsPlacedWithItsCell) {
    LayoutSmall("<TABLE><TR><TD>ab</TD><TD><TABLE BORDER=1><TR><TD>inner</TD></TR></TABLE></TD></TR></TABLE>after");
    HtmlTable* outer = FirstTable();
    HtmlTable* inner = NestedIn(Cell(outer, 0, 1));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->laidOut, 1);
    // inner: one column of 29, border 1: 2 + 1 + 29 + 4 + 1 = 37 wide.
    EXPECT_FLOAT_EQ(inner->maxWidths[0], 29);
    EXPECT_FLOAT_EQ(inner->width, 2 * 1 + 2 + 29 + 4);
    EXPECT_GE(outer->maxWidths[1], inner->width);
    // The nested table's element moved with its cell: the inner text is
    // at the inner table's element plus its own offset.
    TextElement* text = FirstText(Cell(inner, 0, 0));
    EXPECT_FLOAT_EQ(text->x, 1 + 2 + 1 + 2);
    float cellLeft = 2 + outer->maxWidths[0] + 2 + 2;
    EXPECT_FLOAT_EQ(inner->element->x, cellLeft + 1 + 2);
    // Drawn at page position outer + inner element + inner offset.
    bool drawn = false;
    for (const DrawCall& c : Surface()->CallsOf(DrawCallKind::Text))
        if (c.text == "inner") {
            drawn = true;
            EXPECT_FLOAT_EQ(c.x, outer->element->x + inner->element->x + text->x);
            EXPECT_FLOAT_EQ(c.y, outer->element->y + inner->element->y + text->y);
        }
    EXPECT_TRUE(drawn);
    // The page goes on below the table.
    TextElement* after = TextElements().back();
    EXPECT_STREQ(after->text.Text(), "after");
    EXPECT_GE(after->y, outer->element->y + outer->height);
}

TEST_F(TableLayoutTest, TextAfterANestedTableStartsBelowIt) {
    LayoutSmall("<TABLE><TR><TD><TABLE><TR><TD>a<BR>b<BR>c</TD></TR></TABLE>tail</TD></TR></TABLE>");
    HtmlTable* outer = FirstTable();
    HtmlTableCell* cell = Cell(outer, 0, 0);
    HtmlTable* inner = NestedIn(cell);
    TextElement* tail = TextsOf(cell->lines).back();
    EXPECT_STREQ(tail->text.Text(), "tail");
    EXPECT_GE(tail->y, inner->element->y + inner->height);
}

TEST_F(TableLayoutTest, CaptionGoesBelowTheRows) {
    LayoutSmall("<TABLE><CAPTION ALIGN=TOP>cap</CAPTION><TR><TD>ab</TD></TR></TABLE>");
    HtmlTable* t = FirstTable();
    auto caption = TextsOf(t->captionLines);
    ASSERT_EQ(caption.size(), 1u);
    EXPECT_EQ(t->captionTop, 1);
    float rowsBottom = 2 + (12.5f + 8 + 2 + 2);
    EXPECT_GE(caption[0]->y, rowsBottom);
    EXPECT_FLOAT_EQ(t->height, rowsBottom + 12.5f);
}

}  // namespace
