/*
 * Checks the image layer from the bottom up: the pixel storage of DibImage, the choice of a format
 * handler by file name and type code, and Image loading and saving through those handlers. Failure
 * shows as an empty image, a missing handler or a 0 or -1 result. The tests that use PNG or JPEG
 * handlers call RegisterPngAndJpegFormats first. Which handlers are offered also depends on the
 * process-wide deliverable, so the test that switches it sets kTarpa32 at its end.
 */
#include <gtest/gtest.h>

#include "base/Deliverable.h"
#include "engine/image/BmpFormat.h"
#include "engine/image/Image.h"
#include "engine/image/PngJpegRegistration.h"
#include "tests/image/ImageFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(DibImage, CreateSetsColourTypeAndStride) {
    // Rows are padded to a multiple of four bytes: 10 pixels of 24 bits take 30 bytes and give 32,
    // 33 pixels of 1 bit take 5 bytes and give 8. Type -1 lets Create choose, 2 for 24 bits and 0
    // for 8 or 1; a given type is kept, even 0 with 24 bits.
    struct Case {
        int w, h, bits, type;
        int wantType, wantStride;
    } cases[] = {
        {10, 5, 8, -1, 0, 12}, {10, 5, 24, -1, 2, 32}, {33, 1, 1, -1, 0, 8}, {3, 3, 4, 3, 3, 4}, {1, 1, 24, 0, 0, 4},
    };
    for (const Case& c : cases) {
        DibImage image;
        image.Create(c.w, c.h, c.bits, c.type);
        EXPECT_EQ(image.ColourType(), c.wantType) << c.w << "x" << c.h << "x" << c.bits;
        EXPECT_EQ(image.Stride(), c.wantStride) << c.w << "x" << c.h << "x" << c.bits;
        ASSERT_NE(image.GetDib(), nullptr);
        DibInfoHeader h = DibGetHeader(image.GetDib());
        EXPECT_EQ(h.size, 40u);
        EXPECT_EQ(h.width, c.w);
        EXPECT_EQ(h.height, c.h);
        EXPECT_EQ(h.sizeImage, static_cast<std::uint32_t>(c.wantStride * c.h));
        EXPECT_EQ(image.Pixels(), image.GetDib() + DibPixelOffset(h));
    }
}

TEST(DibImage, CreateRefusesHugeSizes) {
    // A side may be at most 16384, and the area is limited as well: 8192 x 8192 passes while one
    // more column does not, though neither side is near its own limit. A refused image has width
    // 0, so index access is refused too.
    struct Case {
        int w, h;
        bool ok;
    } cases[] = {{16384, 1, true}, {16385, 1, false}, {1, 16385, false}, {8192, 8192, true},
                 {8193, 8192, false}, {0, 5, false},    {5, -1, false},   {65535, 65535, false}};
    for (const Case& c : cases) {
        DibImage image;
        image.Create(c.w, c.h, 1, -1);
        EXPECT_EQ(image.GetDib() != nullptr, c.ok) << c.w << "x" << c.h;
        if (!c.ok) {
            EXPECT_EQ(image.Width(), 0);
            EXPECT_EQ(image.SetIndex(0, 0, 1), 0);
        }
    }
}

TEST(DibImage, StandardColoursFillTheNewTable) {
    Dib dib = CreateDib(8, 2, 2);
    ASSERT_NE(dib, nullptr);
    DibInfoHeader h = DibGetHeader(dib);
    EXPECT_EQ(h.clrUsed, 256u);
    // The table follows the 40-byte header, four bytes an entry in the order blue, green, red.
    // Entry 9 starts at byte 36, and its red is at 38.
    const std::uint8_t* t = dib + 40;
    // entry 9 is bright red, 16 repeats black, 31 is white
    EXPECT_EQ(t[9 * 4 + 2], 255);
    EXPECT_EQ(t[9 * 4 + 1], 0);
    EXPECT_EQ(t[16 * 4 + 2], 0);
    EXPECT_EQ(t[31 * 4], 255);
    EXPECT_EQ(t[7 * 4], 192);
    DibFree(dib);
}

