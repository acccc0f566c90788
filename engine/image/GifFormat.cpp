#include "engine/image/GifFormat.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Every byte of the file goes through one buffer, so blocks are always read
// from where the previous one ended.
class GifInput {
public:
    explicit GifInput(std::FILE* f) : file_(f) {}
    int Byte() {
        if (pos_ == end_ && !Fill()) return -1;
        return buffer_[pos_++];
    }
    std::size_t Read(std::uint8_t* out, std::size_t n) {
        std::size_t done = 0;
        while (done < n) {
            if (pos_ == end_ && !Fill()) break;
            std::size_t take = end_ - pos_;
            if (take > n - done) take = n - done;
            std::memcpy(out + done, buffer_ + pos_, take);
            pos_ += take;
            done += take;
        }
        return done;
    }
    bool Skip(std::size_t n) {
        while (n) {
            if (pos_ == end_ && !Fill()) return false;
            std::size_t take = end_ - pos_;
            if (take > n) take = n;
            pos_ += take;
            n -= take;
        }
        return true;
    }

private:
    bool Fill() {
        pos_ = 0;
        end_ = std::fread(buffer_, 1, sizeof buffer_, file_);
        return end_ > 0;
    }
    std::FILE* file_;
    std::uint8_t buffer_[16384];
    std::size_t pos_ = 0, end_ = 0;
};

constexpr int kMaxCodes = 4096;

// Every string the table defines has already been written to the output
// once, so a code is kept as the place and length of that copy; decoding a
// code is a copy from earlier output instead of a walk along a prefix chain,
// which also bounds the work per code by its length.
struct LzwTables {
    std::uint32_t offset[kMaxCodes];
    std::uint16_t length[kMaxCodes];
};

// Decodes into out (capacity pixels); returns the bytes produced. Decoding
// starts as if a clear code had just been read and ends at the end code, at
// the end of the data or when the picture is full.
std::size_t DecodeLzw(const std::uint8_t* data, std::size_t n, int codeSize, std::uint8_t* out,
                      std::size_t capacity, LzwTables& t, int* badCodes) {
    const int clear = 1 << codeSize;
    const int endCode = clear + 1;
    int width = codeSize + 1;
    int limit = 1 << width;
    int nextFree = clear + 2;
    bool haveOld = false;
    std::size_t oldPos = 0, oldLen = 0;
    std::size_t pos = 0;
    std::uint64_t bitBuffer = 0;
    int bitCount = 0;
    std::size_t in = 0;

    while (pos < capacity) {
        if (bitCount < width) {
            if (in + 8 <= n) {
                // Refill several bytes at once while far from the end.
                while (bitCount <= 56) {
                    bitBuffer |= static_cast<std::uint64_t>(data[in++]) << bitCount;
                    bitCount += 8;
                }
            } else {
                while (bitCount < width) {
                    if (in >= n) return pos;  // end of the data ends decoding
                    bitBuffer |= static_cast<std::uint64_t>(data[in++]) << bitCount;
                    bitCount += 8;
                }
            }
        }
        int code = static_cast<int>(bitBuffer & static_cast<std::uint64_t>(limit - 1));
        bitBuffer >>= width;
        bitCount -= width;

        if (code == clear) {
            width = codeSize + 1;
            limit = 1 << width;
            nextFree = clear + 2;
            haveOld = false;
            continue;
        }
        if (code == endCode) break;

        if (!haveOld) {
            // First code after a clear: a root, or 0 when it names no string.
            int value = code < clear ? code : 0;
            out[pos] = static_cast<std::uint8_t>(value);
            oldPos = pos++;
            oldLen = 1;
            haveOld = true;
            continue;
        }

        std::size_t len;
        std::size_t room = capacity - pos;
        if (code < clear) {
            out[pos] = static_cast<std::uint8_t>(code);
            len = 1;
        } else if (code < nextFree) {
            len = t.length[code];
            const std::uint8_t* src = out + t.offset[code];
            std::size_t copy = len < room ? len : room;
            std::memcpy(out + pos, src, copy);
        } else {
            // Not yet defined: the old string followed by its own first byte.
            if (code > nextFree) ++*badCodes;
            len = oldLen + 1;
            std::size_t copy = len < room ? len : room;
            for (std::size_t k = 0; k < copy; ++k) out[pos + k] = out[oldPos + k];
        }
        if (len > room) return capacity;
        if (nextFree < kMaxCodes) {
            t.offset[nextFree] = static_cast<std::uint32_t>(oldPos);
            t.length[nextFree] = static_cast<std::uint16_t>(oldLen + 1);
            ++nextFree;
            if (nextFree >= limit && width < 12) {
                limit <<= 1;
                ++width;
            }
        }
        oldPos = pos;
        oldLen = len;
        pos += len;
    }
    return pos;
}

}  // namespace

int GifFormat::Write(const char* name) {
    StoreName(name);
    return 0;
}

