// Collecting elements into lines, placing and drawing lines, and repainting.
#include <wx/dcclient.h>

#include <algorithm>
#include <cstdlib>

#include "engine/draw/SurfaceColours.h"
#include "engine/elements/Elements.h"
#include "engine/layout/PageLine.h"
#include "engine/links/LinkArea.h"
#include "engine/view/wxHtml.h"
#include "platform/DrawSurface.h"
#include "platform/wx/WxDrawSurface.h"

void wxHtml::AddElement(PageElement* element) {
    lineElements.Append(element);
    lastElement = element;
}

void wxHtml::EndLine(DrawSurface* dc) {
    DrawLine(dc, lineElements);
    // A later pass over a page already laid out (printing) keeps the screen's
    // lines as they are; its elements wait in detachedElements, since the
    // paragraph handler may still read lastElement.
    // Below the window the line drew nothing: asking for a paint would only
    // copy the same picture again at the next yield.
    if (dc && dc == surface.get() && !layoutDone && !suppressDrawing) ShowDrawing();
    // A table's cells and caption keep their lines in every pass: the table
    // is laid out and drawn from them.
    if ((layoutDone || (dc && dc->IsPrinter())) && !InTableLines()) {
        void* data = nullptr;
        while (lineElements.PopFront(data)) detachedElements.Append(data);
        return;
    }
    if (lineElements.IsEmpty()) return;
    PageLine* line = new PageLine;
    line->centerBlock = centerBlock;
    line->alignCenter = alignCenter;
    line->alignRight = alignRight;
    line->leftFloat = leftFloat;
    line->rightFloat = rightFloat;
    line->leftMargin = leftMargin;
    line->rightMargin = rightMargin;
    line->y = currentY;
    void* data = nullptr;
    while (lineElements.PopFront(data)) {
        PageElement* e = static_cast<PageElement*>(data);
        if (e->height > line->height) line->height = e->height;
        line->elements.Append(data);
    }
    lines->Append(line);
}

void wxHtml::EndLineInText(DrawSurface* dc) {
    bool heldText = false;
    for (PointerListNode* n = lineElements.head; n && !heldText; n = n->next) {
        PageElement* e = static_cast<PageElement*>(n->data);
        // An item's own mark is no text: what follows it stays beside it.
        heldText = e->width > 0 && !e->IsListItem();
    }
    EndLine(dc);
    if (heldText) lineBreakPending = 1;
}

namespace {
// Block starts and left images keep their own x on a left-aligned line.
bool KeepsOwnX(PageElement* e) {
    return e->IsBlockStart() || (e->IsImage() && static_cast<ImageElement*>(e)->align == kAlignLeft);
}

// A right-floating image stands at the right margin, outside the line's flow.
bool AtRightMargin(PageElement* e) { return e->IsImage() && static_cast<ImageElement*>(e)->atRightMargin; }

// Where a left-aligned line starts. A block start or a left image keeps its
// own x; any other line starts at the margin, or further in where the layout
// began its first text or picture indented: the wrapped lines of a list item
// and the text after an item's paragraph start were wrapped early for the
// item's indent, and drawn at the margin they would stand left of the item's
// bullet. Marks of no size (a table's end, its cells' ends) say nothing of
// where their line's text began.
float LeftStart(PointerList& elements, float leftMargin) {
    bool first = true;
    for (PointerListNode* n = elements.head; n; n = n->next) {
        PageElement* e = static_cast<PageElement*>(n->data);
        if (AtRightMargin(e)) continue;
        if (first && KeepsOwnX(e)) return e->x;
        first = false;
        if (e->width > 0 || e->height > 0) return std::max(leftMargin, e->x);
    }
    return leftMargin;
}

// A link's area grows to take in everything the link draws, wherever the
// line placed it.
void CoverWithLinkArea(LinkArea* area, const PageElement* e) {
    float top = std::min(area->y, e->y);
    float bottom = std::max(area->y + area->height, e->y + e->height);
    area->y = top;
    area->height = bottom - top;
}
}  // namespace

void wxHtml::DrawLine(DrawSurface* dc, PointerList& elements) {
    if (elements.IsEmpty()) return;
    bool leftAligned = !centerBlock && !alignCenter && !alignRight;
    float start = 0, maxHeight = 0;
    if (leftAligned && layoutDone) {
        start = LeftStart(elements, leftMargin);
    } else {
        float width = 0;
        for (PointerListNode* n = elements.head; n; n = n->next) {
            PageElement* e = static_cast<PageElement*>(n->data);
            if (AtRightMargin(e)) continue;
            width += e->width;
            if (!e->IsImage() && e->height > maxHeight) maxHeight = e->height;
        }
        if (centerBlock || alignCenter) start = leftMargin + (rightMargin - leftMargin - width) * 0.5f;
        else if (alignRight) start = rightMargin - baseLeftMargin - width;
        else start = LeftStart(elements, leftMargin);
    }
    if (start < 0) start = leftMargin;

    for (PointerListNode* n = elements.head; n; n = n->next) {
        PageElement* e = static_cast<PageElement*>(n->data);
        bool inFlow = !AtRightMargin(e);
        if (inFlow) e->x = start;
        // Marks of no height (anchors, their ends) stay at the line's top,
        // where a link's area starts.
        if (!layoutDone && !e->IsImage() && e->height > 0) e->y += (maxHeight - e->height) * 0.5f;
        if (inFlow) start += e->width;
    }
    DrawPlacedLine(dc, elements);
}

