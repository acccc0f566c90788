// List indents as drawn: the pixels of each line's text start where the pen
// was indented, on the first drawing and on a repaint.
#include <wx/utils.h>

#include "engine/elements/Elements.h"
#include "engine/layout/PageLine.h"
#include "tests/engine/DrawnBox.h"
#include "tests/engine/LoadFixture.h"

namespace {

class IndentPixels : public LoadFixture {
protected:
    // The drawn box of the line that holds the text element with this text.
    DrawnBox LineOf(const char* text) {
        for (PointerListNode* l = view->lines->head; l; l = l->next) {
            PageLine* line = static_cast<PageLine*>(l->data);
            for (PointerListNode* n = line->elements.head; n; n = n->next) {
                auto* e = static_cast<PageElement*>(n->data);
                if (e->IsText() && std::string(static_cast<TextElement*>(e)->text.Text()) == text)
                    return DrawnIn(view, 0, (int)e->y, 400, (int)(e->y + e->height));
            }
        }
        return DrawnBox();
    }
};

TEST_F(IndentPixels, DefinitionAndMenuItemsAreDrawnIndented) {
    MakeView(400, 300, false);
    testsupport::FlushEvents();
    std::string page = Page("lists.html",
                            "<BODY BGCOLOR=white TEXT=black>Margin<DL><DT>Term<DD>Definition</DL>"
                            "<MENU><LI>Item</MENU>");
    ASSERT_EQ(view->LoadURL(URL(page).c_str(), 0, 0, 0), 1);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "first drawing" : "repaint");
        if (pass == 1) {
            view->Refresh();
            testsupport::FlushEvents();
        }
        DrawnBox margin = LineOf("Margin"), term = LineOf("Term"), definition = LineOf("Definition"),
                 item = LineOf("Item");
        ASSERT_FALSE(margin.Empty() || term.Empty() || definition.Empty() || item.Empty());
        // DT one level less than DD: at the margin in a list of one level.
        EXPECT_LE(std::abs(term.left - margin.left), 2);
        float indent = 4 * view->charWidth;
        EXPECT_GE(definition.left - margin.left, indent - 2);
        EXPECT_LE(definition.left - margin.left, indent + 2);
        EXPECT_GE(item.left - margin.left, indent - 2);
        EXPECT_LE(item.left - margin.left, indent + 2);
    }
}

}  // namespace