int GifFormat::Read(const char* name) {
    return ReadNamedFile(name, [this](std::FILE* file) { return ReadFrom(file); });
}

int GifFormat::ReadFrom(std::FILE* file) {
    GifInput input(file);
    std::uint8_t header[13];
    if (input.Read(header, 13) != 13 || std::memcmp(header, "GIF8", 4) != 0) return 0;
    int colourCount = 1 << ((header[10] & 7) + 1);
    std::uint8_t table[256 * 3] = {};
    bool haveTable = false;
    if (header[10] & 0x80) {
        if (input.Read(table, static_cast<std::size_t>(colourCount) * 3) != static_cast<std::size_t>(colourCount) * 3)
            return 1;
        haveTable = true;
    }
    transparentIndex = -1;
    badCodes_ = 0;
    decodeResult_ = 0;

    for (;;) {
        int type = input.Byte();
        if (type == 0x21) {
            int label = input.Byte();
            if (label < 0) break;
            if (label == 0xF9) {
                int size = input.Byte();
                if (size < 0) break;
                std::uint8_t data[4] = {};
                std::size_t want = size < 4 ? static_cast<std::size_t>(size) : 4;
                if (input.Read(data, want) != static_cast<std::size_t>(size)) break;
                if (data[0] & 1) transparentIndex = data[3];
            }
            int sub = input.Byte();
            while (sub > 0) {
                if (!input.Skip(static_cast<std::size_t>(sub))) break;
                sub = input.Byte();
            }
            if (sub < 0) break;
            continue;
        }
        if (type != 0x2C) break;

        std::uint8_t desc[9];
        if (input.Read(desc, 9) != 9) break;
        int w = desc[4] | desc[5] << 8;
        int h = desc[6] | desc[7] << 8;
        if (desc[8] & 0x80) {
            colourCount = 1 << ((desc[8] & 7) + 1);
            if (input.Read(table, static_cast<std::size_t>(colourCount) * 3) !=
                static_cast<std::size_t>(colourCount) * 3)
                break;
            haveTable = true;
        }
        if (w == 0 || h == 0) return 0;
        Create(w, h, 8, -1);
        if (!dib) return 0;
        if (haveTable) {
            std::uint8_t red[256], green[256], blue[256];
            bool white = false;
            for (int i = 0; i < colourCount; ++i) {
                red[i] = table[i * 3];
                green[i] = table[i * 3 + 1];
                blue[i] = table[i * 3 + 2];
                if (red[i] == 255 && green[i] == 255 && blue[i] == 255) white = true;
            }
            int entries = colourCount;
            if (transparentIndex >= 0) {
                // Drawing through a mask wants black under the transparent
                // index and a white somewhere in the palette.
                red[transparentIndex] = green[transparentIndex] = blue[transparentIndex] = 0;
                if (colourCount < 256) {
                    for (int i = colourCount; i < 256; ++i) red[i] = green[i] = blue[i] = 255;
                    white = true;
                }
                if (!white) red[255] = green[255] = blue[255] = 255;
                entries = 256;
            }
            SetPalette(entries, red, green, blue);
        }

        int codeSize = input.Byte();
        if (codeSize < 2 || codeSize > 9) {
            decodeResult_ = -20;
            return 1;
        }
        std::vector<std::uint8_t> data;
        for (;;) {
            int len = input.Byte();
            if (len <= 0) break;
            std::size_t old = data.size();
            data.resize(old + static_cast<std::size_t>(len));
            std::size_t got = input.Read(data.data() + old, static_cast<std::size_t>(len));
            if (got != static_cast<std::size_t>(len)) {
                data.resize(old + got);
                break;
            }
        }
        std::size_t capacity = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        std::unique_ptr<std::uint8_t[]> flat(new (std::nothrow) std::uint8_t[capacity]);
        std::unique_ptr<LzwTables> tables(new (std::nothrow) LzwTables);
        if (!flat || !tables) {
            decodeResult_ = -10;
            return 1;
        }
        std::size_t produced = DecodeLzw(data.data(), data.size(), codeSize, flat.get(), capacity, *tables, &badCodes_);

        bool interlaced = (desc[8] & 0x40) != 0;
        static const int kStart[4] = {0, 4, 2, 1};
        static const int kStep[4] = {8, 8, 4, 2};
        int pass = 0;
        int row = 0;
        for (std::size_t done = 0; done < produced;) {
            std::size_t take = produced - done < static_cast<std::size_t>(w) ? produced - done : static_cast<std::size_t>(w);
            int pictureRow = interlaced ? row : static_cast<int>(done / static_cast<std::size_t>(w));
            if (pictureRow < 0 || pictureRow >= h) break;
            std::memcpy(Row(h - 1 - pictureRow), flat.get() + done, take);
            done += take;
            if (interlaced) {
                row += kStep[pass];
                while (row >= h) {
                    if (++pass >= 4) break;
                    row = kStart[pass];
                }
                if (pass >= 4) break;
            }
        }
        Invalidate();
        return 1;
    }
    return 1;
}