void wxHtml::DrawPlacedLine(DrawSurface* dc, PointerList& elements) {
    if (elements.IsEmpty()) return;
    wxColour* savedColour = textColour;
    int savedSize = fontSize, savedBits = styleBits, savedFamily = fontFamily;
    for (PointerListNode* n = elements.head; n && tableDepth == 0; n = n->next) {
        PageElement* e = static_cast<PageElement*>(n->data);
        e->Draw(dc);
        if (!layoutDone && openLinkArea && e->height > 0) CoverWithLinkArea(openLinkArea, e);
    }

    textColour = savedColour;
    fontSize = savedSize;
    styleBits = savedBits;
    fontFamily = savedFamily;

    // The parser goes on measuring on the surface it draws the line on: the
    // current style's font comes back after the elements set theirs, in the
    // first layout and in a pass that prints the page already laid out.
    if (dc && (!layoutDone || (parseDepth != 0 && ParseSurface() == dc))) {
        dc->SetTextForeground(ToSurfaceColour(textColour));
        ApplyFont(dc);
    }
}

void wxHtml::OnPaint(wxPaintEvent&) {
    wxPaintDC windowDC(this);
    WxDrawSurface* screen = screenSurface;
    int w = 0, h = 0;
    GetClientSize(&w, &h);
    if (screen && (screen->Width() != w || screen->Height() != h)) screen->Resize(w, h);
    if (linesStale && documentText && !parseDepth && !ActiveRequestCount && !analysisMode) {
        linesStale = false;
        // What the system erased under the old toolkit before a paint: the
        // lines below redraw the rest.
        if (screen) {
            BrushDesc saved = screen->GetBackground();
            screen->SetBackground(ToSurfaceColour(backgroundColour ? backgroundColour : FindHtmlColour("white")));
            screen->Clear();
            screen->SetBackground(saved.colour, saved.style);
        }
        PaintLines();
    }
    if (screen) screen->CopyTo(windowDC);
}

void wxHtml::Refresh(bool eraseBackground, const wxRect* rect) {
    linesStale = true;
    wxPanel::Refresh(eraseBackground, rect);
}

void wxHtml::ShowDrawing() { wxPanel::Refresh(false); }

void wxHtml::PaintLines() {
    if (!surface) return;
    int newX = 0, newY = 0;
    GetViewStart(&newX, &newY);
    placeControls = (newX != scrollX || newY != scrollY || controlsUnplaced) ? 1 : 0;
    controlsUnplaced = 0;
    scrollX = newX;
    scrollY = newY;
    if (placeControls) ShowFormControls(0);
    surface->SetScrollOrigin(scrollX, scrollY);
    GetViewClientSize(&clientWidth, &clientHeight);
    backgroundDrawn = 0;

    float top = (float)(scrollY * kScrollUnitPixels);
    for (PointerListNode* n = lines->head; n; n = n->next) {
        PageLine* line = static_cast<PageLine*>(n->data);
        centerBlock = line->centerBlock;
        alignCenter = line->alignCenter;
        alignRight = line->alignRight;
        leftMargin = line->leftMargin;
        rightMargin = line->rightMargin;
        if (line->y >= top + clientHeight) break;
        // Any part of the line in sight is enough: a line taller than the
        // window stays visible after its top has scrolled away.
        if (line->y + line->height >= top) {
            fontSize = 0;
            styleBits = 0;
            textColour = nullptr;
            DrawLine(surface.get(), line->elements);
        }
    }
    if (!imageQueue.IsEmpty() || !mediaQueue.IsEmpty()) loaderTimer.Start(10, wxTIMER_CONTINUOUS);
}

wxColour* wxHtml::ColourFromText(const RefString& text) {
    if (text.Text()[0] == '#') {
        long rgb = NearestColour(strtol(text.Text() + 1, nullptr, 16));
        return SharedColour(rgb);
    }
    return FindHtmlColour(text.Text());
}

void wxHtml::DrawBackground() {
    backgroundDrawn = 1;
    if (!surface) return;
    DrawSurface* dc = surface.get();
    textColour = ColourFromText(textColorName);
    dc->SetPen(ToSurfaceColour(textColour), 1, kDrawSolid);
    dc->SetTextForeground(ToSurfaceColour(textColour));
    backgroundColour = ColourFromText(bgColorName);
    SurfaceColour bg = ToSurfaceColour(backgroundColour);
    dc->SetTextBackground(bg);
    dc->SetBrush(bg, kDrawTransparent);
    if (!backgroundURL.IsEmpty()) {
        RefString localFile;
        if (OpenURL(backgroundURL, 1, &localFile, 0, 0, 0) &&
            TileImage(dc, localFile, 0, (float)clientWidth, (float)(scrollY * kScrollUnitPixels),
                      (float)clientHeight)) {
            dc->SetBackground(bg, kDrawTransparent);
            dc->SetBackgroundMode(kDrawTransparent);
            backgroundImageFile = localFile;
            return;
        }
    }
    dc->SetBackground(bg, kDrawSolid);
    dc->SetBackgroundMode(kDrawTransparent);
    dc->Clear();
}

void wxHtml::OnSize(wxSizeEvent& event) {
    int w = 0, h = 0;
    GetClientSize(&w, &h);
    if (screenSurface) screenSurface->Resize(w, h);
    UpdateScrollbars(viewStartX, viewStartY);
    Refresh(false);
    event.Skip();
}
