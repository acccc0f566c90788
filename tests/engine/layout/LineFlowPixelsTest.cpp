// How lines follow one another on the screen: text after a tag that ends its
// line in mid-text, the lines of a list item, and the last line of an
// aligned paragraph, checked in the window's pixels and in the boxes the
// text was drawn in, on the first drawing and on a repaint.
#include <wx/utils.h>

#include <cmath>
#include <string>

#include "engine/parser/ParseHtml.h"
#include "tests/engine/InkBox.h"
#include "tests/support/EventLoop.h"
#include "tests/engine/LoadFixture.h"

namespace {

class LineFlowPixels : public LoadFixture {
protected:
    // Loads the page in a shown view on the toolkit's own surface.
    void Show(const std::string& html, int width = 600, int height = 400) { ShowOnScreen(html, width, height); }
};

TEST_F(LineFlowPixels, TextAfterATagThatEndsTheLineInMidTextGoesBelowIt) {
    // Each tag ends the line after the red text and leaves the pen beside
    // it; the text after it must not be drawn over the red text.
    struct Case {
        const char* name;
        const char* html;
        ink::Kind before;  // the ink of the text before the tag
    } cases[] = {
        {"map end", "<FONT COLOR=red>Text before</FONT> <MAP NAME=m><AREA HREF=a.html COORDS=0,0,9,9></MAP> and text after",
         ink::Red},
        {"WSML start", "<FONT COLOR=red>Text before</FONT> <WSML>and text after</WSML>", ink::Red},
        {"WSML start before an included text",
         "<FONT COLOR=red>Text before</FONT> <WSML><INCLUDE SRC=\"part.html\"></WSML>", ink::Red},
        {"list inside an item", "<UL><LI><FONT COLOR=red>Text before</FONT><UL>and text after</UL></UL>", ink::Red},
        {"numbered list inside an item", "<OL><FONT COLOR=red><LI>Text before</FONT><OL>and text after</OL></OL>",
         ink::Red},
        {"menu inside an item", "<UL><LI><FONT COLOR=red>Text before</FONT><MENU>and text after</MENU></UL>", ink::Red},
        {"definitions inside an item", "<UL><LI><FONT COLOR=red>Text before</FONT><DL>and text after</DL></UL>",
         ink::Red},
        {"WSML page link", "<WSML><PROJECT><PAGE TITLE=\"Text before\" HREF=a.html> and text after</PROJECT></WSML>",
         ink::Blue},
        {"WSML debug", "<WSML>Text before<DEBUG A=1> and text after</WSML>", nullptr},
    };
    // DEBUG shows its text as a parser message, which must not wait for a
    // click.
    struct Quiet {
        ParserMessageHook old = SetParserMessageHook([](const char*) {});
        ~Quiet() { SetParserMessageHook(old); }
    } quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page("part.html", "and text after");
        Show(std::string("<BODY BGCOLOR=white TEXT=black>") + c.html);
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "first drawing" : "repaint");
            if (pass == 1) Repaint();
            std::vector<TextElement*> texts = ink::Texts(view->lines);
            ASSERT_GE(texts.size(), 2u);
            EXPECT_EQ(ink::OverlappingTexts(texts), "");
            // On the next line, not beside it either.
            TextElement *first = nullptr, *then = nullptr;
            for (TextElement* t : texts) {
                std::string text = t->text.Text();
                if (text.find("before") != std::string::npos) first = t;
                if (text.find("after") != std::string::npos) then = t;
            }
            ASSERT_TRUE(first && then);
            EXPECT_GE(then->y, first->y + first->height);
            if (!c.before) continue;
            wxImage shown = testsupport::WindowPixels(view);
            DrawnBox before = ink::Box(shown, c.before), after = ink::Box(shown, ink::Black);
            ASSERT_FALSE(before.Empty());
            ASSERT_FALSE(after.Empty());
            EXPECT_FALSE(ink::Meet(before, after)) << "before " << ink::Describe(before) << ", after "
                                                   << ink::Describe(after);
            EXPECT_GT(after.top, before.bottom) << "before " << ink::Describe(before) << ", after "
                                                << ink::Describe(after);
        }
        delete frame;
        frame = nullptr;
        view = nullptr;
    }
}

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

TEST_F(LineFlowPixels, AnAlignedParagraphKeepsItsAlignmentOnItsLastLine) {
    struct Case {
        const char* name;
        const char* html;
        int align;  // 1 centre, 2 right
    } cases[] = {
        {"centred paragraph", "<P ALIGN=CENTER>centred text<P>next", 1},
        {"right paragraph", "<P ALIGN=RIGHT>right text<P>next", 2},
        {"centred division", "<DIV ALIGN=CENTER>centred text<DIV>next", 1},
        {"right division", "<DIV ALIGN=RIGHT>right text<P>next", 2},
        {"centred paragraph of several lines",
         "<P ALIGN=CENTER>alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho "
         "sigma tau upsilon phi chi psi omega last<P>next", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show(std::string("<BODY BGCOLOR=white TEXT=black>") + c.html, 400, 300);
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "first drawing" : "repaint");
            if (pass == 1) Repaint();
            std::vector<TextElement*> texts = ink::Texts(view->lines);
            TextElement* last = nullptr;
            for (TextElement* t : texts)
                if (std::string(t->text.Text()).find("next") == std::string::npos) last = t;
            ASSERT_NE(last, nullptr);
            wxImage shown = testsupport::WindowPixels(view);
            DrawnBox line = ink::Box(shown, ink::Black, 0, (int)last->y, shown.GetWidth(), (int)(last->y + last->height));
            ASSERT_FALSE(line.Empty());
            float left = 4, right = (float)view->clientWidth - 20;
            if (c.align == 1) {
                float middle = (line.left + line.right) * 0.5f;
                EXPECT_NEAR(middle, (left + right) * 0.5f, 8) << ink::Describe(line);
            } else {
                EXPECT_NEAR((float)line.right, right - 4, 8) << ink::Describe(line);
            }
        }
        delete frame;
        frame = nullptr;
        view = nullptr;
    }
}

}  // namespace
