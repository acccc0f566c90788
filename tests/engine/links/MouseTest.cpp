/*
 * Drives a view with made-up mouse and key events and checks what follows: status text, hovered
 * link, current URL, history count and scroll position. Link areas come either from a page loaded
 * from disk or are appended straight to the view's lists, which lets a test choose exact
 * coordinates. Events go through the view's own event handling, so a result can be read as soon as
 * the send returns. Some state is global (HoverLink, PopupView, ActiveRequestCount, ViewAbortFlag)
 * and outlives a single view.
 */
#include <wx/event.h>

#include <array>
#include <cmath>

#include "engine/links/LinkArea.h"
#include "engine/view/HistoryEntry.h"
#include "tests/engine/LoadFixture.h"

class Mouse : public LoadFixture {
protected:
    // Takes document coordinates and turns them into window ones by taking off the scroll start,
    // counted in units of 50 pixels: with the view scrolled down 2 units, docY 130 is sent as 30.
    // The cast cuts the fraction first, so a caller aiming at an area's left or top edge must
    // round up or add 1 to land inside it.
    void Send(wxEventType type, float docX, float docY) {
        int sx = 0, sy = 0;
        view->GetViewStart(&sx, &sy);
        wxMouseEvent e(type);
        e.SetPosition(wxPoint((int)docX - sx * 50, (int)docY - sy * 50));
        e.SetEventObject(view);
        view->ProcessWindowEvent(e);
    }
    // Skips named anchors, which share the list with links. Returns null when nothing matches, so
    // callers assert on the result before using it.
    LinkArea* FirstLink(const char* href) {
        PointerListIterator it(view->linkAreas);
        void* data;
        while (it.Next(data)) {
            LinkArea* a = static_cast<LinkArea*>(data);
            if (!a->isName && a->href == href) return a;
        }
        return nullptr;
    }
    // The area goes into the view's own list and is not deleted here. Call it after the page is
    // set, since loading another page replaces the areas.
    LinkArea* AddArea(float x, float y, float w, float h, const char* href, const char* useMap = "", int isMap = 0) {
        auto* a = new LinkArea;
        a->x = x;
        a->y = y;
        a->width = w;
        a->height = h;
        a->href = href;
        a->useMap = useMap;
        a->isMap = isMap;
        view->linkAreas.Append((void*)a);
        return a;
    }
    // Each triple is shape, coordinates, href. The coordinates are relative to the top left of the
    // link area that uses the map, not to the document.
    void AddMap(const char* name, std::vector<std::array<const char*, 3>> areas) {
        auto* m = new ImageMap;
        m->name = name;
        for (auto& a : areas) {
            auto* area = new MapArea;
            area->shape = a[0];
            area->coords = a[1];
            area->href = a[2];
            m->areas.Append((void*)area);
        }
        view->imageMaps.Append((void*)m);
    }
};

TEST_F(Mouse, HoverShowsTheLinkAndAClickFollowsIt) {
    MakeView(400, 300);
    std::string other = Page("other.html", "<P>the other page");
    std::string start = Page("start.html", "<P>go to <A HREF=\"other.html\">the other page</A> now");
    ASSERT_EQ(view->LoadURL(URL(start).c_str(), 0, 0, 0), 1);
    LinkArea* link = FirstLink("other.html");
    ASSERT_NE(link, nullptr);
    ASSERT_GT(link->width, 0);
    ASSERT_GT(link->height, 0);
    float cx = link->x + link->width / 2, cy = link->y + link->height / 2;
    Send(wxEVT_MOTION, cx, cy);
    EXPECT_EQ(view->LastStatus(), "other.html");
    EXPECT_EQ(HoverLink, link);
    // Right and bottom edges are outside the region.
    Send(wxEVT_MOTION, link->x + link->width, cy);
    EXPECT_EQ(view->LastStatus(), "");
    EXPECT_EQ(HoverLink, nullptr);
    // Rounded up because Send cuts fractions: an area starting at 8.5 would otherwise get a
    // pointer at 8, just left of it.
    Send(wxEVT_MOTION, std::ceil(link->x), std::ceil(link->y));
    EXPECT_EQ(view->LastStatus(), "other.html");
    Send(wxEVT_LEFT_UP, cx, cy);
    EXPECT_EQ(std::string(view->currentURL.Text()), URL(other));
    EXPECT_STREQ(view->documentText, "<P>the other page");
    // The page it replaced took the hovered area with it.
    EXPECT_EQ(HoverLink, nullptr);
    ASSERT_EQ(view->Back(), 1);
    EXPECT_EQ(std::string(view->currentURL.Text()), URL(start));
}

