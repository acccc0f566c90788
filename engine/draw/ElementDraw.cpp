// How each kind of page element draws itself. Anchors and images also do the
// once-per-page bookkeeping of link areas and background loads here, because
// the first drawing is the first moment their final position is known.
#include <wx/window.h>

#include <algorithm>

#include "engine/draw/SurfaceColours.h"
#include "engine/elements/Elements.h"
#include "engine/forms/FormWindows.h"
#include "engine/links/LinkArea.h"
#include "engine/view/wxHtml.h"
#include "platform/DrawSurface.h"

// The view remembers the colour and font last set on the surface, and the surface is told about
// differences alone. Whoever changes the surface's text colour or font elsewhere must keep these
// view fields in step, or later elements will skip a change they need.
void PageElement::Draw(DrawSurface* dc) {
    if (!view->backgroundDrawn && !view->analysisMode) view->DrawBackground();
    if (colour != view->textColour) dc->SetTextForeground(ToSurfaceColour(colour));
    // The comparison has to come before the fields are overwritten below, or a font change would
    // go unnoticed.
    if (fontSize != view->fontSize || styleBits != view->styleBits || family != view->fontFamily) SelectFont(dc);
    view->textColour = colour;
    view->fontSize = fontSize;
    view->styleBits = styleBits;
    view->fontFamily = family;
}

void TextElement::Draw(DrawSurface* dc) {
    if (view->suppressDrawing) return;
    if (!view->analysisMode) PageElement::Draw(dc);
    dc->DrawText(text.Text(), text.Length(), x, y);
    if (styleBits & kStyleStrike) {
        // The strike line lies two thirds of the way down: a height of 18 puts it 12 below y.
        float h = height * 0.6666667f;
        dc->SetPen(ToSurfaceColour(colour), 1, kDrawSolid);
        dc->DrawLine(x, y + h, x + width, y + h);
    }
}

void AnchorElement::Draw(DrawSurface* dc) {
    if (!view->suppressDrawing) PageElement::Draw(dc);
    // Suppressed drawing still reaches this point, so link areas are recorded even when nothing is
    // painted. Once layoutDone is set, repaints stop here and add no duplicates.
    if (view->layoutDone) return;
    LinkArea* area = new LinkArea;
    area->isName = isName;
    area->isMap = 0;
    area->href = href;
    area->target = target;
    area->x = x;
    area->y = y;
    area->anchor = this;
    view->linkAreas.Append(area);
    linkArea = area;
    // While this is set, images drawn inside the link enlarge this area. AnchorEndElement fills in
    // the width, settles the height and resets the pointer.
    view->openLinkArea = area;
}

void AnchorEndElement::Draw(DrawSurface* dc) {
    if (!view->suppressDrawing) PageElement::Draw(dc);
    void* last = nullptr;
    if (view->layoutDone || !view->linkAreas.Last(last)) return;
    // The last area is the one the anchor appended, because an image inside an open link extends
    // that area and does not append its own.
    LinkArea* area = static_cast<LinkArea*>(last);
    view->openLinkArea = nullptr;
    float textHeight = 0;
    dc->GetTextExtent("X", 1, nullptr, &textHeight);
    area->width = x - area->x;
    // At least a line of text high, and all that the link drew.
    area->height = std::max({area->height, textHeight, linkHeight});
}

void ImageElement::Draw(DrawSurface* dc) {
    if (!view->suppressDrawing) PageElement::Draw(dc);
    if (!view->layoutDone) {
        if (LinkArea* area = view->openLinkArea) {
            area->isMap = isMap;
            area->useMap = useMap;
            area->height = std::max(area->height, y + height - area->y);
        } else if (!useMap.IsEmpty()) {
            LinkArea* area = new LinkArea;
            area->href = useMap;
            area->useMap = useMap;
            area->x = x;
            area->y = y;
            area->width = width;
            area->height = height;
            view->linkAreas.Append(area);
        }
    }
    // The image and the video each wait in their own queue for the box.
    auto queueAtBox = [this](PointerList& queue, RefString PendingLoad::*url, const RefString& value) {
        PendingLoad* load = new PendingLoad;
        load->*url = value;
        load->x = x;
        load->y = y;
        load->width = width;
        load->height = height;
        queue.Append(load);
    };
    // A printing pass queues nothing: the loader draws on the window. The
    // print takes the picture the window shows from the image cache.
    if (dc->IsPrinter()) {
        if (!view->suppressDrawing && !src.IsEmpty()) view->DrawCachedImage(dc, src, x, y, width, height);
        return;
    }
    if (!src.IsEmpty() && !view->analysisMode && !view->IsQueuedAt(src, x, y))
        queueAtBox(view->imageQueue, &PendingLoad::imageURL, src);
    if (!view->layoutDone && !dynSrc.IsEmpty() && !view->analysisMode && !view->IsQueuedAt(dynSrc, x, y))
        queueAtBox(view->mediaQueue, &PendingLoad::videoURL, dynSrc);
}

