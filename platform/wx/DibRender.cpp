#include "platform/wx/DibRender.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {
long g_conversions = 0;
long g_bitmaps = 0;
long g_lastPieceWidth = 0, g_lastPieceHeight = 0;

struct PieceKey {
    std::int64_t x, y, w, h;
    int sx, sy, sw, sh;
    std::int64_t vx, vy, vw, vh;
    bool operator==(const PieceKey&) const = default;
};

class WxDibRendering : public DibRendering {
public:
    wxImage image;
    bool masked = false;
    bool haveFull = false;
    wxBitmap full;
    bool havePiece = false;
    PieceKey pieceKey{};
    wxBitmap piece;
};

// One colour channel of a 16- or 32-bit pixel. The shift and range are
// worked out once per picture, not for every pixel.
class MaskChannel {
public:
    explicit MaskChannel(std::uint32_t mask) : mask_(mask) {
        if (!mask) return;
        while (!(mask & 1)) {
            mask >>= 1;
            ++shift_;
        }
        max_ = mask;
    }
    std::uint8_t Scale(std::uint32_t pixel) const {
        if (!max_) return 0;
        std::uint32_t v = (pixel & mask_) >> shift_;
        return static_cast<std::uint8_t>((v * 255 + max_ / 2) / max_);
    }

private:
    std::uint32_t mask_;
    unsigned shift_ = 0;
    std::uint32_t max_ = 0;
};
}  // namespace

wxImage DibToWxImage(const DibPicture& picture, bool useMask) {
    if (!picture.dib) return wxImage();
    DibInfoHeader h = DibGetHeader(picture.dib);
    int bits = h.bitCount;
    if (!DibSizeAcceptable(h.width, h.height) || h.height < 0) return wxImage();
    if (h.compression != kDibRgb && h.compression != kDibBitfields) return wxImage();
    const int w = h.width, ht = h.height;
    const std::int64_t stride = DibRowBytes(w, bits);
    const std::uint8_t* rows = picture.dib + DibPixelOffset(h);

    wxImage image(w, ht, false);
    if (!image.IsOk()) return image;
    unsigned char* out = image.GetData();

    if (bits <= 8) {
        std::uint32_t count = DibColourCount(h);
        DibRgb lut[256];
        const std::uint8_t* table = picture.dib + h.size;
        for (std::uint32_t i = 0; i < 256; ++i) {
            if (i >= count) {
                lut[i] = DibRgb{};
            } else if (picture.palette) {
                // The table holds indices into the image's palette.
                int p = table[i * 2] | table[i * 2 + 1] << 8;
                lut[i] = p < picture.palette->Count() ? picture.palette->Entry(p) : DibRgb{};
            } else {
                lut[i] = DibRgb{table[i * 4 + 2], table[i * 4 + 1], table[i * 4]};
            }
        }
        int t = picture.transparentIndex;
        bool mask = useMask && t >= 0 && t < 256;
        DibRgb maskColour{};
        if (mask) {
            // A colour no other index shows, so the mask hides only the
            // transparent pixels.
            std::set<std::uint32_t> used;
            for (int i = 0; i < 256; ++i)
                if (i != t) used.insert(static_cast<std::uint32_t>(lut[i].red) << 16 | lut[i].green << 8 | lut[i].blue);
            std::uint32_t c = 0x010203;
            while (used.count(c)) ++c;
            maskColour = DibRgb{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                static_cast<std::uint8_t>(c)};
            lut[t] = maskColour;
        }
        const int perByte = 8 / bits;
        const int indexMask = (1 << bits) - 1;
        for (int y = 0; y < ht; ++y) {
            const std::uint8_t* src = rows + static_cast<std::int64_t>(ht - 1 - y) * stride;
            unsigned char* dst = out + static_cast<std::int64_t>(y) * w * 3;
            if (bits == 8) {
                for (int x = 0; x < w; ++x) {
                    const DibRgb& c = lut[src[x]];
                    dst[0] = c.red;
                    dst[1] = c.green;
                    dst[2] = c.blue;
                    dst += 3;
                }
            } else {
                for (int x = 0; x < w; ++x) {
                    int shift = 8 - bits * (x % perByte + 1);
                    const DibRgb& c = lut[(src[x / perByte] >> shift) & indexMask];
                    dst[0] = c.red;
                    dst[1] = c.green;
                    dst[2] = c.blue;
                    dst += 3;
                }
            }
        }
        if (mask) image.SetMaskColour(maskColour.red, maskColour.green, maskColour.blue);
        return image;
    }

    std::uint32_t rMask = 0, gMask = 0, bMask = 0;
    if (bits == 16) {
        rMask = 0x7C00;
        gMask = 0x03E0;
        bMask = 0x001F;
    } else if (bits == 32) {
        rMask = 0xFF0000;
        gMask = 0xFF00;
        bMask = 0xFF;
    }
    if (h.compression == kDibBitfields) {
        const std::uint8_t* m = picture.dib + h.size + DibColourCount(h) * 4;
        std::memcpy(&rMask, m, 4);
        std::memcpy(&gMask, m + 4, 4);
        std::memcpy(&bMask, m + 8, 4);
    }
    const MaskChannel red(rMask), green(gMask), blue(bMask);
    for (int y = 0; y < ht; ++y) {
        const std::uint8_t* src = rows + static_cast<std::int64_t>(ht - 1 - y) * stride;
        unsigned char* dst = out + static_cast<std::int64_t>(y) * w * 3;
        if (bits == 24) {
            for (int x = 0; x < w; ++x) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
                src += 3;
                dst += 3;
            }
        } else {
            for (int x = 0; x < w; ++x) {
                std::uint32_t v = bits == 16 ? static_cast<std::uint32_t>(src[0] | src[1] << 8)
                                             : static_cast<std::uint32_t>(src[0] | src[1] << 8 | src[2] << 16 |
                                                                          static_cast<std::uint32_t>(src[3]) << 24);
                src += bits / 8;
                dst[0] = red.Scale(v);
                dst[1] = green.Scale(v);
                dst[2] = blue.Scale(v);
                dst += 3;
            }
        }
    }
    return image;
}

