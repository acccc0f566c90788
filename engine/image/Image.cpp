/*
 * Owns a picture as one packed DIB with an optional palette, gives access to its pixels, draws it,
 * and picks a file handler by name or type code. Loading runs from the type code to a handler
 * whose Read builds its own DIB, which TakeOver then moves into the Image; saving lends the DIB
 * the other way and takes it back. The pixel pointer, stride and size describe the current block,
 * so they change together with it. The cached rendering must be dropped whenever pixels or colours
 * change.
 */
#include "engine/image/Image.h"

#include <cstring>
#include <strings.h>

#include "base/Deliverable.h"
#include "engine/image/BmpFormat.h"
#include "engine/image/GifFormat.h"

DibImage::~DibImage() { FreeContents(); }

// The pixel pointer lies inside the DIB block, so only the block is freed. Size, stride and
// transparentIndex stay as they were: GifFormat learns its transparent index before Create calls
// this, and clearing it here would lose it.
void DibImage::FreeContents() {
    rendering.reset();
    DibFree(dib);
    dib = nullptr;
    pixels = nullptr;
    delete palette;
    palette = nullptr;
    pictureWidth = pictureHeight = 0;
}

// Moves pointers, copying no pixels. The self test comes first because FreeContents would
// otherwise free the very block being moved. The rendering is dropped on both sides, not moved.
void DibImage::TakeOver(DibImage& other) {
    if (&other == this) return;
    FreeContents();
    pixels = other.pixels;
    width = other.width;
    height = other.height;
    bitsPerPixel = other.bitsPerPixel;
    colourType = other.colourType;
    stride = other.stride;
    dib = other.dib;
    transparentIndex = other.transparentIndex;
    pictureWidth = other.pictureWidth;
    pictureHeight = other.pictureHeight;
    palette = other.palette;
    other.pixels = nullptr;
    other.dib = nullptr;
    other.palette = nullptr;
    other.width = other.height = other.bitsPerPixel = other.colourType = other.stride = 0;
    other.transparentIndex = -1;
    other.pictureWidth = other.pictureHeight = 0;
    other.rendering.reset();
}

bool KeepsOnlyDrawnSize(std::int64_t pictureWidth, std::int64_t pictureHeight, int width, int height) {
    // Below this a picture is cheap enough to keep as it is.
    constexpr std::int64_t kLargePixels = 4 * 1024 * 1024;
    // The drawn box may cover at most one sixteenth of the pixels. A 4096 by 1024 picture just
    // reaches the large limit with 4194304 pixels; a 512 by 512 box gives 262144 * 16, exactly
    // that number, and passes, while 513 by 512 fails.
    constexpr std::int64_t kFarSmaller = 16;
    // A drawn size left at its default of 0 ends here, so reduction happens only on request, and
    // never when either side would be enlarged.
    if (width < 1 || height < 1 || width > pictureWidth || height > pictureHeight) return false;
    const std::int64_t pixels = pictureWidth * pictureHeight;
    return pixels >= kLargePixels && static_cast<std::int64_t>(width) * height * kFarSmaller <= pixels;
}

// Frees the old picture first, which also zeroes the recorded picture size, so SetPictureSize has
// to follow this call. With a negative type, 8 bits or fewer start at colour type 0 and gain the
// palette bits in SetColourMap.
void DibImage::Create(int w, int h, int bits, int type) {
    FreeContents();
    width = w;
    height = h;
    bitsPerPixel = bits;
    colourType = type >= 0 ? type : (bits > 8 ? kColourTypeColour : 0);
    stride = 0;
    dib = CreateDib(bits, w, h);
    if (!dib) {
        // Refused or out of memory: an image without pixels reads as failed.
        width = height = 0;
        return;
    }
    DibInfoHeader hdr = DibGetHeader(dib);
    pixels = dib + DibPixelOffset(hdr);
    stride = static_cast<int>(DibRowBytes(w, bits));
}

std::uint8_t* DibImage::Row(int y) const {
    if (!pixels || y < 0 || y >= height) return nullptr;
    // Widened to 64 bits before multiplying, so the offset of a late row in a huge picture does
    // not overflow an int.
    return pixels + static_cast<std::int64_t>(y) * stride;
}

int DibImage::GetIndex(int x, int y) {
    if (!pixels || x < 0 || x >= width || y < 0 || y >= height || bitsPerPixel > 8) return -1;
    const std::uint8_t* row = Row(y);
    std::int64_t bit = static_cast<std::int64_t>(x) * bitsPerPixel;
    std::uint8_t byte = row[bit / 8];
    if (bitsPerPixel == 8) return byte;
    // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12: byte 1,
    // shift 8 - 4 - 4 = 0, the low half.
    int shift = 8 - bitsPerPixel - static_cast<int>(bit % 8);
    return (byte >> shift) & ((1 << bitsPerPixel) - 1);
}

