// A user's click on a view's first link, delivered as the toolkit delivers
// a released left button inside the link's area.
#pragma once

#include <wx/event.h>

#include "base/PointerList.h"
#include "engine/links/LinkArea.h"
#include "engine/view/wxHtml.h"

namespace testsupport {

// False when the page has no link to click.
inline bool ClickFirstLink(wxHtml* view) {
    PointerListIterator it(view->linkAreas);
    void* data = nullptr;
    while (it.Next(data)) {
        LinkArea* a = static_cast<LinkArea*>(data);
        if (a->isName) continue;
        wxMouseEvent e(wxEVT_LEFT_UP);
        e.SetPosition(wxPoint((int)a->x + 2, (int)a->y + 2));
        e.SetEventObject(view);
        view->ProcessWindowEvent(e);
        return true;
    }
    return false;
}

}  // namespace testsupport
