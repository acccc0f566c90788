#include "engine/image/GifFormat.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

// Every byte of the file goes through one buffer, so blocks are always read
// from where the previous one ended.
class GifByteStream {
public:
    explicit GifByteStream(std::FILE* f) : file_(f) {}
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

// The colour table in force for the picture: the screen's, replaced by the
// picture's own when it has one.
struct GifColourTable {
    std::uint8_t entries[256 * 3] = {};
    int count = 0;
    bool present = false;
};

// The picture's part of the file, as the decoder takes it.
struct GifImageBlock {
    int width = 0, height = 0;
    bool interlaced = false;
    bool reduced = false;  // only what the drawn size shows is kept
    int codeSize = 0;
    std::vector<std::uint8_t> data;  // the sub-blocks' bytes joined
};

namespace {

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

namespace {

// A table of 2 to 256 entries, its size given by the low bits of flags.
bool ReadColourTable(GifByteStream& input, int flags, GifColourTable& colours) {
    colours.count = 1 << ((flags & 7) + 1);
    const std::size_t bytes = static_cast<std::size_t>(colours.count) * 3;
    if (input.Read(colours.entries, bytes) != bytes) return false;
    colours.present = true;
    return true;
}

// False when the file ends among them.
bool SkipSubBlocks(GifByteStream& input) {
    int sub = input.Byte();
    while (sub > 0) {
        if (!input.Skip(static_cast<std::size_t>(sub))) break;
        sub = input.Byte();
    }
    return sub >= 0;
}

// An extension after its introducer. Only the graphic control's transparent
// index is kept of any of them; false when the file ends inside one.
bool ReadExtension(GifByteStream& input, int* transparentIndex) {
    const int label = input.Byte();
    if (label < 0) return false;
    if (label == 0xF9) {
        const int size = input.Byte();
        if (size < 0) return false;
        std::uint8_t data[4] = {};
        const std::size_t want = size < 4 ? static_cast<std::size_t>(size) : 4;
        if (input.Read(data, want) != static_cast<std::size_t>(size)) return false;
        if (data[0] & 1) *transparentIndex = data[3];
    }
    return SkipSubBlocks(input);
}

// The picture's sub-blocks joined, up to the empty one or the file's end.
std::vector<std::uint8_t> ReadImageData(GifByteStream& input) {
    std::vector<std::uint8_t> data;
    for (;;) {
        const int len = input.Byte();
        if (len <= 0) break;
        const std::size_t old = data.size();
        data.resize(old + static_cast<std::size_t>(len));
        const std::size_t got = input.Read(data.data() + old, static_cast<std::size_t>(len));
        if (got != static_cast<std::size_t>(len)) {
            data.resize(old + got);
            break;
        }
    }
    return data;
}

// Drawing through a mask wants black under the transparent index and a white
// somewhere in the palette, which then has all 256 entries.
int PrepareForMask(std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue, int count, int transparent,
                   bool white) {
    red[transparent] = green[transparent] = blue[transparent] = 0;
    if (count < 256) {
        for (int i = count; i < 256; ++i) red[i] = green[i] = blue[i] = 255;
        white = true;
    }
    if (!white) red[255] = green[255] = blue[255] = 255;
    return 256;
}

// Keeps of each picture row what a draw at the smaller size shows: memory
// row j of the copy is memory row j * h / drawnHeight of the picture, and
// each row takes every w / drawnWidth-th pixel.
class ReducedRows {
public:
    ReducedRows(DibImage& image, int w, int h, int drawnWidth, int drawnHeight)
        : image_(image), h_(h), drawnWidth_(drawnWidth), drawnHeight_(drawnHeight),
          columns_(static_cast<std::size_t>(drawnWidth)) {
        for (int i = 0; i < drawnWidth; ++i)
            columns_[static_cast<std::size_t>(i)] = static_cast<int>(static_cast<std::int64_t>(i) * w / drawnWidth);
    }
    void operator()(int pictureRow, const std::uint8_t* row) {
        const std::int64_t m = h_ - 1 - pictureRow;
        const std::int64_t j = (m * drawnHeight_ + h_ - 1) / h_;
        if (j >= drawnHeight_ || j * h_ / drawnHeight_ != m) return;
        std::uint8_t* to = image_.Row(static_cast<int>(j));
        for (int i = 0; i < drawnWidth_; ++i) to[i] = row[columns_[static_cast<std::size_t>(i)]];
    }

private:
    DibImage& image_;
    int h_, drawnWidth_, drawnHeight_;
    std::vector<int> columns_;
};

template <class RowSink>
void DecodeThrough(const GifImageBlock& block, RowSink& sink, LzwTables& tables, int* badCodes) {
    RowWriter<RowSink> writer(block.width, block.height, block.interlaced, sink);
    DecodeLzw(block.data.data(), block.data.size(), block.codeSize, writer, tables, badCodes);
    writer.Finish();
}

}  // namespace

int GifFormat::ReadFrom(std::FILE* file) {
    GifByteStream input(file);
    std::uint8_t header[13];
    if (input.Read(header, 13) != 13 || std::memcmp(header, "GIF8", 4) != 0) return 0;
    GifColourTable colours;
    if ((header[10] & 0x80) && !ReadColourTable(input, header[10], colours)) return 1;
    transparentIndex = -1;
    badCodes_ = 0;
    decodeResult_ = 0;
    // Extensions may come before the picture; anything else ends the file.
    for (;;) {
        const int type = input.Byte();
        if (type != 0x21) return type == 0x2C ? ReadPicture(input, colours) : 1;
        if (!ReadExtension(input, &transparentIndex)) return 1;
    }
}

int GifFormat::ReadPicture(GifByteStream& input, GifColourTable& colours) {
    std::uint8_t desc[9];
    if (input.Read(desc, 9) != 9) return 1;
    GifImageBlock block;
    block.width = desc[4] | desc[5] << 8;
    block.height = desc[6] | desc[7] << 8;
    block.interlaced = (desc[8] & 0x40) != 0;
    if ((desc[8] & 0x80) && !ReadColourTable(input, desc[8], colours)) return 1;
    if (block.width == 0 || block.height == 0) return 0;
    block.reduced = CreatePicture(block.width, block.height, colours.present);
    if (!dib) return 0;
    if (colours.present) SetColours(colours);
    block.codeSize = input.Byte();
    if (block.codeSize < 2 || block.codeSize > 9) {
        decodeResult_ = -20;
        return 1;
    }
    block.data = ReadImageData(input);
    DecodePicture(block);
    return 1;
}

bool GifFormat::CreatePicture(int w, int h, bool haveColours) {
    // A picture drawn far smaller than it is keeps only what that draw
    // shows; the draw's nearest pixels are the same with either.
    const bool reduce = haveColours && transparentIndex < 0 && DibSizeAcceptable(w, h) &&
                        KeepsOnlyDrawnSize(w, h, drawnWidth, drawnHeight);
    if (reduce)
        Create(drawnWidth, drawnHeight, 8, -1);
    else
        Create(w, h, 8, -1);
    if (reduce && dib) SetPictureSize(w, h);
    return reduce;
}

void GifFormat::SetColours(const GifColourTable& colours) {
    std::uint8_t red[256], green[256], blue[256];
    bool white = false;
    for (int i = 0; i < colours.count; ++i) {
        red[i] = colours.entries[i * 3];
        green[i] = colours.entries[i * 3 + 1];
        blue[i] = colours.entries[i * 3 + 2];
        if (red[i] == 255 && green[i] == 255 && blue[i] == 255) white = true;
    }
    int entries = colours.count;
    if (transparentIndex >= 0) entries = PrepareForMask(red, green, blue, colours.count, transparentIndex, white);
    SetPalette(entries, red, green, blue);
}

void GifFormat::DecodePicture(const GifImageBlock& block) {
    std::unique_ptr<LzwTables> tables(new (std::nothrow) LzwTables);
    if (!tables) {
        decodeResult_ = -10;
        return;
    }
    if (block.reduced) {
        ReducedRows sink(*this, block.width, block.height, drawnWidth, drawnHeight);
        DecodeThrough(block, sink, *tables, &badCodes_);
    } else {
        auto sink = [&](int pictureRow, const std::uint8_t* row) {
            std::memcpy(Row(block.height - 1 - pictureRow), row, static_cast<std::size_t>(block.width));
        };
        DecodeThrough(block, sink, *tables, &badCodes_);
    }
    Invalidate();
}
