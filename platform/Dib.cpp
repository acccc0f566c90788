/*
 * Builds packed bitmap blocks and rewrites their colour tables and pixel indices. Each step copies
 * the header out with DibGetHeader and derives the table size and the start of the rows from it,
 * so a changed clrUsed also moves where the rows are expected. CreateDib makes a block,
 * DibSetUsage refills its table, and DibMapToPalette translates pixels to another palette and
 * moves the rows to fit. Blocks come from the C heap and must go back through DibFree.
 */
#include "platform/Dib.h"

#include <cstdlib>
#include <cstring>
#include <limits>

DibRendering::~DibRendering() = default;
DibSurface::~DibSurface() = default;

int DibPalette::NearestIndex(int red, int green, int blue) const {
    int best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    for (int i = 0; i < Count(); ++i) {
        const DibRgb& e = entries_[static_cast<std::size_t>(i)];
        long dr = e.red - red, dg = e.green - green, db = e.blue - blue;
        long d = dr * dr + dg * dg + db * db;
        // Strictly less, so the lowest index wins a tie. For (200, 0, 0), black lies at 40000 and
        // (255, 0, 0) at 3025, so the red entry is taken.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            if (d == 0) break;
        }
    }
    return best;
}

std::int64_t DibRowBytes(std::int64_t width, std::int64_t bits) {
    if (width < 0 || bits <= 0 || bits > 32 || width > kDibMaxSide * 4) return -1;
    // Rounds up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, hence 16 bytes.
    return ((width * bits + 31) / 32) * 4;
}

bool DibSizeAcceptable(std::int64_t width, std::int64_t height) {
    // Both sides may be legal and the area still too large: 8192 x 8192 just passes, 16384 x 16384
    // does not.
    return width >= 1 && height >= 1 && width <= kDibMaxSide && height <= kDibMaxSide &&
           width * height <= kDibMaxPixels;
}

DibInfoHeader DibGetHeader(const std::uint8_t* dib) {
    DibInfoHeader h;
    // A null block yields the default header: size 40, no width or height.
    if (dib) std::memcpy(&h, dib, sizeof h);
    return h;
}

void DibPutHeader(std::uint8_t* dib, const DibInfoHeader& h) {
    if (dib) std::memcpy(dib, &h, sizeof h);
}

std::uint32_t DibColourCount(const DibInfoHeader& h) {
    if (h.clrUsed != 0) return h.clrUsed;
    if (h.bitCount <= 8) return 1u << h.bitCount;
    return 0;
}

std::size_t DibPixelOffset(const DibInfoHeader& h) {
    // An 8-bit picture with 256 colours starts its rows at 40 + 1024 = 1064. The 12 bytes added
    // for bitfields are three 4-byte colour masks.
    std::size_t offset = h.size + static_cast<std::size_t>(DibColourCount(h)) * 4;
    if (h.compression == kDibBitfields) offset += 12;
    return offset;
}

std::size_t DibTotalBytes(const DibInfoHeader& h) { return DibPixelOffset(h) + h.sizeImage; }

// At least one byte is requested, so nullptr can only mean that memory ran out.
Dib DibAllocate(std::size_t bytes) { return static_cast<Dib>(std::calloc(1, bytes ? bytes : 1)); }

Dib DibResize(Dib dib, std::size_t bytes) {
    // Bytes gained by growing are not zeroed, and after success the old pointer must no longer be
    // used.
    return static_cast<Dib>(std::realloc(dib, bytes ? bytes : 1));
}

void DibFree(Dib dib) { std::free(dib); }

