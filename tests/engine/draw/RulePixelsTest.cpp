// Thick rules as the window shows them: the rule fills the height the layout
// gave it, from its top down and between its ends, and leaves the line above
// it and the rest of the window alone.
#include <string>

#include "tests/engine/InkBox.h"
#include "tests/support/EventLoop.h"
#include "tests/engine/LoadFixture.h"

namespace {

class RulePixels : public LoadFixture {};

bool Light(int r, int g, int b) { return r == 240 && g == 240 && b == 240; }
// The rule's light and its dark grey edges (the text is blue, so no grey
// is its smoothing).
bool RuleInk(int r, int g, int b) { return r == g && g == b && r > 100 && r < 250; }

TEST_F(RulePixels, AThickRuleFillsItsOwnHeightBelowTheLineAbove) {
    for (int size : {3, 12, 80, 2000}) {
        SCOPED_TRACE("SIZE=" + std::to_string(size));
        MakeView(500, 400, false);
        testsupport::FlushEvents();
        std::string html = "<BODY BGCOLOR=white TEXT=blue>Line above the rule<HR SIZE=" + std::to_string(size) +
                           ">Line below the rule";
        ASSERT_EQ(view->LoadURL(URL(Page("rule.html", html)).c_str(), 0, 0, 0), 1);
        testsupport::FlushEvents();
        RuleElement* rule = nullptr;
        TextElement* above = nullptr;
        for (PointerListNode* l = view->lines->head; l; l = l->next)
            for (PointerListNode* n = static_cast<PageLine*>(l->data)->elements.head; n; n = n->next) {
                auto* e = static_cast<PageElement*>(n->data);
                if (auto* r = dynamic_cast<RuleElement*>(e)) rule = r;
                if (e->IsText() && !above) above = static_cast<TextElement*>(e);
            }
        ASSERT_NE(rule, nullptr);
        ASSERT_NE(above, nullptr);
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "first drawing" : "repaint");
            if (pass == 1) {
                view->Refresh();
                testsupport::FlushEvents();
            }
            wxImage shown = testsupport::WindowPixels(view);
            int bottom = std::min((int)(rule->y + rule->height), shown.GetHeight()) - 1;
            // Nothing of the rule outside its box: not over the line above,
            // not past its ends.
            DrawnBox drawn = ink::Box(shown, RuleInk);
            ASSERT_FALSE(drawn.Empty());
            EXPECT_GE(drawn.top, (int)rule->y) << ink::Describe(drawn);
            EXPECT_LE(drawn.bottom, bottom) << ink::Describe(drawn);
            EXPECT_GE(drawn.left, (int)rule->x) << ink::Describe(drawn);
            EXPECT_LE(drawn.right, (int)(rule->x + rule->width)) << ink::Describe(drawn);
            // Filled: its light runs down to the bottom of its height at
            // the middle of the rule.
            int middle = (int)(rule->x + rule->width * 0.5f);
            EXPECT_TRUE(Light(shown.GetRed(middle, bottom), shown.GetGreen(middle, bottom), shown.GetBlue(middle, bottom)))
                << "at " << middle << "," << bottom;
            // The line above is still to be read, whole.
            DrawnBox text = ink::Box(shown, ink::Blue, 0, (int)above->y, shown.GetWidth(), (int)rule->y);
            ASSERT_FALSE(text.Empty());
            EXPECT_LE(text.left, (int)above->x + 2);
            EXPECT_GE(text.right, (int)(above->x + above->width) - 8);
            EXPECT_TRUE(ink::Box(shown, Light, 0, 0, shown.GetWidth(), (int)rule->y).Empty());
        }
        delete frame;
        frame = nullptr;
        view = nullptr;
    }
}

}  // namespace
