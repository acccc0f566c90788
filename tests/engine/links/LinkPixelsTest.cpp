// Link areas against what the links draw: the pointer is put on the pixels
// the link text and the map image left in the window's back buffer.
#include <wx/event.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "engine/elements/Elements.h"
#include "engine/layout/PageLine.h"
#include "platform/wx/WxDrawSurface.h"
#include "tests/engine/DrawnBox.h"
#include "tests/engine/LoadFixture.h"
#include "tests/image/ImageFixtures.h"

namespace {

class LinkPixels : public LoadFixture {
protected:
    void SetUp() override {
        LoadFixture::SetUp();
        MakeView(400, 300, false);
        testsupport::FlushEvents();
    }
    void Move(int x, int y) {
        wxMouseEvent e(wxEVT_MOTION);
        e.SetPosition(wxPoint(x, y));
        e.SetEventObject(view);
        view->ProcessWindowEvent(e);
    }
    // The status text the pointer at (x, y) shows; "" over no link.
    std::string StatusAt(int x, int y) {
        view->status.clear();
        Move(x, y);
        return view->LastStatus();
    }
    PageElement* FindElement(bool (*match)(PageElement*)) {
        for (PointerListNode* l = view->lines->head; l; l = l->next)
            for (PointerListNode* n = static_cast<PageLine*>(l->data)->elements.head; n; n = n->next)
                if (match(static_cast<PageElement*>(n->data))) return static_cast<PageElement*>(n->data);
        return nullptr;
    }
    // Pixels of the given columns, in the top of the window, that are not the white page.
    DrawnBox DrawnIn(int x0, int x1) { return ::DrawnIn(view, x0, 0, x1, 120); }
};

TEST_F(LinkPixels, TheLinkAnswersEverywhereItsTextIsDrawn) {
    // A taller word on the same line centres the link's text below the
    // line's top.
    std::string page = Page("text.html",
                            "<BODY BGCOLOR=white TEXT=black><FONT SIZE=7>Big</FONT> <A HREF=\"next.html\">link</A>");
    ASSERT_EQ(view->LoadURL(URL(page).c_str(), 0, 0, 0), 1);
    testsupport::FlushEvents();
    PageElement* text = FindElement([](PageElement* e) {
        return e->IsText() && std::string(static_cast<TextElement*>(e)->text.Text()) == "link";
    });
    ASSERT_NE(text, nullptr);
    DrawnBox drawn = DrawnIn((int)text->x + 1, (int)(text->x + text->width) - 1);
    ASSERT_FALSE(drawn.Empty());
    int mid = (drawn.left + drawn.right) / 2;
    EXPECT_EQ(StatusAt(mid, drawn.top), "next.html") << "top of the text";
    EXPECT_EQ(StatusAt(mid, (drawn.top + drawn.bottom) / 2), "next.html");
    EXPECT_EQ(StatusAt(mid, drawn.bottom), "next.html") << "bottom of the text";
    EXPECT_EQ(StatusAt(mid, drawn.bottom + 12), "") << "well below the text";
}

TEST_F(LinkPixels, AServerMapAnswersOverItsImageOnly) {
    testsupport::WriteFile(dir + "/map.gif", fixtures::SolidGif(0xFF0000, 20));
    std::string page = Page("map.html",
                            "<BODY BGCOLOR=white TEXT=black><FONT SIZE=7>Big</FONT> "
                            "<A HREF=\"go\"><IMG SRC=\"map.gif\" ISMAP WIDTH=20 HEIGHT=20></A>");
    ASSERT_EQ(view->LoadURL(URL(page).c_str(), 0, 0, 0), 1);
    PageElement* image = FindElement([](PageElement* e) { return e->IsImage() != 0; });
    ASSERT_NE(image, nullptr);
    // The loader draws the picture from its timer, late on a loaded machine.
    EXPECT_TRUE(testsupport::PollUntil([&] {
        unsigned char r = 0, g = 0, b = 0;
        view->GetScreenSurface()->ReadPixel((int)image->x + 10, (int)image->y + 10, &r, &g, &b);
        return r == 255 && g == 0 && b == 0;
    })) << "waited for the loader to draw the red picture";
    DrawnBox drawn = DrawnIn((int)image->x, (int)(image->x + image->width));
    ASSERT_FALSE(drawn.Empty());
    EXPECT_EQ(drawn.bottom - drawn.top + 1, 20);
    int x = drawn.left + 5;
    EXPECT_EQ(StatusAt(x, drawn.top + 4), "go?5,4");
    EXPECT_EQ(StatusAt(x, drawn.bottom), "go?5,19");
    EXPECT_EQ(StatusAt(x, drawn.bottom + 6), "");
}

}  // namespace