namespace {
const DibRgb kStandardColours[16] = {
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

const DibPalette& DefaultPalette() {
    static const DibPalette palette(std::vector<DibRgb>(std::begin(kStandardColours), std::end(kStandardColours)));
    return palette;
}
}  // namespace

Dib CreateDib(int bits, int width, int height) {
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return nullptr;
    if (!DibSizeAcceptable(width, height)) return nullptr;
    std::int64_t rowBytes = DibRowBytes(width, bits);
    std::int64_t imageBytes = rowBytes * height;
    // 1064 is the header plus a full 256-entry table, reserved at every depth. The rows still
    // follow the actual table, so a 4-bit picture has them at 104 and the spare bytes lie at the
    // end.
    Dib dib = DibAllocate(static_cast<std::size_t>(imageBytes + 1064));
    if (!dib) return nullptr;
    DibInfoHeader h;
    h.width = width;
    h.height = height;
    h.bitCount = static_cast<std::uint16_t>(bits);
    h.sizeImage = static_cast<std::uint32_t>(imageBytes);
    h.clrUsed = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    DibPutHeader(dib, h);
    std::uint8_t* table = dib + 40;
    for (std::uint32_t i = 0; i < h.clrUsed; ++i) {
        const DibRgb& c = kStandardColours[i % 16];
        table[i * 4 + 0] = c.blue;
        table[i * 4 + 1] = c.green;
        table[i * 4 + 2] = c.red;
        table[i * 4 + 3] = 0;
    }
    return dib;
}

int DibSetUsage(Dib dib, const DibPalette* palette, DibUsage usage) {
    if (!dib) return 0;
    DibInfoHeader h = DibGetHeader(dib);
    std::uint32_t count = DibColourCount(h);
    if (count == 3 && h.compression == kDibBitfields) return 0;
    if (count == 0) return 1;
    if (!palette) palette = &DefaultPalette();
    std::uint8_t* table = dib + h.size;
    if (usage == DibUsage::PaletteIndices) {
        for (std::uint32_t i = 0; i < count; ++i) {
            // Low byte first, two bytes an entry: index 300 is stored as 44, 1. The palette's
            // colours are not read in this mode.
            table[i * 2] = static_cast<std::uint8_t>(i & 0xFF);
            table[i * 2 + 1] = static_cast<std::uint8_t>(i >> 8);
        }
    } else {
        std::uint32_t n = count < 256 ? count : 256;
        for (std::uint32_t i = 0; i < n; ++i) {
            // Entries beyond the end of the palette become black.
            DibRgb c = static_cast<int>(i) < palette->Count() ? palette->Entry(static_cast<int>(i)) : DibRgb{};
            table[i * 4 + 0] = c.blue;
            table[i * 4 + 1] = c.green;
            table[i * 4 + 2] = c.red;
            table[i * 4 + 3] = 0;
        }
    }
    return 1;
}

int DibMapToPalette(Dib dib, const DibPalette* palette) {
    if (!dib || !palette || palette->Count() == 0) return 0;
    DibInfoHeader h = DibGetHeader(dib);
    if (h.bitCount > 8) return 0;
    std::uint32_t oldCount = DibColourCount(h);
    // Must be filled before the rows move, since the move may overwrite the old table. Pixel
    // values without an old colour keep 0.
    std::uint8_t map[256] = {};
    const std::uint8_t* table = dib + h.size;
    for (std::uint32_t i = 0; i < oldCount && i < 256; ++i)
        map[i] = static_cast<std::uint8_t>(palette->NearestIndex(table[i * 4 + 2], table[i * 4 + 1], table[i * 4]));
    std::uint32_t newCount = static_cast<std::uint32_t>(palette->Count());
    if (newCount > (1u << h.bitCount)) newCount = 1u << h.bitCount;
    // The caller's block was sized for the old table; the rows move within it
    // only when the new table is not larger (the table area is at most 1024).
    std::size_t oldOffset = DibPixelOffset(h);
    DibInfoHeader nh = h;
    nh.clrUsed = newCount;
    std::size_t newOffset = DibPixelOffset(nh);
    // Tested before the first write, so a refusal leaves the block as it was.
    if (newOffset > oldOffset) return 0;
    // The areas can overlap, hence memmove. Going from 256 to 16 colours takes the rows from
    // offset 1064 to 104.
    std::memmove(dib + newOffset, dib + oldOffset, h.sizeImage);
    DibPutHeader(dib, nh);
    std::uint8_t* bits = dib + newOffset;
    if (h.compression == kDibRgb) {
        if (h.bitCount == 8) {
            for (std::uint32_t i = 0; i < h.sizeImage; ++i) bits[i] = map[bits[i]];
        } else if (h.bitCount == 4) {
            for (std::uint32_t i = 0; i < h.sizeImage; ++i)
                bits[i] = static_cast<std::uint8_t>(map[bits[i] >> 4] << 4 | (map[bits[i] & 15] & 15));
        } else {
            for (std::uint32_t i = 0; i < h.sizeImage; ++i) {
                std::uint8_t v = 0;
                // Eight pixels a byte: if the map swaps 0 and 1, 0xA0 becomes 0x5F.
                for (int b = 7; b >= 0; --b) v = static_cast<std::uint8_t>(v | ((map[(bits[i] >> b) & 1] & 1) << b));
                bits[i] = v;
            }
        }
    } else if (h.compression == kDibRle8) {
        std::uint32_t i = 0;
        // RLE8 data is read in byte pairs, and only colour bytes may be translated. A nonzero
        // first byte is a run length; after a zero, 0 ends the line, 1 ends the picture and 2 is
        // followed by two offset bytes.
        while (i + 1 < h.sizeImage) {
            std::uint8_t n = bits[i], c = bits[i + 1];
            if (n != 0) {
                bits[i + 1] = map[c];
                i += 2;
            } else if (c == 1) {
                break;
            } else if (c == 0) {
                i += 2;
            } else if (c == 2) {
                i += 4;
            } else {
                i += 2;
                for (std::uint32_t k = 0; k < c && i + k < h.sizeImage; ++k) bits[i + k] = map[bits[i + k]];
                // Literal runs are padded to an even length: 3 pixels take 4 bytes.
                i += c + (c & 1);
            }
        }
    }
    std::uint8_t* newTable = dib + nh.size;
    for (std::uint32_t i = 0; i < newCount; ++i) {
        const DibRgb& c = palette->Entry(static_cast<int>(i));
        newTable[i * 4] = c.blue;
        newTable[i * 4 + 1] = c.green;
        newTable[i * 4 + 2] = c.red;
        newTable[i * 4 + 3] = 0;
    }
    return 1;
}

void ClearSystemPalette() {}
