/*
 * Builds small PNG and JPEG files from a formula per sample, loads them through Image and compares
 * size, depth, palette and pixels with what the formula gave. MakePng and MakeJpeg write each
 * fixture with libpng or libjpeg into one temporary directory and return its path, which goes to
 * the Image constructor. At turns the bottom-up rows of Image into picture rows counted from the
 * top, so a check can use the same x and y as the fill function. The formats are registered before
 * each test body runs. The truncation tests cut a whole file short and load the pieces, and the
 * last test goes the other way, from an Image through Save and back.
 */
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <vector>

#include "engine/image/Image.h"
#include "engine/image/PngJpegRegistration.h"
#include "tests/support/TestSupport.h"

namespace {

// The directory is made on the first call and kept for the whole run, so all tests share it. Two
// fixtures with the same name overwrite each other, which the truncation tests use to write one
// cut file after another.
std::string TempPath(const std::string& name) {
    static std::string dir = testsupport::MakeTempDir("pngjpeg");
    return dir + "/" + name;
}

// Describes one PNG fixture; a test changes just the members it cares about, and the defaults give
// a plain 8-bit RGB picture of 4 by 3.
struct PngPicture {
    int width = 4, height = 3;
    int colourType = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<png_byte> transparency;  // tRNS alpha per palette entry
    // Negative means that no tRNS chunk is written. Zero can't serve for that, since black is a
    // valid transparent sample.
    int transparentGrey = -1;            // tRNS grey sample of a grey file
};

// Writes a PNG whose samples come from fill(x, y, channel) in the file's own
// depth.
template <class Fill>
std::string MakePng(const std::string& name, const PngPicture& s, Fill fill) {
    std::string path = TempPath(name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // With null handlers libpng uses its default error handling, which jumps to the buffer set up
    // by setjmp below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // A libpng error in any later call lands here. The failure recorded is not fatal and the path
    // is still returned, so the test goes on and normally stops at its own check of the width.
    if (setjmp(png_jmpbuf(png))) {
        ADD_FAILURE() << "libpng failed writing the fixture";
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return path;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, s.width, s.height, s.depth, s.colourType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency have to be set before png_write_info, which writes these chunks
    // ahead of the pixel data.
    if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
    if (!s.transparency.empty())
        png_set_tRNS(png, info, s.transparency.data(), static_cast<int>(s.transparency.size()), nullptr);
    // A grey file has no palette to attach alpha values to. Its tRNS chunk names one sample value
    // instead, in the file's own depth, and pixels with exactly that value are transparent.
    if (s.transparentGrey >= 0) {
        png_color_16 grey{};
        grey.gray = static_cast<png_uint_16>(s.transparentGrey);
        png_set_tRNS(png, info, nullptr, 0, &grey);
    }
    png_write_info(png, info);
    // libpng derives the count from the colour type: 1 for grey and palette, 2 for grey with
    // alpha, 3 for RGB, 4 for RGB with alpha. An alpha sample therefore reaches fill as the last
    // channel.
    int channels = png_get_channels(png, info);
    int bytesPerSample = s.depth == 16 ? 2 : 1;
    // Sized in full at the start so that the rows never move; the addresses collected in pointers
    // must stay valid until png_write_image has run.
    std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(s.height));
    std::vector<png_bytep> pointers;
    for (int y = 0; y < s.height; ++y) {
        auto& row = rows[static_cast<std::size_t>(y)];
        // The row must start as zeros because the packed branch below ORs its samples in. The row
        // size from libpng includes a partly used last byte: 9 pixels of 1 bit take 2 bytes.
        row.assign(png_get_rowbytes(png, info), 0);
        for (int x = 0; x < s.width; ++x)
            for (int c = 0; c < channels; ++c) {
                unsigned v = fill(x, y, c);
                if (s.depth == 16) {
                    // PNG stores 16-bit samples with the high byte first, so 0x1234 becomes 0x12,
                    // 0x34.
                    row[static_cast<std::size_t>((x * channels + c) * 2)] = static_cast<png_byte>(v >> 8);
                    row[static_cast<std::size_t>((x * channels + c) * 2 + 1)] = static_cast<png_byte>(v);
                } else if (s.depth == 8) {
                    row[static_cast<std::size_t>(x * channels + c)] = static_cast<png_byte>(v);
                } else {
                    // Several pixels share a byte, the leftmost in the highest bits. At depth 2
                    // and x = 5 there are 4 pixels per byte, so the sample goes to byte 1 with
                    // shift 8 - 2 * (1 + 1) = 4. The channel plays no part in the position, which
                    // is enough because PNG allows depths below 8 just for grey and palette files,
                    // both with one channel.
                    int perByte = 8 / s.depth;
                    int shift = 8 - s.depth * (x % perByte + 1);
                    row[static_cast<std::size_t>(x / perByte)] |= static_cast<png_byte>(v << shift);
                }
            }
        (void)bytesPerSample;
        pointers.push_back(row.data());
    }
    // Makes all Adam7 passes itself from the full rows, so the loop above needs no special case
    // for interlaced files.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return path;
}

struct Rgb {
    int r, g, b;
    // Lets the gtest macros compare whole colours; the stream operator below makes a mismatch
    // print as "r,g,b".
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Rgb& c) { return o << c.r << "," << c.g << "," << c.b; }

// Row 0 of Image is the bottom one, so picture row 0 of a 13-row image is read from row 12. The
// colour starts at -1, which no expected colour contains, so a GetRGB that sets nothing shows up
// as a mismatch.
Rgb At(Image& image, int x, int pictureRow) {
    Rgb c{-1, -1, -1};
    image.GetRGB(x, image.Height() - 1 - pictureRow, &c.r, &c.g, &c.b);
    return c;
}

class PngJpeg : public ::testing::Test {
protected:
    // Runs before each test, so in a full run the registration is repeated within one process and
    // has to bear that.
    void SetUp() override { RegisterPngAndJpegFormats(); }
};

TEST_F(PngJpeg, RgbPngKeepsItsColours) {
    for (bool interlaced : {false, true}) {
        PngPicture s;
        // Neither side is a multiple of 8, so the Adam7 passes end in incomplete blocks. The
        // largest samples, 18 * 10 and 12 * 15, are both 180 and fit a byte.
        s.width = 19;
        s.height = 13;
        s.interlaced = interlaced;
        auto fill = [](int x, int y, int c) -> unsigned { return c == 0 ? 200 : c == 1 ? x * 10 : y * 15; };
        Image image(MakePng(interlaced ? "rgbi.png" : "rgb.png", s, fill), -1);
        // Stops the test here if the load failed, since an image that could not be loaded has
        // width 0 and the pixel checks would mean nothing.
        ASSERT_EQ(image.Width(), 19) << interlaced;
        EXPECT_EQ(image.BitsPerPixel(), 24);
        EXPECT_EQ(image.GetPalette(), nullptr);
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 19; ++x)
                ASSERT_EQ(At(image, x, y), (Rgb{200, x * 10, y * 15})) << x << "," << y << " interlaced " << interlaced;
        // stored blue, green, red
        const std::uint8_t* top = image.Row(12);
        // Row 12 is the top picture row. Its first pixel has blue 0 and red 200, so swapped
        // channels would fail.
        EXPECT_EQ(top[0], 0);
        EXPECT_EQ(top[2], 200);
    }
}

TEST_F(PngJpeg, AlphaIsComposedOverTheBackgroundColour) {
    PngPicture s;
    s.width = 3;
    s.height = 1;
    s.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    auto fill = [](int x, int, int c) -> unsigned {
        // One pixel for each kind of alpha: fully transparent, fully opaque and about half.
        if (c == 3) return x == 0 ? 0 : x == 1 ? 255 : 128;
        return c == 0 ? 255 : 0;  // red
    };
    Image image(MakePng("rgba.png", s, fill), -1);
    ASSERT_EQ(image.Width(), 3);
    EXPECT_EQ(image.BitsPerPixel(), 24);
    // The transparent pixel is red in the file, so seeing 31,127,255 proves that alpha was applied
    // and that this is the background colour.
    EXPECT_EQ(At(image, 0, 0), (Rgb{31, 127, 255}));
    EXPECT_EQ(At(image, 1, 0), (Rgb{255, 0, 0}));
    Rgb half = At(image, 2, 0);
    // Red is 255 * 128 + 31 * 127 = 36577, divided by 255 about 143. Blue comes from the
    // background alone and is 127. The tolerance of 2 leaves room for different ways of rounding.
    EXPECT_NEAR(half.r, (255 * 128 + 31 * 127) / 255, 2);
    EXPECT_NEAR(half.b, (255 * 127) / 255, 2);
}

TEST_F(PngJpeg, SixteenBitPngBecomesTwentyFourBits) {
    PngPicture s;
    s.width = 2;
    s.height = 2;
    s.depth = 16;
    // Samples differ in their high bytes, which are what should remain: at x = 1, y = 1 the values
    // 0xFFFF, 0x8000 and 0x1234 become 255, 128 and 0x12.
    auto fill = [](int x, int y, int c) -> unsigned { return c == 0 ? 0xFFFF : c == 1 ? (x ? 0x8000 : 0) : (y ? 0x1234 : 0); };
    Image image(MakePng("rgb16.png", s, fill), -1);
    ASSERT_EQ(image.Width(), 2);
    EXPECT_EQ(image.BitsPerPixel(), 24);
    EXPECT_EQ(At(image, 1, 1), (Rgb{255, 128, 0x12}));
}

TEST_F(PngJpeg, PalettePngKeepsTheFilePalette) {
    struct Case {
        int depth;
        const char* name;
    } cases[] = {{8, "pal8.png"}, {4, "pal4.png"}, {2, "pal2.png"}, {1, "pal1.png"}};
    for (const Case& c : cases) {
        PngPicture s;
        // An odd width makes the packed rows end in a partly filled byte: 5 bytes at depth 4, 3 at
        // depth 2 and 2 at depth 1.
        s.width = 9;
        s.height = 3;
        s.colourType = PNG_COLOR_TYPE_PALETTE;
        s.depth = c.depth;
        // The palette is as large as the depth allows: 256, 16, 4 or 2 entries. Red, i * 7, wraps
        // in its byte from entry 37 on, but x + y is at most 10, so the pixels use entries whose
        // red is 70 or less.
        int n = 1 << c.depth;
        for (int i = 0; i < n; ++i)
            s.palette.push_back(png_color{static_cast<png_byte>(i * 7), static_cast<png_byte>(255 - i), 9});
        auto fill = [n](int x, int y, int) -> unsigned { return static_cast<unsigned>((x + y) % n); };
        Image image(MakePng(c.name, s, fill), -1);
        ASSERT_EQ(image.Width(), 9) << c.name;
        EXPECT_EQ(image.BitsPerPixel(), 8) << c.name;
        ASSERT_NE(image.GetPalette(), nullptr);
        EXPECT_EQ(image.GetPalette()->Count(), n) << c.name;
        EXPECT_EQ(image.ColourType(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 9; ++x) {
                int i = (x + y) % n;
                // GetIndex takes the bottom-up row, hence 2 - y, while At does that turn itself.
                ASSERT_EQ(image.GetIndex(x, 2 - y), i) << c.name;
                ASSERT_EQ(At(image, x, y), (Rgb{i * 7, 255 - i, 9})) << c.name;
            }
    }
}

TEST_F(PngJpeg, TransparentPaletteEntryShowsTheBackgroundColour) {
    PngPicture s;
    s.width = 2;
    s.height = 1;
    s.colourType = PNG_COLOR_TYPE_PALETTE;
    s.palette = {png_color{255, 0, 0}, png_color{0, 255, 0}};
    // One alpha value for two entries: PNG treats palette entries beyond the end of tRNS as
    // opaque, so entry 0 vanishes and entry 1 stays green.
    s.transparency = {0};
    Image image(MakePng("paltrns.png", s, [](int x, int, int) -> unsigned { return static_cast<unsigned>(x); }), -1);
    ASSERT_EQ(image.Width(), 2);
    EXPECT_EQ(At(image, 0, 0), (Rgb{31, 127, 255}));
    EXPECT_EQ(At(image, 1, 0), (Rgb{0, 255, 0}));
}

TEST_F(PngJpeg, GreyPngsUseTheGreyRamp) {
    struct Case {
        int type, depth;
        const char* name;
    } cases[] = {{PNG_COLOR_TYPE_GRAY, 8, "g8.png"},
                 {PNG_COLOR_TYPE_GRAY, 16, "g16.png"},
                 {PNG_COLOR_TYPE_GRAY, 4, "g4.png"}};
    for (const Case& c : cases) {
        PngPicture s;
        s.width = 16;
        s.height = 2;
        s.colourType = c.type;
        s.depth = c.depth;
        auto fill = [&](int x, int, int) -> unsigned {
            // Each depth is given the sample that should end as x * 17. For x = 5 that is 85 at 8
            // bits, 85 in the high byte at 16 bits, and plain 5 at 4 bits, because stretching
            // 0..15 to 0..255 multiplies by 17.
            return c.depth == 16 ? static_cast<unsigned>(x * 17) << 8 : c.depth == 4 ? x : x * 17;
        };
        Image image(MakePng(c.name, s, fill), -1);
        ASSERT_EQ(image.Width(), 16) << c.name;
        EXPECT_EQ(image.BitsPerPixel(), 8) << c.name;
        ASSERT_NE(image.GetPalette(), nullptr) << c.name;
        // The ramp has 256 entries even for the 4-bit file, so its samples must have been
        // stretched before they serve as indices.
        EXPECT_EQ(image.GetPalette()->Count(), 256);
        for (int x = 0; x < 16; ++x) EXPECT_EQ(At(image, x, 0), (Rgb{x * 17, x * 17, x * 17})) << c.name << " " << x;
    }
}

// Icons and favicons are often grey with an alpha channel: their transparent
// parts must show the same colour as those of colour pictures, not black.
TEST_F(PngJpeg, GreyPngsWithTransparencyShowTheBackgroundColour) {
    struct Case {
        int type, depth, transparentGrey;
        const char* name;
    } cases[] = {{PNG_COLOR_TYPE_GRAY_ALPHA, 8, -1, "ga8.png"},
                 {PNG_COLOR_TYPE_GRAY_ALPHA, 16, -1, "ga16.png"},
                 {PNG_COLOR_TYPE_GRAY, 8, 0, "g8trns.png"},
                 {PNG_COLOR_TYPE_GRAY, 4, 0, "g4trns.png"},
                 {PNG_COLOR_TYPE_GRAY, 2, 0, "g2trns.png"},
                 {PNG_COLOR_TYPE_GRAY, 1, 0, "g1trns.png"}};
    for (const Case& c : cases) {
        for (bool interlaced : {false, true}) {
            PngPicture s;
            s.width = 9;
            s.height = 3;
            s.colourType = c.type;
            s.depth = c.depth;
            s.interlaced = interlaced;
            s.transparentGrey = c.transparentGrey;
            // The largest sample of the depth, which is white and also full alpha: 1 at depth 1,
            // 15 at depth 4, 65535 at depth 16.
            const unsigned top = (1u << c.depth) - 1;
            // Column 0 is transparent, every other column opaque white.
            auto fill = [&](int x, int, int ch) -> unsigned {
                // Channel 1 exists just in the files with an alpha channel. In those, column 0 is
                // white underneath, so ignoring the alpha would show white instead of the
                // background.
                if (ch == 1) return x == 0 ? 0 : top;
                return x == 0 && c.transparentGrey >= 0 ? static_cast<unsigned>(c.transparentGrey) : top;
            };
            Image image(MakePng(c.name, s, fill), -1);
            ASSERT_EQ(image.Width(), 9) << c.name;
            // The background is not a grey, so it has no place in the grey ramp, and the picture
            // must come out in 24 bits.
            EXPECT_EQ(image.BitsPerPixel(), 24) << c.name;
            for (int y = 0; y < 3; ++y) {
                EXPECT_EQ(At(image, 0, y), (Rgb{31, 127, 255})) << c.name << " interlaced " << interlaced;
                for (int x = 1; x < 9; ++x)
                    ASSERT_EQ(At(image, x, y), (Rgb{255, 255, 255})) << c.name << " " << x << "," << y;
            }
        }
    }
}

TEST_F(PngJpeg, TruncatedPngGivesAnEmptyImage) {
    PngPicture s;
    s.width = 40;
    s.height = 40;
    std::string path = MakePng("whole.png", s, [](int x, int y, int c) -> unsigned { return (x * y + c * 31) & 255; });
    std::string bytes = testsupport::ReadFile(path);
    // The cuts leave just the 8-byte signature, an unfinished IHDR chunk (it ends at byte 33),
    // half the file, and a file that lacks the 12-byte IEND chunk and one checksum byte before it.
    // Even the last, with nearly all of its data there, must count as a failure.
    for (std::size_t cut : {std::size_t{8}, std::size_t{30}, bytes.size() / 2, bytes.size() - 13}) {
        std::string part = TempPath("cut.png");
        testsupport::WriteFile(part, bytes.substr(0, cut));
        Image image(part, -1);
        EXPECT_EQ(image.Width(), 0) << cut;
        EXPECT_EQ(image.GetDib(), nullptr) << cut;
    }
}

// Writes a JPEG in the given colour space whose samples come from
// fill(x, y, component); CMYK is written with its inks inverted, as the
// library (and every print program) marks with the Adobe marker.
template <class Fill>
std::string MakeJpeg(const std::string& name, int w, int h, J_COLOR_SPACE space, Fill fill) {
    std::string path = TempPath(name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error manager must be in place before jpeg_create_compress, which can already report
    // errors. The standard one ends the process on a fatal error, so unlike MakePng there is no
    // failure path here.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    // The number of components must agree with the colour space, and both must be set before
    // jpeg_set_defaults, which chooses the file's colour space from them.
    c.input_components = space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK ? 4 : 3;
    c.in_color_space = space;
    jpeg_set_defaults(&c);
    // Has to follow jpeg_set_defaults, which sets a quality of its own. The high value keeps the
    // losses small enough for the tolerances of the tests.
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(w * c.input_components));
    for (int y = 0; y < h; ++y) {
        // Samples are interleaved by pixel and written as fill returns them. For CMYK the caller's
        // fill must therefore already deliver the inverted ink.
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < c.input_components; ++k)
                row[static_cast<std::size_t>(x * c.input_components + k)] = static_cast<JSAMPLE>(fill(x, y, k));
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    // Needs all rows to have been written, and flushes the remaining data, so the file may be
    // closed just after it.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
    return path;
}

TEST_F(PngJpeg, ColourJpegIsQuantizedToAtMost128Colours) {
    std::string path = MakeJpeg("colour.jpg", 64, 48, JCS_RGB, [](int x, int y, int k) -> unsigned {
        return k == 0 ? x * 4 : k == 1 ? y * 5 : 128;
    });
    Image image(path, -1);
    ASSERT_EQ(image.Width(), 64);
    EXPECT_EQ(image.Height(), 48);
    EXPECT_EQ(image.BitsPerPixel(), 8);
    ASSERT_NE(image.GetPalette(), nullptr);
    // The upper bound is the rule under test; the lower one keeps a nearly empty palette from
    // passing.
    EXPECT_LE(image.GetPalette()->Count(), 128);
    EXPECT_GT(image.GetPalette()->Count(), 8);
    // colours stay roughly where they were (dithering moves single pixels)
    long errRed = 0;
    // Averages the red error along one row, so single dithered pixels may be far off as long as
    // the mean stays below 24.
    for (int x = 0; x < 64; ++x) errRed += std::abs(At(image, x, 10).r - x * 4);
    EXPECT_LT(errRed / 64, 24);
    // Replaces the last three letters of the name, which relies on a file system that tells upper
    // from lower case.
    Image upper(path.substr(0, path.size() - 3) + "JPG", -1);  // no such file: empty
    EXPECT_EQ(upper.Width(), 0);
}

TEST_F(PngJpeg, GreyJpegUsesTheGreyRamp) {
    Image image(MakeJpeg("grey.jpg", 256, 8, JCS_GRAYSCALE, [](int x, int, int) -> unsigned { return x; }), -1);
    ASSERT_EQ(image.Width(), 256);
    EXPECT_EQ(image.BitsPerPixel(), 8);
    ASSERT_NE(image.GetPalette(), nullptr);
    EXPECT_EQ(image.GetPalette()->Count(), 256);
    for (int x = 0; x < 256; x += 15) EXPECT_NEAR(image.GetIndex(x, 4), x, 3) << x;
    // In the grey ramp the index is the grey value itself. Picture row 0 of 8 is image row 7, so
    // both sides read the same pixel.
    EXPECT_EQ(At(image, 100, 0).r, image.GetIndex(100, 7));
}

// Print programs save photographs in CMYK with inverted inks; the picture
// shows the colours the inks make, the black taken into account.
TEST_F(PngJpeg, CmykJpegShowsTheColoursOfItsInks) {
    struct Patch {
        // Each shown channel is (255 - ink) * (255 - k) / 255. The patch with full yellow and k =
        // 128 gives 255 * 127 / 255 = 127 for red and green and 0 for blue.
        int c, m, y, k;  // ink amounts, 0 none and 255 full
        Rgb shown;
    } patches[] = {{0, 0, 0, 0, {255, 255, 255}},   {255, 0, 0, 0, {0, 255, 255}},
                   {0, 255, 255, 0, {255, 0, 0}},   {0, 0, 0, 255, {0, 0, 0}},
                   {0, 0, 255, 128, {127, 127, 0}}, {255, 255, 0, 0, {0, 0, 255}}};
    // A side of 16 is two JPEG blocks of 8, so no block holds pixels of two patches and their
    // colours don't bleed into each other.
    const int side = 16, count = static_cast<int>(std::size(patches));
    std::string path = MakeJpeg("cmyk.jpg", side * count, side, JCS_CMYK, [&](int x, int, int k) -> unsigned {
        const Patch& p = patches[x / side];
        const int inks[4] = {p.c, p.m, p.y, p.k};
        return static_cast<unsigned>(255 - inks[k]);
    });
    Image image(path, -1);
    ASSERT_EQ(image.Width(), side * count);
    EXPECT_EQ(image.BitsPerPixel(), 8);
    ASSERT_NE(image.GetPalette(), nullptr);
    EXPECT_LE(image.GetPalette()->Count(), 128);
    // The middle of each patch, averaged, for the palette has few levels and
    // the dithering spreads them.
    for (int i = 0; i < count; ++i) {
        int sum[3] = {0, 0, 0}, n = 0;
        // Takes the inner 8 by 8 pixels, 64 in all, away from the edges where dithering carries
        // errors over from the neighbour.
        for (int y = 4; y < 12; ++y)
            for (int x = i * side + 4; x < i * side + 12; ++x) {
                Rgb p = At(image, x, y);
                sum[0] += p.r;
                sum[1] += p.g;
                sum[2] += p.b;
                ++n;
            }
        EXPECT_NEAR(sum[0] / n, patches[i].shown.r, 24) << "patch " << i;
        EXPECT_NEAR(sum[1] / n, patches[i].shown.g, 24) << "patch " << i;
        EXPECT_NEAR(sum[2] / n, patches[i].shown.b, 24) << "patch " << i;
    }
}

TEST_F(PngJpeg, TruncatedJpegGivesAnEmptyImage) {
    std::string path = MakeJpeg("full.jpg", 80, 80, JCS_RGB, [](int x, int y, int k) -> unsigned { return (x ^ y) + k * 40; });
    std::string bytes = testsupport::ReadFile(path);
    // The cuts leave the 2-byte start marker, the first 100 bytes, half the file, and a file
    // without its 2-byte end marker and the byte before it. libjpeg by itself merely warns about
    // an early end and fills up the picture, so the loader has to turn that into a failure.
    for (std::size_t cut : {std::size_t{2}, std::size_t{100}, bytes.size() / 2, bytes.size() - 3}) {
        std::string part = TempPath("cut.jpg");
        testsupport::WriteFile(part, bytes.substr(0, cut));
        Image image(part, -1);
        EXPECT_EQ(image.Width(), 0) << cut;
    }
}

TEST_F(PngJpeg, WritersRoundTrip) {
    Image rgb;
    rgb.Create(5, 4, 24, -1);
    // SetRGB counts rows from the bottom and At from the top, hence 3 - y when the PNG is read
    // back.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) rgb.SetRGB(x, y, 250, x * 50, y * 60);
    ASSERT_EQ(rgb.Save(TempPath("w.png"), -1), 1);
    Image png(TempPath("w.png"), -1);
    ASSERT_EQ(png.Width(), 5);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(At(png, x, 3 - y), (Rgb{250, x * 50, y * 60}));
    ASSERT_EQ(rgb.Save(TempPath("w.jpg"), -1), 1);
    // JPEG loses detail, so here the width alone is compared, not the pixels.
    Image jpg(TempPath("w.jpg"), -1);
    EXPECT_EQ(jpg.Width(), 5);
    // The directory doesn't exist, so the file can't be created, and Save must report that with 0.
    EXPECT_EQ(rgb.Save("/nonexistent/dir/w.png", -1), 0);
    EXPECT_EQ(rgb.Save("/nonexistent/dir/w.jpg", -1), 0);
}

}  // namespace
