// A paragraph of mixed styles on the toolkit's own surface wraps inside the
// right margin: every text element ends at or before it. (Link texts are not
// wrapped at all, so they stay out of this page.)
#include <string>

#include "engine/elements/Elements.h"
#include "tests/engine/ParserFixture.h"

namespace {

class LayoutRealWrapTest : public ParserFixture {};

TEST_F(LayoutRealWrapTest, MixedStylesStayInsideTheMargin) {
    const std::string pages[] = {
        "<P>This is a <B>bold</B>, <I>italic</I>, <U>underlined</U> and <STRIKE>struck</STRIKE> paragraph "
        "with <TT>teletype</TT>, <BIG>big</BIG> and <SMALL>small</SMALL> words and some &lt;entities&gt; &amp; "
        "more, <B>long bold runs of words that go on and on across the whole line</B> to the end.",
        "<P>plain words only, plain words only, plain words only, plain words only, plain words only, "
        "plain words only, plain words only",
        // Compound words whose part before the '-' or '/' is long: where the
        // whole word passes the margin, its first part may pass it too, and
        // the line breaks before the word instead.
        "<P>" + [] {
            std::string words;
            for (int i = 0; i < 40; ++i) words += std::string("word").substr(0, 1 + i % 4) + " margin-bottom/paddingleft-x ";
            return words;
        }(),
    };
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        DestroyView();
        MakeRealView(600, 400);
        ViewAbortFlag = 0;
        Layout(page, 600, 400);
        float limit = view->baseRightMargin;
        std::vector<TextElement*> texts = TextElements();
        for (TextElement* t : texts) EXPECT_LE(t->x + t->width, limit + 0.5f) << t->text.Text();
        EXPECT_GT(texts.size(), 1u);
        EXPECT_GE(view->lines->Count(), 2);  // the paragraph did wrap
    }
}

}  // namespace
