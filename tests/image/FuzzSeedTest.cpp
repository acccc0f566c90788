// The image fuzz targets start from these files: each must reach past the
// header into the reader path it stands for, or the fuzzer never gets there.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/image/BmpFormat.h"
#include "engine/image/GifFormat.h"
#include "engine/image/jpeg/JpegFormat.h"
#include "engine/image/png/PngFormat.h"
#include "tests/support/TestSupport.h"

namespace {

// The tables below fill this by position. For example rgba.png, 3, 2, 24, 0, 0, 0, 255, 0, 0 means
// 3 by 2 pixels of 24 bits without a palette, whose top left pixel is pure red. A new field must
// go at the end or be added to the rows of every table.
struct Seed {
    const char* file;
    int width, height;  // width 0: the reader refuses it
    // What the reader's path for it gives: the bits of a pixel and whether
    // they index a palette (grey ramp or the file's), -1 for either; and one
    // pixel's colour, x = -1 when none.
    int bits, palette;
    // Here y counts from the top row of the picture; ExpectSeeds turns it round for GetRGB.
    int x, y, red, green, blue;
};

// The target's name doubles as the name of its corpus directory. A name that matches none of the
// three comparisons gets the bitmap reader, so a misspelt target shows up as files that cannot be
// found or read.
std::unique_ptr<ImageFormat> ReaderFor(const std::string& target) {
    if (target == "png_read") return std::make_unique<PngFormat>();
    if (target == "jpeg_read") return std::make_unique<JpegFormat>();
    if (target == "gif_read") return std::make_unique<GifFormat>();
    return std::make_unique<BmpFormat>();
}

// Reads each seed with a new reader and compares what its row asks for. A fatal check returns from
// this function, so the rest of that table is skipped, while the calling test goes on with its
// next table.
void ExpectSeeds(const std::string& target, const std::vector<Seed>& seeds) {
    for (const Seed& s : seeds) {
        // Failures are reported at lines shared by the tables, so the trace is what tells which
        // file was being read.
        SCOPED_TRACE(target + "/" + s.file);
        std::unique_ptr<ImageFormat> reader = ReaderFor(target);
        const std::string path = std::string(TARPA_SOURCE_DIR) + "/fuzz/corpus/" + target + "/" + s.file;
        // Checked first because a row that expects a refusal would otherwise be satisfied by a
        // file without data.
        ASSERT_FALSE(testsupport::ReadFile(path).empty());
        const int read = reader->Read(path.c_str());
        if (s.width == 0) {
            // Both forms of refusal count: a result of 0, or a reader that returns 1 but reached
            // no image and holds no DIB, as GifFormat can.
            EXPECT_TRUE(read == 0 || !reader->GetDib());
            continue;
        }
        ASSERT_EQ(read, 1);
        // A result of 1 alone does not prove there is a picture, and the calls below need one.
        ASSERT_TRUE(reader->GetDib());
        EXPECT_EQ(reader->Width(), s.width);
        EXPECT_EQ(reader->Height(), s.height);
        if (s.bits >= 0) {
            EXPECT_EQ(reader->BitsPerPixel(), s.bits);
        }
        if (s.palette >= 0) {
            // Only whether a palette exists is compared, not its size or colours.
            EXPECT_EQ(reader->GetPalette() != nullptr, s.palette != 0);
        }
        if (s.x >= 0) {
            // Set to -1 so that a component the reader leaves alone cannot pass for black.
            int r = -1, g = -1, b = -1;
            // Pixels are addressed from the first row in memory, the bottom one.
            ASSERT_EQ(reader->GetRGB(s.x, reader->Height() - 1 - s.y, &r, &g, &b), 1);
            EXPECT_EQ(r, s.red);
            EXPECT_EQ(g, s.green);
            EXPECT_EQ(b, s.blue);
        }
    }
}

// Checks the reader's output form per kind of file: some come out as 8-bit pixels with a palette,
// others as 24-bit without one. A row names one pixel at most, so a file with two colours to check
// has two rows.
TEST(FuzzSeeds, PngSeedsReachTheirPaths) {
    // In pal1_interlaced.png the pixels at 1, 1 and 1, 2 arrive in the seventh and the sixth
    // interlace pass, so their rows cover two passes. The last pixel of filters.png follows a
    // formula in x = 5 and y = 4: 185 + 44 is 229, 25 + 280 wraps to 49, and 260 wraps to 4.
    ExpectSeeds("png_read", {
                                {"grey.png", 4, 3, 8, 1, -1, 0, 0, 0, 0},
                                {"grey2bit.png", 8, 2, 8, 1, -1, 0, 0, 0, 0},
                                {"grey_alpha.png", 3, 2, 24, 0, -1, 0, 0, 0, 0},
                                {"interlaced.png", 2, 2, 24, 0, -1, 0, 0, 0, 0},
                                {"pal.png", 6, 3, 8, 1, -1, 0, 0, 0, 0},
                                {"rgb.png", 5, 4, 24, 0, -1, 0, 0, 0, 0},
                                {"rgb16.png", 2, 2, 24, 0, -1, 0, 0, 0, 0},
                                {"transparent.png", 3, 2, 8, 1, -1, 0, 0, 0, 0},
                                // alpha 255 stays, alpha 0 is the background
                                {"rgba.png", 3, 2, 24, 0, 0, 0, 255, 0, 0},
                                {"rgba.png", 3, 2, 24, 0, 2, 0, 31, 127, 255},
                                {"grey16_trns.png", 3, 2, 24, 0, 2, 0, 255, 255, 255},
                                {"pal4.png", 5, 3, 8, 1, 1, 1, 96, 159, 240},
                                {"pal1_interlaced.png", 9, 9, 8, 1, 1, 1, 0, 0, 0},
                                {"pal1_interlaced.png", 9, 9, 8, 1, 1, 2, 255, 255, 0},
                                {"grey_alpha_icon.png", 16, 16, 24, 0, 0, 0, 31, 127, 255},
                                {"grey2bit_trns_interlaced.png", 13, 7, 24, 0, 1, 0, 31, 127, 255},
                                {"rgb_trns.png", 3, 2, 24, 0, 1, 0, 4, 5, 6},
                                {"rgb_trns.png", 3, 2, 24, 0, 0, 0, 31, 127, 255},
                                {"filters.png", 6, 5, 24, 0, 5, 4, (5 * 37 + 4 * 11) & 255,
                                 (5 * 5 + 4 * 70) & 255, (5 * 4 * 13) & 255},
                            });
}

// Every row expects 8-bit pixels with a palette, whatever the file's colour space, because the
// reader reduces colours to a table. With x at -1 no exact colour is compared: the rows settle
// that the file decodes, its size and its depth.
TEST(FuzzSeeds, JpegSeedsReachTheirPaths) {
    ExpectSeeds("jpeg_read", {
                                 {"grey.jpg", 16, 8, 8, 1, -1, 0, 0, 0, 0},
                                 {"grey_as_rgb.jpg", 6, 3, 8, 1, -1, 0, 0, 0, 0},
                                 {"grey_progressive.jpg", 16, 8, 8, 1, -1, 0, 0, 0, 0},
                                 {"progressive.jpg", 16, 8, 8, 1, -1, 0, 0, 0, 0},
                                 {"rgb.jpg", 5, 4, 8, 1, -1, 0, 0, 0, 0},
                                 {"rgb_space.jpg", 9, 7, 8, 1, -1, 0, 0, 0, 0},
                                 {"subsampled_restart.jpg", 20, 12, 8, 1, -1, 0, 0, 0, 0},
                                 {"subsampled_progressive.jpg", 18, 10, 8, 1, -1, 0, 0, 0, 0},
                                 // inks quantized to a palette of their colours
                                 {"cmyk.jpg", 8, 8, 8, 1, -1, 0, 0, 0, 0},
                                 {"cmyk_small_photo.jpg", 13, 9, 8, 1, -1, 0, 0, 0, 0},
                                 {"arithmetic.jpg", 13, 9, 8, 1, -1, 0, 0, 0, 0},
                             });
}

TEST(FuzzSeeds, GifAndBmpSeedsDecode) {
    // huge_declared.gif takes 16384 times 4096 bytes, 64 MB, when read whole, and must still give
    // its top left pixel. The two rows for local_table_transparent.gif look at neighbouring
    // pixels, one an ordinary colour and one the transparent entry.
    ExpectSeeds("gif_read", {
                                {"interlaced_transparent.gif", 7, 5, 8, 1, -1, 0, 0, 0, 0},
                                {"local_two.gif", 7, 5, 8, 1, -1, 0, 0, 0, 0},
                                {"plain.gif", 7, 5, 8, 1, -1, 0, 0, 0, 0},
                                {"wide.gif", 40, 3, 8, 1, -1, 0, 0, 0, 0},
                                {"huge_declared.gif", 16384, 4096, 8, 1, 0, 0, 255, 0, 0},
                                // comment, application and text blocks before the image
                                {"extensions_first.gif", 9, 9, 8, 1, 1, 0, 111, 17, 216},
                                // the image's own table; its transparent entry reads black
                                {"local_table_transparent.gif", 11, 6, 8, 1, 2, 0, 222, 34, 177},
                                {"local_table_transparent.gif", 11, 6, 8, 1, 1, 0, 0, 0, 0},
                            });
    // The first eight rows pass -1 for depth and palette, so for them just the decoding and the
    // size are checked. The last three also pin the depth in memory: 16 and 32 bits stay without a
    // palette, and 4 bits keeps one.
    ExpectSeeds("bmp_read", {
                                {"core8.bmp", 3, 2, -1, -1, -1, 0, 0, 0, 0},
                                {"four.bmp", 3, 2, -1, -1, -1, 0, 0, 0, 0},
                                {"mono.bmp", 9, 2, -1, -1, -1, 0, 0, 0, 0},
                                {"pal8.bmp", 3, 2, -1, -1, -1, 0, 0, 0, 0},
                                {"rle4.bmp", 8, 4, -1, -1, -1, 0, 0, 0, 0},
                                {"rle8.bmp", 8, 4, -1, -1, -1, 0, 0, 0, 0},
                                {"topdown24.bmp", 2, 2, -1, -1, -1, 0, 0, 0, 0},
                                {"v5_16.bmp", 2, 2, -1, -1, -1, 0, 0, 0, 0},
                                {"v3_565_odd.bmp", 7, 5, 16, 0, -1, 0, 0, 0, 0},
                                {"v5_32_alpha.bmp", 7, 5, 32, 0, -1, 0, 0, 0, 0},
                                {"core4_photo.bmp", 13, 9, 4, 1, -1, 0, 0, 0, 0},
                            });
}

}  // namespace
