/*
 * Builds small DIBs in memory, turns them into wx images or draws them on an off-screen canvas,
 * and checks single pixels of the result. The usual path is CreateDib, DibSetUsage where a palette
 * is wanted, pixels written by hand, then a DibPicture that joins the DIB with its palette,
 * transparent index and optional cache slot. DibToWxImage shows the colour decoding alone, while
 * WxDibSurface adds scaling, clipping, masking and reuse of earlier work. The conversion and
 * bitmap counters belong to the class and not to one surface, so a test compares them with a value
 * taken beforehand. Each test frees its own Dib after the last draw that uses it.
 */
#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include <cstring>

#include "platform/wx/DibRender.h"

namespace {

// A 24-bit bitmap with a DC that draws on it. The bitmap is declared before the DC so that it is
// destroyed after it, and is never gone while still selected.
struct Canvas {
    wxBitmap bitmap;
    wxMemoryDC dc;
    Canvas(int w, int h, wxColour background) : bitmap(w, h, 24) {
        dc.SelectObject(bitmap);
        dc.SetBackground(wxBrush(background));
        dc.Clear();
    }
    // The bitmap is taken out of the DC while it is converted, since wx does not promise correct
    // access to a bitmap that is still selected. Selecting it again lets the caller go on drawing
    // through the same DC.
    wxColour At(int x, int y) {
        dc.SelectObject(wxNullBitmap);
        wxImage image = bitmap.ConvertToImage();
        dc.SelectObject(bitmap);
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }
};

// Sets pixel (x, pictureRow) of an 8-bit DIB; rows are stored bottom-up.
void Put8(Dib dib, int x, int pictureRow, std::uint8_t v) {
    // In a DIB 4 rows high, picture row 0 is stored row 4 - 1 - 0 = 3, so its bytes start at three
    // times the row size. The row size comes from DibRowBytes because it includes padding and can
    // exceed the width.
    DibInfoHeader h = DibGetHeader(dib);
    std::uint8_t* rows = dib + DibPixelOffset(h);
    rows[(h.height - 1 - pictureRow) * DibRowBytes(h.width, 8) + x] = v;
}

DibPalette Palette(std::initializer_list<DibRgb> colours) { return DibPalette(std::vector<DibRgb>(colours)); }

TEST(DibRender, PaletteIndicesAndDepths) {
    DibPalette palette = Palette({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}});
    // The three depths cover 8, 2 and 1 pixels per byte.
    struct Case {
        int bits;
    } cases[] = {{1}, {4}, {8}};
    for (const Case& c : cases) {
        Dib dib = CreateDib(c.bits, 3, 2);
        ASSERT_NE(dib, nullptr);
        // From here on a pixel value v stands for palette entry v, which is what the expected
        // colours below rely on.
        ASSERT_EQ(DibSetUsage(dib, &palette, DibUsage::PaletteIndices), 1);
        DibInfoHeader h = DibGetHeader(dib);
        std::uint8_t* rows = dib + DibPixelOffset(h);
        // picture top row: 0 1 (0|2); bottom row: 1 0 (1|3)
        int top[3] = {0, 1, c.bits == 1 ? 0 : 2}, bottom[3] = {1, 0, c.bits == 1 ? 1 : 3};
        // Packs pixels from the high bits down. With 4 bits, x = 1 gives bit 4 and shift 8 - 4 - 4
        // = 0, the low half of byte 0; with 1 bit, x = 2 gives shift 8 - 1 - 2 = 5. Values are
        // ORed in, so the row must start as zeros.
        auto store = [&](std::uint8_t* row, int* v) {
            for (int x = 0; x < 3; ++x) {
                int bit = x * c.bits;
                row[bit / 8] |= static_cast<std::uint8_t>(v[x] << (8 - c.bits - bit % 8));
            }
        };
        // With two rows stored bottom-up, the top row of the picture is the second one in memory.
        store(rows + DibRowBytes(3, c.bits), top);
        store(rows, bottom);
        DibPicture picture{dib, &palette, -1, nullptr};
        wxImage image = DibToWxImage(picture, false);
        ASSERT_TRUE(image.IsOk());
        // Listed in picture order, top row first, so a conversion that forgot to flip the rows
        // would fail at y = 0.
        const DibRgb* want[2][3] = {{&palette.Entry(top[0]), &palette.Entry(top[1]), &palette.Entry(top[2])},
                                    {&palette.Entry(bottom[0]), &palette.Entry(bottom[1]), &palette.Entry(bottom[2])}};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(image.GetRed(x, y), want[y][x]->red) << c.bits << " " << x << "," << y;
                EXPECT_EQ(image.GetGreen(x, y), want[y][x]->green) << c.bits << " " << x << "," << y;
                EXPECT_EQ(image.GetBlue(x, y), want[y][x]->blue) << c.bits << " " << x << "," << y;
            }
        DibFree(dib);
    }
}

