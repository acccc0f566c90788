// The view's answer to the mouse: hover status text, link clicks, jumps to
// NAME anchors, image maps, and the right-button popup menu.
#include <wx/menu.h>
#include <wx/utils.h>

#include <cstdio>

#include "engine/elements/Elements.h"
#include "engine/layout/PageLine.h"
#include "engine/links/LinkArea.h"
#include "engine/view/HistoryEntry.h"
#include "engine/view/wxHtml.h"
#include "engine/view/wxHtmlNavigation.h"
#include "engine/wsml/WsmlState.h"

namespace {
// What the popup menu's commands act on, taken when the menu opens: the
// pointer may move on (and the page may change) before a command arrives.
LinkArea popupLink;
// While a popup menu is open its commands read the captured link: mouse
// events meanwhile leave HoverLink alone.
int popupOpen = 0;
}  // namespace

void wxHtml::DeleteLinkAreas() {
    if (HoverLink == &popupLink && PopupView.get() == this) HoverLink = nullptr;
    openLinkArea = nullptr;
    DeleteLinkAreaList(linkAreas);
}

void wxHtml::DeleteImageMaps() { DeleteImageMapList(imageMaps); }

LinkArea* wxHtml::FindLinkAt(float px, float py) {
    PointerListIterator it(linkAreas);
    void* data;
    while (it.Next(data)) {
        LinkArea* a = static_cast<LinkArea*>(data);
        if (a->isName) continue;
        if (a->x <= px && px < a->x + a->width && a->y <= py && py < a->y + a->height) return a;
    }
    return nullptr;
}

LinkArea* wxHtml::FindAnchor(const char* name) {
    PointerListIterator it(linkAreas);
    void* data;
    while (it.Next(data)) {
        LinkArea* a = static_cast<LinkArea*>(data);
        if (a->isName && SameTextIgnoringCase(a->href.Text(), name)) return a;
    }
    return nullptr;
}

int wxHtml::SelectLineAt(float px, float py) {
    if (!lines) return 0;
    PointerListIterator lineIt(*lines);
    void* data;
    while (lineIt.Next(data)) {
        PageLine* line = static_cast<PageLine*>(data);
        if (!(line->y < py)) continue;
        PointerListIterator elementIt(line->elements);
        void* e;
        while (elementIt.Next(e)) {
            if (static_cast<PageElement*>(e)->HitTest(px, py, line->height)) {
                centerBlock = line->centerBlock;
                alignCenter = line->alignCenter;
                leftMargin = line->leftMargin;
                rightMargin = line->rightMargin;
                return 1;
            }
        }
    }
    return 0;
}

// The view scrolls itself in units of 50 pixels, so the keys that scroll a
// toolkit window are given the same meaning here; every other key goes on.
void wxHtml::OnChar(wxKeyEvent& event) {
    int x = 0, y = 0, w = 0, h = 0;
    GetViewStart(&x, &y);
    GetClientSize(&w, &h);
    int pageY = h / kScrollUnitPixels > 1 ? h / kScrollUnitPixels : 1;
    int unitsX = 0, unitsY = 0;
    GetScrollUnits(&unitsX, &unitsY);
    switch (event.GetKeyCode()) {
        case WXK_UP: Scroll(x, y - 1); break;
        case WXK_DOWN: Scroll(x, y + 1); break;
        case WXK_LEFT: Scroll(x - 1, y); break;
        case WXK_RIGHT: Scroll(x + 1, y); break;
        case WXK_PAGEUP: Scroll(x, y - pageY); break;
        case WXK_PAGEDOWN: Scroll(x, y + pageY); break;
        case WXK_HOME: Scroll(0, 0); break;
        case WXK_END: Scroll(x, unitsY); break;
        default: event.Skip(); return;
    }
}

// A panel with controls in it passes its focus on to the first of them, and
// the toolkit lets it take none itself: a click on the page would send every
// key into a form's text field, perhaps scrolled out of sight.
void wxHtml::TakeKeyboardFocus() {
    SetCanFocus(true);
    SetFocusIgnoringChildren();
}

