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

// Each code past the roots is the string of an earlier code followed by one
// byte, so a code is kept as that earlier code, the byte, the string's first
// byte and its length; the table stays this size whatever the picture's.
struct LzwTables {
    std::uint16_t prefix[kMaxCodes];
    std::uint8_t suffix[kMaxCodes];
    std::uint8_t first[kMaxCodes];
    std::uint16_t length[kMaxCodes];
};

// Gathers the decoded pixels, which come in file order, into picture rows
// (top to bottom, or the four interlaced passes) and hands each row on as
// it fills, so no more than a row is held beside what is kept.
template <class RowSink>
class RowWriter {
public:
    RowWriter(int width, int height, bool interlaced, RowSink& sink)
        : width_(static_cast<std::size_t>(width)), height_(height), interlaced_(interlaced), sink_(sink),
          row_(width_) {}
    // False once every row has come.
    bool Put(const std::uint8_t* pixels, std::size_t n) {
        while (n && pictureRow_ >= 0) {
            std::size_t take = width_ - filled_ < n ? width_ - filled_ : n;
            std::memcpy(row_.data() + filled_, pixels, take);
            filled_ += take;
            pixels += take;
            n -= take;
            if (filled_ == width_) EndRow();
        }
        return pictureRow_ >= 0;
    }
    // A row the data stopped inside is background past its last pixel.
    void Finish() {
        if (filled_ == 0 || pictureRow_ < 0) return;
        std::memset(row_.data() + filled_, 0, width_ - filled_);
        EndRow();
    }

private:
    void EndRow() {
        sink_(pictureRow_, row_.data());
        filled_ = 0;
        if (!interlaced_) {
            if (++pictureRow_ >= height_) pictureRow_ = -1;
            return;
        }
        static const int kStart[4] = {0, 4, 2, 1};
        static const int kStep[4] = {8, 8, 4, 2};
        pictureRow_ += kStep[pass_];
        while (pictureRow_ >= height_) {
            if (++pass_ >= 4) {
                pictureRow_ = -1;
                return;
            }
            pictureRow_ = kStart[pass_];
        }
    }
    std::size_t width_;
    int height_;
    bool interlaced_;
    RowSink& sink_;
    std::vector<std::uint8_t> row_;
    std::size_t filled_ = 0;
    int pictureRow_ = 0;  // -1 when the picture is full
    int pass_ = 0;
};

// Decodes into out until the end code, the end of the data or a full
// picture. Decoding starts as if a clear code had just been read.
template <class Writer>
void DecodeLzw(const std::uint8_t* data, std::size_t n, int codeSize, Writer& out, LzwTables& t, int* badCodes) {
    const int clear = 1 << codeSize;
    const int endCode = clear + 1;
    for (int c = 0; c < clear; ++c) {
        t.suffix[c] = t.first[c] = static_cast<std::uint8_t>(c);
        t.length[c] = 1;
    }
    int width = codeSize + 1;
    int limit = 1 << width;
    int nextFree = clear + 2;
    int old = -1;  // the code of the string last written; none after a clear
    std::uint64_t bitBuffer = 0;
    int bitCount = 0;
    std::size_t in = 0;
    std::uint8_t string[kMaxCodes];

    for (;;) {
        if (bitCount < width) {
            if (in + 8 <= n) {
                // Refill several bytes at once while far from the end.
                while (bitCount <= 56) {
                    bitBuffer |= static_cast<std::uint64_t>(data[in++]) << bitCount;
                    bitCount += 8;
                }
            } else {
                while (bitCount < width) {
                    if (in >= n) return;  // end of the data ends decoding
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
            old = -1;
            continue;
        }
        if (code == endCode) return;

        if (old < 0) {
            // First code after a clear: a root, or 0 when it names no string.
            old = code < clear ? code : 0;
            std::uint8_t value = static_cast<std::uint8_t>(old);
            if (!out.Put(&value, 1)) return;
            continue;
        }

        // Codes below the next free one stand defined (every code is below
        // the table's size, so once it is full every code is); a code not yet
        // defined is the old string followed by its own first byte.
        int current = code;
        bool defined = code < nextFree;
        if (!defined && code > nextFree) ++*badCodes;
        if (nextFree < kMaxCodes) {
            t.prefix[nextFree] = static_cast<std::uint16_t>(old);
            t.suffix[nextFree] = defined ? t.first[code] : t.first[old];
            t.first[nextFree] = t.first[old];
            t.length[nextFree] = static_cast<std::uint16_t>(t.length[old] + 1);
            if (!defined) current = nextFree;
            ++nextFree;
            if (nextFree >= limit && width < 12) {
                limit <<= 1;
                ++width;
            }
        }
        std::size_t len = t.length[current];
        std::size_t at = len;
        int c = current;
        while (c >= clear) {
            string[--at] = t.suffix[c];
            c = t.prefix[c];
        }
        string[--at] = static_cast<std::uint8_t>(c);
        if (!out.Put(string, len)) return;
        old = current;
    }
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
        // A picture drawn far smaller than it is keeps only what that draw
        // shows; the draw's nearest pixels are the same with either.
        const bool reduce = haveTable && transparentIndex < 0 && DibSizeAcceptable(w, h) &&
                            KeepsOnlyDrawnSize(w, h, drawnWidth, drawnHeight);
        if (reduce)
            Create(drawnWidth, drawnHeight, 8, -1);
        else
            Create(w, h, 8, -1);
        if (!dib) return 0;
        if (reduce) SetPictureSize(w, h);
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
        std::unique_ptr<LzwTables> tables(new (std::nothrow) LzwTables);
        if (!tables) {
            decodeResult_ = -10;
            return 1;
        }
        const bool interlaced = (desc[8] & 0x40) != 0;
        if (reduce) {
            // Memory row j of the copy is memory row j * h / drawnHeight of
            // the picture, and each row takes every w / drawnWidth-th pixel.
            std::vector<int> columns(static_cast<std::size_t>(drawnWidth));
            for (int i = 0; i < drawnWidth; ++i)
                columns[static_cast<std::size_t>(i)] =
                    static_cast<int>(static_cast<std::int64_t>(i) * w / drawnWidth);
            auto sink = [&](int pictureRow, const std::uint8_t* row) {
                const std::int64_t m = h - 1 - pictureRow;
                const std::int64_t j = (m * drawnHeight + h - 1) / h;
                if (j >= drawnHeight || j * h / drawnHeight != m) return;
                std::uint8_t* to = Row(static_cast<int>(j));
                for (int i = 0; i < drawnWidth; ++i) to[i] = row[columns[static_cast<std::size_t>(i)]];
            };
            RowWriter<decltype(sink)> writer(w, h, interlaced, sink);
            DecodeLzw(data.data(), data.size(), codeSize, writer, *tables, &badCodes_);
            writer.Finish();
        } else {
            auto sink = [&](int pictureRow, const std::uint8_t* row) {
                std::memcpy(Row(h - 1 - pictureRow), row, static_cast<std::size_t>(w));
            };
            RowWriter<decltype(sink)> writer(w, h, interlaced, sink);
            DecodeLzw(data.data(), data.size(), codeSize, writer, *tables, &badCodes_);
            writer.Finish();
        }
        Invalidate();
        return 1;
    }
    return 1;
}
