/*
 * Snapshots the view's text style when an element is made, and later builds a font from it and
 * hit-tests the element's box.
 */
#include "engine/elements/PageElement.h"

#include "engine/view/wxHtml.h"
#include "platform/DrawSurface.h"

PageElement::PageElement(wxHtml* v, float px, float py, float w, float h)
    : x(px),
      y(py),
      width(w),
      height(h),
      view(v),
      colour(v->textColour),
      fontSize(v->fontSize),
      family(v->fontFamily),
      styleBits(v->styleBits),
      rawText(v->rawText ? 1 : 0),
      preformatted(v->preformatted ? 1 : 0) {}

PageElement::~PageElement() = default;

void PageElement::SelectFont(DrawSurface* dc) const {
    int fam = (styleBits & kStyleTeletype) ? kFontModern : family;
    // Without its bit, the style (like the weight below) is the view's at call time, not at
    // construction.
    int sty = (styleBits & kStyleItalic) ? kFontItalic : view->fontStyle;
    int wgt = (styleBits & kStyleBold) ? kFontBold : view->fontWeight;
    dc->SetFont(FontDesc(fontSize, fam, sty, wgt, (styleBits & kStyleUnderline) != 0));
}

int PageElement::HitTest(float px, float py, float lineHeight) const {
    // At x 10, width 5 takes px 10 to 14 and width 0 takes none.
    return px >= x && px <= x + width - 1 && py >= y && py <= y + lineHeight ? 1 : 0;
}
