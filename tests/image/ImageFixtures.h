// Builders for small image files, so every decoder test states its bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, unsigned v);
void Put32(Bytes& b, std::uint32_t v);
std::string ToString(const Bytes& b);

struct BmpPicture {
    int width = 4;
    int height = 2;          // negative: top-down
    int bits = 8;
    std::uint32_t headerSize = 40;  // 12 core, 40 info, 108 V4, 124 V5
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    std::vector<std::uint32_t> table;      // 0x00RRGGBB entries as written
    std::vector<std::uint32_t> masks;      // written after a 40-byte header or inside V4/V5
    Bytes rows;                            // in file order, padded by the caller
    bool fileHeader = true;
};
Bytes MakeBmp(const BmpPicture& picture);

// A GIF with one image. Pixels are top-down indices; the encoder is a plain
// LZW encoder whose options let tests break the stream on purpose.
struct GifPicture {
    int width = 4;
    int height = 4;
    std::vector<std::uint32_t> globalTable;  // 0xRRGGBB; empty: none
    std::vector<std::uint32_t> localTable;
    int transparentIndex = -1;
    bool interlaced = false;
    int minCodeSize = 0;      // 0: from the table size (at least 2)
    int writtenCodeSize = -1; // the byte put into the file; -1: minCodeSize
    bool leadingClear = true;
    std::vector<std::uint8_t> pixels;  // width x height, top row first
    std::size_t truncateDataTo = SIZE_MAX;  // cut the LZW bytes here and end the file
    bool secondImage = false;
};
Bytes MakeGif(const GifPicture& picture);
// A side x side GIF file of one colour.
std::string SolidGif(std::uint32_t rgb, int side);
Bytes LzwEncode(const std::vector<std::uint8_t>& pixels, int minCodeSize, bool leadingClear);
// A GIF of width x height pixels, blue on the left half and red on the
// right: each row is two long runs, so the file stays small however large
// the picture it declares.
Bytes HalvesGif(int width, int height);
// Picture rows in the order an interlaced GIF stores them.
std::vector<int> InterlacedOrder(int height);

}  // namespace fixtures
