// Lists: the five kinds, their items, numbering types and nesting.
#include "engine/tags/BlockTags.h"
#include "tests/engine/ParserFixture.h"

namespace {

// Adds two ways to read a laid-out list: the labels of its numbered items, and the number of
// elements with a given description.
class ListTagTest : public ParserFixture {
protected:
    // Joins the labels with bars. Bullets and plain items are not NumberedItemElement objects, so
    // a list without numbers gives an empty string.
    std::string Labels() const {
        std::string out;
        for (PageElement* e : Elements()) {
            if (auto* n = dynamic_cast<NumberedItemElement*>(e)) {
                if (!out.empty()) out += '|';
                out += n->label.Text();
            }
        }
        return out;
    }
    // The whole description has to match, so "list1" does not count "/list1".
    int Count(const char* token) const {
        int n = 0;
        for (PageElement* e : Elements())
            if (Describe(e) == token) ++n;
        return n;
    }
};

// Only A and a select letters; I, i, an empty TYPE and an unknown one all count in decimals.
// VALUE=10 sets the counter, which then steps up before printing, so the label is 11. A TYPE on
// one LI holds for the items after it in the same list.
TEST_F(ListTagTest, NumberingTypes) {
    const struct {
        const char* html;
        // A label is the number, a dot and two blanks, and the blanks count towards its width.
        const char* labels;
    } cases[] = {
        {"<OL><LI>a<LI>b<LI>c</OL>", "1.  |2.  |3.  "},
        {"<OL TYPE=A><LI>a<LI>b<LI>c</OL>", "A.  |B.  |C.  "},
        {"<OL TYPE=a><LI>a<LI>b<LI>c</OL>", "a.  |b.  |c.  "},
        {"<OL TYPE=I><LI>a<LI>b<LI>c</OL>", "1.  |2.  |3.  "},
        {"<OL TYPE=i><LI>a<LI>b<LI>c</OL>", "1.  |2.  |3.  "},
        {"<OL TYPE><LI>a</OL>", "1.  "},
        {"<OL TYPE=x><LI>a</OL>", "1.  "},
        {"<OL><LI VALUE=10>a<LI>b</OL>", "11.  |12.  "},
        {"<OL><LI>a<LI TYPE=a>b<LI>c</OL>", "1.  |b.  |c.  "},
        {"<OL TYPE=A><LI>a</OL><OL><LI>b</OL>", "A.  |1.  "},  // every OL starts decimal
        {"<OL><LI>a<UL><LI>b<LI>c</UL><LI>d</OL>", "1.  |2.  "},
        {"<UL><LI>a</UL>", ""},
    };
    for (const auto& c : cases) {
        DestroyView();
        Layout(c.html);
        EXPECT_EQ(Labels(), c.labels) << c.html;
    }
}

TEST_F(ListTagTest, KindsAndItems) {
    const struct {
        const char* html;
        // list1 to list5 stand for OL, UL, MENU, DIR and DL, and a slash marks the end of a list.
        const char* described;
    } cases[] = {
        {"<UL><LI>a</UL>", "list2 bullet \"a\" /list2"},
        {"<LI>x", "bullet \"x\""},  // outside any list
        {"<MENU><LI>a</MENU>", "list3 item \"a\" /list3"},
        {"<DIR><LI>a</DIR>", "list4 item \"a\" /list4"},
        {"<DL><DT>t<DD>d</DL>", "list5 <DT> \"t\" <DD> \"d\" /list5"},
        {"<OL><LI>a</UL>", "list1 #1.   \"a\" /list1"},  // an end tag of any kind closes
        {"</UL>x", "</UL> \"x\""},                       // no list open: not taken
        {"<LISTING>x", "\"x\""},
        {"<LINK REL=stylesheet HREF=s.css>y", "<LINK REL=stylesheet HREF=s.css> \"y\""},
    };
    for (const auto& c : cases) {
        DestroyView();
        Layout(c.html);
        EXPECT_EQ(Described(), c.described) << c.html;
    }
}

TEST_F(ListTagTest, NestedListKeepsTheOuterCounter) {
    // The two bullets of the inner list must not advance the outer counter, so "d" is numbered 2.
    Layout("<OL><LI>a<UL><LI>b<LI>c</UL><LI>d</OL>");
    EXPECT_EQ(Count("bullet"), 2);
    EXPECT_EQ(Labels(), "1.  |2.  ");
    EXPECT_EQ(view->listDepth, 0);
}

TEST_F(ListTagTest, ItemIndentation) {
    Layout("<UL><LI><PROBE1>a<UL><LI><PROBE2>b</UL></UL><DL><DT><PROBE3>t<DD><PROBE4>d</DL>"
           "<DIR><DIR><LI><PROBE5>x</DIR></DIR>");
    // ProbeAt counts from 0 in page order whatever digit the tag carries, so PROBE1 is read here.
    // With letters 6 wide, x is 4 + 24 + 15 = 43, and one level deeper it is 4 + 48 + 15 = 67.
    EXPECT_FLOAT_EQ(ProbeAt(0).x, 4 + 4 * 6 + 15);      // indent 4 x depth, then the bullet
    EXPECT_FLOAT_EQ(ProbeAt(1).x, 4 + 8 * 6 + 15);
    EXPECT_FLOAT_EQ(ProbeAt(2).x, 4);                   // DT: one level less than DD
    EXPECT_FLOAT_EQ(ProbeAt(3).x, 4 + 4 * 6);
    EXPECT_FLOAT_EQ(ProbeAt(4).x, 4 + 8 * 6);           // DIR items do not move the cursor
    for (PageElement* e : Elements()) {
        if (Describe(e) != "item") continue;
        // The item is as wide as its indent at depth two, eight letters of 6.
        EXPECT_FLOAT_EQ(e->width, 8 * 6);
        EXPECT_FLOAT_EQ(e->height, 15);
    }
}

TEST_F(ListTagTest, NumberedLabelIsMeasured) {
    Layout("<OL><LI>a</OL>");
    for (PageElement* e : Elements()) {
        if (auto* n = dynamic_cast<NumberedItemElement*>(e)) {
            EXPECT_FLOAT_EQ(n->width, 4 * 6);  // "1.  "
            EXPECT_FLOAT_EQ(n->height, 15);
        }
    }
}

TEST_F(ListTagTest, ListEndSpacing) {
    Layout("<UL><LI>a</UL>b");
    auto texts = TextElements();
    ASSERT_EQ(texts.size(), 2u);
    // the last list's end adds a character height
    EXPECT_FLOAT_EQ(texts[1]->y, 4 + 15 + 15);
}

TEST_F(ListTagTest, DeepNestingBalances) {
    std::string html;
    // Twenty levels exceed the sixteen entries of listKinds, yet each one must still raise
    // listDepth and each end tag lower it, or the depth would not return to 0.
    for (int i = 0; i < 20; ++i) html += "<OL><LI>x";
    for (int i = 0; i < 20; ++i) html += "<LI>y</OL>";
    html += "after";
    Layout(html);
    EXPECT_EQ(view->listDepth, 0);
    EXPECT_EQ(Count("list1"), 20);
    EXPECT_EQ(Count("/list1"), 20);
    EXPECT_EQ(Texts().substr(Texts().size() - 5), "after");
    // the levels past the sixteenth share the last table entry
    EXPECT_EQ(view->listKinds[15], 1);
}

TEST_F(ListTagTest, DeepUnorderedNestingWithEndsOfOtherKinds) {
    std::string html;
    for (int i = 0; i < 40; ++i) html += (i % 2 ? "<UL><LI>u" : "<DIR><LI>d");
    // MENU matches neither of the open kinds, UL and DIR: an end tag closes the innermost list
    // whatever its own kind, so forty of them empty the stack.
    for (int i = 0; i < 40; ++i) html += "</MENU>";
    Layout(html + "z");
    EXPECT_EQ(view->listDepth, 0);
    EXPECT_EQ(Texts().back(), 'z');
}

// The format keeps six significant digits, so 999999 prints in full and 1000000 turns into 1e+06.
// The count is treated as unsigned: -1 becomes 4294967295 and prints as 4.29497e+09.
TEST(ListNumberTextTest, PrintsTheCountWithG) {
    EXPECT_STREQ(ListNumberText(1, 1).Text(), "1");
    EXPECT_STREQ(ListNumberText(999999, 0).Text(), "999999");
    EXPECT_STREQ(ListNumberText(1000000, 0).Text(), "1e+06");
    EXPECT_STREQ(ListNumberText(-1, 0).Text(), "4.29497e+09");
}

}  // namespace
