// The scanner: entity references in text, white space, comments, tags no
// handler takes, buffer limits and the reading of truncated documents.
#include <string>

#include "tests/engine/ParserFixture.h"

namespace {

struct TextCase {
    const char* html;
    const char* texts;  // TextElement texts joined with '|'
};

class ParserScannerTest : public ParserFixture {};

TEST_F(ParserScannerTest, EntityReferencesInText) {
    // A reference closes the text before it, and its character starts a new element together with
    // what follows: "a &lt; b" gives "a " and "< b". A reference that yields nothing leaves a
    // following blank at the start of the line, where it is dropped, so "&unknown; x" shows only
    // "x".
    const TextCase cases[] = {
        {"a &lt; b", "a |< b"},
        {"AT&amp;T", "AT|&T"},
        {"&gt;&quot;", ">|\""},
        {"&#65;&#321;", "A|A"},
        {"x &#x41;y", "x |y"},               // hexadecimal reads as 0: nothing
        {"&plusm;", "\xB1"},
        {"&plusmn;", ""},                     // not a name of the table
        {"&AMP;", ""},                        // names keep their case
        {"&unknown; x", "x"},
        {"&brkbar;&die;&hibar;&Dstrok;", "\xA6|\xA8|\xAF|\xD0"},
        {"&nbsp;&yuml;", "\xA0|\xFF"},
        {"a & b &, c &= d", "a & b &, c &= d"},  // no reference after all
        {"a < b <, c", "a < b <, c"},
        {"x > y", "x > y"},
        // an unterminated reference ends where a name or number cannot go on
        {"Q&A sessions", "Q|&A sessions"},
        {"AT&T.", "AT|&T."},
        {"&amp x", "& x"},
        {"&#66 and", "B and"},
        {"end &lt", "end |<"},
        {"&lt<b>x", "<|x"},
        {"&copy2000", "&copy2000"},
    };
    for (const TextCase& c : cases) {
        DestroyView();
        Layout(c.html);
        EXPECT_EQ(Texts(), c.texts) << c.html;
    }
}

TEST_F(ParserScannerTest, WhiteSpaceCollapses) {
    // A carriage return is dropped and does not count as a blank, so "a\rb" joins up while
    // "a\r\nb" gets its one blank from the line feed. Blanks at the start of a line vanish.
    const TextCase cases[] = {
        {"a  b", "a b"},
        {"a\n\n\nb", "a b"},
        {"a \t\n b", "a b"},
        {"   a", "a"},
        {"\n\na", "a"},
        {"a\r\nb", "a b"},
        {"a\rb", "ab"},
        {"<b>x</b> y", "x| y"},  // a blank after text on the line is kept
        {"a\tb", "a b"},
    };
    for (const TextCase& c : cases) {
        DestroyView();
        Layout(c.html);
        EXPECT_EQ(Texts(), c.texts) << c.html;
    }
}

TEST_F(ParserScannerTest, TagTextReachesHandlersCollapsed) {
    // The end of the document treats the two open forms differently: a tag without its ">" is
    // discarded, but a reference without its ";" still gives its character.
    const struct {
        const char* html;
        const char* described;
    } cases[] = {
        {"<FOO\nBAR>", "<FOO BAR>"},  // a line feed separates as a blank does
        {"<FOO \nBAR\n\nX=1\n>", "<FOO BAR X=1>"},
        {"<FOO\n\t\nBAR\n\n\n>", "<FOO BAR>"},
        {"<FOO  BAR>", "<FOO BAR>"},
        {"<FOO \t X=1>", "<FOO X=1>"},
        {"<!DOCTYPE html>", "<!DOCTYPE html>"},
        {"<FOO><X y=1>a</FOO>", "<FOO> <X y=1> \"a\" </FOO>"},
        {"<FOO <BAR>", "<BAR>"},  // a second "<" starts the tag afresh
        {"a<FOO", "\"a\""},       // a tag left open shows nothing
        {"a&lt", "\"a\" \"<\""},
    };
    for (const auto& c : cases) {
        DestroyView();
        Layout(c.html);
        EXPECT_EQ(Described(), c.described) << c.html;
    }
}

TEST_F(ParserScannerTest, UnknownTagsKeptInOrder) {
    Layout("<FOO>a<BAR x=1>b</FOO><BAZ>");
    EXPECT_EQ(Described(), "<FOO> \"a\" <BAR x=1> \"b\" </FOO> <BAZ>");
    for (PageElement* e : Elements()) {
        if (!e->IsRawTag()) continue;
        // Unknown tags stay in the element list to keep their place, but must take no room or they
        // would shift the text around them.
        EXPECT_EQ(e->width, 0);
        EXPECT_EQ(e->height, 0);
    }
}

TEST_F(ParserScannerTest, CommentsInAndOutOfAnalysisMode) {
    // Outside analysis mode a comment runs to "-->" and leaves nothing. In analysis mode it is
    // kept as a tag that ends at the first ">", so the rest of it becomes text.
    const struct {
        const char* html;
        int analysis;
        const char* described;
    } cases[] = {
        {"a<!-- x > y -->b", 0, "\"a\" \"b\""},
        {"a<!---->b", 0, "\"a\" \"b\""},
        {"a<!-- <P> -->b", 0, "\"a\" \"b\""},
        {"a<!-- x > y -->b", 1, "\"a\" <!-- x > \" y -->b\""},
    };
    for (const auto& c : cases) {
        DestroyView();
        // The view is made here and not left to Layout because the mode has to be set before the
        // parse begins.
        MakeProbeView();
        view->analysisMode = c.analysis;
        Layout(c.html);
        EXPECT_EQ(Described(), c.described) << c.html << " analysis " << c.analysis;
    }
}

TEST_F(ParserScannerTest, TruncatedDocumentsEndCleanly) {
    // The comment and "-->" tests look ahead; none of them may read past
    // the terminating NUL (the sanitizer build checks).
    const char* cases[] = {"<", "<!", "<!-", "<!--", "<!-- -", "<!-- --", "x<!--->", "&", "&#", "&a", "a&#",
                           "<a", "<A HREF=", "x<!--y--", "<!DOCTYPE"};
    for (const char* html : cases) {
        DestroyView();
        Layout(html);
        // The depth is 1 while a parse runs, so 0 shows that even a document cut off inside a tag,
        // comment or reference goes through the normal end of the parse.
        EXPECT_EQ(view->parseDepth, 0) << html;
    }
}

TEST_F(ParserScannerTest, LongWordInNoBreakFillsBufferAndGoesOn) {
    std::string word(5000, 'w');
    Layout("<NOBR>" + word + "</NOBR> end");
    std::string joined;
    int parts = 0;
    for (TextElement* t : TextElements()) {
        // The closing word keeps its leading blank because it follows text on the same line. It is
        // left out so that only the pieces of the long word are joined.
        if (std::string(t->text.Text()) == " end") continue;
        EXPECT_LE(t->text.Length(), 1023);
        joined += t->text.Text();
        ++parts;
    }
    EXPECT_EQ(joined, word);
    // No piece may exceed 1023 characters and 4 * 1023 = 4092 is less than 5000, so five is the
    // smallest possible number: the word is not cut more often than the buffer demands.
    EXPECT_EQ(parts, 5);
    EXPECT_EQ(Texts().substr(Texts().size() - 4), " end");
}

TEST_F(ParserScannerTest, LongTagIsCutAndScanningGoesOnToItsEnd) {
    std::string name(3000, 'T');
    Layout("<" + name + ">after");
    auto elements = Elements();
    ASSERT_EQ(elements.size(), 2u);
    auto* raw = dynamic_cast<RawTagElement*>(elements[0]);
    ASSERT_NE(raw, nullptr);
    // Only the stored text is cut. The surplus characters are still read up to the ">", otherwise
    // they would appear as text in front of "after".
    EXPECT_EQ(raw->tagText.Length(), 2559);
    EXPECT_EQ(Texts(), "after");
}

TEST_F(ParserScannerTest, LongReferenceIsCut) {
    Layout("&" + std::string(3000, 'e') + "; x");
    // The cut name matches no entry and gives nothing, the scanner still finds the ";", and the
    // blank behind it is dropped at the start of the line.
    EXPECT_EQ(Texts(), "x");
}

TEST_F(ParserScannerTest, PlainTextDocumentShowsTags) {
    MakeProbeView();
    view->plainText = 1;
    Layout("a <b> &amp;\nline two\n\nend");
    EXPECT_EQ(Texts(), "a <b> &amp;|line two|end");
    auto texts = TextElements();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]->styleBits, kStyleTeletype);
    // The teletype style is set, yet the family remains the view's own.
    EXPECT_EQ(texts[0]->family, view->fontFamily);
    // the empty line is one character high
    EXPECT_FLOAT_EQ(texts[2]->y - texts[1]->y, 2 * view->charHeight);
}

