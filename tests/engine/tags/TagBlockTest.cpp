// Paragraphs and divisions, line breaks with CLEAR, quotes, indented blocks
// and the phrase tags.
#include <cstring>

#include "tests/engine/ParserFixture.h"

namespace {

class TagBlockTest : public ParserFixture {
protected:
    // Runs the block handler on one tag outside a parse.
    int Block(const char* tagText) {
        // The handler gets a local copy it may write to. Text beyond 255 characters is cut off by
        // snprintf, which still ends the string.
        char tag[256];
        snprintf(tag, sizeof tag, "%s", tagText);
        char word[1024] = "";
        // An empty buffer with the position at its start means that no word has been collected
        // before the tag.
        char* position = word;
        return view->HandleBlockTag(view->GetDrawSurface(), &position, word, tag);
    }
};

// In the descriptions p, pc and pr are a plain, a centred and a right-aligned paragraph, /p is a
// paragraph end and br a line break. DIV gives the same elements as P. Tags that lay out nothing
// of their own appear as written, in angle brackets, and text stands in quotes.
TEST_F(TagBlockTest, ParagraphsInOrder) {
    const struct {
        const char* html;
        const char* described;
    } cases[] = {
        {"<P><P>x", "p \"x\""},
        {"a<P>b", "\"a\" p \"b\""},
        {"a<P ALIGN=CENTER>b", "\"a\" pc \"b\""},
        {"a<DIV ALIGN=RIGHT>b</DIV>c", "\"a\" pr \"b\" /p \"c\""},
        {"a</P>b", "\"a\" /p \"b\""},
        {"a<BR>b<WBR>c", "\"a\" br \"b\" <WBR> \"c\""},
        {"<NOBR>a</NOBR>", "<NOBR> \"a\" </NOBR>"},
        {"<BLOCKQUOTE>q</BLOCKQUOTE><NOTE>n</NOTE>", "<BLOCKQUOTE> \"q\" </BLOCKQUOTE> <NOTE> \"n\" </NOTE>"},
        {"<ABSTRACT>a</ABSTRACT>", "<ABSTRACT> \"a\" </ABSTRACT>"},
    };
    for (const auto& c : cases) {
        DestroyView();
        Layout(c.html);
        EXPECT_EQ(Described(), c.described) << c.html;
    }
}

TEST_F(TagBlockTest, ParagraphSpacing) {
    // The first line is at 4 and a line is 15 high. In the first case "a" is at 4, ending its line
    // moves down to 19, and the break that P asks for moves "b" to 34. With DIV the last step is
    // missing and "b" stays at 19.
    const struct {
        const char* html;
        float secondY;  // y of the last text
    } cases[] = {
        {"a<P>b", 4 + 15 + 15},    // P ends the line and asks for a break
        {"a<DIV>b", 4 + 15},       // DIV asks for none
        {"a</P>b", 4 + 15 + 15},   // /P adds a character height
        {"a</DIV>b", 4 + 15},      // /DIV does not
        {"<P>a", 4 + 15},          // nothing before: no line to end
    };
    for (const auto& c : cases) {
        DestroyView();
        Layout(c.html);
        EXPECT_FLOAT_EQ(TextElements().back()->y, c.secondY) << c.html;
    }
}

TEST_F(TagBlockTest, CentredParagraph) {
    Layout("<P ALIGN=CENTER>x");
    auto* x = TextElements()[0];
    // The text is 6 wide. Of the 580 - 4 = 576 units between the margins 570 stay free, half of
    // that is 285, and the left margin makes it 289.
    EXPECT_FLOAT_EQ(x->x, 4 + (580 - 4 - 6) * 0.5f);
}

TEST_F(TagBlockTest, BlockquoteMovesTheMargins) {
    Layout("<BLOCKQUOTE>q<PROBE1></BLOCKQUOTE>r<PROBE2>");
    // The end tag must undo the indent completely: the quoted text starts 50 further in, at 54,
    // and the next text is back at 4.
    EXPECT_FLOAT_EQ(view->baseLeftMargin, 4);
    EXPECT_FLOAT_EQ(TextElements()[0]->x, 54);
    EXPECT_FLOAT_EQ(TextElements()[1]->x, 4);
}

// Pages in the wild write their quotations with attributes, and now and then
// an end tag too many: the text stays where it can be read.
TEST_F(TagBlockTest, IndentedBlocksWithAttributesAndEndTagsTooMany) {
    // The cases cover three rules. Attributes do not keep a tag from indenting, a longer name such
    // as BLOCKQUOTEX does not indent, and an end tag without a start changes nothing. The last
    // rule also holds for later blocks: after two stray end tags a new BLOCKQUOTE still starts
    // from 4 and puts its text at 54.
    const struct {
        const char* html;
        float quoted, after;  // x of the first and the last text
    } cases[] = {
        {"<BLOCKQUOTE CLASS=\"code-block\">q</BLOCKQUOTE>r", 54, 4},
        {"<blockquote cite=x>q</blockquote>r", 54, 4},
        {"<NOTE ID=n>q</NOTE>r", 54, 4},
        {"<BQ X>q</BQ>r", 54, 4},
        {"<ABSTRACT CLASS=a>q</ABSTRACT>r", 54, 4},
        {"<BLOCKQUOTEX>q</BLOCKQUOTE>r", 4, 4},
        {"q</BLOCKQUOTE>r", 4, 4},
        {"q</BLOCKQUOTE></NOTE><BLOCKQUOTE>r", 4, 54},
        {"<BLOCKQUOTE>q</BLOCKQUOTE></BLOCKQUOTE>r", 54, 4},
    };
    for (const auto& c : cases) {
        DestroyView();
        Layout(c.html);
        // With a single text, front and back would be the same element and the two positions could
        // not be told apart.
        ASSERT_GE(TextElements().size(), 2u) << c.html;
        EXPECT_FLOAT_EQ(TextElements().front()->x, c.quoted) << c.html;
        EXPECT_FLOAT_EQ(TextElements().back()->x, c.after) << c.html;
        EXPECT_GE(view->baseLeftMargin, 4) << c.html;
    }
}

TEST_F(TagBlockTest, LineBreakClear) {
    // The left float ends at 100 and the right one at 200. CLEAR=LEFT goes to 100 and ends only
    // the left float, CLEAR=RIGHT goes to 200 and ends only the right one, and ALL ends both and
    // takes the lower edge, 200. A plain BR beside open floats leaves currentY at 10 and only
    // marks the break as pending.
    const struct {
        const char* tag;
        int leftFloat;
        float leftBottom;
        int rightFloat;
        float rightBottom;
        float y;  // currentY afterwards
        int pending;
        int leftAfter, rightAfter;
    } cases[] = {
        {"BR CLEAR=LEFT", 1, 100, 1, 200, 100, 1, 0, 1},
        {"BR CLEAR=RIGHT", 1, 100, 1, 200, 200, 1, 1, 0},
        {"BR CLEAR=ALL", 1, 100, 1, 200, 200, 1, 0, 0},
        {"BR clear=all", 1, 100, 1, 200, 200, 1, 0, 0},
        {"BR", 1, 100, 1, 200, 10, 1, 1, 1},
        // a float its handler ended early: the break goes below it at once
        {"BR", 0, 100, 0, 0, 100, 0, 0, 0},
    };
    for (const auto& c : cases) {
        DestroyView();
        MakeProbeView();
        view->currentY = 10;
        view->lineHeight = 15;
        view->baseLeftMargin = 4;
        view->baseRightMargin = 580;
        view->leftFloat = c.leftFloat;
        view->leftFloatBottom = c.leftBottom;
        view->rightFloat = c.rightFloat;
        view->rightFloatBottom = c.rightBottom;
        // An open float narrows the line on its side, here from 4 to 150 on the left and from 580
        // to 400 on the right.
        view->leftMargin = c.leftFloat ? 150 : 4;
        view->rightMargin = c.rightFloat ? 400 : 580;
        EXPECT_EQ(Block(c.tag), 1);
        EXPECT_FLOAT_EQ(view->currentY, c.y) << c.tag;
        EXPECT_EQ(view->lineBreakPending, c.pending) << c.tag;
        EXPECT_EQ(view->leftFloat, c.leftAfter) << c.tag;
        EXPECT_EQ(view->rightFloat, c.rightAfter) << c.tag;
        // Compared with the margin as the handler left it and not with the 150 set above, since
        // clearing a float may change the margin.
        EXPECT_FLOAT_EQ(view->currentX, view->leftMargin) << c.tag;
        // Block runs outside a parse, so the test itself deletes the elements that the tag put on
        // the unfinished line.
        DeleteElements(view->lineElements);
    }
}

TEST_F(TagBlockTest, QuotesNest) {
    // The outer pair is written with double quotes and the inner pair with single ones. A closing
    // quote begins the text that follows it, which is why the third piece reads "' c".
    Layout("<Q>a <Q>b</Q> c</Q>");
    EXPECT_EQ(Texts(), "\"a |'b|' c|\"");
    EXPECT_EQ(view->quoteDepth, 0);
    DestroyView();
    // An end tag with no open quote still writes a mark, the single one.
    Layout("</Q>x");
    EXPECT_EQ(Texts(), "'x");
    DestroyView();
    Layout("<Q cite=u>a</Q>");
    EXPECT_EQ(Texts(), "\"a|\"");
    EXPECT_EQ(view->quoteDepth, 0);
}

TEST_F(TagBlockTest, PhraseBitsAndSizes) {
    const struct {
        const char* html;
        int bits;
        int size;
    } cases[] = {
        {"<B>x", kStyleBold, 12},         {"<STRONG>x", kStyleBold, 12},     {"<EM>x", kStyleBold, 12},
        {"<I>x", kStyleItalic, 12},       {"<CITE>x", kStyleItalic, 12},     {"<DFN>x", kStyleItalic, 12},
        {"<ADDRESS>x", kStyleItalic, 12}, {"<U>x", kStyleUnderline, 12},     {"<S>x", kStyleStrike, 12},
        {"<STRIKE>x", kStyleStrike, 12},  {"<TT>x", kStyleTeletype, 12},     {"<SAMP>x", kStyleTeletype, 12},
        {"<XMP>x", kStyleTeletype, 12},   {"<LISTING>x", kStyleTeletype, 12}, {"<CODE>x", kStyleTeletype, 12},
        {"<KBD>x", kStyleBold | kStyleTeletype, 12},
        {"<VAR>x", kStyleTeletype, 11},   {"<VAR>x</VAR>y", 0, 12},
        {"<B><STRONG>x</B>y", 0, 12},     // the first end turns bold off for both
        {"<U><I>x</U>y", kStyleItalic, 12},
        {"<KBD><I>x</KBD>y", kStyleItalic, 12},
        {"<BIG>x", kStyleBold, 16},       {"<HUGE>x", kStyleBold, 18},       {"<SMALL>x", 0, 10},
        {"<TINY>x", 0, 9},                {"<BIG>x</BIG>y", 0, 12},          {"<I><SMALL>x</SMALL>y", kStyleItalic, 12},
        {"<SUB>x", 0, 8},                 {"<SUP>x", 0, 8},                  {"<SUB>x</SUB>y", 0, 12},
        {"<ABSTRACT>x", kStyleItalic, 11},
        // Start tags with attributes, as generated pages write them; their
        // ends then undo what they did, and no more.
        {"<CODE class=\"literal\">x", kStyleTeletype, 12},
        {"<B id=t>x", kStyleBold, 12},     {"<EM class=e>x</EM>y", 0, 12},
        {"<VAR class=v>x", kStyleTeletype, 11},
        {"<I><SMALL class=s>x</SMALL>y", kStyleItalic, 12},
        {"<BIG><SMALL class=s>x</SMALL>y", kStyleBold, 16},
        {"<SUB class=s>x</SUB>y", 0, 12},
        // Preformatted text stays in its fixed font after a code phrase in
        // it; bold goes with its KBD.
        {"<PRE><CODE>x</CODE> y", kStyleTeletype, 12},
        {"<PRE><KBD>x</KBD> y", kStyleTeletype, 12},
        {"<PRE><VAR>x</VAR> y", kStyleTeletype, 12},
        {"<PRE>x</PRE><TT>y</TT>z", 0, 12},
        // A longer name that begins like a phrase tag is not one.
        {"<SPAN class=s>x", 0, 12},        {"<BDI>x", 0, 12},
    };
    for (const auto& c : cases) {
        DestroyView();
        Layout(c.html);
        // Calling back() on an empty vector is undefined, so an empty page has to stop the test
        // here.
        ASSERT_FALSE(TextElements().empty()) << c.html;
        TextElement* last = TextElements().back();
        EXPECT_EQ(last->styleBits, c.bits) << c.html;
        EXPECT_EQ(last->fontSize, c.size) << c.html;
    }
}

TEST_F(TagBlockTest, PhraseFontOnTheSurface) {
    // The tag is never closed, so its font is still on the surface when the layout ends.
    Layout("<KBD>x");
    const FontDesc& font = Surface()->GetFont();
    EXPECT_EQ(font.family, kFontModern);
    EXPECT_EQ(font.weight, kFontBold);
    EXPECT_FALSE(font.underlined);
    DestroyView();
    Layout("<U><I>x");
    EXPECT_TRUE(Surface()->GetFont().underlined);
    EXPECT_EQ(Surface()->GetFont().style, kFontItalic);
}

TEST_F(TagBlockTest, SubAndSupMoveTheLine) {
    for (const char* html : {"ab<SUB><PROBE1>c</SUB><PROBE2>d<SUP><PROBE3>e</SUP><PROBE4>",
                             "ab<SUB class=s><PROBE1>c</SUB><PROBE2>d<SUP class=t><PROBE3>e</SUP><PROBE4>"}) {
        SCOPED_TRACE(html);
        DestroyView();
        Layout(html);
        // ProbeAt counts the probes in page order from zero, so index 0 is PROBE1. With a line
        // height of 15, SUB moves the line down by half of it, 7.5, and SUP moves it up by a
        // quarter, 3.75. Each end tag must bring it back to 4 exactly, or the shifts would add up
        // along the line.
        EXPECT_FLOAT_EQ(ProbeAt(0).y, 4 + 7.5f);
        EXPECT_FLOAT_EQ(ProbeAt(1).y, 4);
        EXPECT_FLOAT_EQ(ProbeAt(2).y, 4 - 3.75f);
        EXPECT_FLOAT_EQ(ProbeAt(3).y, 4);
    }
}

TEST_F(TagBlockTest, FontSizesAreClampedOnlyInTheToolkitFont) {
    MakeProbeView();
    // SUB takes 4 off the size, so starting from 3 the element gets -1.
    view->fontSizeN0 = 3;
    Layout("<SUB>xx");
    TextElement* t = TextElements().back();
    EXPECT_EQ(t->fontSize, -1);
    // The element keeps the unclamped -1; only the font given to the surface is raised to 1 pt,
    // where a character is 0.5 wide.
    EXPECT_FLOAT_EQ(t->width, 2 * 0.5f);  // measured in 1 pt

    // A new view drops the base size of 3, so the second half starts from 12 again.
    DestroyView();
    std::string html = "<SUB>";
    // The start tag brings the size to 8 and each of the 70 end tags adds 4, matched or not. That
    // makes 288, which is above the 256 pt at which the surface font stops.
    for (int i = 0; i < 70; ++i) html += "</SUB>";
    Layout(html + "xx");
    t = TextElements().back();
    EXPECT_EQ(t->fontSize, 8 + 70 * 4);
    EXPECT_FLOAT_EQ(t->width, 2 * 128.0f);  // measured in 256 pt
}

TEST_F(TagBlockTest, PreformattedStartsOnAFreshLine) {
    Layout("a<PRE>b</PRE>c");
    auto texts = TextElements();
    ASSERT_EQ(texts.size(), 3u);
    // Each of the three texts has a line of its own, 15 apart: 4, 19 and 34. PRE therefore breaks
    // the line both before and after itself.
    EXPECT_FLOAT_EQ(texts[1]->y, 19);
    EXPECT_EQ(texts[1]->styleBits, kStyleTeletype);
    EXPECT_FLOAT_EQ(texts[2]->y, 34);
}

TEST_F(TagBlockTest, AnalysisModeReplacesElementsByTheirTags) {
    MakeProbeView();
    view->analysisMode = 1;
    Layout("a<BR>b<P>c<B>d</B><UL><LI>e</UL>");
    // The same BR and P give "br" and "p" elements in a normal layout. Here each tag, the list
    // tags included, stands in the page as it was written.
    EXPECT_EQ(Described(), "\"a\" <BR> \"b\" <P> \"c\" <B> \"d\" </B> <UL> <LI> \"e\" </UL>");
}

}  // namespace
