// How lines follow one another on the screen: text after a tag that ends its
// line in mid-text, the lines of a list item, and the last line of an
// aligned paragraph, checked in the window's pixels and in the boxes the
// text was drawn in, on the first drawing and on a repaint.
#include <wx/utils.h>

#include <cmath>
#include <string>

#include "engine/parser/ParseHtml.h"
#include "tests/engine/InkBox.h"
#include "tests/engine/LoadFixture.h"

namespace {

class LineFlowPixels : public LoadFixture {
protected:
    // Loads the page in a shown view on the toolkit's own surface.
    void Show(const std::string& html, int width = 600, int height = 400) {
        MakeView(width, height, false);
        Flush();
        ASSERT_EQ(view->LoadURL(URL(Page("page.html", html)).c_str(), 0, 0, 0), 1);
        Flush();
    }
    void Repaint() {
        view->Refresh();
        Flush();
    }
};

TEST_F(LineFlowPixels, ListItemTextStaysRightOfItsBullet) {
    // The red bullets against the black text: every line of an item, the
    // wrapped ones and the one after a paragraph start, begins right of it.
    struct Case {
        const char* name;
        const char* html;
    } cases[] = {
        {"wrapped item", "<UL><LI>one two three four five six seven eight nine ten eleven twelve thirteen "
                         "fourteen fifteen sixteen seventeen eighteen nineteen twenty</UL>"},
        {"paragraph in an item", "<UL><LI><P>first paragraph<LI><P>second paragraph</UL>"},
        {"break in an item", "<UL><LI>first line<BR>second line</UL>"},
        {"nested wrapped item", "<UL><LI>outer<UL><LI>one two three four five six seven eight nine ten eleven "
                                "twelve thirteen fourteen fifteen sixteen</UL></UL>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show(std::string("<BODY BGCOLOR=white TEXT=black>") + c.html, 300, 300);
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "first drawing" : "repaint");
            if (pass == 1) Repaint();
            wxImage shown = testsupport::WindowPixels(view);
            DrawnBox bullets = ink::Box(shown, ink::Red), text = ink::Box(shown, ink::Black);
            ASSERT_FALSE(bullets.Empty());
            ASSERT_FALSE(text.Empty());
            // The innermost bullet stands furthest right; every line of text
            // starts right of the first (outermost) one at least.
            EXPECT_GT(text.left, bullets.left + 3) << "bullets " << ink::Describe(bullets) << ", text "
                                                   << ink::Describe(text);
            // Line by line: text that shares rows with no bullet still starts
            // right of the bullet column.
            for (TextElement* t : ink::Texts(view->lines)) {
                DrawnBox line = ink::Box(shown, ink::Black, 0, (int)t->y, shown.GetWidth(), (int)(t->y + t->height));
                if (line.Empty()) continue;
                EXPECT_GT(line.left, bullets.left + 3) << "\"" << t->text.Text() << "\" at " << ink::Describe(line);
            }
            EXPECT_EQ(ink::OverlappingTexts(ink::Texts(view->lines)), "");
        }
        delete frame;
        frame = nullptr;
        view = nullptr;
    }
}

}  // namespace