void wxHtml::OnEvent(wxMouseEvent& event) {
    int startX = 0, startY = 0;
    GetViewStart(&startX, &startY);
    float x = (float)(event.GetX() + startX * kScrollUnitPixels);
    float y = (float)(event.GetY() + startY * kScrollUnitPixels);
    if (event.ButtonDown() || event.ButtonUp()) TakeKeyboardFocus();
    event.Skip();

    LinkArea* link = FindLinkAt(x, y);
    if (popupOpen) return;
    HoverLink = link;

    if (event.RightUp()) {
        PopupView = this;
        SelectLineAt(x, y);
        popupMenu->Enable(104, GetParent() && dynamic_cast<wxHtml*>(GetParent()) && !history.IsEmpty());
        popupMenu->Enable(100, link != nullptr);
        popupMenu->Enable(105, link != nullptr);
        if (link) {
            popupLink = *link;
            HoverLink = &popupLink;
        }
        ++popupOpen;
        PopupMenu(popupMenu, (int)(x - kScrollUnitPixels * startX), (int)(y - kScrollUnitPixels * startY));
        --popupOpen;
        return;
    }

    if (!link) {
        SetCursor(wxCursor(wxCURSOR_ARROW));
        SetStatusText("", 0);
        return;
    }
    SetCursor(wxCursor(wxCURSOR_HAND));

    RefString status;
    float relX = x - link->x, relY = y - link->y;
    if (!link->useMap.IsEmpty()) {
        const char* mapName = link->useMap.Text() + 1;
        PointerListIterator maps(imageMaps);
        void* m;
        while (maps.Next(m)) {
            ImageMap* map = static_cast<ImageMap*>(m);
            if (!SameTextIgnoringCase(map->name.Text(), mapName)) continue;
            PointerListIterator areas(map->areas);
            void* a;
            while (areas.Next(a)) {
                MapArea* area = static_cast<MapArea*>(a);
                if (MapAreaContains(*area, relX, relY)) {
                    status = area->href;
                    SetStatusText(status.Text(), 0);
                    break;
                }
            }
        }
    }
    if (status.IsEmpty() && link->isMap) {
        char coords[64];
        std::snprintf(coords, sizeof coords, "?%g,%g", (double)(int)relX, (double)(int)relY);
        status = link->href + coords;
        SetStatusText(status.Text(), 0);
    } else if (status.IsEmpty() && link->useMap.IsEmpty()) {
        status = link->href;
        SetStatusText(status.Text(), 0);
    }

    if (!event.LeftUp()) return;
    if (status.Text()[0] == '#') {
        LinkArea* anchor = FindAnchor(status.Text() + 1);
        if (!anchor) {
            wxBell();
            return;
        }
        if (!currentURL.IsEmpty()) {
            auto* entry = new HistoryEntry;
            entry->scrollX = startX;
            entry->scrollY = startY;
            entry->backgroundColour = backgroundColour;
            entry->url = baseURL;
            AppendHistoryEntry(history, entry);
        }
        SetCursor(wxCursor(wxCURSOR_ARROW));
        Refresh(true);
        Scroll(0, (int)(anchor->y * 0.02));
        SetStatusText("", 0);
        return;
    }
    if (Stop() != 0) return;
    SetStatusText("Loading...", 0);
    RefString target = link->target;
    wxHtml* targetView = ResolveTarget(target);
    // A project's page link opens its page as Compile makes it: with the
    // project's parameters in its attributes and the project's title and
    // colours, which the next page takes when it is set.
    const PageLinkElement* pageLink = nullptr;
    if (link->anchor && link->anchor->IsAnchor() && static_cast<const AnchorElement*>(link->anchor)->IsPageLink())
        pageLink = static_cast<const PageLinkElement*>(link->anchor);
    if (pageLink) {
        SetParameters(pageLink->paramNames, pageLink->paramValues);
        nextTitle = pageLink->title;
        nextText = pageLink->text;
        nextBgColor = pageLink->bgColor;
        nextBackground = pageLink->background;
        nextLink = pageLink->link;
        nextVLink = pageLink->vlink;
        nextALink = pageLink->alink;
    }
    // The load replaces the page and its link areas.
    bool followedPageLink = pageLink != nullptr;
    pageLink = nullptr;
    link = nullptr;
    wxWeakRef<wxHtml> self(this);
    // status is a copy of its own, so it outlives the page this load replaces.
    targetView->LoadURL(status, 0, 0, 0);
    if (!followedPageLink) return;
    if (self.get()) {
        ClearParameters();
    } else {
        ActiveParamNames.clear();
        ActiveParamValues.clear();
    }
}