int DibImage::SetIndex(int x, int y, int index) {
    if (!pixels || x < 0 || x >= width || y < 0 || y >= height || bitsPerPixel > 8) return 0;
    std::uint8_t* row = Row(y);
    std::int64_t bit = static_cast<std::int64_t>(x) * bitsPerPixel;
    std::uint8_t& byte = row[bit / 8];
    if (bitsPerPixel == 8) {
        byte = static_cast<std::uint8_t>(index);
    } else {
        int shift = 8 - bitsPerPixel - static_cast<int>(bit % 8);
        int mask = ((1 << bitsPerPixel) - 1) << shift;
        // Only this pixel's bits change, and excess bits of index are cut off. At 4 bits with x =
        // 2, index 5 turns byte 0xAB into 0x5B.
        byte = static_cast<std::uint8_t>((byte & ~mask) | ((index << shift) & mask));
    }
    Invalidate();
    return 1;
}

// A palette, when present, decides the route, whereas SetRGB goes by the colour type. On 0 the
// three outputs are left unwritten.
int DibImage::GetRGB(int x, int y, int* red, int* green, int* blue) {
    if (!pixels || x < 0 || x >= width || y < 0 || y >= height) return 0;
    if (palette) {
        int i = GetIndex(x, y);
        if (i < 0 || i >= palette->Count()) return 0;
        const DibRgb& c = palette->Entry(i);
        *red = c.red;
        *green = c.green;
        *blue = c.blue;
        return 1;
    }
    if (bitsPerPixel != 24) return 0;
    const std::uint8_t* p = Row(y) + static_cast<std::int64_t>(x) * 3;
    *blue = p[0];
    *green = p[1];
    *red = p[2];
    return 1;
}

int DibImage::SetRGB(int x, int y, int red, int green, int blue) {
    if (!pixels || x < 0 || x >= width || y < 0 || y >= height) return 0;
    if (colourType & kColourTypePalette) {
        if (!palette) return 0;
        return SetIndex(x, y, palette->NearestIndex(red, green, blue));
    }
    if (bitsPerPixel != 24) return 0;
    // 24-bit DIB pixels are stored blue, green, red.
    std::uint8_t* p = Row(y) + static_cast<std::int64_t>(x) * 3;
    p[0] = static_cast<std::uint8_t>(blue);
    p[1] = static_cast<std::uint8_t>(green);
    p[2] = static_cast<std::uint8_t>(red);
    Invalidate();
    return 1;
}

// Once past the null test the image owns the map, even if the result is 0. Passing the palette
// already held is allowed and does not delete it.
int DibImage::SetColourMap(DibPalette* map) {
    if (!map) return 0;
    if (map != palette) delete palette;
    palette = map;
    colourType |= kColourTypePalette | kColourTypeColour;
    Invalidate();
    return DibSetUsage(dib, palette, DibUsage::PaletteIndices);
}

int DibImage::SetPalette(int count, const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue) {
    if (count <= 0 || count > 256 || !red) return 0;
    // A missing channel copies the one before it, so red alone gives greys.
    if (!green) green = red;
    if (!blue) blue = green;
    std::vector<DibRgb> entries(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) entries[static_cast<std::size_t>(i)] = DibRgb{red[i], green[i], blue[i]};
    return SetColourMap(new DibPalette(std::move(entries)));
}

int DibImage::SetPaletteRGB(int count, const std::uint8_t* triples) {
    if (count <= 0 || !triples) return 0;
    // Excess entries are dropped here, since SetPalette refuses counts above 256.
    if (count > 256) count = 256;
    std::uint8_t r[256], g[256], b[256];
    for (int i = 0; i < count; ++i) {
        r[i] = triples[i * 3];
        g[i] = triples[i * 3 + 1];
        b[i] = triples[i * 3 + 2];
    }
    return SetPalette(count, r, g, b);
}

int DibImage::SetGreyPalette(int count) {
    if (count <= 0 || count > 256) return 0;
    std::uint8_t ramp[256];
    // Steps are 256 / count wide from black: 16 entries run 0, 16, up to 240, and only a count of
    // 256 reaches 255.
    for (int i = 0; i < count; ++i) ramp[i] = static_cast<std::uint8_t>((256 * i) / count);
    return SetPalette(count, ramp, ramp, ramp);
}

int DibImage::Draw(DibSurface* surface, int x, int y, int w, int h, int srcX, int srcY) {
    if (!dib || !surface) return 0;
    if (w == -1) w = width;
    if (h == -1) h = height;
    surface->RealizePalette(palette);
    DibPicture picture{dib, palette, transparentIndex, &rendering};
    surface->DrawDib(picture, x, y, w, h, srcX, srcY, w, h, false);
    return 1;
}

