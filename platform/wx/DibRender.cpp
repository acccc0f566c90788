/*
 * Draws packed DIB pictures on a wx device context and converts them to toolkit images.
 * DibRowReader decodes chosen columns of one row into RGB; DibToWxImage asks it for the full
 * picture, while DrawDib either draws such a full image or builds just the visible part at its
 * target size. The bitmaps go into the picture's cache slot when it has one, so repeating a draw
 * with the same geometry decodes nothing. The counters are shared by all surfaces.
 */
#include "platform/wx/DibRender.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace {
// A conversion is counted for each new rendering, even when the picture proves unreadable; a
// bitmap is counted only when one is built. The last piece size is left as it was when a kept
// piece is reused.
long g_conversions = 0;
long g_bitmaps = 0;
long g_lastPieceWidth = 0, g_lastPieceHeight = 0;

// Everything the pixels of a piece depend on besides the picture and the mask: target, source and
// visible rectangle. Scrolling by a single pixel already changes the key and causes a new piece.
struct PieceKey {
    std::int64_t x, y, w, h;
    int sx, sy, sw, sh;
    std::int64_t vx, vy, vw, vh;
    bool operator==(const PieceKey&) const = default;
};

// What is kept between draws: bitmaps only. The picture's pixels are read
// from the DIB itself when a bitmap is made, so no full-size copy of a
// picture stays beside it.
class WxDibRendering : public DibRendering {
public:
    // A false value is kept too, so a cached picture that cannot be decoded is not examined again
    // at each draw.
    bool readable = false;
    // The useMask value the bitmaps were made for, not whether the picture has a transparent
    // colour.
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
        // A zero mask would shift forever below; max_ stays 0 and Scale then gives 0. For the mask
        // 0x7C00 the loop ends with shift_ 10 and max_ 31.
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
        // Adding half the range rounds to the nearest value: with max_ 31, 16 becomes (4080 + 15)
        // / 31 = 132, and 31 becomes 255.
        return static_cast<std::uint8_t>((v * 255 + max_ / 2) / max_);
    }

private:
    std::uint32_t mask_;
    unsigned shift_ = 0;
    std::uint32_t max_ = 0;
};

