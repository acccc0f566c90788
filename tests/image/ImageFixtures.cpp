/*
 * Builds BMP and GIF files in memory from plain descriptions of a picture. Integers go in low byte
 * first through Put16 and Put32. MakeBmp prepares the header and colour table before the file
 * header, which needs their sizes, while MakeGif writes its blocks in order and passes the pixels
 * through LzwEncode. HalvesGif and SolidGif fill in a GifPicture and leave the rest to MakeGif.
 * Nothing is kept between calls.
 */
#include "tests/image/ImageFixtures.h"

#include <algorithm>
#include <unordered_map>

namespace fixtures {

void Put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
std::string ToString(const Bytes& b) { return std::string(b.begin(), b.end()); }

Bytes MakeBmp(const BmpPicture& s) {
    Bytes header;
    const bool core = s.headerSize == 12;
    Put32(header, s.headerSize);
    if (core) {
        // The 12-byte header has 16-bit sizes, so higher bits of width and height are dropped.
        Put16(header, static_cast<unsigned>(s.width));
        Put16(header, static_cast<unsigned>(s.height));
        Put16(header, 1);
        Put16(header, static_cast<unsigned>(s.bits));
    } else {
        Put32(header, static_cast<std::uint32_t>(s.width));
        // A negative height is stored as two's complement: -2 becomes 0xFFFFFFFE, which marks
        // top-down rows.
        Put32(header, static_cast<std::uint32_t>(s.height));
        Put16(header, 1);
        Put16(header, static_cast<unsigned>(s.bits));
        Put32(header, s.compression);
        Put32(header, 0);  // image size: let the reader work it out
        Put32(header, 2835);
        Put32(header, 2835);
        Put32(header, s.coloursUsed);
        Put32(header, 0);
        if (s.headerSize > 40) {
            // The three masks fill bytes 40 to 51, with zero for those not given. A 108-byte
            // header then gets 56 filler bytes.
            for (std::size_t i = 0; i < 3; ++i) Put32(header, i < s.masks.size() ? s.masks[i] : 0);
            while (header.size() < s.headerSize) header.push_back(0xEE);  // alpha mask, colour space, ...
        }
    }
    Bytes table;
    if (!core && s.headerSize == 40) {
        // After a 40-byte header the masks go in front of the colours and count as table bytes,
        // which keeps the pixel offset below correct.
        for (std::uint32_t m : s.masks) Put32(table, m);
    }
    for (std::uint32_t c : s.table) {
        table.push_back(static_cast<std::uint8_t>(c));
        table.push_back(static_cast<std::uint8_t>(c >> 8));
        table.push_back(static_cast<std::uint8_t>(c >> 16));
        // Core tables have three bytes per colour, later ones a fourth reserved byte.
        if (!core) table.push_back(0);
    }
    Bytes out;
    if (s.fileHeader) {
        out.push_back('B');
        out.push_back('M');
        Put32(out, static_cast<std::uint32_t>(14 + header.size() + table.size() + s.rows.size()));
        Put32(out, 0);
        // Offset of the pixel rows: a 40-byte header with 256 colours gives 14 + 40 + 1024 = 1078.
        Put32(out, static_cast<std::uint32_t>(14 + header.size() + table.size()));
    }
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), s.rows.begin(), s.rows.end());
    return out;
}

// Pixels must be below 1 << m, or they would collide with the clear and end codes. For m = 2 these
// are 4 and 5, new codes start at 6 and the width at 3 bits. Pixels 1, 1, 1 become codes 4, 1, 6,
// 5, packed as 0x8C 0x0B.
Bytes LzwEncode(const std::vector<std::uint8_t>& pixels, int m, bool leadingClear) {
    const int clear = 1 << m, eoi = clear + 1;
    int next = clear + 2, width = m + 1;
    std::unordered_map<std::uint32_t, int> dict;
    Bytes out;
    std::uint32_t acc = 0;
    int count = 0;
    auto emit = [&](int code) {
        // Codes are packed from the lowest bit up. At most 7 bits wait between calls, so a 12-bit
        // code fits easily in 32 bits.
        acc |= static_cast<std::uint32_t>(code) << count;
        count += width;
        while (count >= 8) {
            out.push_back(static_cast<std::uint8_t>(acc));
            acc >>= 8;
            count -= 8;
        }
    };
    if (leadingClear) emit(clear);
    if (pixels.empty()) {
        emit(eoi);
    } else {
        int prefix = pixels[0];
        for (std::size_t i = 1; i < pixels.size(); ++i) {
            std::uint32_t key = static_cast<std::uint32_t>(prefix) << 8 | pixels[i];
            auto it = dict.find(key);
            if (it != dict.end()) {
                prefix = it->second;
                continue;
            }
            emit(prefix);
            if (next < 4096) {
                dict[key] = next++;
                // The width grows once the code just assigned needs another bit. A decoder adds
                // its entries one code later, so it widens at the same point in the stream.
                if (next > (1 << width) && width < 12) ++width;
            } else {
                // The table is full, so the clear code goes out at the old width before the width
                // is reset.
                emit(clear);
                dict.clear();
                next = clear + 2;
                width = m + 1;
            }
            prefix = pixels[i];
        }
        emit(prefix);
        // The decoder adds an entry after the last pixel code too. Without counting it, the end
        // code could be written one bit too narrow.
        if (next < 4096) {
            ++next;
            if (next > (1 << width) && width < 12) ++width;
        }
        emit(eoi);
    }
    if (count > 0) out.push_back(static_cast<std::uint8_t>(acc));
    return out;
}

