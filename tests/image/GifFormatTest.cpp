/*
 * Encodes small GIF files, reads them through GifFormat and compares the pixels, the palette and
 * the reader's own account of errors. A test fills a GifPicture, MakeGif encodes it, and ReadGif
 * writes it to a new file and reads that; where a damaged file is needed, the bytes are edited or
 * built by hand. Read returning 1 does not mean a perfect picture: damage is reported through a
 * null DIB, DecodeResult or BadCodeCount. Pixels are compared from the top row by At, while
 * GetIndex itself counts from the bottom.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/image/GifFormat.h"
#include "tests/image/ImageFixtures.h"
#include "tests/support/TestSupport.h"

using fixtures::Bytes;
using fixtures::GifPicture;

namespace {

// Each call makes a new file, so a path stays valid when later ones are written and one file can
// be read by several readers.
std::string Write(const Bytes& bytes) {
    static std::string dir = testsupport::MakeTempDir("gif");
    static int n = 0;
    std::string path = dir + "/t" + std::to_string(n++) + ".gif";
    testsupport::WriteFile(path, fixtures::ToString(bytes));
    return path;
}

// Index at picture row y (top row 0).
int At(GifFormat& f, int x, int y) { return f.GetIndex(x, f.Height() - 1 - y); }

// Adding i / w shifts the pattern from row to row, so swapped rows are noticed. With width 4 and 4
// colours the first row is 0, 3, 2, 1 and the second starts at (28 + 1) % 4 = 1; without that term
// it would start at 0 again.
std::vector<std::uint8_t> Ramp(int w, int h, int colours) {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(w * h));
    for (int i = 0; i < w * h; ++i) p[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 7 + i / w) % colours);
    return p;
}

// Entry i is the grey with i in its three components, up to white at 255. With n = 0 the table is
// empty.
std::vector<std::uint32_t> Table(int n) {
    std::vector<std::uint32_t> t;
    for (int i = 0; i < n; ++i) t.push_back(static_cast<std::uint32_t>(i * 0x010101));
    return t;
}

// A w x h picture over a grey global table of that many colours (none for 0);
// the pixels are left to the test.
GifPicture Picture(int w, int h, int colours) {
    GifPicture s;
    s.width = w;
    s.height = h;
    s.globalTable = Table(colours);
    return s;
}

// Uses one colour count for the table and the pixels, so each index in the ramp has an entry.
GifPicture RampPicture(int w, int h, int colours) {
    GifPicture s = Picture(w, h, colours);
    s.pixels = Ramp(w, h, colours);
    return s;
}

int ReadGif(GifFormat& f, const GifPicture& s) { return f.Read(Write(fixtures::MakeGif(s)).c_str()); }

// Compares the given number of rows from the top, which lets a truncated picture be checked as far
// as it goes. The fatal check leaves this helper at the first wrong pixel but not the test that
// called it.
void ExpectPixels(GifFormat& f, const GifPicture& s, int rows) {
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < s.width; ++x)
            ASSERT_EQ(At(f, x, y), s.pixels[static_cast<std::size_t>(y * s.width + x)]) << x << "," << y;
}

TEST(GifFormat, DecodesPlainAndInterlacedPictures) {
    struct Case {
        // The cases name their fields, which must follow the order of declaration here.
        int w, h, colours;
        bool interlaced = false, leadingClear = true, local = false, secondImage = false;
    } cases[] = {
        {.w = 4, .h = 4, .colours = 4},
        {.w = 5, .h = 5, .colours = 4, .interlaced = true},
        {.w = 17, .h = 9, .colours = 16, .interlaced = true, .local = true},
        {.w = 64, .h = 64, .colours = 256},
        {.w = 300, .h = 70, .colours = 256},
        {.w = 33, .h = 20, .colours = 2, .interlaced = true},
        {.w = 8, .h = 3, .colours = 4, .leadingClear = false},
        {.w = 1, .h = 1, .colours = 2},
        {.w = 128, .h = 128, .colours = 32, .interlaced = true, .leadingClear = false, .local = true},
        // the first code need not be a clear code
        {.w = 40, .h = 30, .colours = 16, .leadingClear = false},
        // only the first image of a file is decoded
        {.w = 6, .h = 4, .colours = 8, .secondImage = true},
    };
    for (const Case& c : cases) {
        GifPicture s = RampPicture(c.w, c.h, c.colours);
        // The swap takes the table out of the global slot instead of copying it, so the reader has
        // to find the image's own table.
        if (c.local) s.localTable.swap(s.globalTable);
        s.interlaced = c.interlaced;
        s.leadingClear = c.leadingClear;
        s.secondImage = c.secondImage;
        GifFormat f;
        ASSERT_EQ(ReadGif(f, s), 1) << c.w << "x" << c.h;
        ASSERT_EQ(f.Width(), c.w);
        ASSERT_EQ(f.Height(), c.h);
        // Pixels take one byte each whatever the size of the table, even with 2 colours.
        EXPECT_EQ(f.BitsPerPixel(), 8);
        EXPECT_EQ(f.ColourType(), 3);
        ASSERT_NE(f.GetPalette(), nullptr);
        // Without transparency the palette keeps the file's own number of entries; the
        // transparency test below expects it to grow to 256.
        EXPECT_EQ(f.GetPalette()->Count(), c.colours);
        EXPECT_EQ(f.TransparentIndex(), -1);
        EXPECT_EQ(f.BadCodeCount(), 0);
        ExpectPixels(f, s, c.h);
    }
}

TEST(GifFormat, InterlacedRowOrderOfHeightFive) {
    // Each stored row is filled with its position in the file; the picture
    // rows must come out as 0 (pass 1), 4 (pass 2), 2 (pass 3), 1 and 3 (pass 4).
    GifPicture s = Picture(3, 5, 8);
    s.interlaced = true;
    std::vector<int> order = fixtures::InterlacedOrder(5);
    // Pins the helper's order first, since the expected rows further down are worked out from it.
    ASSERT_EQ(order, (std::vector<int>{0, 4, 2, 1, 3}));
    s.pixels.assign(15, 0);
    // The k-th stored row gets the value k + 1 and is placed at picture row order[k]. The second
    // stored row, k = 1, belongs to row 4, so that row must read 2.
    for (int k = 0; k < 5; ++k)
        for (int x = 0; x < 3; ++x) s.pixels[static_cast<std::size_t>(order[static_cast<std::size_t>(k)] * 3 + x)] = static_cast<std::uint8_t>(k + 1);
    GifFormat f;
    ASSERT_EQ(ReadGif(f, s), 1);
    const int want[5] = {1, 4, 3, 5, 2};  // picture row -> file position + 1
    for (int y = 0; y < 5; ++y) EXPECT_EQ(At(f, 1, y), want[y]) << y;
}

// A transparent entry becomes black and the palette gets a white entry if it has none. A short
// table is filled up to 256 with white; a full one gives up its last entry for it, unless white is
// already there.
TEST(GifFormat, TransparencyAdjustsThePalette) {
    struct Case {
        int colours, transparent;
        bool whiteInTable;
        int wantEntries;
    } cases[] = {{16, 3, false, 256}, {256, 5, false, 256}, {256, 5, true, 256}, {4, 0, false, 256}};
    for (const Case& c : cases) {
        GifPicture s = Picture(2, 2, c.colours);
        // Clearing the low bits of green and blue keeps them at 254 or less, so no entry is white.
        // Setting the low bit of red means no entry is black either, so the black found later must
        // come from the reader: entry 0 goes in as 0x010000.
        for (auto& e : s.globalTable) e = (e & 0xFEFEFE) | 0x010000;  // no accidental white
        if (c.whiteInTable) s.globalTable[7] = 0xFFFFFF;
        s.transparentIndex = c.transparent;
        // The first pixel uses the transparent index, so the last check can show that its index
        // stays as it was and just its colour has changed.
        s.pixels = {static_cast<std::uint8_t>(c.transparent), 1, 2, 3};
        GifFormat f;
        ASSERT_EQ(ReadGif(f, s), 1);
        EXPECT_EQ(f.TransparentIndex(), c.transparent);
        const DibPalette* p = f.GetPalette();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Count(), c.wantEntries);
        EXPECT_EQ(p->Entry(c.transparent), (DibRgb{0, 0, 0})) << "transparent entry is black";
        if (c.colours < 256) {
            for (int i = c.colours; i < 256; ++i) ASSERT_EQ(p->Entry(i), (DibRgb{255, 255, 255})) << i;
        } else if (!c.whiteInTable) {
            // Entry 255 went in as 0xFFFEFE, so pure white here has been put in by the reader.
            EXPECT_EQ(p->Entry(255), (DibRgb{255, 255, 255}));
        } else {
            // White is already at entry 7, so the last entry must keep its colour.
            EXPECT_NE(p->Entry(255), (DibRgb{255, 255, 255}));
        }
        EXPECT_EQ(At(f, 0, 0), c.transparent);
    }
}

TEST(GifFormat, NoColourTableKeepsTheStandardColours) {
    GifPicture s = Picture(2, 1, 0);
    // There is no table to suggest a code size, so it is given: four bits are enough for the
    // indices 9 and 12.
    s.minCodeSize = 4;
    s.pixels = {9, 12};
    GifFormat f;
    ASSERT_EQ(ReadGif(f, s), 1);
    EXPECT_EQ(f.GetPalette(), nullptr);
    EXPECT_EQ(f.ColourType(), 0);
    EXPECT_EQ(At(f, 0, 0), 9);
    // The colours lie directly behind the 40-byte header, four bytes to an entry, even though
    // GetPalette gives null for this picture.
    const std::uint8_t* table = f.GetDib() + 40;
    EXPECT_EQ(table[9 * 4 + 2], 255);  // entry 9: bright red, blue-green-red order
    // Byte 0 of entry 12 is its blue component.
    EXPECT_EQ(table[12 * 4 + 0], 255);
}

// A code size out of range spoils the image but not the file: Read still returns 1, the picture
// has its declared size with every pixel 0, and the reason is left in DecodeResult.
TEST(GifFormat, BadCodeSizeAbandonsTheImage) {
    for (int size : {0, 1, 10, 12, 255}) {
        GifPicture s = Picture(3, 2, 4);
        s.pixels = {1, 2, 3, 3, 2, 1};
        s.writtenCodeSize = size;
        GifFormat f;
        EXPECT_EQ(ReadGif(f, s), 1) << size;
        EXPECT_EQ(f.DecodeResult(), -20) << size;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(At(f, x, y), 0);
    }
}

TEST(GifFormat, TruncatedDataKeepsTheDecodedRows) {
    GifPicture s = RampPicture(50, 40, 256);
    // Encoded before truncateDataTo is set, so this is the complete file that the second half of
    // the test cuts.
    Bytes full = fixtures::MakeGif(s);
    // Encoded separately just to learn the length of the stream, from which the cuts are worked
    // out.
    Bytes lzw = fixtures::LzwEncode(s.pixels, 8, true);
    for (std::size_t cut : {lzw.size() / 2, lzw.size() / 5, std::size_t{3}}) {
        s.truncateDataTo = cut;
        GifFormat f;
        ASSERT_EQ(ReadGif(f, s), 1) << cut;
        // the first rows decoded before the cut are intact
        int rows = static_cast<int>(cut * 8 / 9 / 50) / 2;
        // The row count is a cautious lower bound: the bits before the cut, divided by 9 bits a
        // code and 50 pixels a row, then halved. Codes grow to 12 bits at most and give at least
        // one pixel each, so the halving covers the wider ones. A cut at 3 bytes gives 0 rows.
        ExpectPixels(f, s, rows);
        // and the last row was never written
        for (int x = 0; x < 50; ++x) ASSERT_EQ(At(f, x, 39), 0);
    }
    // The file cut at every byte: no picture before its descriptor is
    // complete; after it, a picture of the declared size whose pixels, in
    // file order, are the picture's own up to where the data stops and
    // background after it, reaching further the more of the file there is.
    const std::size_t descriptorEnd = 13 + 256 * 3 + 10;
    const std::size_t pixels = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height);
    std::size_t reached = 0;
    // Includes the full length as its last round. The image descriptor ends at 791: 13 bytes of
    // header and screen descriptor, 768 of colours and 10 of its own.
    for (std::size_t cut = 0; cut <= full.size(); ++cut) {
        SCOPED_TRACE(cut);
        // The C library may refuse a buffer of length 0, so the first round opens one byte and
        // then does not read it. The stream works on the vector's memory without a copy in
        // between.
        std::FILE* file = fmemopen(full.data(), cut ? cut : 1, "rb");
        ASSERT_TRUE(file);
        GifFormat f;
        int r = cut ? f.ReadFrom(file) : 0;
        std::fclose(file);
        // Below 13 bytes the result must be 0. From there to the descriptor's end just the absence
        // of a picture is required, not a particular result.
        if (cut < 13) {
            EXPECT_EQ(r, 0);
        }
        if (cut < descriptorEnd) {
            EXPECT_EQ(f.GetDib(), nullptr);
            continue;
        }
        ASSERT_EQ(r, 1);
        ASSERT_TRUE(f.GetDib());
        ASSERT_EQ(f.Width(), s.width);
        ASSERT_EQ(f.Height(), s.height);
        std::size_t same = 0;
        // Counts the pixels from the top left that agree with the source. A source pixel that is 0
        // looks like background, so the count may run a little past the last decoded one.
        while (same < pixels && At(f, static_cast<int>(same % 50), static_cast<int>(same / 50)) == s.pixels[same])
            ++same;
        for (std::size_t i = same; i < pixels; ++i)
            ASSERT_EQ(At(f, static_cast<int>(i % 50), static_cast<int>(i / 50)), 0) << "pixel " << i;
        EXPECT_GE(same, reached);
        reached = same;
    }
    // The last round had the whole file, so its count must be the full 2000 pixels.
    EXPECT_EQ(reached, pixels);
}

TEST(GifFormat, RefusesBadFiles) {
    GifPicture s = Picture(0, 3, 4);
    GifFormat zeroWidth;
    EXPECT_EQ(ReadGif(zeroWidth, s), 0);
    // The width is made valid again so that the height is the one remaining reason to refuse the
    // file.
    s.width = 3;
    s.height = 0;
    GifFormat zeroHeight;
    EXPECT_EQ(ReadGif(zeroHeight, s), 0);
    GifFormat notGif;
    // Thirteen bytes are the full length of a header and screen descriptor, so the refusal comes
    // from the version letters and not from a short file.
    EXPECT_EQ(notGif.Read(Write(Bytes{'G', 'I', 'F', '7', '9', 'a', 0, 0, 0, 0, 0, 0, 0}).c_str()), 0);
    GifFormat missing;
    EXPECT_EQ(missing.Read("/nonexistent/x.gif"), 0);
    GifFormat writer;
    // GifFormat reads but does not write: Write reports 0.
    EXPECT_EQ(writer.Write("/tmp/never.gif"), 0);
}

TEST(GifFormat, GraphicControlBlockOfWrongSizeStopsReading) {
    GifPicture s = Picture(2, 2, 4);
    s.pixels = {0, 1, 2, 3};
    Bytes good = fixtures::MakeGif(s);
    // 13 bytes of header and 12 of colours, four entries of three bytes: the point where the bad
    // block goes in.
    Bytes bad(good.begin(), good.begin() + 13 + 12);
    // The length byte says 5 where a graphic control block has 4. Five data bytes and the closing
    // 0 follow, so the block is well formed apart from its size, and the intact image comes right
    // after it.
    Bytes gce = {0x21, 0xF9, 5, 1, 0, 0, 2, 0, 0};
    bad.insert(bad.end(), gce.begin(), gce.end());
    bad.insert(bad.end(), good.begin() + 13 + 12, good.end());
    GifFormat f;
    EXPECT_EQ(f.Read(Write(bad).c_str()), 1);
    EXPECT_EQ(f.GetDib(), nullptr);  // no image was reached
}

TEST(GifFormat, UndefinedCodesAreCountedNotFatal) {
    // clear, 1, then code 7 (two above the next free code 6), end
    Bytes lzw;
    std::uint32_t acc = 0;
    int bits = 0;
    // With a code size of 2 the clear code is 4, the end code is 5 and codes start at 3 bits.
    // After clear and 1 the next free entry is 6, so 7 cannot be defined yet.
    for (int code : {4, 1, 7, 2, 5}) {
        acc |= static_cast<std::uint32_t>(code) << bits;
        bits += 3;
    }
    // Codes are packed from the low bit up. Five of them make 15 bits, 0x55CC, written as CC then
    // 55.
    while (bits > 0) {
        lzw.push_back(static_cast<std::uint8_t>(acc));
        acc >>= 8;
        bits -= 8;
    }
    // The flag byte 0x81 announces a global table of 2 to the power 1 + 1, that is 4 entries; the
    // picture is 4 by 1.
    Bytes file = {'G', 'I', 'F', '8', '7', 'a', 4, 0, 1, 0, 0x81, 0, 0};
    for (int i = 0; i < 4; ++i) file.insert(file.end(), {static_cast<std::uint8_t>(i * 60), 0, 0});
    // The image descriptor without a table of its own, then code size 2 and the length of the
    // single data block. The 0 that ends the blocks and the file's trailer are added below.
    file.insert(file.end(), {0x2C, 0, 0, 0, 0, 4, 0, 1, 0, 0, 2, static_cast<std::uint8_t>(lzw.size())});
    file.insert(file.end(), lzw.begin(), lzw.end());
    file.insert(file.end(), {0, 0x3B});
    GifFormat f;
    ASSERT_EQ(f.Read(Write(file).c_str()), 1);
    // Code 7 yields two pixels and is counted once; the following 2 is read normally, so one bad
    // code does not throw the stream out of step.
    EXPECT_EQ(f.BadCodeCount(), 1);
    EXPECT_EQ(At(f, 0, 0), 1);
    EXPECT_EQ(At(f, 1, 0), 1);  // decoded as the old string plus its first byte
    EXPECT_EQ(At(f, 2, 0), 1);
    EXPECT_EQ(At(f, 3, 0), 2);
}

// A picture drawn far smaller than it is keeps only what that draw shows:
// each pixel of the box is the picture's pixel at i * w / drawn width,
// j * h / drawn height (memory rows), as a scaled draw of the whole picture
// picks it. Small, transparent or barely smaller pictures are kept whole.
TEST(GifFormat, DrawnFarSmallerKeepsOnlyWhatTheDrawShows) {
    struct Case {
        int w, h, drawnW, drawnH;
        bool interlaced = false, transparent = false, cut = false, reduced = true;
    } cases[] = {
        {.w = 2048, .h = 2048, .drawnW = 37, .drawnH = 23},
        {.w = 2048, .h = 2048, .drawnW = 100, .drawnH = 50, .interlaced = true},
        {.w = 4096, .h = 1030, .drawnW = 64, .drawnH = 64, .cut = true},
        {.w = 2048, .h = 2048, .drawnW = 20, .drawnH = 20, .interlaced = true, .cut = true},
        {.w = 2048, .h = 2048, .drawnW = 20, .drawnH = 20, .transparent = true, .reduced = false},
        {.w = 600, .h = 400, .drawnW = 20, .drawnH = 20, .reduced = false},
        {.w = 2048, .h = 2048, .drawnW = 1000, .drawnH = 1000, .reduced = false},
        {.w = 2048, .h = 2048, .drawnW = 4000, .drawnH = 20, .reduced = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " drawn " + std::to_string(c.drawnW) + "x" +
                     std::to_string(c.drawnH));
        GifPicture s = RampPicture(c.w, c.h, 256);
        s.interlaced = c.interlaced;
        if (c.transparent) s.transparentIndex = 5;
        // Cutting at three fifths leaves the end of the picture undecoded, so the reduced reader
        // must agree with the whole one on the background too.
        if (c.cut) s.truncateDataTo = fixtures::LzwEncode(s.pixels, 8, true).size() * 3 / 5;
        const std::string file = Write(fixtures::MakeGif(s));
        GifFormat whole;
        ASSERT_EQ(whole.Read(file.c_str()), 1);
        GifFormat kept;
        // Must come before Read, which decides from it what to keep.
        kept.SetDrawnSize(c.drawnW, c.drawnH);
        ASSERT_EQ(kept.Read(file.c_str()), 1);
        // The declared size stays available after a reduction; Width and Height then describe the
        // pixels that were kept.
        EXPECT_EQ(kept.PictureWidth(), c.w);
        EXPECT_EQ(kept.PictureHeight(), c.h);
        if (!c.reduced) {
            EXPECT_EQ(kept.Width(), c.w);
            EXPECT_EQ(kept.Height(), c.h);
            continue;
        }
        ASSERT_EQ(kept.Width(), c.drawnW);
        ASSERT_EQ(kept.Height(), c.drawnH);
        ASSERT_NE(kept.GetPalette(), nullptr);
        EXPECT_EQ(kept.GetPalette()->Count(), whole.GetPalette()->Count());
        EXPECT_EQ(kept.TransparentIndex(), -1);
        // With 2048 by 2048 drawn at 37 by 23, the last column is 36 * 2048 / 37 = 1992 and the
        // last row 22 * 2048 / 23 = 1958, both rounded down. Both readers count rows from the
        // bottom, so no turning round is needed.
        for (int j = 0; j < c.drawnH; ++j)
            for (int i = 0; i < c.drawnW; ++i)
                ASSERT_EQ(kept.GetIndex(i, j), whole.GetIndex(i * c.w / c.drawnW, j * c.h / c.drawnH)) << i << "," << j;
    }
}

// Reading a picture costs what is kept of it: a small file declaring 16384
// by 4096 pixels read for a 20 by 20 box, and read whole (one byte a pixel,
// nothing beside it of the picture's size).
TEST(GifFormat, ReadingAHugePictureCostsWhatIsKept) {
    const std::string file = Write(fixtures::HalvesGif(16384, 4096));
    constexpr long kMB = 1024 * 1024;
    // The peak covers the life of the process, so without a reset earlier tests would hide what
    // this read costs.
    ASSERT_TRUE(testsupport::ResetPeakResident());
    long before = testsupport::ResidentBytes();
    {
        // Lives in its own block so that its memory is released before the second measurement
        // starts.
        GifFormat kept;
        kept.SetDrawnSize(20, 20);
        ASSERT_EQ(kept.Read(file.c_str()), 1);
        ASSERT_EQ(kept.Width(), 20);
        EXPECT_EQ(kept.PictureWidth(), 16384);
        // Column 9 comes from 9 * 16384 / 20 = 7372 in the left half, and column 10 from 8192, the
        // first of the right half.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) ASSERT_EQ(kept.GetIndex(x, y), x < 10 ? 0 : 1) << x << "," << y;
        const long peak = testsupport::PeakResidentBytes();
        std::printf("read for a 20x20 box: at most %ld MB more\n", (peak - before) / kMB);
        // Holding the whole picture would take 64 MB, so the limit of 16 cannot be met by reading
        // it all and shrinking it afterwards.
        EXPECT_LT(peak - before, 16 * kMB);
    }
    ASSERT_TRUE(testsupport::ResetPeakResident());
    before = testsupport::ResidentBytes();
    GifFormat whole;
    ASSERT_EQ(whole.Read(file.c_str()), 1);
    ASSERT_EQ(whole.Width(), 16384);
    // The halves meet between columns 8191 and 8192; one is checked in the top row and the other
    // in the bottom row, the first in memory.
    EXPECT_EQ(whole.GetIndex(8191, 4095), 0);
    EXPECT_EQ(whole.GetIndex(8192, 0), 1);
    const long peak = testsupport::PeakResidentBytes();
    std::printf("read whole: at most %ld MB more\n", (peak - before) / kMB);
    // The picture itself takes 64 MB, which leaves 32 for everything else; a second buffer of the
    // same size would bring it to 128 and fail.
    EXPECT_LT(peak - before, 96 * kMB) << "the 64 MB picture and little else";
}

}  // namespace
