// A table page in the main window on the real display: borders and cell
// backgrounds in their colours on screen, and a link in a cell far below the
// first screen that is followed when clicked after scrolling to it.
#include <wx/event.h>

#include "tests/app/NetFixture.h"

namespace {


}  // namespace

class TablePage : public NetFixture {};

TEST_F(TablePage, BordersAndCellColoursShowAndAFarLinkIsFollowedAfterScrolling) {
    std::string second = Page("second.html", "<TITLE>Second</TITLE><P>the second page");
    std::string page = "<TITLE>Tables</TITLE><BODY BGCOLOR=\"#ffffcc\">"
                       "<TABLE BORDER=4 CELLPADDING=8>"
                       "<TR><TD BGCOLOR=\"#ff0000\">red cell text</TD><TD BGCOLOR=\"#0000ff\">blue cell text</TD></TR>"
                       "<TR><TD COLSPAN=2 BGCOLOR=\"#00ff00\">a green cell over both columns</TD></TR></TABLE>";
    for (int i = 0; i < 80; ++i) page += "line " + std::to_string(i) + "<BR>";
    page += "<TABLE BORDER=1><TR><TD>far</TD><TD><A HREF=\"second.html\">onwards</A></TD></TR></TABLE>";
    std::string first = Page("tables.html", page);

    BrowserFrame* f = StartBrowser({first});
    wxHtml* v = f->view;
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f) && Str(v->currentURL) == URL(first); }));
    ASSERT_TRUE(testsupport::PollUntil([&] { return CountPixels(v, testsupport::IsGreen) > 1000; }));
    EXPECT_GT(CountPixels(v, testsupport::IsRed), 800);
    EXPECT_GT(CountPixels(v, testsupport::IsBlue), 800);
    EXPECT_GT(CountPixels(v, testsupport::IsGreen), 1000);
    // The raised outer frame is 4 pixels wide, white at the left and top,
    // grey at the right and bottom; the cells' frames are 1 wide, sunken.
    EXPECT_GT(CountPixels(v, testsupport::IsWhite), 4 * 100);
    EXPECT_GT(CountPixels(v, testsupport::IsGrey), 4 * 100);

    // The link lies far below the first screen and registered all the same.
    LinkArea* link = nullptr;
    for (PointerListNode* n = v->linkAreas.head; n; n = n->next) {
        LinkArea* a = static_cast<LinkArea*>(n->data);
        if (!a->isName && Str(a->href) == "second.html") link = a;
    }
    ASSERT_NE(link, nullptr);
    int clientW = 0, clientH = 0;
    v->GetClientSize(&clientW, &clientH);
    EXPECT_GT(link->y, clientH);

    v->Scroll(0, (int)(link->y / kScrollUnitPixels) - 1);
    testsupport::FlushEvents();
    int startX = 0, startY = 0;
    v->GetViewStart(&startX, &startY);
    ASSERT_GT(startY, 0);
    int wx = (int)link->x + 2 - startX * kScrollUnitPixels, wy = (int)link->y + 2 - startY * kScrollUnitPixels;
    ASSERT_GE(wy, 0);
    ASSERT_LT(wy, clientH);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetPosition(wxPoint(wx, wy));
    up.SetEventObject(v);
    v->ProcessWindowEvent(up);
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f) && Str(v->currentURL) == URL(second); }));
    EXPECT_EQ(f->GetTitle().ToStdString(), "TARPA - Second");
}
