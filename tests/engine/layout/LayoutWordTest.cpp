// Word layout on the fixed-metric surface: a 600-pixel window has margins 4
// and 580, and 12 pt text is 6 px per character and 15 px high, so a word
// run of up to 95 characters fits at the left margin.
#include <string>

#include "tests/engine/ParserFixture.h"

namespace {

class LayoutWordTest : public ParserFixture {};

// "w0000001 w0000002 ..." : words of 8 characters and one blank.
std::string Words(int first, int count) {
    std::string out;
    char word[16];
    for (int i = 0; i < count; ++i) {
        snprintf(word, sizeof word, "w%07d", first + i);
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

TEST_F(LayoutWordTest, ShortParagraphIsOneElement) {
    Layout("<P>aa bb\ncc</P>");
    auto texts = TextElements();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_STREQ(texts[0]->text.Text(), "aa bb cc");
    EXPECT_FLOAT_EQ(texts[0]->x, 4);
    EXPECT_FLOAT_EQ(texts[0]->width, 48);
    EXPECT_FLOAT_EQ(texts[0]->height, 15);
}

TEST_F(LayoutWordTest, LongParagraphBreaksAfterTheLastWordThatFits) {
    // 10 words of 8 characters with blanks are 89 characters: 534 px fit;
    // with the eleventh the run would end at 4 + 588.
    Layout(Words(1, 25));
    auto texts = TextElements();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(std::string(texts[0]->text.Text()), Words(1, 10));
    EXPECT_EQ(std::string(texts[1]->text.Text()), Words(11, 10));
    EXPECT_EQ(std::string(texts[2]->text.Text()), Words(21, 5));
    EXPECT_FLOAT_EQ(texts[0]->y, 4);
    EXPECT_FLOAT_EQ(texts[1]->y, 19);
    EXPECT_FLOAT_EQ(texts[2]->y, 34);
    for (TextElement* t : texts) EXPECT_NE(t->text.Text()[t->text.Length() - 1], ' ');
}

TEST_F(LayoutWordTest, BreaksAtBlankHyphenAndSlash) {
    const struct {
        std::string html;
        std::string first, second;
    } cases[] = {
        {std::string(60, 'a') + "-" + std::string(60, 'b'), std::string(60, 'a'), std::string(60, 'b')},
        {std::string(60, 'a') + "/" + std::string(60, 'b'), std::string(60, 'a'), std::string(60, 'b')},
        {std::string(60, 'a') + " " + std::string(60, 'b'), std::string(60, 'a'), std::string(60, 'b')},
        // the last break point before the margin decides
        {"x-" + std::string(60, 'a') + "-" + std::string(60, 'b'), "x-" + std::string(60, 'a'),
         std::string(60, 'b')},
    };
    for (const auto& c : cases) {
        DestroyView();
        Layout(c.html + "<BR>");
        EXPECT_EQ(Texts(), c.first + "|" + c.second) << c.html;
    }
}

TEST_F(LayoutWordTest, WordWiderThanTheWindow) {
    std::string wide(120, 'z');
    Layout(wide + "<BR>");
    ASSERT_EQ(Texts(), wide);
    EXPECT_FLOAT_EQ(TextElements()[0]->x, 4);
    EXPECT_GT(view->pageWidth, 600);

    DestroyView();
    Layout("ab " + wide + " cd<BR>");
    EXPECT_EQ(Texts(), "ab|" + wide + "|cd");
    EXPECT_FLOAT_EQ(TextElements()[1]->y, 19);
}

TEST_F(LayoutWordTest, NoWrapInsideLinksAndNoBreak) {
    for (const char* open : {"<A HREF=x>", "<NOBR>"}) {
        DestroyView();
        Layout(std::string(open) + Words(1, 20) + "</A></NOBR>");
        EXPECT_EQ(Texts(), Words(1, 20)) << open;
    }
}

TEST_F(LayoutWordTest, PreformattedLinesKeepBlanksAndEndAtLineFeeds) {
    Layout("<PRE>a  b\n\n\tc\n</PRE>x");
    auto texts = TextElements();
    ASSERT_EQ(Texts(), "a  b|\tc|x");
    EXPECT_FLOAT_EQ(texts[0]->y, 4);
    EXPECT_FLOAT_EQ(texts[1]->y, 4 + 15 + 15);  // the empty line is charHeight high
    EXPECT_EQ(texts[0]->styleBits, kStyleTeletype);
    EXPECT_EQ(texts[0]->preformatted, 1);
    EXPECT_EQ(texts[2]->styleBits, 0);
    EXPECT_EQ(texts[2]->preformatted, 0);
}

TEST_F(LayoutWordTest, EmptyLinesAdvanceByCharHeight) {
    Layout("a<BR><BR>b");
    auto texts = TextElements();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_FLOAT_EQ(texts[1]->y, 4 + 15 + 15);
}

TEST_F(LayoutWordTest, ListIndentationOfNewLines) {
    Layout("<UL><UL>x<BR><PROBE1></UL></UL><UL><UL><PRE>a\n<PROBE2></PRE></UL></UL>");
    // 4 + 2 x 4 x 6 + 6 after a line break, 4 + 2 x 8 x 6 + 6 after a PRE line
    EXPECT_FLOAT_EQ(ProbeAt(0).x, 58);
    EXPECT_FLOAT_EQ(ProbeAt(1).x, 106);
}

TEST_F(LayoutWordTest, UnbreakableWordOnAnIndentedLineIsPlacedWhole) {
    std::string wide(200, 'q');
    Layout("<UL><LI>" + wide + "</UL>after");
    std::string texts = Texts();
    EXPECT_EQ(texts, wide + "|after");
    // the bullet's line first, then the word alone on the indented line
    DestroyView();
    Layout("<UL><LI>x<BR>" + wide + " y</UL>");
    EXPECT_EQ(Texts(), "x|" + wide + "|y");
}

TEST_F(LayoutWordTest, MoveBackRereadsTheSourceOfWhatWasNotPlaced) {
    // 15 words of 5 characters fill 89 characters; what follows cannot fit
    // and has no break point, so it is read again on the next line.
    std::string filler;
    for (int i = 0; i < 15; ++i) filler += (i ? " " : "") + std::string(5, (char)('a' + i));
    const struct {
        std::string tail;
        std::string firstLine;
        std::string secondLine;
    } cases[] = {
        {" &lt;bbbbbbbbbb", filler + " ", "<bbbbbbbbbb"},
        {"  \n\n \t zzzzzzzzzz", filler, "zzzzzzzzzz"},
        {" &amp;&amp;yyyyyy", filler + " &", "&yyyyyy"},
        {" <Q>quoted</Q>", filler + " ", "\"quoted|\""},
    };
    for (const auto& c : cases) {
        DestroyView();
        Layout(filler + c.tail + "<BR>");
        std::string texts = Texts();
        // the filler is one or more elements on the first line
        std::string firstLine;
        std::string rest;
        for (TextElement* t : TextElements()) {
            if (t->y == 4)
                firstLine += t->text.Text();
            else
                rest += (rest.empty() ? "" : "|") + std::string(t->text.Text());
        }
        EXPECT_EQ(firstLine, c.firstLine) << c.tail;
        EXPECT_EQ(rest, c.secondLine) << c.tail;
    }
}

TEST_F(LayoutWordTest, CutAtACollapsedBlankResumesAfterTheBlanks) {
    std::string filler = Words(1, 9) + " w000";  // 84 characters
    Layout(filler + "\n\n   \t" + std::string(20, 'k') + " end");
    EXPECT_EQ(Texts(), filler + "|" + std::string(20, 'k') + " end");
}

TEST_F(LayoutWordTest, EndOfTextPlacesThePendingWordAndMovesBelowIt) {
    Layout("tail");
    EXPECT_FLOAT_EQ(view->pageHeight, 4 + 15);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_FLOAT_EQ(Lines()[0]->y, 19);  // the last line holds the bottom
}

TEST_F(LayoutWordTest, PrintingBreaksPagesAndStoresNoLines) {
    Layout(Words(1, 800), 600, 200);
    int stored = view->lines->Count();
    ASSERT_GT(stored, 10);
    FixedMetricSurface printer(600, 200, 24, true);
    view->ParseHtml(&printer);
    EXPECT_EQ(view->lines->Count(), stored);
    EXPECT_EQ(view->layoutDone, 2);
    auto ends = printer.CallsOf(DrawCallKind::EndPage);
    auto starts = printer.CallsOf(DrawCallKind::StartPage);
    EXPECT_GE(ends.size(), 3u);
    EXPECT_EQ(ends.size(), starts.size());
    // every printed text lies on a page
    for (const DrawCall& c : printer.CallsOf(DrawCallKind::Text)) EXPECT_LE(c.y, 200 + 15);
}

TEST_F(LayoutWordTest, PrintingMeasuresTheTextAfterALineInTheCurrentFont) {
    // Lines that end with words in another size or weight than the text
    // that follows them, wrapped at several widths: on a printer of the same
    // metrics, every text is printed where the first layout placed it.
    for (int width : {600, 400, 300, 200}) {
        SCOPED_TRACE(width);
        if (Surface()) Surface()->ClearCalls();
        Layout("<P>plain words <HUGE>Huge Mammoth</HUGE> plain words <HUGE>Huge Mammoth</HUGE>more\n"
               "<P>plain words <TT><B>bold fixed</B></TT> plain words <TT><B>bold fixed</B></TT>more\n",
               width);
        auto screen = Surface()->CallsOf(DrawCallKind::Text);
        FixedMetricSurface printer(width, 500, 24, true);
        view->ParseHtml(&printer);
        auto printed = printer.CallsOf(DrawCallKind::Text);
        ASSERT_EQ(printed.size(), screen.size());
        for (size_t i = 0; i < screen.size(); ++i) {
            SCOPED_TRACE(screen[i].text);
            EXPECT_EQ(printed[i].text, screen[i].text);
            EXPECT_FLOAT_EQ(printed[i].x, screen[i].x);
        }
    }
}

TEST_F(LayoutWordTest, DrawingStopsBelowTheWindow) {
    Layout(Words(1, 2000), 600, 100);
    EXPECT_EQ(view->suppressDrawing, 0);  // restored at the end
    auto texts = Surface()->CallsOf(DrawCallKind::Text);
    ASSERT_FALSE(texts.empty());
    for (const DrawCall& c : texts) EXPECT_LE(c.y, 100 + 100 + 15);
    EXPECT_GT(view->pageHeight, 2000);
}

TEST_F(LayoutWordTest, MeasuresPartsOnceOnTheFixedSurface) {
    // The measures stay linear in the text: words are measured as parts and
    // each placed element once.
    Layout(Words(1, 3000), 600, 100);
    long measures = Surface()->MeasureCount();
    EXPECT_LT(measures, 3000 + 2 * view->lines->Count() + 50);
}

}  // namespace
