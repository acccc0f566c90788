// A paragraph of mixed styles on the toolkit's own surface wraps inside the
// right margin: every text element ends at or before it. (Link texts are not
// wrapped at all, so they stay out of this page.)
#include <string>

#include "engine/elements/Elements.h"
#include "tests/engine/ParserFixture.h"

namespace {

class LayoutRealWrapTest : public ParserFixture {};

TEST_F(LayoutRealWrapTest, MixedStylesStayInsideTheMargin) {
    const char* const pages[] = {
        "<P>This is a <B>bold</B>, <I>italic</I>, <U>underlined</U> and <STRIKE>struck</STRIKE> paragraph "
        "with <TT>teletype</TT>, <BIG>big</BIG> and <SMALL>small</SMALL> words and some &lt;entities&gt; &amp; "
        "more, <B>long bold runs of words that go on and on across the whole line</B> to the end.",
        "<P>plain words only, plain words only, plain words only, plain words only, plain words only, "
        "plain words only, plain words only",
    };
    for (const char* page : pages) {
        SCOPED_TRACE(page);
        DestroyView();
        MakeRealView(600, 400);
        ViewAbortFlag = 0;
        free(view->documentText);
        view->documentText = strdup(page);
        view->LayoutDocument(600, 400);
        float limit = view->baseRightMargin;
        int texts = 0;
        for (PointerListNode* l = view->lines->head; l; l = l->next)
            for (PointerListNode* n = static_cast<PageLine*>(l->data)->elements.head; n; n = n->next) {
                auto* e = static_cast<PageElement*>(n->data);
                if (!e->IsText()) continue;
                ++texts;
                EXPECT_LE(e->x + e->width, limit + 0.5f) << static_cast<TextElement*>(e)->text.Text();
            }
        EXPECT_GT(texts, 1);
        EXPECT_GE(view->lines->Count(), 2);  // the paragraph did wrap
    }
}

}  // namespace
