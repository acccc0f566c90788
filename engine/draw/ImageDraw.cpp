/*
 * Draws images through the native wxDC behind a DrawSurface and makes reduced copies for drawing,
 * converting page floats to ints with Pixel. The draw functions return 0 without a surface or
 * image data, and 1 when the surface has no native DC.
 */
#include "engine/draw/ImageDraw.h"

#include <climits>

#include "engine/image/Image.h"
#include "platform/DrawSurface.h"
#include "platform/wx/DibRender.h"

namespace {
// Page values far outside any device still must not overflow an int.
int Pixel(float v) {
    // Written as a negated comparison so that NaN, which fails every ordering test, ends up at the
    // lower limit instead of in an undefined conversion.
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

int DrawnPixels(float v) { return Pixel(v); }

std::unique_ptr<Image> ReducedForDrawing(Image& image, float width, float height) {
    const int w = Pixel(width), h = Pixel(height);
    const std::int64_t fullW = image.Width(), fullH = image.Height();
    if (image.TransparentIndex() >= 0 || !KeepsOnlyDrawnSize(fullW, fullH, w, h)) return nullptr;
    auto copy = std::make_unique<Image>();
    copy->Create(w, h, 24, -1);
    copy->SetPictureSize(image.PictureWidth(), image.PictureHeight());
    // The same nearest pixels the scaled draw picks.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            int r = 0, g = 0, b = 0;
            // Scales the target index to the source: 1000 pixels reduced to 250 map i = 249 to
            // 996. The 64-bit sizes keep the product from overflowing, and a pixel that cannot be
            // read abandons the copy.
            if (!image.GetRGB(static_cast<int>(i * fullW / w), static_cast<int>(j * fullH / h), &r, &g, &b))
                return nullptr;
            if (!copy->SetRGB(i, j, r, g, b)) return nullptr;
        }
    return copy;
}
