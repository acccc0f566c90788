// A table written back as HTML by the writer.
#include <string>

#include "tests/engine/TableFixture.h"

namespace {

class TableWriteTest : public TableFixture {
protected:
    // Gives what stands between the BODY start tag and the last "\n</BODY>". The 2 skips the ">\n"
    // that ends the start tag.
    std::string Generated() {
        std::string out;
        view->WriteDocumentHtml(out);
        size_t start = out.find("<BODY");
        start = out.find(">\n", start) + 2;
        return out.substr(start, out.rfind("\n</BODY>") - start);
    }
};

// A header cell's text is bold without a B tag: the cell's start element
// records the bold style, its end element the style after it.
TEST_F(TableWriteTest, TableRowsAndCellsWithTheirAttributes) {
    // The expected text holds values the cells did not state themselves: BORDER without a value
    // becomes 1, cells of the first row take its valign, and the header cell gets width=40 from
    // the cell below it in the same column, as its neighbour gets 50%.
    Layout("<TABLE BORDER CELLPADDING=3 WIDTH=80%><CAPTION ALIGN=BOTTOM>cap</CAPTION>"
           "<TR VALIGN=TOP><TH>head</TH><TD COLSPAN=2 BGCOLOR=\"#FF0000\" NOWRAP ALIGN=RIGHT>x &amp; y</TD></TR>"
           "<TR><TD ROWSPAN=2 WIDTH=40>a</TD><TD WIDTH=50%>b</TD></TR></TABLE>");
    EXPECT_EQ(Generated(),
              "\n<TABLE width=80% border=1 cellpadding=3>"
              "\n<CAPTION align=bottom>cap</CAPTION>"
              "\n<TR valign=top>"
              "\n<TH align=center valign=top width=40>head</TH>"
              "\n<TD align=right valign=top colspan=2 bgcolor=\"#FF0000\" width=50% nowrap>x &amp; y</TD>"
              "\n</TR>"
              "\n<TR>"
              "\n<TD rowspan=2 width=40>a</TD>"
              "\n<TD width=50%>b</TD>"
              "\n</TR>"
              "\n</TABLE>\n");
}

TEST_F(TableWriteTest, PlainTableAndNestedTable) {
    Layout("<TABLE><TR><TD><TABLE WIDTH=10><TR><TD>in</TD></TR></TABLE></TD></TR></TABLE>");
    EXPECT_EQ(Generated(),
              "\n<TABLE>\n<TR>\n<TD>"
              "\n<TABLE width=10>\n<TR>\n<TD>in</TD>\n</TR>\n</TABLE>\n"
              "</TD>\n</TR>\n</TABLE>\n");
}

TEST_F(TableWriteTest, AColourTextCannotEndItsTag) {
    // The value holds a double quote and a '>', so written plainly between double quotes it would
    // end the attribute and the tag, and SCRIPT would be read as a tag of its own.
    Layout("<TABLE><TR><TD BGCOLOR='a\"><SCRIPT>'>x</TD></TR></TABLE>");
    std::string out = Generated();
    EXPECT_EQ(out.find("<SCRIPT>"), std::string::npos) << out;
}

}  // namespace
