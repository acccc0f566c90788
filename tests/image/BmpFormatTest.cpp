/*
 * Builds small bitmap files, reads them back through BmpFormat and compares size, header, palette
 * and pixels with what was put in. A test describes a file as a BmpPicture, MakeBmp turns it into
 * bytes, and ReadBytes writes those to disk and reads them. Readable files must give 1 and
 * malformed ones 0 with no DIB in memory. ReadBytes reuses one file name, so a file lasts just
 * until the next call.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/image/BmpFormat.h"
#include "tests/image/ImageFixtures.h"
#include "tests/support/TestSupport.h"

using fixtures::BmpPicture;
using fixtures::Bytes;

namespace {

// The comparison is needed by EXPECT_EQ. The components are ints rather than bytes so that -1 can
// stand for a value that was not written.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// Takes the row counted from the top, while GetRGB counts from the bottom row, the first in
// memory: in a picture of height 2, row 0 becomes y = 1. The colour starts at -1, which no real
// component has, so one left unwritten cannot match.
Rgb Pixel(BmpFormat& f, int x, int pictureRow) {
    Rgb c{-1, -1, -1};
    f.GetRGB(x, f.Height() - 1 - pictureRow, &c.r, &c.g, &c.b);
    return c;
}

// The directory is made on the first call and shared by the tests of this process. Writing the
// same name again replaces the file, so a test that needs two files at once must pass a second
// name.
std::string Write(const Bytes& bytes, const char* name = "t.bmp") {
    static std::string dir = testsupport::MakeTempDir("bmp");
    std::string path = dir + "/" + name;
    testsupport::WriteFile(path, fixtures::ToString(bytes));
    return path;
}

int ReadBytes(BmpFormat& f, const Bytes& bytes) { return f.Read(Write(bytes).c_str()); }

// Sets size and depth alone; compression, header size, masks and the rest keep the defaults of
// BmpPicture until a test changes them.
BmpPicture Bmp(int width, int height, int bits) {
    BmpPicture s;
    s.width = width;
    s.height = height;
    s.bits = bits;
    return s;
}

// Stores the same four-colour picture in different depths and header kinds and expects the same
// result in memory. The 1-bit case, with just two colours, has a picture of its own.
TEST(BmpFormat, DepthsAndHeaders) {
    // 2x2 pictures: top row red, blue; bottom row green, white.
    const std::uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, white = 0xFFFFFF;
    struct Case {
        const char* what;
        BmpPicture picture;
    };
    std::vector<Case> cases;
    {
        BmpPicture s = Bmp(2, 2, 8);  // 8 bits, info header, rows bottom-up
        s.coloursUsed = 4;
        s.table = {red, green, blue, white};
        // Indices with the bottom row first: 1, 3 is green, white and 0, 2 is red, blue. Two zero
        // bytes pad each row to four.
        s.rows = {1, 3, 0, 0, 0, 2, 0, 0};
        cases.push_back({"8-bit info", s});
        s.headerSize = 12;
        s.coloursUsed = 0;
        // The 12-byte core header has no field for the number of colours, so the file must carry
        // the full 256 entries that 8 bits can index.
        s.table.resize(256, 0);
        cases.push_back({"8-bit core", s});
    }
    {
        BmpPicture s = Bmp(2, 2, 4);
        s.table = {red, green, blue, white};
        s.table.resize(16, 0);
        // The high half of a byte is the left pixel: 0x13 is green then white, 0x02 is red then
        // blue.
        s.rows = {0x13, 0, 0, 0, 0x02, 0, 0, 0};
        cases.push_back({"4-bit colours used 0", s});
    }
    {
        BmpPicture s = Bmp(2, 2, 1);
        // Index 1 is red here, so the single set bit of 0x80 puts red at the left of the top row.
        s.table = {green, red};
        s.rows = {0x00, 0, 0, 0, 0x80, 0, 0, 0};  // bottom: green green; top: red green
        cases.push_back({"1-bit", s});
    }
    {
        BmpPicture s = Bmp(2, 2, 24);
        // Pixels are stored blue, green, red: 0, 255, 0 is green and 0, 0, 255 is red. Two pixels
        // take 6 bytes, padded to 8.
        s.rows = {0, 255, 0, 255, 255, 255, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0};
        cases.push_back({"24-bit", s});
        s.height = -2;  // top-down: the same rows in the other order
        s.rows = {0, 0, 255, 255, 0, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0, 0};
        cases.push_back({"24-bit top-down", s});
        // The picture object is reused, so the height and the row order of the top-down case must
        // be put back before the file header is dropped.
        s.height = 2;
        s.fileHeader = false;
        s.rows = {0, 255, 0, 255, 255, 255, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0};
        cases.push_back({"24-bit bare DIB", s});
    }
    {
        BmpPicture s = Bmp(2, 2, 16);  // 16-bit 565 through bitfields
        s.compression = 3;
        s.masks = {0xF800, 0x07E0, 0x001F};
        // Little-endian words: E0 07 is 0x07E0, green in these masks, and 00 F8 is 0xF800, red.
        // Two pixels fill four bytes, so no padding is needed.
        s.rows = {0xE0, 0x07, 0xFF, 0xFF, 0x00, 0xF8, 0x1F, 0x00};
        cases.push_back({"16-bit bitfields", s});
        s.headerSize = 124;
        cases.push_back({"16-bit V5", s});
        s.headerSize = 108;
        cases.push_back({"16-bit V4", s});
    }
    {
        BmpPicture s = Bmp(2, 2, 32);  // 32-bit with masks in a V5 header
        s.compression = 3;
        s.headerSize = 124;
        s.masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
        // Four bytes a pixel, low byte first: 0, 255, 0, 0 is 0x0000FF00 and matches the green
        // mask. The fourth byte lies outside the three masks.
        s.rows = {0, 255, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 255, 0, 0, 0};
        cases.push_back({"32-bit V5", s});
    }
    for (const Case& c : cases) {
        BmpFormat f;
        ASSERT_EQ(ReadBytes(f, fixtures::MakeBmp(c.picture)), 1) << c.what;
        EXPECT_EQ(f.Width(), 2) << c.what;
        EXPECT_EQ(f.Height(), 2) << c.what;
        DibInfoHeader h = DibGetHeader(f.GetDib());
        // Whatever header the file had, 12, 40, 108 or 124 bytes, the one in memory has the
        // 40-byte form and a positive height, so users of the DIB need to handle one layout,
        // bottom row first.
        EXPECT_EQ(h.size, 40u) << c.what;
        EXPECT_GT(h.height, 0) << c.what;
        if (c.picture.bits <= 8) {
            // A count of 0 in the file is replaced by the full table: 256 entries for the core
            // case, 16 for 4 bits and 2 for 1 bit. The 8-bit info case keeps its own 4.
            EXPECT_EQ(h.clrUsed, c.picture.coloursUsed ? c.picture.coloursUsed : 1u << c.picture.bits) << c.what;
            EXPECT_EQ(f.ColourType(), 3) << c.what;
            ASSERT_NE(f.GetPalette(), nullptr) << c.what;
            if (c.picture.bits == 1) {
                EXPECT_EQ(Pixel(f, 0, 0), (Rgb{255, 0, 0})) << c.what;
                EXPECT_EQ(Pixel(f, 1, 0), (Rgb{0, 255, 0})) << c.what;
                EXPECT_EQ(Pixel(f, 0, 1), (Rgb{0, 255, 0})) << c.what;
                // Leaves before the four-colour checks further down, which this picture cannot
                // meet.
                continue;
            }
        } else {
            EXPECT_EQ(f.GetPalette(), nullptr) << c.what;
            EXPECT_EQ(f.ColourType(), 0) << c.what;
            // Compression 3 marks a picture with masks. It must survive the read, as the masks are
            // needed to interpret the pixels, and must not turn up on a 24-bit picture.
            EXPECT_EQ(h.compression == 3, c.picture.compression == 3) << c.what;
        }
        if (c.picture.bits == 24 || c.picture.bits <= 8) {
            EXPECT_EQ(Pixel(f, 0, 0), (Rgb{255, 0, 0})) << c.what;
            EXPECT_EQ(Pixel(f, 1, 0), (Rgb{0, 0, 255})) << c.what;
            EXPECT_EQ(Pixel(f, 0, 1), (Rgb{0, 255, 0})) << c.what;
            EXPECT_EQ(Pixel(f, 1, 1), (Rgb{255, 255, 255})) << c.what;
        } else {
            // masks kept behind the table for the renderer
            const std::uint8_t* m = f.GetDib() + DibPixelOffset(h) - 12;
            std::uint32_t rMask;
            // Copied rather than read through a cast pointer, since the bytes carry no promise of
            // alignment. The masks are three 4-byte words that end where the pixels begin, so 12
            // bytes back is the red one.
            std::memcpy(&rMask, m, 4);
            EXPECT_EQ(rMask, c.picture.masks[0]) << c.what;
            // 40 bytes of header and 12 of masks: there is no colour table in between.
            EXPECT_EQ(f.Pixels(), f.GetDib() + 52) << c.what;
        }
    }
}

TEST(BmpFormat, CoreHeaderWidensTheColourTable) {
    BmpPicture s = Bmp(1, 1, 8);
    s.headerSize = 12;
    // Entries of a core header's table are 3 bytes wide. With equal entries a reader stepping by 4
    // is still caught: it would look for entry 5 at byte 20, in the middle of a triple, and get
    // the components in another order.
    s.table.assign(256, 0x123456);
    s.rows = {5, 0, 0, 0};
    BmpFormat f;
    ASSERT_EQ(ReadBytes(f, fixtures::MakeBmp(s)), 1);
    DibInfoHeader h = DibGetHeader(f.GetDib());
    EXPECT_EQ(h.size, 40u);
    EXPECT_EQ(h.clrUsed, 256u);
    EXPECT_EQ(f.GetPalette()->Count(), 256);
    EXPECT_EQ(f.GetPalette()->Entry(5), (DibRgb{0x12, 0x34, 0x56}));
}

// Each case copies a small 8-bit picture and spoils the fields its label names. The counts 257 and
// 17 lie one above what 8 and 4 bits can index.
TEST(BmpFormat, MalformedHeadersAreRefused) {
    BmpPicture base = Bmp(2, 2, 8);
    base.coloursUsed = 2;
    base.table = {0, 0xFFFFFF};
    base.rows.assign(8, 0);
    const struct {
        const char* what;
        void (*spoil)(BmpPicture&);
    } cases[] = {
        {"colours used 0xFFFFFFFF", [](BmpPicture& s) { s.coloursUsed = 0xFFFFFFFF; }},
        {"colours used above 2^bits", [](BmpPicture& s) { s.coloursUsed = 257; }},
        {"4-bit with 17 colours", [](BmpPicture& s) { s.bits = 4; s.coloursUsed = 17; }},
        {"width 0", [](BmpPicture& s) { s.width = 0; }},
        {"negative width", [](BmpPicture& s) { s.width = -3; }},
        {"height 0", [](BmpPicture& s) { s.height = 0; }},
        {"too wide", [](BmpPicture& s) { s.width = 20000; }},
        {"too many pixels", [](BmpPicture& s) { s.width = 9000; s.height = 9000; }},
        {"7 bits", [](BmpPicture& s) { s.bits = 7; }},
        {"unknown header size", [](BmpPicture& s) { s.headerSize = 20; }},
        {"bitfields on 8 bits", [](BmpPicture& s) { s.compression = 3; }},
        {"8-bit run-length on 4 bits", [](BmpPicture& s) { s.bits = 4; s.compression = 1; }},
        {"4-bit run-length on 8 bits", [](BmpPicture& s) { s.compression = 2; }},
        {"run-length on 24 bits", [](BmpPicture& s) { s.bits = 24; s.compression = 1; s.table.clear(); }},
        {"unknown compression", [](BmpPicture& s) { s.compression = 4; }},
        {"24-bit colours used 0xFFFFFFFF",
         [](BmpPicture& s) {
             s.bits = 24;
             // A 24-bit picture needs no table, but the count still goes into the place where its
             // pixels start, so an absurd value must be refused here as well.
             s.coloursUsed = 0xFFFFFFFF;
             s.table.clear();
         }},
    };
    for (const auto& c : cases) {
        BmpPicture s = base;
        c.spoil(s);
        BmpFormat f;
        EXPECT_EQ(ReadBytes(f, fixtures::MakeBmp(s)), 0) << c.what;
        // A refusal must leave no half-built picture behind for a caller that looks at the DIB
        // without checking the result.
        EXPECT_EQ(f.GetDib(), nullptr) << c.what;
    }
}

// Makes a run-length picture whose rows are the raw code stream, without row padding. Compression
// is 1 for 8 bits and 2 for 4. The 16 greys make an index easy to recognise as a colour: entry 5
// is 0x555555. A negative height gives a top-down file.
BmpPicture RunLength(int bits, int width, int height, Bytes codes) {
    BmpPicture s = Bmp(width, height, bits);
    s.compression = bits == 8 ? 1 : 2;
    s.coloursUsed = 16;
    for (std::uint32_t i = 0; i < 16; ++i) s.table.push_back(i * 0x111111);
    s.rows = std::move(codes);
    return s;
}

// Each row as hex digits of palette indices, the bottom row first.
std::vector<std::string> IndexRows(BmpFormat& f) {
    std::vector<std::string> rows;
    for (int y = 0; y < f.Height(); ++y) {
        std::string row;
        // The mask keeps the lookup inside the 16 digits; it also means that an index of 16 or
        // more would show as its low four bits.
        for (int x = 0; x < f.Width(); ++x) row += "0123456789ABCDEF"[f.GetIndex(x, y) & 15];
        rows.push_back(row);
    }
    return rows;
}

// A pair is a count and a value; a count of 0 starts an escape. In the first case 3, 1 and 1, 2
// give 1112, then 0, 0 ends the line, 4, 3 gives 3333 and 0, 1 ends the picture. In the delta case
// 0, 2, 1, 1 moves one right and one row up, so 2, 4 writes 0440 there. Pixels that no code
// reaches stay 0, and overlong runs are clipped at the row's end.
TEST(BmpFormat, RunLengthFilesExpandToPlainRows) {
    const struct {
        const char* what;
        int bits, width, height;
        Bytes codes;
        std::vector<std::string> rows;  // bottom first
    } cases[] = {
        {"8: runs and end of line", 8, 4, 2, {3, 1, 1, 2, 0, 0, 4, 3, 0, 1}, {"1112", "3333"}},
        {"8: odd absolute run is padded", 8, 4, 2, {0, 3, 5, 6, 7, 0, 1, 8, 0, 0, 2, 9, 0, 1}, {"5678", "9900"}},
        {"8: even absolute run has no pad", 8, 4, 2, {0, 4, 1, 2, 3, 4, 0, 0, 2, 5, 0, 1}, {"1234", "5500"}},
        {"8: delta skips pixels", 8, 4, 2, {0, 2, 1, 1, 2, 4, 0, 1}, {"0000", "0440"}},
        {"8: no end of bitmap", 8, 4, 2, {4, 1}, {"1111", "0000"}},
        {"8: early end of bitmap", 8, 4, 2, {0, 1, 4, 1}, {"0000", "0000"}},
        {"8: run past the row end is clipped", 8, 4, 2, {9, 1, 0, 0, 1, 2, 0, 1}, {"1111", "2000"}},
        {"8: absolute run past the row end", 8, 4, 2, {0, 5, 1, 2, 3, 4, 5, 0, 0, 1}, {"1234", "0000"}},
        {"8: rows past the last row are dropped", 8, 4, 2, {4, 1, 0, 0, 4, 2, 0, 0, 4, 3, 0, 1}, {"1111", "2222"}},
        {"8: delta past the right edge", 8, 4, 2, {0, 2, 200, 0, 1, 5, 0, 0, 1, 6, 0, 1}, {"0000", "6000"}},
        {"8: delta past the last row", 8, 4, 2, {1, 7, 0, 2, 0, 200, 1, 8}, {"7000", "0000"}},
        {"8: end of line at the last row", 8, 4, 1, {2, 3, 0, 0, 2, 4, 0, 1}, {"3300"}},
        {"8: top-down rows", 8, 4, -2, {4, 1, 0, 1}, {"0000", "1111"}},
        {"4: runs alternate nibbles", 4, 5, 2, {5, 0x12, 0, 0, 3, 0x34, 0, 1}, {"12121", "34300"}},
        {"4: odd absolute run is padded", 4, 5, 2, {0, 5, 0x12, 0x34, 0x50, 0, 0, 0, 2, 0xFF, 0, 1},
         {"12345", "FF000"}},
        {"4: three pixels in two bytes", 4, 5, 2, {0, 3, 0x67, 0x80, 2, 0x11, 0, 1}, {"67811", "00000"}},
        {"4: run from an odd column", 4, 5, 2, {1, 0x30, 4, 0x56, 0, 1}, {"35656", "00000"}},
        {"4: delta", 4, 5, 2, {0, 2, 1, 1, 3, 0x9A, 0, 1}, {"00000", "09A90"}},
        {"4: run past the row end", 4, 5, 1, {7, 0x12, 0, 1}, {"12121"}},
    };
    for (const auto& c : cases) {
        BmpFormat f;
        ASSERT_EQ(ReadBytes(f, fixtures::MakeBmp(RunLength(c.bits, c.width, c.height, c.codes))), 1) << c.what;
        DibInfoHeader h = DibGetHeader(f.GetDib());
        EXPECT_EQ(h.compression, 0u) << c.what;
        // The size must describe the expanded rows with their padding, not the length of the code
        // stream that was in the file.
        EXPECT_EQ(h.sizeImage, static_cast<std::uint32_t>(f.Height() * f.Stride())) << c.what;
        // Expanding does not change the depth: a 4-bit file stays at 4 bits.
        EXPECT_EQ(f.BitsPerPixel(), c.bits) << c.what;
        EXPECT_EQ(IndexRows(f), c.rows) << c.what;
    }
    BmpFormat f;  // colours come through the table as for plain files
    ASSERT_EQ(ReadBytes(f, fixtures::MakeBmp(RunLength(8, 1, 1, {1, 5, 0, 1}))), 1);
    EXPECT_EQ(Pixel(f, 0, 0), (Rgb{0x55, 0x55, 0x55}));
}

// The limit between tolerated and refused data: a stream that simply lacks its end code is
// accepted in the test above, while one that stops within a code, such as the count 4 without its
// value, gives no picture.
TEST(BmpFormat, RunLengthDataCutInsideACodeIsRefused) {
    const struct {
        const char* what;
        int bits;
        Bytes codes;
    } cases[] = {
        {"no data", 8, {}},
        {"half a pair", 8, {4, 1, 4}},
        {"delta without its offsets", 8, {0, 2, 1}},
        {"short absolute run", 8, {0, 4, 1, 2}},
        {"short 4-bit absolute run", 4, {0, 5, 0x12, 0x34}},
    };
    for (const auto& c : cases) {
        BmpFormat f;
        EXPECT_EQ(ReadBytes(f, fixtures::MakeBmp(RunLength(c.bits, 4, 2, c.codes))), 0) << c.what;
        EXPECT_EQ(f.GetDib(), nullptr) << c.what;
    }
}

TEST(BmpFormat, ArbitraryRunLengthDataStaysInsideThePicture) {
    // Every byte pattern must end in a picture or a refusal; the sanitizer
    // build catches a write outside the rows.
    std::uint32_t seed = 12345;
    // A fixed seed and arithmetic that wraps at 32 bits give the same bytes on each run, so a
    // failing round number can be repeated.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::uint8_t>(seed >> 16);
    };
    for (int round = 0; round < 400; ++round) {
        int bits = round % 2 ? 4 : 8;
        // Widths run from 1 to 7 and heights from 1 to 5. Those periods and the alternating depth
        // share no factor, so the 70 combinations have each come up after 70 rounds.
        int width = 1 + round % 7, height = 1 + round % 5;
        Bytes codes(1 + next() % 64);
        for (std::uint8_t& b : codes) {
            std::uint8_t r = next();
            // Three eighths of the bytes are folded to 0 to 3, which makes the escape byte 0 and
            // the codes for end of line, end of picture and delta frequent. Uniform bytes would be
            // mainly plain runs.
            b = r < 96 ? static_cast<std::uint8_t>(r % 4) : r;  // plenty of escapes
        }
        BmpFormat f;
        int result = ReadBytes(f, fixtures::MakeBmp(RunLength(bits, width, height, codes)));
        if (result != 1) {
            EXPECT_EQ(f.GetDib(), nullptr) << round;
            continue;
        }
        ASSERT_EQ(f.Width(), width) << round;
        ASSERT_EQ(f.Height(), height) << round;
        // Visits the whole picture, so a row that lies outside the allocated pixels would also be
        // read here under the sanitizer.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) EXPECT_LT(f.GetIndex(x, y), 1 << bits) << round;
    }
}

TEST(BmpFormat, TruncatedFilesGiveNothing) {
    BmpPicture s = Bmp(3, 3, 24);
    // Three pixels are 9 bytes, padded to 12, times three rows.
    s.rows.assign(36, 0x5A);
    Bytes full = fixtures::MakeBmp(s);
    // The cuts sit on both sides of each boundary: 13 and 14 around the file header, 53 and 54
    // around the end of the 40-byte info header, and finally one byte short of the whole file.
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{13}, std::size_t{14}, std::size_t{30},
                            std::size_t{53}, std::size_t{54}, full.size() - 1}) {
        Bytes part(full.begin(), full.begin() + static_cast<long>(cut));
        BmpFormat f;
        EXPECT_EQ(ReadBytes(f, part), 0) << cut;
        EXPECT_EQ(f.GetDib(), nullptr) << cut;
    }
    // Reading the uncut file shows that the refusals above come from the cuts and not from the
    // picture itself.
    BmpFormat whole;
    EXPECT_EQ(ReadBytes(whole, full), 1);
}

TEST(BmpFormat, MissingFileHasNoResourceFallback) {
    BmpFormat f;
    EXPECT_EQ(f.Read("/nonexistent/dir/picture.bmp"), 0);
    // A bare name that is not a file gives null instead of being looked up somewhere else.
    EXPECT_EQ(ReadBmp("picture"), nullptr);
}

TEST(BmpFormat, WriteThenReadKeepsPixelsAndColours) {
    BmpPicture s = Bmp(3, 2, 8);
    s.coloursUsed = 3;
    s.table = {0x102030, 0x405060, 0x708090};
    // Three indices and one padding byte per row, so the width is not a multiple of four and the
    // writer has to pad too.
    s.rows = {0, 1, 2, 0, 2, 2, 1, 0};
    BmpFormat f;
    ASSERT_EQ(ReadBytes(f, fixtures::MakeBmp(s)), 1);
    // Writes an empty file just to get a path in the test directory; f.Write then has to replace
    // it with the picture.
    std::string out = Write({}, "copy.bmp");
    ASSERT_EQ(f.Write(out.c_str()), 1);
    // A second object reads the copy, so nothing can be left over from the first one.
    BmpFormat g;
    ASSERT_EQ(g.Read(out.c_str()), 1);
    EXPECT_EQ(g.Width(), 3);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(g.GetIndex(x, y), f.GetIndex(x, y));
            EXPECT_EQ(Pixel(g, x, y), Pixel(f, x, y));
        }
    EXPECT_EQ(g.GetPalette()->Entry(2), (DibRgb{0x70, 0x80, 0x90}));
    EXPECT_EQ(f.Write("/nonexistent/dir/x.bmp"), 0);
}

}  // namespace
