#include "engine/image/BmpFormat.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
// Built byte by byte, so the result depends neither on the alignment of p nor on the byte order of
// the host.
std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
void PutLe32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}
bool ReadExactly(std::FILE* f, void* buffer, std::size_t n) { return std::fread(buffer, 1, n, f) == n; }

std::vector<std::uint8_t> ReadRest(std::FILE* f) {
    std::vector<std::uint8_t> data;
    std::uint8_t chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.insert(data.end(), chunk, chunk + got);
    return data;
}

// Expands run-length codes into zeroed rows in the file's row order. Pixels
// no code reaches keep index 0; runs and jumps that leave the picture are
// clipped to it. False when the data ends inside a code.
bool ExpandRunLengths(const std::vector<std::uint8_t>& data, int bits, std::int64_t width, std::int64_t height,
                      std::uint8_t* rows, std::size_t rowBytes) {
    std::size_t at = 0;
    std::int64_t x = 0, y = 0;
    // Stores one pixel and moves right. At the right edge x stays at width, so an overlong run
    // loses its surplus pixels instead of spilling into the next row. In 4-bit rows the even x is
    // the high half of the byte, and the other half is kept.
    auto put = [&](std::uint8_t index) {
        if (x < width && y < height) {
            std::uint8_t* row = rows + static_cast<std::size_t>(y) * rowBytes;
            if (bits == 8) {
                row[x] = index;
            } else if (x % 2 == 0) {
                row[x / 2] = static_cast<std::uint8_t>((row[x / 2] & 0x0F) | index << 4);
            } else {
                row[x / 2] = static_cast<std::uint8_t>((row[x / 2] & 0xF0) | (index & 0x0F));
            }
        }
        if (x < width) ++x;
    };
    while (y < height) {
        // Running out of data between two codes is accepted, while a lone leftover byte is half a
        // code and fails.
        if (at == data.size()) return true;  // no end code: the rest stays 0
        if (data.size() - at < 2) return false;
        std::uint8_t count = data[at], value = data[at + 1];
        at += 2;
        // With 4 bits, the pair 05 3A puts the five pixels 3, A, 3, A, 3; with 8 bits it puts 3A
        // five times.
        if (count > 0) {
            // a 4-bit run alternates the two halves of its byte
            std::uint8_t first = bits == 8 ? value : static_cast<std::uint8_t>(value >> 4);
            std::uint8_t second = bits == 8 ? value : static_cast<std::uint8_t>(value & 0x0F);
            for (int i = 0; i < count; ++i) put(i % 2 == 0 ? first : second);
            continue;
        }
        // A zero count makes the second byte an escape: 0 ends the row, 1 ends the picture, 2
        // jumps, and from 3 up it is the number of literal pixels that follow.
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            // The jump is relative, right and then onward in rows. A jump past the last row ends
            // the outer loop and still counts as success.
            if (data.size() - at < 2) return false;
            x = std::min<std::int64_t>(x + data[at], width);
            y += data[at + 1];
            at += 2;
        } else {
            // Five literal 4-bit pixels take (5 + 1) / 2 = 3 bytes, and one pad byte moves the
            // position on by 4. The pad may be absent at the very end of the data, hence the min
            // below.
            std::size_t bytes = bits == 8 ? value : (value + 1u) / 2;
            if (data.size() - at < bytes) return false;
            for (int i = 0; i < value; ++i) {
                std::uint8_t b = data[at + (bits == 8 ? i : i / 2)];
                put(bits == 8 ? b : static_cast<std::uint8_t>(i % 2 == 0 ? b >> 4 : b & 0x0F));
            }
            // absolute runs are padded to a 16-bit boundary
            at = std::min(data.size(), at + bytes + bytes % 2);
        }
    }
    return true;
}
}  // namespace