// The link says "#END" and the anchor "end", so the jump also depends on names matching without
// regard to case. The filler makes the page taller than the 200 pixel window; without it there
// would be nothing to scroll.
TEST_F(Mouse, NamedAnchorJumpAddsAnEntryAndBackReturns) {
    MakeView(400, 200);
    std::string text = "<P><A HREF=\"#END\">to the end</A>";
    for (int i = 0; i < 60; ++i) text += "<P>filler " + std::to_string(i);
    text += "<P><A NAME=\"end\">the end</A><P>after";
    std::string page = Page("jump.html", text);
    ASSERT_EQ(view->LoadURL(URL(page).c_str(), 0, 0, 0), 1);
    LinkArea* link = FirstLink("#END");
    LinkArea* anchor = view->FindAnchor("end");
    ASSERT_NE(link, nullptr);
    ASSERT_NE(anchor, nullptr);
    int entries = view->history.Count();
    Send(wxEVT_LEFT_UP, link->x + 1, link->y + 1);
    int x, y;
    view->GetViewStart(&x, &y);
    EXPECT_GT(y, 0);
    EXPECT_EQ(view->history.Count(), entries + 1);
    EXPECT_EQ(std::string(view->currentURL.Text()), URL(page));
    ASSERT_EQ(view->Back(), 1);
    view->GetViewStart(&x, &y);
    EXPECT_EQ(y, 0);
}

TEST_F(Mouse, UnknownAnchorOnlyRings) {
    MakeView();
    std::string page = Page("bell.html", "<P><A HREF=\"#nowhere\">nowhere</A>");
    ASSERT_EQ(view->LoadURL(URL(page).c_str(), 0, 0, 0), 1);
    LinkArea* link = FirstLink("#nowhere");
    ASSERT_NE(link, nullptr);
    // An unchanged generation shows that no page was loaded, and an unchanged count that no
    // history entry was added.
    int entries = view->history.Count(), generation = view->pageGeneration;
    Send(wxEVT_LEFT_UP, link->x + 1, link->y + 1);
    EXPECT_EQ(view->history.Count(), entries);
    EXPECT_EQ(view->pageGeneration, generation);
}

TEST_F(Mouse, ImageMapHitsAsATable) {
    MakeView();
    view->SetPage(const_cast<char*>("<P>maps"), 1);
    // An image at (100, 50) of 200 x 100 using map "nav", one with ISMAP too,
    // one with ISMAP only, and a plain link.
    AddArea(100, 50, 200, 100, "fallback.html", "#NAV", 0);
    AddArea(100, 200, 200, 100, "server.cgi", "#nav", 1);
    AddArea(100, 350, 50, 50, "ismap.cgi", "", 1);
    AddArea(300, 350, 50, 20, "plain.html");
    AddMap("nav", {{"rect", "0,0,49,49", "rect.html"},
                   {"circle", "100,50,30", "circle.html"},
                   {"poly", "60,0,99,0,99,99,60,99", "poly.html"},
                   {"poly", "150,10,190,90,110,40,190,40,110,90", "star.html"},
                   {"poly", "0,60,10,60,10", "odd.html"}});
    // Covers the whole image, so a lookup that ignored the map's name would show othermap.html at
    // points where "nav" has no hit.
    AddMap("other", {{"rect", "0,0,200,100", "othermap.html"}});
    struct Case {
        float x, y;
        const char* status;
    } cases[] = {
        {110, 60, "rect.html"},             // inside the rect
        {149, 99, "rect.html"},             // its bottom-right corner is inside
        {150, 60, "rect.html"},             // (50, 10) is in no area: the text stays
        {200, 100, "rect.html"},            // circles never hit; the poly's right edge is outside
        {170, 60, "poly.html"},
        {250, 100, "star.html"},            // centre of the star: winding 2
        {105, 115, "star.html"},            // outside every area: unchanged
        {150, 250, "server.cgi?50,50"},     // ISMAP when no area is hit
        {110, 210, "rect.html"},            // the map wins over ISMAP
        {110, 360, "ismap.cgi?10,10"},
        {310, 355, "plain.html"},
    };
    // The rows depend on their order: the status is not cleared between them, so a miss is
    // recognised by the text of the row before. For example (105, 115) is map point (5, 65), near
    // the polygon with only five numbers, and star.html must remain.
    for (const Case& c : cases) {
        Send(wxEVT_MOTION, c.x, c.y);
        EXPECT_EQ(view->LastStatus(), c.status) << c.x << "," << c.y;
    }
}