TEST(DibRender, TrueColourRowsAndTheStandardTable) {
    Dib dib = CreateDib(24, 2, 1);
    std::uint8_t* p = dib + DibPixelOffset(DibGetHeader(dib));
    // Pixels are stored blue, green, red: the first is red 3, green 2, blue 1, and the second has
    // red 50.
    const std::uint8_t bgr[6] = {1, 2, 3, 200, 100, 50};
    std::memcpy(p, bgr, 6);
    wxImage image = DibToWxImage(DibPicture{dib, nullptr, -1, nullptr}, false);
    EXPECT_EQ(image.GetRed(0, 0), 3);
    EXPECT_EQ(image.GetBlue(0, 0), 1);
    EXPECT_EQ(image.GetRed(1, 0), 50);
    DibFree(dib);

    // A 16-bit 565 DIB with its masks behind the header.
    Dib d16 = DibAllocate(40 + 12 + 4);
    DibInfoHeader h;
    h.width = 2;
    h.height = 1;
    h.bitCount = 16;
    h.compression = kDibBitfields;
    h.sizeImage = 4;
    DibPutHeader(d16, h);
    const std::uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(d16 + 40, masks, 12);
    // Little-endian words 0xF800 and 0x07E0: all five red bits set, then all six green bits. A
    // full field must widen to 255, not to 248 or 252 as a plain shift would give.
    const std::uint8_t px[4] = {0x00, 0xF8, 0xE0, 0x07};
    std::memcpy(d16 + 52, px, 4);
    wxImage i16 = DibToWxImage(DibPicture{d16, nullptr, -1, nullptr}, false);
    EXPECT_EQ(i16.GetRed(0, 0), 255);
    EXPECT_EQ(i16.GetGreen(0, 0), 0);
    EXPECT_EQ(i16.GetGreen(1, 0), 255);
    DibFree(d16);

    // Without a palette the colour table is read as colours.
    Dib d8 = CreateDib(8, 1, 1);
    // Nothing here writes a colour table, so the colour comes from the one CreateDib supplies,
    // where index 9 has full red and no green.
    Put8(d8, 0, 0, 9);
    wxImage i8 = DibToWxImage(DibPicture{d8, nullptr, -1, nullptr}, false);
    EXPECT_EQ(i8.GetRed(0, 0), 255);
    EXPECT_EQ(i8.GetGreen(0, 0), 0);
    DibFree(d8);
}

TEST(DibRender, TransparentIndexShowsTheBackgroundThrough) {
    DibPalette palette = Palette({{0, 0, 0}, {255, 255, 0}, {255, 255, 255}});
    Dib dib = CreateDib(8, 4, 4);
    DibSetUsage(dib, &palette, DibUsage::PaletteIndices);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) Put8(dib, x, y, (x + y) % 2 ? 1 : 0);  // index 0 transparent
    std::unique_ptr<DibRendering> cache;
    DibPicture picture{dib, &palette, 0, &cache};
    Canvas canvas(40, 40, wxColour(0, 128, 0));
    WxDibSurface surface(canvas.dc);
    // Scales 4x4 to 8x8, so each source pixel covers 2x2. Canvas (12, 10) comes from source (1,
    // 0), an odd sum and so index 1, while (14, 10) comes from (2, 0), index 0.
    ASSERT_EQ(surface.DrawDib(picture, 10, 10, 8, 8, 0, 0, 4, 4, true), 1);
    EXPECT_EQ(canvas.At(10, 10), wxColour(0, 128, 0));   // transparent: background
    EXPECT_EQ(canvas.At(12, 10), wxColour(255, 255, 0)); // opaque yellow, scaled x2
    EXPECT_EQ(canvas.At(13, 11), wxColour(255, 255, 0));
    EXPECT_EQ(canvas.At(14, 10), wxColour(0, 128, 0));
    EXPECT_EQ(canvas.At(5, 5), wxColour(0, 128, 0));     // outside
    // Without the mask the transparent index draws its own (black) colour.
    Canvas plain(20, 20, wxColour(0, 128, 0));
    WxDibSurface plainSurface(plain.dc);
    // A cache slot of its own, so this draw cannot pick up the rendering made with the mask.
    std::unique_ptr<DibRendering> other;
    DibPicture unmasked{dib, &palette, 0, &other};
    plainSurface.DrawDib(unmasked, 0, 0, 4, 4, 0, 0, 4, 4, false);
    EXPECT_EQ(plain.At(0, 0), wxColour(0, 0, 0));
    DibFree(dib);
}

