// The right-button popup menu, driven while it is open.
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "engine/links/LinkArea.h"
#include "tests/engine/LoadFixture.h"

class MousePopup : public LoadFixture {};

TEST_F(MousePopup, CommandsUseTheLinkCapturedWhenTheMenuOpened) {
    // The open menu grabs the display's keyboard, and the clipboard is the
    // display's: no other test may use either meanwhile.
    testsupport::SharedDisplayLock display;
    ASSERT_TRUE(display.Held()) << "another test kept the display";
    MakeView(400, 300, false);
    testsupport::FlushEvents();
    std::string page = Page("pop.html", "<P><A HREF=\"captured.html\">a link</A> and more text");
    ASSERT_EQ(view->LoadURL(URL(page).c_str(), 0, 0, 0), 1);
    LinkArea* link = nullptr;
    PointerListIterator it(view->linkAreas);
    void* d;
    while (it.Next(d))
        if (!static_cast<LinkArea*>(d)->isName) link = static_cast<LinkArea*>(d);
    ASSERT_NE(link, nullptr);
    bool enabledCopy = false, enabledBack = true, ran = false;
    wxMenu* menu = view->popupMenu;
    view->CallAfter([&] {
        ran = true;
        enabledCopy = menu->IsEnabled(100);
        enabledBack = menu->IsEnabled(104);
        // The pointer moves off the link before the command arrives.
        wxMouseEvent move(wxEVT_MOTION);
        move.SetPosition(wxPoint(390, 290));
        move.SetEventObject(view);
        view->ProcessWindowEvent(move);
        menu->SendEvent(100);
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    wxMouseEvent up(wxEVT_RIGHT_UP);
    up.SetPosition(wxPoint((int)link->x + 2, (int)link->y + 2));
    up.SetEventObject(view);
    view->ProcessWindowEvent(up);
    testsupport::FlushEvents();
    ASSERT_TRUE(ran) << "the menu's loop ran the queued call";
    EXPECT_TRUE(enabledCopy);
    EXPECT_FALSE(enabledBack);  // not a frame inside another view
    EXPECT_EQ(PopupView.get(), view);
    wxString text;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data)) text = data.GetText();
        wxTheClipboard->Close();
    }
    EXPECT_EQ(text, "captured.html");
}
