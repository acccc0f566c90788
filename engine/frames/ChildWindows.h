// Frames and form controls are child windows of the view. Only the first
// layout of a page on the view's own surface makes them; a later pass over
// the same page (printing) keeps the tags and lays out room, nothing more.
#pragma once

#include "engine/view/wxHtml.h"
#include "platform/DrawSurface.h"

inline bool MakesChildWindows(wxHtml& view, DrawSurface* dc) {
    return !view.layoutDone && dc && dc == view.GetDrawSurface() && !dc->IsPrinter();
}