namespace {
// What the headers before the colour table give.
struct DibHeaders {
    DibInfoHeader info;
    bool core = false;  // the 12-byte header, whose colours take 3 bytes each
    std::uint8_t masks[12] = {};
    bool haveMasks = false;
    std::uint32_t bitsOffset = 0;  // of the rows from the start; 0 without a file header
};

// The 14-byte file header is optional: without one the stream goes back to
// where it started.
bool ReadFileHeader(std::FILE* file, long start, std::uint32_t* bitsOffset) {
    std::uint8_t fileHeader[14];
    if (ReadExactly(file, fileHeader, 14) && fileHeader[0] == 0x42 && fileHeader[1] == 0x4D) {
        *bitsOffset = Le32(fileHeader + 10);
        return true;
    }
    return std::fseek(file, start, SEEK_SET) == 0;
}

// The rest of a 12-byte header after its size.
bool ReadCoreHeader(std::FILE* file, std::uint8_t* raw, DibInfoHeader& h) {
    if (!ReadExactly(file, raw + 4, 8)) return false;
    h.width = Le16(raw + 4);
    h.height = Le16(raw + 6);
    h.planes = Le16(raw + 8);
    h.bitCount = Le16(raw + 10);
    return true;
}

// The rest of a header of 40 bytes or more after its size. Later header
// versions carry the masks right after the first 40 bytes; the rest of them
// is skipped to the header's own size.
bool ReadInfoHeader(std::FILE* file, std::uint32_t headerSize, std::uint8_t* raw, DibHeaders& d) {
    if (!ReadExactly(file, raw + 4, 36)) return false;
    std::memcpy(&d.info, raw, 40);
    std::uint32_t extra = headerSize - 40;
    if (extra >= 12) {
        if (!ReadExactly(file, d.masks, 12)) return false;
        d.haveMasks = true;
        extra -= 12;
    }
    return !extra || std::fseek(file, extra, SEEK_CUR) == 0;
}

bool ReadInfo(std::FILE* file, DibHeaders& d) {
    std::uint8_t raw[40] = {};
    if (!ReadExactly(file, raw, 4)) return false;
    const std::uint32_t headerSize = Le32(raw);
    if (headerSize == 12) {
        d.core = true;
        if (!ReadCoreHeader(file, raw, d.info)) return false;
    } else if (headerSize >= 40 && headerSize <= 4096) {
        if (!ReadInfoHeader(file, headerSize, raw, d)) return false;
    } else {
        return false;
    }
    d.info.size = 40;
    return true;
}

// Only the depths and compressions a DIB may have. Bitfield masks the
// header did not carry follow it.
bool AcceptFormat(std::FILE* file, DibHeaders& d) {
    const DibInfoHeader& h = d.info;
    const int bits = h.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    if (h.compression == kDibBitfields) {
        if (bits != 16 && bits != 32) return false;
        return d.haveMasks || ReadExactly(file, d.masks, 12);
    }
    if (h.compression == kDibRle8 || h.compression == kDibRle4) return bits == (h.compression == kDibRle8 ? 8 : 4);
    return h.compression == kDibRgb;
}

// A negative height (rows from the top) is held as positive.
bool SettleSize(DibInfoHeader& h, bool* topDown) {
    std::int64_t height = h.height;
    if (height < 0) {
        height = -height;
        if (topDown) *topDown = true;
    }
    if (!DibSizeAcceptable(h.width, height)) return false;
    h.height = static_cast<std::int32_t>(height);
    h.sizeImage = static_cast<std::uint32_t>(DibRowBytes(h.width, h.bitCount) * height);
    return true;
}

// The count of colours in the file's table, as the block holds it.
bool SettleColourCount(DibInfoHeader& h) {
    const int bits = h.bitCount;
    std::uint32_t fileColours = h.clrUsed;
    if (bits <= 8) {
        if (fileColours > (1u << bits)) return false;
        if (fileColours == 0) fileColours = 1u << bits;
        h.clrUsed = fileColours;
    } else {
        // True-colour files may carry an optional table; nothing reads it.
        if (fileColours > 256) return false;
        h.clrUsed = 0;
    }
    if (h.clrImportant > h.clrUsed) h.clrImportant = 0;
    return true;
}

// Into the block's table, a core header's 3-byte entries widened to 4.
bool ReadColourTable(std::FILE* file, const DibHeaders& d, std::uint8_t* table) {
    const std::uint32_t count = d.info.clrUsed;
    if (!d.core) return ReadExactly(file, table, static_cast<std::size_t>(count) * 4);
    std::vector<std::uint8_t> triples(static_cast<std::size_t>(count) * 3);
    if (!ReadExactly(file, triples.data(), triples.size())) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        table[i * 4] = triples[i * 3];
        table[i * 4 + 1] = triples[i * 3 + 1];
        table[i * 4 + 2] = triples[i * 3 + 2];
        table[i * 4 + 3] = 0;
    }
    return true;
}