std::vector<int> InterlacedOrder(int height) {
    std::vector<int> order;
    // Height 5 gives rows 0, 4, 2, 1, 3.
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int p = 0; p < 4; ++p)
        for (int r = start[p]; r < height; r += step[p]) order.push_back(r);
    return order;
}

namespace {
void PutTable(Bytes& out, const std::vector<std::uint32_t>& table) {
    for (std::uint32_t c : table) {
        // Red goes first here, the reverse of the BMP table.
        out.push_back(static_cast<std::uint8_t>(c >> 16));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
        out.push_back(static_cast<std::uint8_t>(c));
    }
}
// Smallest b, at least 1, with 2^b >= n: 2 gives 1, 3 gives 2, 256 gives 8. The GIF flags store b
// - 1. PutTable adds no padding, so a table length must be a power of two for the declared and
// written sizes to agree.
int TableBits(std::size_t n) {
    int b = 1;
    while ((std::size_t{1} << b) < n) ++b;
    return b;
}
}  // namespace

Bytes MakeGif(const GifPicture& s) {
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(out, static_cast<unsigned>(s.width));
    Put16(out, static_cast<unsigned>(s.height));
    std::uint8_t flags = 0;
    if (!s.globalTable.empty()) flags = static_cast<std::uint8_t>(0x80 | (TableBits(s.globalTable.size()) - 1));
    out.push_back(flags);
    out.push_back(0);
    out.push_back(0);
    PutTable(out, s.globalTable);
    for (int image = 0; image < (s.secondImage ? 2 : 1); ++image) {
        if (s.transparentIndex >= 0) {
            // Graphic control block: four data bytes, of which the first flags transparency and
            // the last is the index.
            Bytes gce = {0x21, 0xF9, 4, 1, 0, 0, static_cast<std::uint8_t>(s.transparentIndex), 0};
            out.insert(out.end(), gce.begin(), gce.end());
        }
        out.push_back(0x2C);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, static_cast<unsigned>(s.width));
        Put16(out, static_cast<unsigned>(s.height));
        std::uint8_t d = s.interlaced ? 0x40 : 0;
        if (!s.localTable.empty()) d = static_cast<std::uint8_t>(d | 0x80 | (TableBits(s.localTable.size()) - 1));
        out.push_back(d);
        PutTable(out, s.localTable);
        // A local table takes precedence over the global one. Without either, four colours are
        // assumed, giving a code size of 2.
        std::size_t colours = !s.localTable.empty() ? s.localTable.size() : s.globalTable.size();
        int m = s.minCodeSize ? s.minCodeSize : std::max(2, TableBits(colours ? colours : 4));
        // An override changes this byte alone; the data below is still encoded with m.
        out.push_back(static_cast<std::uint8_t>(s.writtenCodeSize >= 0 ? s.writtenCodeSize : m));
        std::vector<std::uint8_t> pix = s.pixels;
        if (s.interlaced && s.width > 0) {
            pix.clear();
            // Rows are reordered before encoding, since LZW runs over the pixels in file order.
            for (int r : InterlacedOrder(s.height))
                pix.insert(pix.end(), s.pixels.begin() + r * s.width, s.pixels.begin() + (r + 1) * s.width);
        }
        if (image == 1)
            for (auto& p : pix) p = static_cast<std::uint8_t>((p + 1) % (colours ? colours : 4));
        Bytes data = LzwEncode(pix, m, s.leadingClear);
        bool cut = image == 0 && s.truncateDataTo < data.size();
        if (cut) data.resize(s.truncateDataTo);
        // Sub-blocks carry at most 255 bytes: 600 bytes are split into 255, 255 and 90.
        for (std::size_t i = 0; i < data.size(); i += 255) {
            std::size_t n = std::min<std::size_t>(255, data.size() - i);
            out.push_back(static_cast<std::uint8_t>(n));
            out.insert(out.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
        }
        // A cut file ends here, without the closing empty sub-block, a second image or the
        // trailer.
        if (cut) return out;
        out.push_back(0);
    }
    out.push_back(0x3B);
    return out;
}

Bytes HalvesGif(int width, int height) {
    GifPicture s;
    s.width = width;
    s.height = height;
    s.globalTable = {0x0000FF, 0xFF0000};
    s.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    // Index 1 fills from width / 2 to the row's end, so an odd width of 5 has 2 blue and 3 red
    // pixels.
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y)
        std::fill(s.pixels.begin() + static_cast<long>(y * static_cast<std::size_t>(width) + width / 2),
                  s.pixels.begin() + static_cast<long>((y + 1) * static_cast<std::size_t>(width)), 1);
    return MakeGif(s);
}

std::string SolidGif(std::uint32_t rgb, int side) {
    GifPicture p;
    p.width = p.height = side;
    // White is never drawn; it brings the table to two entries, the smallest a GIF can declare.
    p.globalTable = {rgb, 0xFFFFFF};
    p.pixels.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0);
    return ToString(MakeGif(p));
}

}  // namespace fixtures