void NumberedItemElement::Draw(DrawSurface* dc) {
    if (view->suppressDrawing) return;
    PageElement::Draw(dc);
    dc->DrawText(label.Text(), label.Length(), x, y);
}

void BulletItemElement::Draw(DrawSurface* dc) {
    if (view->suppressDrawing) return;
    PageElement::Draw(dc);
    // The colour database is asked once, not for every bullet of every paint.
    static const SurfaceColour kBullet = NamedSurfaceColour("RED");
    dc->SetPen(kBullet, 1, kDrawSolid);
    dc->DrawEllipse(x, y + 5, 4, 4);
    // Puts the pen back to the element's own colour, so that red does not carry over to whatever
    // draws next.
    dc->SetPen(ToSurfaceColour(colour), 1, kDrawSolid);
}

void RuleElement::Draw(DrawSurface* dc) {
    if (view->suppressDrawing) return;
    PageElement::Draw(dc);
    static const SurfaceColour kShadow = NamedSurfaceColour("DARK GREY");
    const SurfaceColour light(240, 240, 240);
    dc->SetPen(kShadow, 1, kDrawSolid);
    dc->DrawLine(x, y, x + width, y);
    if (height <= 2) {
        // A thin groove: its light edge is a line of a pixel.
        dc->DrawLine(x, y, x, y + 3);
        dc->SetPen(light, (int)height - 1, kDrawSolid);
        dc->DrawLine(x + 1, y + 2, x + width, y + 2);
        dc->DrawLine(x + width, y + 2, x + width, y - 1);
    } else {
        // A thick rule fills the height the layout gave it below its top.
        // A pen that wide would paint a band centred on the top, with round
        // ends, over the line above and past the margins.
        dc->DrawLine(x, y, x, y + height - 1);
        BrushDesc brush = dc->GetBrush();
        dc->SetPen(light, 1, kDrawTransparent);
        dc->SetBrush(light, kDrawSolid);
        dc->DrawRectangle(x + 1, y + 1, width, height - 1);
        dc->SetBrush(brush.colour, brush.style);
    }
    dc->SetPen(ToSurfaceColour(colour), 1, kDrawSolid);
}

void LineBreakElement::Draw(DrawSurface* dc) {
    // Nothing visible is drawn, but the base call still brings the surface's colour and font up to
    // this element's.
    if (!view->suppressDrawing) PageElement::Draw(dc);
}

void ParagraphElement::Draw(DrawSurface* dc) {
    if (!view->suppressDrawing) PageElement::Draw(dc);
}

void ParagraphEndElement::Draw(DrawSurface* dc) {
    if (!view->suppressDrawing) PageElement::Draw(dc);
}

namespace {
void PlaceControl(wxHtml* view, FormControl* control, float x, float y, float width, float height) {
    if (!control || !view->placeControls) return;
    PlaceFormControl(view, control,
                     ControlBox{(int)(x - kScrollUnitPixels * view->scrollX),
                                (int)(y - kScrollUnitPixels * view->scrollY), (int)width, (int)height});
}
}  // namespace

void FormControlElement::Draw(DrawSurface* dc) {
    if (view->suppressDrawing) return;
    PageElement::Draw(dc);
    // A printed page has no windows: the control's outline stands for it.
    if (dc->IsPrinter()) {
        dc->SetPen(ToSurfaceColour(colour), 1, kDrawSolid);
        // The transparent brush leaves what is already drawn inside the outline visible.
        dc->SetBrush(SurfaceColour(255, 255, 255), kDrawTransparent);
        dc->DrawRectangle(x, y, width, height);
        return;
    }
    PlaceControl(view, control, x, y, width, height);
}

void HiddenControlElement::Draw(DrawSurface* dc) {
    if (!view->suppressDrawing) PageElement::Draw(dc);
}