TEST(DibImage, IndexAccessStaysInsideTheImage) {
    DibImage image;
    image.Create(5, 3, 8, -1);
    // Reading outside gives -1, since 0 is a valid index; writing outside gives 0 for refused.
    EXPECT_EQ(image.GetIndex(-1, 0), -1);
    EXPECT_EQ(image.GetIndex(5, 0), -1);
    EXPECT_EQ(image.GetIndex(0, 3), -1);
    EXPECT_EQ(image.SetIndex(5, 0, 1), 0);
    EXPECT_EQ(image.SetIndex(0, -1, 1), 0);
    EXPECT_EQ(image.SetIndex(4, 2, 77), 1);
    EXPECT_EQ(image.GetIndex(4, 2), 77);

    DibImage nibbles;
    nibbles.Create(5, 1, 4, -1);
    nibbles.SetIndex(0, 0, 3);
    nibbles.SetIndex(1, 0, 12);
    nibbles.SetIndex(4, 0, 9);
    EXPECT_EQ(nibbles.GetIndex(0, 0), 3);
    EXPECT_EQ(nibbles.GetIndex(1, 0), 12);
    EXPECT_EQ(nibbles.GetIndex(4, 0), 9);
    // Two pixels share a byte, with the left one in the high half: 3 and 12 make 0x3C.
    EXPECT_EQ(nibbles.Pixels()[0], 0x3C);

    DibImage bitsImage;
    bitsImage.Create(9, 1, 1, -1);
    bitsImage.SetIndex(0, 0, 1);
    bitsImage.SetIndex(8, 0, 1);
    // The leftmost pixel is the top bit, so pixel 0 sets 0x80 in the first byte and pixel 8 does
    // the same in the second.
    EXPECT_EQ(bitsImage.Pixels()[0], 0x80);
    EXPECT_EQ(bitsImage.Pixels()[1], 0x80);
    EXPECT_EQ(bitsImage.GetIndex(7, 0), 0);
    EXPECT_EQ(bitsImage.GetIndex(8, 0), 1);
}

TEST(DibImage, RgbAccessOnlyOnTrueColourOrPalette) {
    DibImage rgb;
    rgb.Create(2, 2, 24, -1);
    EXPECT_EQ(rgb.SetRGB(1, 1, 10, 20, 30), 1);
    const std::uint8_t* p = rgb.Row(1) + 3;
    EXPECT_EQ(p[0], 30);  // stored blue first
    EXPECT_EQ(p[2], 10);
    int r, g, b;
    ASSERT_EQ(rgb.GetRGB(1, 1, &r, &g, &b), 1);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 30);
    EXPECT_EQ(rgb.GetRGB(2, 0, &r, &g, &b), 0);

    DibImage index;
    index.Create(2, 2, 8, -1);
    EXPECT_EQ(index.GetRGB(0, 0, &r, &g, &b), 0);  // no palette, not 24-bit: no three-byte access

    DibImage palette;
    palette.Create(2, 2, 8, 3);
    EXPECT_EQ(palette.SetRGB(0, 0, 1, 2, 3), 0);  // palette type without palette
    const std::uint8_t red[3] = {0, 255, 0}, green[3] = {0, 0, 250}, blue[3] = {0, 0, 0};
    ASSERT_EQ(palette.SetPalette(3, red, green, blue), 1);
    // The colour is matched to the nearest entry: 10,240,5 lies closest to entry 2, which is
    // 0,250,0. Reading back gives the entry's 250, not the 240 written.
    EXPECT_EQ(palette.SetRGB(0, 0, 10, 240, 5), 1);
    EXPECT_EQ(palette.GetIndex(0, 0), 2);
    ASSERT_EQ(palette.GetRGB(0, 0, &r, &g, &b), 1);
    EXPECT_EQ(g, 250);
}

TEST(DibImage, PalettesSetUsageAndType) {
    DibImage image;
    image.Create(2, 2, 8, -1);
    ASSERT_EQ(image.SetGreyPalette(256), 1);
    EXPECT_EQ(image.ColourType(), 3);
    ASSERT_NE(image.GetPalette(), nullptr);
    EXPECT_EQ(image.GetPalette()->Count(), 256);
    EXPECT_EQ(image.GetPalette()->Entry(255).red, 255);
    EXPECT_EQ(image.GetPalette()->Entry(128).green, 128);
    // the table now holds 16-bit palette indices
    const std::uint8_t* t = image.GetDib() + 40;
    // Each index takes two bytes, low byte first, so entry 7 is read at 14 and entry 255 at 510.
    EXPECT_EQ(t[2 * 7], 7);
    EXPECT_EQ(t[2 * 255], 255);

    DibImage four;
    four.Create(2, 2, 8, -1);
    ASSERT_EQ(four.SetGreyPalette(4), 1);
    // Four greys are spaced 256 / 4 = 64 apart from 0, so the last one is 192, not white.
    EXPECT_EQ(four.GetPalette()->Entry(1).red, 64);
    EXPECT_EQ(four.GetPalette()->Entry(3).red, 192);

    const std::uint8_t reds[2] = {9, 200};
    DibImage one;
    one.Create(1, 1, 8, -1);
    ASSERT_EQ(one.SetPalette(2, reds, nullptr, nullptr), 1);  // missing arrays repeat the red one
    EXPECT_EQ(one.GetPalette()->Entry(1).blue, 200);
    EXPECT_EQ(one.SetColourMap(nullptr), 0);
    EXPECT_EQ(one.SetPalette(0, reds, nullptr, nullptr), 0);
}