// The header, the colour table and the masks in one block.
Dib ReadHeaderBlock(std::FILE* file, const DibHeaders& d) {
    const DibInfoHeader& h = d.info;
    const std::size_t tableBytes = static_cast<std::size_t>(h.clrUsed) * 4;
    const std::size_t maskBytes = h.compression == kDibBitfields ? 12 : 0;
    Dib block = DibAllocate(40 + tableBytes + maskBytes);
    if (!block) return nullptr;
    DibPutHeader(block, h);
    std::uint8_t* table = block + 40;
    if (h.bitCount <= 8 && !ReadColourTable(file, d, table)) {
        DibFree(block);
        return nullptr;
    }
    if (maskBytes) std::memcpy(table + tableBytes, d.masks, 12);
    return block;
}
}  // namespace

Dib ReadDibHeader(std::FILE* file, bool* topDown) {
    if (topDown) *topDown = false;
    const long start = std::ftell(file);
    if (start < 0) return nullptr;
    DibHeaders d;
    if (!ReadFileHeader(file, start, &d.bitsOffset) || !ReadInfo(file, d) || !AcceptFormat(file, d) ||
        !SettleSize(d.info, topDown) || !SettleColourCount(d.info))
        return nullptr;
    Dib block = ReadHeaderBlock(file, d);
    if (block && d.bitsOffset != 0 && std::fseek(file, start + static_cast<long>(d.bitsOffset), SEEK_SET) != 0) {
        DibFree(block);
        return nullptr;
    }
    return block;
}

namespace {
// Both fill the rows of a block sized for the header alone; nullptr (and the
// block freed) when the file cannot give them.
Dib ReadPlainRows(std::FILE* file, Dib block, const DibInfoHeader& h, std::size_t offset) {
    // A file shorter than its rows is refused before the rows are allocated.
    long here = std::ftell(file);
    // On a stream that cannot seek to its end this check is passed over, and the exact read below
    // catches a short file.
    if (here >= 0 && std::fseek(file, 0, SEEK_END) == 0) {
        long end = std::ftell(file);
        if (end < here || static_cast<std::uint64_t>(end - here) < h.sizeImage ||
            std::fseek(file, here, SEEK_SET) != 0) {
            DibFree(block);
            return nullptr;
        }
    }
    Dib grown = DibResize(block, offset + h.sizeImage);
    if (!grown || !ReadExactly(file, grown + offset, h.sizeImage)) {
        // When the resize gives null the old block is still ours to free; after a successful one
        // only grown is valid.
        DibFree(grown ? grown : block);
        return nullptr;
    }
    return grown;
}

Dib ReadRunLengthRows(std::FILE* file, Dib block, DibInfoHeader h, std::size_t offset) {
    // Takes everything up to the end of the file, as the codes mark their own end.
    std::vector<std::uint8_t> codes = ReadRest(file);
    Dib grown = codes.empty() ? nullptr : DibResize(block, offset + h.sizeImage);
    if (!grown) {
        DibFree(block);
        return nullptr;
    }
    std::memset(grown + offset, 0, h.sizeImage);
    if (!ExpandRunLengths(codes, h.bitCount, h.width, h.height, grown + offset,
                          static_cast<std::size_t>(DibRowBytes(h.width, h.bitCount)))) {
        DibFree(grown);
        return nullptr;
    }
    // The block now holds plain rows, as every reader of a DIB expects.
    h.compression = kDibRgb;
    // h is a copy, so the caller's header still names the run-length compression; afterwards the
    // caller uses just its dimensions and bit count.
    DibPutHeader(grown, h);
    return grown;
}
}  // namespace

// The row readers start where ReadDibHeader left the stream, so nothing may move it in between.
// They free the block themselves on failure.
Dib ReadBmpStream(std::FILE* file) {
    bool topDown = false;
    Dib block = ReadDibHeader(file, &topDown);
    if (!block) return nullptr;
    DibInfoHeader h = DibGetHeader(block);
    std::size_t offset = DibPixelOffset(h);
    bool runLength = h.compression == kDibRle8 || h.compression == kDibRle4;
    block = runLength ? ReadRunLengthRows(file, block, h, offset) : ReadPlainRows(file, block, h, offset);
    if (!block) return nullptr;
    if (topDown) {
        std::size_t rowBytes = static_cast<std::size_t>(DibRowBytes(h.width, h.bitCount));
        std::vector<std::uint8_t> swap(rowBytes);
        std::uint8_t* rows = block + offset;
        // With 5 rows this swaps 0 with 4 and 1 with 3, and row 2 stays.
        for (std::int64_t top = 0, bottom = h.height - 1; top < bottom; ++top, --bottom) {
            std::memcpy(swap.data(), rows + top * rowBytes, rowBytes);
            std::memcpy(rows + top * rowBytes, rows + bottom * rowBytes, rowBytes);
            std::memcpy(rows + bottom * rowBytes, swap.data(), rowBytes);
        }
    }
    return block;
}

