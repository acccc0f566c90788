// The marks a table leaves in the list that holds it (its end, its cells'
// ends) stand on lines of their own, at the pen where the table left it.
// They are no content: where their line is drawn from says nothing of where
// text begins.
#include "engine/tables/HtmlTable.h"
#include "tests/engine/ParserFixture.h"

namespace {

class TableMarks : public ParserFixture {};

// A cell whose nested table came out narrower than it was first measured
// is not split, re-aligned or made taller for the marks after the table.
TEST_F(TableMarks, ANestedTableNarrowerThanMeasuredLeavesItsCellAsItWas) {
    MakeProbeView(400, 300);
    Layout("<TABLE WIDTH=100%><TR><TD WIDTH=60>a</TD><TD><TABLE WIDTH=90%><TR><TD ALIGN=CENTER>"
           "<H1>a heading far wider than the room the column gets</H1></TD></TR></TABLE></TD></TR></TABLE>",
           400, 300);
    HtmlTable* outer = nullptr;
    for (PageElement* e : Elements())
        if (e->IsTable()) outer = static_cast<TableElement*>(e)->table;
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(outer->rows.Count(), 1);
    auto* row = static_cast<HtmlTableRow*>(outer->rows.head->data);
    ASSERT_EQ(row->cells.Count(), 2);
    auto* holder = static_cast<HtmlTableCell*>(row->cells.tail->data);
    EXPECT_EQ(holder->valignTop, 0);
    EXPECT_EQ(holder->alignLeft, 0);
    // Its lines: the nested table's, then only marks, none of them made.
    int lines = 0;
    for (PointerListNode* l = holder->lines.head; l; l = l->next) ++lines;
    TableElement* nested = nullptr;
    for (PointerListNode* l = holder->lines.head; l; l = l->next)
        for (PointerListNode* n = static_cast<PageLine*>(l->data)->elements.head; n; n = n->next)
            if (static_cast<PageElement*>(n->data)->IsTable()) nested = static_cast<TableElement*>(n->data);
    ASSERT_NE(nested, nullptr);
    EXPECT_LE(holder->height, nested->height + 1) << lines << " lines";
}

}  // namespace
