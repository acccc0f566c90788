// Shows packed DIBs on toolkit device contexts (palette lookup, 1- and 4-bit
// unpacking, BGR rows, the transparent index as a mask). Only the part that
// meets the visible area is scaled, read straight from the DIB: what is kept
// between draws grows with what is shown, not with the picture's size.
#pragma once
#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>

#include "platform/Dib.h"

// The whole picture as a toolkit image; the transparent pixels carry a mask
// colour when useMask is set. An invalid image when the DIB cannot be read.
wxImage DibToWxImage(const DibPicture& picture, bool useMask);

class WxDibSurface : public DibSurface {
public:
    // originX/originY: the logical point that the caller's (0, 0) stands for
    // is (-originX, -originY); page coordinates minus the scroll origin.
    explicit WxDibSurface(wxDC& dc, int originX = 0, int originY = 0) : dc_(dc), originX_(originX), originY_(originY) {}
    int DrawDib(const DibPicture& picture, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                int srcHeight, bool useMask) override;
    // Bitmaps made by the last draws (for tests of the once-only conversion).
    static long ConversionCount();
    static long BitmapCount();
    static long LastPieceWidth();
    static long LastPieceHeight();

private:
    wxDC& dc_;
    int originX_, originY_;
};