TEST(DibRender, ConvertsOnceAndScalesOnlyTheVisiblePart) {
    DibPalette palette = Palette({{255, 0, 0}, {0, 0, 255}});
    Dib dib = CreateDib(8, 2, 2);
    DibSetUsage(dib, &palette, DibUsage::PaletteIndices);
    Put8(dib, 1, 0, 1);  // top right blue, the rest red
    std::unique_ptr<DibRendering> cache;
    DibPicture picture{dib, &palette, -1, &cache};
    Canvas canvas(100, 80, *wxWHITE);
    WxDibSurface surface(canvas.dc);
    // Taken before the first draw, so that all three draws below together may add only one
    // conversion.
    long before = WxDibSurface::ConversionCount();
    // An enormous target: only the 100x80 that meets the canvas is made.
    ASSERT_EQ(surface.DrawDib(picture, 0, 0, 2000000000, 2000000000, 0, 0, 2, 2, false), 1);
    // Scaling the whole target would need a bitmap of 2000000000 pixels a side. At that scale the
    // whole canvas lies within the first source pixel, hence red at (99, 79).
    EXPECT_LE(WxDibSurface::LastPieceWidth(), 100);
    EXPECT_LE(WxDibSurface::LastPieceHeight(), 80);
    EXPECT_EQ(canvas.At(99, 79), wxColour(255, 0, 0));
    surface.DrawDib(picture, 0, 0, 40, 40, 0, 0, 2, 2, false);
    surface.DrawDib(picture, 0, 0, 40, 40, 0, 0, 2, 2, false);
    EXPECT_EQ(WxDibSurface::ConversionCount(), before + 1);
    // At 40x40 each source pixel covers 20x20: the blue one takes x 20 to 39 and y 0 to 19, and
    // the checks sit on both sides of those edges.
    EXPECT_EQ(canvas.At(39, 0), wxColour(0, 0, 255));
    EXPECT_EQ(canvas.At(20, 0), wxColour(0, 0, 255));
    EXPECT_EQ(canvas.At(19, 0), wxColour(255, 0, 0));
    EXPECT_EQ(canvas.At(39, 20), wxColour(255, 0, 0));
    // Partly off the left edge, with a scroll origin.
    WxDibSurface scrolled(canvas.dc, 50, 0);
    scrolled.DrawDib(picture, 30, 50, 40, 20, 0, 0, 2, 2, false);
    // page x 30..70 lands on device -20..20: only the right half is visible
    EXPECT_EQ(canvas.At(0, 50), wxColour(0, 0, 255));
    // The 20-pixel height gives each source row 10 lines, so blue ends at y = 59 and the red row
    // starts at 60.
    EXPECT_EQ(canvas.At(19, 59), wxColour(0, 0, 255));
    EXPECT_EQ(canvas.At(0, 60), wxColour(255, 0, 0));
    EXPECT_EQ(canvas.At(20, 50), wxColour(255, 0, 0));  // left as the first draw made it
    EXPECT_LE(WxDibSurface::LastPieceWidth(), 20);
    // Nothing visible, nothing made.
    EXPECT_EQ(scrolled.DrawDib(picture, -5000, 0, 10, 10, 0, 0, 2, 2, false), 1);
    // Source outside the picture is refused.
    EXPECT_EQ(surface.DrawDib(picture, 0, 0, 10, 10, 1, 1, 2, 2, false), 0);
    DibFree(dib);
}

}  // namespace

namespace {
TEST(DibRender, UnscaledDrawsReuseOneBitmap) {
    DibPalette palette(std::vector<DibRgb>{{1, 2, 3}, {200, 100, 0}});
    Dib dib = CreateDib(8, 16, 16);
    DibSetUsage(dib, &palette, DibUsage::PaletteIndices);
    std::unique_ptr<DibRendering> cache;
    DibPicture picture{dib, &palette, -1, &cache};
    Canvas canvas(50, 40, *wxWHITE);
    WxDibSurface surface(canvas.dc);
    // Twelve tiles follow, four across and three down. Those cut by the right and bottom edges
    // must use the same bitmap as the whole ones instead of making a clipped piece each.
    long before = WxDibSurface::BitmapCount();
    // tiles, the last ones only partly inside the canvas
    for (int y = 0; y < 40; y += 16)
        for (int x = 0; x < 50; x += 16) surface.DrawDib(picture, x, y, 16, 16, 0, 0, 16, 16, false);
    EXPECT_EQ(WxDibSurface::BitmapCount(), before + 1);
    // Lies in the last tile, at (48, 32). No pixel was written, so every one has index 0, the
    // first palette colour.
    EXPECT_EQ(canvas.At(49, 39), wxColour(1, 2, 3));
    DibFree(dib);
}
}  // namespace
