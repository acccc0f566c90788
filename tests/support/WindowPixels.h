// The pixels of a view's back buffer (what its window shows), read at once.
#pragma once

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "engine/view/wxHtml.h"
#include "platform/wx/WxDrawSurface.h"

namespace testsupport {

inline wxImage WindowPixels(wxHtml* view) {
    WxDrawSurface* surface = view ? view->GetScreenSurface() : nullptr;
    if (!surface) return wxImage();
    wxBitmap bitmap(surface->Width(), surface->Height(), 24);
    {
        wxMemoryDC dc(bitmap);
        surface->CopyTo(dc);
    }
    return bitmap.ConvertToImage();
}

}  // namespace testsupport
