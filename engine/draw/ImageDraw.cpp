#include "engine/draw/ImageDraw.h"

#include <climits>

#include "engine/image/Image.h"
#include "platform/DrawSurface.h"
#include "platform/wx/DibRender.h"

namespace {
// Page values far outside any device still must not overflow an int.
int Pixel(float v) {
    if (!(v > -1e9f)) return -1000000000;
    if (v > 1e9f) return 1000000000;
    return static_cast<int>(v);
}
}  // namespace

int StretchDrawImage(DrawSurface* dc, DibImage& image, float x, float y, float width, float height) {
    if (!dc || !image.GetDib()) return 0;
    wxDC* native = dc->NativeDC();
    if (!native) return 1;
    WxDibSurface surface(*native);
    return image.StretchDraw(&surface, Pixel(x), Pixel(y), Pixel(width), Pixel(height), 0, 0, image.Width(),
                             image.Height());
}

int DrawImageAt(DrawSurface* dc, DibImage& image, float x, float y) {
    if (!dc || !image.GetDib()) return 0;
    wxDC* native = dc->NativeDC();
    if (!native) return 1;
    WxDibSurface surface(*native);
    return image.Draw(&surface, Pixel(x), Pixel(y), -1, -1, 0, 0);
}