// Reads rows of a packed DIB as RGB triples, top row first: the palette
// lookup, unpacking and channel masks are worked out once, and only the
// columns asked for are converted, so a picture drawn far smaller than it
// is costs only what is drawn.
class DibRowReader {
public:
    // Leaves ok_ false on every early refusal, so callers must ask Ok before reading rows. The
    // reader keeps a pointer into the DIB, which has to outlive it.
    DibRowReader(const DibPicture& picture, bool useMask) {
        if (!picture.dib) return;
        DibInfoHeader h = DibGetHeader(picture.dib);
        bits_ = h.bitCount;
        // ReadRow counts rows from the bottom up, so a negative height is refused.
        if (!DibSizeAcceptable(h.width, h.height) || h.height < 0) return;
        if (h.compression != kDibRgb && h.compression != kDibBitfields) return;
        width_ = h.width;
        height_ = h.height;
        stride_ = DibRowBytes(width_, bits_);
        rows_ = picture.dib + DibPixelOffset(h);
        if (bits_ <= 8) {
            std::uint32_t count = DibColourCount(h);
            const std::uint8_t* table = picture.dib + h.size;
            for (std::uint32_t i = 0; i < 256; ++i) {
                // All 256 places are filled, so a pixel value beyond the colour table gets the
                // default colour instead of reading past the table.
                if (i >= count) {
                    lut_[i] = DibRgb{};
                } else if (picture.palette) {
                    // The table holds indices into the image's palette.
                    int p = table[i * 2] | table[i * 2 + 1] << 8;
                    lut_[i] = p < picture.palette->Count() ? picture.palette->Entry(p) : DibRgb{};
                } else {
                    // Table entries are four bytes, stored blue, green, red.
                    lut_[i] = DibRgb{table[i * 4 + 2], table[i * 4 + 1], table[i * 4]};
                }
            }
            int t = picture.transparentIndex;
            masked_ = useMask && t >= 0 && t < 256;
            if (masked_) {
                // A colour no other index shows, so the mask hides only the
                // transparent pixels.
                std::set<std::uint32_t> used;
                for (int i = 0; i < 256; ++i)
                    if (i != t)
                        used.insert(static_cast<std::uint32_t>(lut_[i].red) << 16 | lut_[i].green << 8 | lut_[i].blue);
                // At most 255 other colours are in use, so the search ends soon: if 0x010203 is
                // taken, 0x010204 is tried next. Putting the result into the lookup table makes
                // ReadRow write it for transparent pixels with no test per pixel.
                std::uint32_t c = 0x010203;
                while (used.count(c)) ++c;
                maskColour_ = DibRgb{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                     static_cast<std::uint8_t>(c)};
                lut_[t] = maskColour_;
            }
            ok_ = true;
            return;
        }
        std::uint32_t rMask = 0, gMask = 0, bMask = 0;
        if (bits_ == 16) {
            rMask = 0x7C00;
            gMask = 0x03E0;
            bMask = 0x001F;
        } else if (bits_ == 32) {
            rMask = 0xFF0000;
            gMask = 0xFF00;
            bMask = 0xFF;
        }
        if (h.compression == kDibBitfields) {
            // The three masks follow the header and colour table and replace the defaults above.
            // They are copied bytewise because the address need not be aligned.
            const std::uint8_t* m = picture.dib + h.size + DibColourCount(h) * 4;
            std::memcpy(&rMask, m, 4);
            std::memcpy(&gMask, m + 4, 4);
            std::memcpy(&bMask, m + 8, 4);
        }
        red_ = MaskChannel(rMask);
        green_ = MaskChannel(gMask);
        blue_ = MaskChannel(bMask);
        ok_ = true;
    }
    bool Ok() const { return ok_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Masked() const { return masked_; }
    const DibRgb& MaskColour() const { return maskColour_; }

    // The pixels of row y at the given columns (each within the width).
    void ReadRow(int y, const int* columns, int count, unsigned char* dst) const {
        // The bottom row is stored first: in a picture 100 rows high, y = 0 reads stored row 99.
        const std::uint8_t* src = rows_ + static_cast<std::int64_t>(height_ - 1 - y) * stride_;
        for (int i = 0; i < count; ++i) {
            const int x = columns[i];
            if (bits_ <= 8) {
                const int perByte = 8 / bits_;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 uses byte 1 with
                // shift 4, and x = 3 the same byte with shift 0.
                const int shift = 8 - bits_ * (x % perByte + 1);
                const DibRgb& c = lut_[(src[x / perByte] >> shift) & ((1 << bits_) - 1)];
                dst[0] = c.red;
                dst[1] = c.green;
                dst[2] = c.blue;
            } else if (bits_ == 24) {
                const std::uint8_t* p = src + static_cast<std::int64_t>(x) * 3;
                dst[0] = p[2];
                dst[1] = p[1];
                dst[2] = p[0];
            } else {
                const std::uint8_t* p = src + static_cast<std::int64_t>(x) * (bits_ / 8);
                // Pixels are put together from little-endian bytes; the top byte is made unsigned
                // first so that shifting it by 24 cannot run into a sign bit.
                std::uint32_t v = bits_ == 16 ? static_cast<std::uint32_t>(p[0] | p[1] << 8)
                                              : static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16 |
                                                                           static_cast<std::uint32_t>(p[3]) << 24);
                dst[0] = red_.Scale(v);
                dst[1] = green_.Scale(v);
                dst[2] = blue_.Scale(v);
            }
            dst += 3;
        }
    }

private:
    bool ok_ = false;
    int bits_ = 0, width_ = 0, height_ = 0;
    std::int64_t stride_ = 0;
    const std::uint8_t* rows_ = nullptr;
    DibRgb lut_[256];
    bool masked_ = false;
    DibRgb maskColour_{};
    MaskChannel red_{0}, green_{0}, blue_{0};
};

// The given columns of every row as a toolkit image, the mask colour set.
wxImage ReadImage(const DibRowReader& reader, const std::vector<int>& columns) {
    const int w = static_cast<int>(columns.size()), ht = reader.Height();
    // The image memory is not cleared, since ReadRow fills every pixel.
    wxImage image(w, ht, false);
    if (!image.IsOk()) return image;
    for (int y = 0; y < ht; ++y)
        reader.ReadRow(y, columns.data(), w, image.GetData() + static_cast<std::int64_t>(y) * w * 3);
    if (reader.Masked()) image.SetMaskColour(reader.MaskColour().red, reader.MaskColour().green, reader.MaskColour().blue);
    return image;
}