Dib ReadBmp(const char* name) {
    std::FILE* file = name ? std::fopen(name, "rb") : nullptr;
    // No bitmap resources exist here, so a missing file has no fallback.
    if (!file) return nullptr;
    Dib block = ReadBmpStream(file);
    std::fclose(file);
    return block;
}

// The table must still hold colours, not the palette indices that TakeDib puts there. Entries are
// stored blue first, hence the reversed subscripts. The caller owns the result.
DibPalette* CreateDibPalette(const std::uint8_t* dib, int /*flags*/) {
    if (!dib) return nullptr;
    DibInfoHeader h = DibGetHeader(dib);
    std::uint32_t count = h.clrUsed & 0xFFFF;
    if (count == 0) return nullptr;
    if (count > 256) count = 256;
    const std::uint8_t* table = dib + h.size;
    std::vector<DibRgb> entries(count);
    for (std::uint32_t i = 0; i < count; ++i) entries[i] = DibRgb{table[i * 4 + 2], table[i * 4 + 1], table[i * 4]};
    return new DibPalette(std::move(entries));
}

int WriteBmp(const char* name, const std::uint8_t* dib) {
    if (!name || !dib) return 0;
    std::FILE* file = std::fopen(name, "wb");
    if (!file) return 0;
    DibInfoHeader h = DibGetHeader(dib);
    std::size_t body = DibTotalBytes(h);
    std::uint8_t fileHeader[14] = {0x42, 0x4D};
    // The size covers the 14-byte file header too, as does the pixel offset at byte 10.
    PutLe32(fileHeader + 2, static_cast<std::uint32_t>(14 + body));
    PutLe32(fileHeader + 10, static_cast<std::uint32_t>(14 + DibPixelOffset(h)));
    bool ok = std::fwrite(fileHeader, 1, 14, file) == 14;
    ok = std::fwrite(dib, 1, body, file) == body && ok;
    // Closing comes before the && so that it happens after a failed write as well; it can also
    // report an error of its own when buffered data is flushed.
    ok = std::fclose(file) == 0 && ok;
    return ok ? 1 : 0;
}

// Takes ownership of a block that must not be null. The palette has to be made before DibSetUsage
// replaces the colours it is read from.
int BmpFormat::TakeDib(Dib block) {
    FreeContents();
    DibInfoHeader h = DibGetHeader(block);
    dib = block;
    width = h.width;
    height = h.height;
    bitsPerPixel = h.bitCount;
    pixels = dib + DibPixelOffset(h);
    stride = static_cast<int>(DibRowBytes(width, bitsPerPixel));
    colourType = 0;
    DibPalette* map = bitsPerPixel <= 8 ? CreateDibPalette(dib, 0) : nullptr;
    // Pictures above 8 bits end here, with no palette and colourType 0.
    if (!map) return 1;
    palette = map;
    DibSetUsage(dib, palette, DibUsage::PaletteIndices);
    colourType = kColourTypePalette | kColourTypeColour;
    return 1;
}

// A failed read returns before TakeDib, so the contents held so far are not released here.
int BmpFormat::ReadFrom(std::FILE* file) {
    Dib block = ReadBmpStream(file);
    if (!block) return 0;
    return TakeDib(block);
}

int BmpFormat::Read(const char* name) {
    return ReadNamedFile(name, [this](std::FILE* file) { return ReadFrom(file); });
}

int BmpFormat::Write(const char* name) {
    StoreName(name);
    if (!dib) return 0;
    // The image keeps palette indices in its table; the file gets the colours,
    // written from a copy so that the image still draws afterwards.
    DibInfoHeader h = DibGetHeader(dib);
    std::size_t bytes = DibTotalBytes(h);
    Dib copy = DibAllocate(bytes);
    if (!copy) return 0;
    std::memcpy(copy, dib, bytes);
    // Needs the palette to turn the indices back into colours; without one the table is copied as
    // it is.
    if (palette) DibSetUsage(copy, palette, DibUsage::RgbColours);
    int result = WriteBmp(fileName.c_str(), copy);
    DibFree(copy);
    return result;
}