TEST_F(ParserScannerTest, StartResetsAndEndRestores) {
    MakeProbeView();
    view->preformatted = 1;
    view->noBreak = 1;
    view->listDepth = 3;
    view->openAnchorCount = 2;
    Layout("<I>x <B>y");
    EXPECT_EQ(view->layoutDone, 1);
    EXPECT_EQ(view->parseDepth, 0);
    EXPECT_EQ(view->styleBits, 0);
    EXPECT_EQ(view->fontSize, view->fontSizeN0);
    EXPECT_EQ(view->styleStack, nullptr);
    EXPECT_EQ(view->suppressDrawing, 0);
    EXPECT_EQ(view->listDepth, 0);
    EXPECT_EQ(view->preformatted, 0);
    EXPECT_EQ(view->activeParse, nullptr);
    EXPECT_FLOAT_EQ(view->pageHeight, 4 + 15);
}

TEST_F(ParserScannerTest, AbortFlagEndsTheParse) {
    MakeProbeView();
    ViewAbortFlag = 1;
    Layout("one two three");
    // The flag is global and not part of the view, so it is cleared right after the layout; left
    // set, it would end the parses of later tests too.
    ViewAbortFlag = 0;
    EXPECT_EQ(Texts(), "");
    EXPECT_EQ(view->parseDepth, 0);
}

}  // namespace