std::vector<int> AllColumns(int width) {
    std::vector<int> columns(static_cast<std::size_t>(width));
    for (int i = 0; i < width; ++i) columns[static_cast<std::size_t>(i)] = i;
    return columns;
}
}  // namespace

wxImage DibToWxImage(const DibPicture& picture, bool useMask) {
    DibRowReader reader(picture, useMask);
    if (!reader.Ok()) return wxImage();
    return ReadImage(reader, AllColumns(reader.Width()));
}

long WxDibSurface::ConversionCount() { return g_conversions; }
long WxDibSurface::BitmapCount() { return g_bitmaps; }
long WxDibSurface::LastPieceWidth() { return g_lastPieceWidth; }
long WxDibSurface::LastPieceHeight() { return g_lastPieceHeight; }

// Returns 1 when the picture was drawn or no part of it is visible, and 0 for bad arguments, an
// unreadable picture or an image that could not be made.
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
    // Without a cache the rendering lives in local and goes when the call returns; the rest of the
    // method works the same either way.
    std::unique_ptr<DibRendering>& slot = picture.cache ? *picture.cache : local;
    auto* rendering = dynamic_cast<WxDibRendering*>(slot.get());
    // The cast gives null for an empty slot or another kind of rendering. A changed useMask also
    // replaces the rendering, dropping both of its bitmaps, as their mask would no longer fit.
    if (!rendering || rendering->masked != useMask) {
        auto fresh = std::make_unique<WxDibRendering>();
        fresh->readable = DibRowReader(picture, useMask).Ok();
        fresh->masked = useMask;
        ++g_conversions;
        rendering = fresh.get();
        slot = std::move(fresh);
    }
    if (!rendering->readable) return 0;

    const std::int64_t dx = static_cast<std::int64_t>(x) - originX_;
    const std::int64_t dy = static_cast<std::int64_t>(y) - originY_;

    // The visible part of the target in logical coordinates: the clipping
    // box, or the whole device.
    wxCoord cx = 0, cy = 0, cw = 0, ch = 0;
    dc_.GetClippingBox(&cx, &cy, &cw, &ch);
    // An empty clipping box is taken to mean that no clipping is set.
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
    // The limit is 4194304 pixels, so a 2048 by 2048 picture is still kept whole.
    if (whole && static_cast<std::int64_t>(imageW) * imageH <= kWholeBitmapPixels) {
        if (!rendering->haveFull) {
            wxImage image = DibToWxImage(picture, useMask);
            if (!image.IsOk()) return 0;
            rendering->full = wxBitmap(image);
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
        const DibRowReader reader(picture, useMask);
        if (!reader.Ok()) return 0;
        std::vector<int> columns(static_cast<std::size_t>(pw));
        // Each target column takes one source column, rounded down. With srcX 10, srcWidth 100 and
        // width 50, offset 5 reads column 20 and the last offset, 49, column 108. Offsets stay
        // below width, so the result stays inside the source rectangle, as ReadRow requires.
        for (int i = 0; i < pw; ++i)
            columns[static_cast<std::size_t>(i)] =
                srcX + static_cast<int>(((vx0 + i - dx) * srcWidth) / width);
        for (int j = 0; j < ph; ++j) {
            int sy = srcY + static_cast<int>(((vy0 + j - dy) * srcHeight) / height);
            reader.ReadRow(sy, columns.data(), pw, piece.GetData() + static_cast<std::int64_t>(j) * pw * 3);
        }
        if (reader.Masked())
            piece.SetMaskColour(reader.MaskColour().red, reader.MaskColour().green, reader.MaskColour().blue);
        rendering->piece = wxBitmap(piece);
        ++g_bitmaps;
        // The key is set only after the new bitmap is in place; the early returns above leave the
        // former piece and its key matching.
        rendering->pieceKey = key;
        rendering->havePiece = true;
        g_lastPieceWidth = pw;
        g_lastPieceHeight = ph;
    }
    // The piece starts at the visible corner, not at the picture's own corner dx, dy.
    dc_.DrawBitmap(rendering->piece, static_cast<wxCoord>(vx0), static_cast<wxCoord>(vy0), useMask);
    return 1;
}