TEST(ImageRegistry, ExtensionsAndTypeCodes) {
    // The extension is what follows the last dot of the last path part, in upper or lower case.
    // Dots in a directory name don't count, a name ending in a dot has no extension, and jpeg is
    // not accepted for jpg.
    struct Case {
        const char* name;
        int type;
    } cases[] = {{"a.JPG", 1}, {"a.jpg", 1}, {"a.jpeg", -1}, {"a.bmp", 0}, {"x.Gif", 2}, {"p.png", 4},
                 {"y.xpm", 3}, {"nodot", -1}, {"ends.", -1},  {"", -1},     {"dir.d/file", -1}, {"a.b.png", 4},
                 {"a.tif", -1}, {"a.zzz", -1}, {"a.AAA", -1}};
    for (const Case& c : cases) EXPECT_EQ(ImageTypeOfName(c.name), c.type) << c.name;
    std::string ext;
    EXPECT_FALSE(FileExtension("ends.", &ext));
    EXPECT_TRUE(FileExtension("dir/a.b.gif", &ext));
    EXPECT_EQ(ext, "gif");
}

TEST(ImageRegistry, HandlersPerDeliverable) {
    RegisterPngAndJpegFormats();
    struct Case {
        const Deliverable* d;
        int type;
        bool handler;
    } cases[] = {{&kTarpa32, 0, true},     {&kTarpa32, 1, true},      {&kTarpa32, 2, true},  {&kTarpa32, 3, false},
                 {&kTarpa32, 4, true},     {&kTarpa32Ssl, 1, true},   {&kTarpa32Ssl, 4, true}, {&kTarpa16S, 0, true},
                 {&kTarpa16S, 1, false},   {&kTarpa16S, 2, true},     {&kTarpa16S, 4, false}, {&kTarpaView16, 1, false},
                 {&kTarpaView16, 4, false}, {&kTarpaView16, 2, true}, {&kTarpa32, 7, false},  {&kTarpa32, -1, false}};
    for (const Case& c : cases) {
        SetDeliverable(*c.d);
        // The extension x is not a known one, so the type code alone decides. The result is a bare
        // pointer that the caller owns.
        std::unique_ptr<ImageFormat> f(CreateImageFormat("file.x", c.type));
        EXPECT_EQ(f != nullptr, c.handler) << c.d->programName << " " << c.type;
        if (f) {
            EXPECT_EQ(f->FileName(), "file.x");
        }
    }
    SetDeliverable(kTarpa32);
}

TEST(ImageRegistry, LoadFailuresLeaveAnEmptyImage) {
    RegisterPngAndJpegFormats();
    std::string dir = testsupport::MakeTempDir("img");
    testsupport::WriteFile(dir + "/junk.bmp", "not a bitmap");
    testsupport::WriteFile(dir + "/pic.jpeg", "whatever");
    // Bad content, an unknown extension, an absent file, a type without a handler and a name
    // without an extension all end the same way, and the image still keeps the name it was given.
    const char* names[] = {"/junk.bmp", "/pic.jpeg", "/missing.gif", "/icon.xpm", "/nodot"};
    for (const char* n : names) {
        Image image(dir + n, -1);
        EXPECT_EQ(image.Width(), 0) << n;
        EXPECT_EQ(image.GetDib(), nullptr) << n;
        EXPECT_EQ(image.FileName(), dir + n);
    }
}

TEST(ImageRegistry, SaveReturnsWhatWriteReturned) {
    RegisterPngAndJpegFormats();
    std::string dir = testsupport::MakeTempDir("img");
    Image image;
    image.Create(3, 2, 8, -1);
    image.SetGreyPalette(256);
    image.SetIndex(1, 1, 200);
    EXPECT_EQ(image.Save(dir + "/out.gif", -1), 0);  // GIF writing does not exist
    EXPECT_EQ(image.Save(dir + "/out.xpm", -1), 0);  // no handler
    EXPECT_EQ(image.Save(dir + "/no/such/dir/out.bmp", -1), 0);
    ASSERT_EQ(image.Save(dir + "/out.bmp", -1), 1);
    // the image keeps its pixels and palette after lending them out
    EXPECT_EQ(image.GetIndex(1, 1), 200);
    ASSERT_NE(image.GetPalette(), nullptr);
    EXPECT_EQ(image.GetDib()[40 + 2 * 200], 200);  // still palette indices

    Image back(dir + "/out.bmp", -1);
    ASSERT_EQ(back.Width(), 3);
    int r, g, b;
    // The grey palette makes entry 200 the colour 200,200,200, so the BMP can be checked by colour
    // instead of by index.
    ASSERT_EQ(back.GetRGB(1, 1, &r, &g, &b), 1);
    EXPECT_EQ(r, 200);
    EXPECT_EQ(g, 200);

    ASSERT_EQ(image.Save(dir + "/out.png", -1), 1);
    Image png(dir + "/out.png", -1);
    ASSERT_EQ(png.Width(), 3);
    EXPECT_EQ(png.GetIndex(1, 1), 200);
    ASSERT_EQ(image.Save(dir + "/out.jpg", -1), 1);
    // JPEG is lossy, so only the width is compared.
    Image jpg(dir + "/out.jpg", -1);
    EXPECT_EQ(jpg.Width(), 3);
}

}  // namespace
