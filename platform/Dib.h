// Packed device-independent bitmaps: one heap block holding a 40-byte info
// header, the colour table and the pixel rows, bottom row first. The block
// layout is the one BMP files carry, so readers and writers move it as is.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Byte layout of the 40-byte header; the fields are read and written through
// memcpy so that the block needs no particular alignment.
struct DibInfoHeader {
    std::uint32_t size = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t clrUsed = 0;
    std::uint32_t clrImportant = 0;
};
static_assert(sizeof(DibInfoHeader) == 40, "header must match the file layout");

constexpr std::uint32_t kDibRgb = 0;
constexpr std::uint32_t kDibRle8 = 1;
constexpr std::uint32_t kDibRle4 = 2;
constexpr std::uint32_t kDibBitfields = 3;

// Colour-table usage: RGB entries, or 16-bit indices into the image's palette.
enum class DibUsage { RgbColours, PaletteIndices };

// The largest picture any reader accepts, in either direction and in all.
constexpr std::int64_t kDibMaxSide = 16384;
constexpr std::int64_t kDibMaxPixels = 64LL * 1024 * 1024;

struct DibRgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const DibRgb&) const = default;
};

// A logical palette. Realising it is a no-op here: displays are true colour.
class DibPalette {
public:
    DibPalette() = default;
    explicit DibPalette(std::vector<DibRgb> entries) : entries_(std::move(entries)) {}
    int Count() const { return static_cast<int>(entries_.size()); }
    const DibRgb& Entry(int i) const { return entries_[static_cast<std::size_t>(i)]; }
    void SetEntry(int i, DibRgb c) { entries_[static_cast<std::size_t>(i)] = c; }
    // Index of the entry closest to the colour (squared distance); 0 when empty.
    int NearestIndex(int red, int green, int blue) const;
    const std::vector<DibRgb>& Entries() const { return entries_; }

private:
    std::vector<DibRgb> entries_;
};

// Row bytes of a DIB row, padded to 32 bits; -1 when the size is absurd.
std::int64_t DibRowBytes(std::int64_t width, std::int64_t bits);
// True when width x height lies within the accepted picture size.
bool DibSizeAcceptable(std::int64_t width, std::int64_t height);

using Dib = std::uint8_t*;  // the packed block; owned by whoever created it

DibInfoHeader DibGetHeader(const std::uint8_t* dib);
void DibPutHeader(std::uint8_t* dib, const DibInfoHeader& h);
// Colour-table entries: colours used, or 2^bits when that is 0 and bits <= 8.
std::uint32_t DibColourCount(const DibInfoHeader& h);
// Offset of the first pixel row from the start of the block.
std::size_t DibPixelOffset(const DibInfoHeader& h);
// Bytes of header, table, masks and rows together.
std::size_t DibTotalBytes(const DibInfoHeader& h);

// Zero-filled block with a standard header and the 16 standard colours
// repeated through the table; nullptr when the size is refused or memory is short.
Dib CreateDib(int bits, int width, int height);
Dib DibAllocate(std::size_t bytes);           // zero-filled
Dib DibResize(Dib dib, std::size_t bytes);    // nullptr on failure (old block kept)
void DibFree(Dib dib);

int DibSetUsage(Dib dib, const DibPalette* palette, DibUsage usage);
int DibMapToPalette(Dib dib, const DibPalette* palette);
void ClearSystemPalette();

// What the platform renderer keeps with an image between draws (the
// converted bitmap). Any change of pixels or palette discards it.
class DibRendering {
public:
    virtual ~DibRendering();
};

// Everything a renderer needs to show one DIB.
struct DibPicture {
    const std::uint8_t* dib = nullptr;
    const DibPalette* palette = nullptr;   // colour table holds indices into it
    int transparentIndex = -1;
    std::unique_ptr<DibRendering>* cache = nullptr;  // renderer's slot, may be null
};

// A drawing target for DIBs: the platform's set-bits and stretch-bits calls.
// Coordinates are the surface's logical ones; the source rectangle counts
// from the picture's top-left corner.
class DibSurface {
public:
    virtual ~DibSurface();
    virtual void RealizePalette(const DibPalette*) {}
    virtual int DrawDib(const DibPicture& picture, int x, int y, int width, int height,
                        int srcX, int srcY, int srcWidth, int srcHeight, bool useMask) = 0;
};
