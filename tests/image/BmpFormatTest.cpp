#include <gtest/gtest.h>

#include <cstring>

#include "engine/image/BmpFormat.h"
#include "tests/image/ImageFixtures.h"
#include "tests/support/TestSupport.h"

using fixtures::BmpPicture;
using fixtures::Bytes;

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

Rgb Pixel(BmpFormat& f, int x, int pictureRow) {
    Rgb c{-1, -1, -1};
    f.GetRGB(x, f.Height() - 1 - pictureRow, &c.r, &c.g, &c.b);
    return c;
}

std::string Write(const Bytes& bytes, const char* name = "t.bmp") {
    static std::string dir = testsupport::MakeTempDir("bmp");
    std::string path = dir + "/" + name;
    testsupport::WriteFile(path, fixtures::ToString(bytes));
    return path;
}

int ReadBytes(BmpFormat& f, const Bytes& bytes) { return f.Read(Write(bytes).c_str()); }

BmpPicture Bmp(int width, int height, int bits) {
    BmpPicture s;
    s.width = width;
    s.height = height;
    s.bits = bits;
    return s;
}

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
        s.rows = {1, 3, 0, 0, 0, 2, 0, 0};
        cases.push_back({"8-bit info", s});
        s.headerSize = 12;
        s.coloursUsed = 0;
        s.table.resize(256, 0);
        cases.push_back({"8-bit core", s});
    }
    {
        BmpPicture s = Bmp(2, 2, 4);
        s.table = {red, green, blue, white};
        s.table.resize(16, 0);
        s.rows = {0x13, 0, 0, 0, 0x02, 0, 0, 0};
        cases.push_back({"4-bit colours used 0", s});
    }
    {
        BmpPicture s = Bmp(2, 2, 1);
        s.table = {green, red};
        s.rows = {0x00, 0, 0, 0, 0x80, 0, 0, 0};  // bottom: green green; top: red green
        cases.push_back({"1-bit", s});
    }
    {
        BmpPicture s = Bmp(2, 2, 24);
        s.rows = {0, 255, 0, 255, 255, 255, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0};
        cases.push_back({"24-bit", s});
        s.height = -2;  // top-down: the same rows in the other order
        s.rows = {0, 0, 255, 255, 0, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0, 0};
        cases.push_back({"24-bit top-down", s});
        s.height = 2;
        s.fileHeader = false;
        s.rows = {0, 255, 0, 255, 255, 255, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0};
        cases.push_back({"24-bit bare DIB", s});
    }
    {
        BmpPicture s = Bmp(2, 2, 16);  // 16-bit 565 through bitfields
        s.compression = 3;
        s.masks = {0xF800, 0x07E0, 0x001F};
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
        s.rows = {0, 255, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 255, 0, 0, 0};
        cases.push_back({"32-bit V5", s});
    }
    for (const Case& c : cases) {
        BmpFormat f;
        ASSERT_EQ(ReadBytes(f, fixtures::MakeBmp(c.picture)), 1) << c.what;
        EXPECT_EQ(f.Width(), 2) << c.what;
        EXPECT_EQ(f.Height(), 2) << c.what;
        DibInfoHeader h = DibGetHeader(f.GetDib());
        EXPECT_EQ(h.size, 40u) << c.what;
        EXPECT_GT(h.height, 0) << c.what;
        if (c.picture.bits <= 8) {
            EXPECT_EQ(h.clrUsed, c.picture.coloursUsed ? c.picture.coloursUsed : 1u << c.picture.bits) << c.what;
            EXPECT_EQ(f.ColourType(), 3) << c.what;
            ASSERT_NE(f.GetPalette(), nullptr) << c.what;
            if (c.picture.bits == 1) {
                EXPECT_EQ(Pixel(f, 0, 0), (Rgb{255, 0, 0})) << c.what;
                EXPECT_EQ(Pixel(f, 1, 0), (Rgb{0, 255, 0})) << c.what;
                EXPECT_EQ(Pixel(f, 0, 1), (Rgb{0, 255, 0})) << c.what;
                continue;
            }
        } else {
            EXPECT_EQ(f.GetPalette(), nullptr) << c.what;
            EXPECT_EQ(f.ColourType(), 0) << c.what;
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
            std::memcpy(&rMask, m, 4);
            EXPECT_EQ(rMask, c.picture.masks[0]) << c.what;
            EXPECT_EQ(f.Pixels(), f.GetDib() + 52) << c.what;
        }
    }
}

TEST(BmpFormat, CoreHeaderWidensTheColourTable) {
    BmpPicture s = Bmp(1, 1, 8);
    s.headerSize = 12;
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
        {"run-length", [](BmpPicture& s) { s.compression = 1; }},
        {"24-bit colours used 0xFFFFFFFF",
         [](BmpPicture& s) {
             s.bits = 24;
             s.coloursUsed = 0xFFFFFFFF;
             s.table.clear();
         }},
    };
    for (const auto& c : cases) {
        BmpPicture s = base;
        c.spoil(s);
        BmpFormat f;
        EXPECT_EQ(ReadBytes(f, fixtures::MakeBmp(s)), 0) << c.what;
        EXPECT_EQ(f.GetDib(), nullptr) << c.what;
    }
}

TEST(BmpFormat, TruncatedFilesGiveNothing) {
    BmpPicture s = Bmp(3, 3, 24);
    s.rows.assign(36, 0x5A);
    Bytes full = fixtures::MakeBmp(s);
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{13}, std::size_t{14}, std::size_t{30},
                            std::size_t{53}, std::size_t{54}, full.size() - 1}) {
        Bytes part(full.begin(), full.begin() + static_cast<long>(cut));
        BmpFormat f;
        EXPECT_EQ(ReadBytes(f, part), 0) << cut;
        EXPECT_EQ(f.GetDib(), nullptr) << cut;
    }
    BmpFormat whole;
    EXPECT_EQ(ReadBytes(whole, full), 1);
}

TEST(BmpFormat, MissingFileHasNoResourceFallback) {
    BmpFormat f;
    EXPECT_EQ(f.Read("/nonexistent/dir/picture.bmp"), 0);
    EXPECT_EQ(ReadBmp("picture"), nullptr);
}

TEST(BmpFormat, WriteThenReadKeepsPixelsAndColours) {
    BmpPicture s = Bmp(3, 2, 8);
    s.coloursUsed = 3;
    s.table = {0x102030, 0x405060, 0x708090};
    s.rows = {0, 1, 2, 0, 2, 2, 1, 0};
    BmpFormat f;
    ASSERT_EQ(ReadBytes(f, fixtures::MakeBmp(s)), 1);
    std::string out = Write({}, "copy.bmp");
    ASSERT_EQ(f.Write(out.c_str()), 1);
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