long WxDibSurface::ConversionCount() { return g_conversions; }
long WxDibSurface::BitmapCount() { return g_bitmaps; }
long WxDibSurface::LastPieceWidth() { return g_lastPieceWidth; }
long WxDibSurface::LastPieceHeight() { return g_lastPieceHeight; }

int WxDibSurface::DrawDib(const DibPicture& picture, int x, int y, int width, int height, int srcX, int srcY,
                          int srcWidth, int srcHeight, bool useMask) {
    if (!picture.dib || width <= 0 || height <= 0) return 0;
    DibInfoHeader hdr = DibGetHeader(picture.dib);
    const int imageW = hdr.width, imageH = hdr.height;
    // The source rectangle must lie within the picture.
    if (srcX < 0 || srcY < 0 || srcWidth <= 0 || srcHeight <= 0) return 0;
    if (static_cast<std::int64_t>(srcX) + srcWidth > imageW || static_cast<std::int64_t>(srcY) + srcHeight > imageH)
        return 0;

    std::unique_ptr<DibRendering> local;
    std::unique_ptr<DibRendering>& slot = picture.cache ? *picture.cache : local;
    auto* rendering = dynamic_cast<WxDibRendering*>(slot.get());
    if (!rendering || rendering->masked != useMask) {
        auto fresh = std::make_unique<WxDibRendering>();
        fresh->image = DibToWxImage(picture, useMask);
        fresh->masked = useMask;
        ++g_conversions;
        rendering = fresh.get();
        slot = std::move(fresh);
    }
    if (!rendering->image.IsOk()) return 0;

    const std::int64_t dx = static_cast<std::int64_t>(x) - originX_;
    const std::int64_t dy = static_cast<std::int64_t>(y) - originY_;

    // The visible part of the target in logical coordinates: the clipping
    // box, or the whole device.
    wxCoord cx = 0, cy = 0, cw = 0, ch = 0;
    dc_.GetClippingBox(&cx, &cy, &cw, &ch);
    if (cw <= 0 || ch <= 0) {
        int devW = 0, devH = 0;
        dc_.GetSize(&devW, &devH);
        cx = dc_.DeviceToLogicalX(0);
        cy = dc_.DeviceToLogicalY(0);
        cw = dc_.DeviceToLogicalXRel(devW);
        ch = dc_.DeviceToLogicalYRel(devH);
    }
    std::int64_t vx0 = std::max<std::int64_t>(dx, cx), vy0 = std::max<std::int64_t>(dy, cy);
    std::int64_t vx1 = std::min<std::int64_t>(dx + width, static_cast<std::int64_t>(cx) + cw);
    std::int64_t vy1 = std::min<std::int64_t>(dy + height, static_cast<std::int64_t>(cy) + ch);
    if (vx0 >= vx1 || vy0 >= vy1) return 1;

    const bool whole = width == imageW && height == imageH && srcX == 0 && srcY == 0 && srcWidth == imageW &&
                       srcHeight == imageH;
    // An unscaled picture of modest size is kept as one bitmap (tiles and
    // repaints reuse it); anything else is made only where it is visible.
    constexpr std::int64_t kWholeBitmapPixels = 4 * 1024 * 1024;
    if (whole && static_cast<std::int64_t>(imageW) * imageH <= kWholeBitmapPixels) {
        if (!rendering->haveFull) {
            rendering->full = wxBitmap(rendering->image);
            rendering->haveFull = true;
            ++g_bitmaps;
        }
        g_lastPieceWidth = imageW;
        g_lastPieceHeight = imageH;
        dc_.DrawBitmap(rendering->full, static_cast<wxCoord>(dx), static_cast<wxCoord>(dy), useMask);
        return 1;
    }

    PieceKey key{dx, dy, width, height, srcX, srcY, srcWidth, srcHeight, vx0, vy0, vx1 - vx0, vy1 - vy0};
    if (!rendering->havePiece || !(rendering->pieceKey == key)) {
        const int pw = static_cast<int>(vx1 - vx0), ph = static_cast<int>(vy1 - vy0);
        wxImage piece(pw, ph, false);
        if (!piece.IsOk()) return 0;
        const unsigned char* src = rendering->image.GetData();
        unsigned char* out = piece.GetData();
        std::vector<int> columns(static_cast<std::size_t>(pw));
        for (int i = 0; i < pw; ++i)
            columns[static_cast<std::size_t>(i)] =
                srcX + static_cast<int>(((vx0 + i - dx) * srcWidth) / width);
        for (int j = 0; j < ph; ++j) {
            int sy = srcY + static_cast<int>(((vy0 + j - dy) * srcHeight) / height);
            const unsigned char* srow = src + static_cast<std::int64_t>(sy) * imageW * 3;
            unsigned char* drow = out + static_cast<std::int64_t>(j) * pw * 3;
            for (int i = 0; i < pw; ++i) {
                const unsigned char* p = srow + static_cast<std::int64_t>(columns[static_cast<std::size_t>(i)]) * 3;
                drow[0] = p[0];
                drow[1] = p[1];
                drow[2] = p[2];
                drow += 3;
            }
        }
        if (rendering->image.HasMask())
            piece.SetMaskColour(rendering->image.GetMaskRed(), rendering->image.GetMaskGreen(),
                                rendering->image.GetMaskBlue());
        rendering->piece = wxBitmap(piece);
        ++g_bitmaps;
        rendering->pieceKey = key;
        rendering->havePiece = true;
        g_lastPieceWidth = pw;
        g_lastPieceHeight = ph;
    }
    dc_.DrawBitmap(rendering->piece, static_cast<wxCoord>(vx0), static_cast<wxCoord>(vy0), useMask);
    return 1;
}