TEST_F(Mouse, AClickOnAnAreaLoadsItsHref) {
    MakeView();
    std::string target = Page("area.html", "<P>area page");
    std::string page = Page("map.html", "<P>map");
    ASSERT_EQ(view->LoadURL(URL(page).c_str(), 0, 0, 0), 1);
    AddArea(0, 100, 100, 100, "fallback.html", "#m");
    AddMap("m", {{"rect", "0,0,50,50", "area.html"}});
    // Map point (10, 10), inside the rect. Its relative href is resolved against the loaded page,
    // which is why a real page is loaded first.
    Send(wxEVT_LEFT_UP, 10, 110);
    EXPECT_EQ(std::string(view->currentURL.Text()), URL(target));
}

TEST_F(Mouse, AClickWhileTransfersRunOnlyStops) {
    MakeView();
    std::string page = Page("busy.html", "<P><A HREF=\"next.html\">next</A>");
    Page("next.html", "<P>next");
    ASSERT_EQ(view->LoadURL(URL(page).c_str(), 0, 0, 0), 1);
    LinkArea* link = FirstLink("next.html");
    ASSERT_NE(link, nullptr);
    // Set by hand to imitate a running transfer, and put back right after the click because the
    // counter is global.
    ActiveRequestCount = 1;
    Send(wxEVT_LEFT_UP, link->x + 1, link->y + 1);
    ActiveRequestCount = 0;
    EXPECT_EQ(std::string(view->currentURL.Text()), URL(page));
    EXPECT_EQ(ViewAbortFlag, 1);
}

TEST_F(Mouse, HoverLinkAndPopupViewForgetAViewThatGoes) {
    MakeView();
    std::string page = Page("h.html", "<P><A HREF=\"x.html\">x</A>");
    ASSERT_EQ(view->LoadURL(URL(page).c_str(), 0, 0, 0), 1);
    LinkArea* link = FirstLink("x.html");
    ASSERT_NE(link, nullptr);
    Send(wxEVT_MOTION, link->x + 1, link->y + 1);
    ASSERT_EQ(HoverLink, link);
    PopupView = view;
    delete frame;
    // Deleting the frame destroys the view too, so both pointers are cleared at once.
    frame = nullptr;
    view = nullptr;
    EXPECT_EQ(HoverLink, nullptr);
    EXPECT_EQ(PopupView.get(), nullptr);
}

TEST_F(Mouse, AnchorJumpsKeepTheHistoryAt99) {
    MakeView(400, 200);
    std::string text = "<P><A HREF=\"#end\">to the end</A>";
    for (int i = 0; i < 40; ++i) text += "<P>filler " + std::to_string(i);
    text += "<P><A NAME=\"end\">the end</A>";
    std::string page = Page("many.html", text);
    ASSERT_EQ(view->LoadURL(URL(page).c_str(), 0, 0, 0), 1);
    LinkArea* link = FirstLink("#end");
    ASSERT_NE(link, nullptr);
    for (int i = 0; i < 120; ++i) {
        // Each jump leaves the view at the anchor; going back to the top puts the link inside the
        // window for the next click.
        view->Scroll(0, 0);
        Send(wxEVT_LEFT_UP, link->x + 1, link->y + 1);
    }
    EXPECT_EQ(view->history.Count(), kHistoryLimit);
}

TEST_F(Mouse, KeysScrollTheView) {
    MakeView(400, 200);
    std::string text;
    for (int i = 0; i < 100; ++i) text += "<P>line " + std::to_string(i);
    ASSERT_EQ(view->LoadURL(URL(Page("keys.html", text)).c_str(), 0, 0, 0), 1);
    int units = 0, unitsY = 0;
    view->GetScrollUnits(&units, &unitsY);
    ASSERT_GT(unitsY, 10);
    // The furthest scroll start: a 200 pixel window shows 4 units of 50, so 60 units would give
    // 56. The check for more than 10 units keeps this at 7 or above, so the page-down row reaches
    // 5 without being stopped by the end.
    int last = unitsY - 200 / 50;
    struct Case {
        int key;
        int y;
    } cases[] = {{WXK_DOWN, 1}, {WXK_DOWN, 2},     {WXK_UP, 1},   {WXK_PAGEDOWN, 5}, {WXK_PAGEUP, 1},
                 {WXK_UP, 0},   {WXK_UP, 0},       {WXK_END, last}, {WXK_DOWN, last}, {WXK_HOME, 0}};
    // Each row starts from the position the last one left. The repeated up at 0 and the down after
    // End check that both ends hold.
    for (const Case& c : cases) {
        wxKeyEvent e(wxEVT_CHAR);
        e.m_keyCode = c.key;
        e.SetEventObject(view);
        view->ProcessWindowEvent(e);
        int x, y;
        view->GetViewStart(&x, &y);
        EXPECT_EQ(y, c.y) << c.key;
    }
}