int DibImage::StretchDraw(DibSurface* surface, int x, int y, int w, int h, int srcX, int srcY, int srcW,
                          int srcH) {
    if (!dib || !surface) return 0;
    if (w == -1) w = width;
    if (h == -1) h = height;
    // A source size of -1 means the rest of the kept bitmap: width 100 with srcX 30 gives 70.
    if (srcW == -1) srcW = width - srcX;
    if (srcH == -1) srcH = height - srcY;
    surface->RealizePalette(palette);
    DibPicture picture{dib, palette, transparentIndex, &rendering};
    // The transparent index is honoured only through a palette; the mask
    // leaves the target untouched where that index lies.
    bool mask = transparentIndex >= 0 && palette != nullptr;
    surface->DrawDib(picture, x, y, w, h, srcX, srcY, srcW, srcH, mask);
    return 1;
}

// ---------------------------------------------------------------- registry

namespace {
struct TypeRow {
    const char* extension;
    int code;
};
// Must stay sorted by extension for the binary search in ImageTypeOf. Codes follow another order,
// so a row's position is not its code.
const TypeRow kTypes[5] = {{"BMP", kImageTypeBmp}, {"GIF", kImageTypeGif}, {"JPG", kImageTypeJpeg},
                           {"PNG", kImageTypePng}, {"XPM", kImageTypeXpm}};

// Indexed by type code, not by row of kTypes. CreateImageFormat consults only the JPEG and PNG
// slots.
ImageFormatFactory g_factories[5] = {};
}  // namespace

bool FileExtension(const std::string& name, std::string* extension) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 >= name.size()) return false;
    if (extension) *extension = name.substr(dot + 1);
    return true;
}

int ImageTypeOf(const std::string& extension) {
    if (extension.empty()) return -1;
    // For "png" the search tries JPG, then XPM, then row 3, and returns code 4.
    int low = 0, high = 5;
    while (low < high) {
        int middle = (low + high) / 2;
        int c = strcasecmp(extension.c_str(), kTypes[middle].extension);
        if (c == 0) return kTypes[middle].code;
        if (c < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return -1;
}

int ImageTypeOfName(const std::string& fileName) {
    std::string ext;
    if (!FileExtension(fileName, &ext)) return -1;
    return ImageTypeOf(ext);
}

void RegisterImageFormatFactory(int typeCode, ImageFormatFactory factory) {
    if (typeCode >= 0 && typeCode < 5) g_factories[typeCode] = factory;
}

// The caller owns the result. XPM has a type code but no case here, so it yields nullptr just as
// -1 does.
ImageFormat* CreateImageFormat(const std::string& fileName, int typeCode) {
    ImageFormat* format = nullptr;
    switch (typeCode) {
    case kImageTypeBmp: format = new BmpFormat; break;
    case kImageTypeGif: format = new GifFormat; break;
    case kImageTypeJpeg:
    case kImageTypePng:
        if (CurrentDeliverable().pngAndJpeg && g_factories[typeCode]) format = g_factories[typeCode]();
        break;
    default: break;
    }
    if (format) format->SetFileName(fileName);
    return format;
}

// ---------------------------------------------------------------- Image

Image::Image(const std::string& name, int typeCode) { Load(name, typeCode); }

// Without a handler the picture already held stays, though the name is replaced; a failed read
// empties the image.
int Image::Load(const std::string& name, int typeCode, int drawnW, int drawnH) {
    fileName = name;
    if (typeCode == -1) typeCode = ImageTypeOfName(name);
    std::unique_ptr<ImageFormat> format(CreateImageFormat(name, typeCode));
    if (!format) return 0;
    // Has to precede Read, because the GIF reader consults the drawn size when it creates its
    // bitmap.
    format->SetDrawnSize(drawnW, drawnH);
    // The result alone is not enough: GifFormat returns 1 for a file that ends before any picture,
    // leaving no DIB.
    if (!format->Read(nullptr) || !format->GetDib() || format->Width() < 1 || format->Height() < 1) {
        FreeContents();
        width = height = 0;
        return 0;
    }
    TakeOver(*format);
    return 1;
}

int Image::Save(const std::string& name, int typeCode) {
    if (typeCode == -1) typeCode = ImageTypeOfName(name);
    std::unique_ptr<ImageFormat> format(CreateImageFormat(name, typeCode));
    if (!format) return 0;
    // Lend the pixels to the handler and take them back afterwards, so the
    // image keeps them whatever the write does.
    format->TakeOver(*this);
    // The null name makes the handler use the one CreateImageFormat stored. Until the next line
    // this image is empty.
    int result = format->Write(nullptr);
    TakeOver(*format);
    return result;
}
