// Pixel images held as packed device-independent bitmaps, the format
// handler base and the registry that picks a handler by file type.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/Dib.h"

class ImageBase {
public:
    virtual ~ImageBase() = default;
    virtual void Create(int width, int height, int bitsPerPixel, int colourType) = 0;
    virtual int GetIndex(int x, int y) = 0;
    virtual int SetIndex(int x, int y, int index) = 0;
    virtual int SetRGB(int x, int y, int red, int green, int blue) = 0;
};

// Colour-type bits.
constexpr int kColourTypePalette = 1;
constexpr int kColourTypeColour = 2;

class DibImage : public ImageBase {
public:
    DibImage() = default;
    ~DibImage() override;
    DibImage(const DibImage&) = delete;
    DibImage& operator=(const DibImage&) = delete;

    void Create(int width, int height, int bitsPerPixel, int colourType) override;
    int GetIndex(int x, int y) override;
    int SetIndex(int x, int y, int index) override;
    int SetRGB(int x, int y, int red, int green, int blue) override;
    int GetRGB(int x, int y, int* red, int* green, int* blue);

    // Takes ownership of the map.
    int SetColourMap(DibPalette* map);
    int SetPalette(int count, const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue);
    int SetPaletteRGB(int count, const std::uint8_t* triples);
    int SetGreyPalette(int count);

    int Draw(DibSurface* surface, int x, int y, int width = -1, int height = -1, int srcX = 0, int srcY = 0);
    int StretchDraw(DibSurface* surface, int x, int y, int width, int height, int srcX = 0, int srcY = 0,
                    int srcWidth = -1, int srcHeight = -1);

    std::uint8_t* Pixels() const { return pixels; }
    int Width() const { return width; }
    int Height() const { return height; }
    int BitsPerPixel() const { return bitsPerPixel; }
    int ColourType() const { return colourType; }
    int Stride() const { return stride; }
    Dib GetDib() const { return dib; }
    int TransparentIndex() const { return transparentIndex; }
    void SetTransparentIndex(int index) { transparentIndex = index; Invalidate(); }
    DibPalette* GetPalette() const { return palette; }
    // Row y counted from the first row in memory (the picture's bottom row).
    std::uint8_t* Row(int y) const;
    // Marks the converted bitmap stale after pixels were written directly.
    void Invalidate() { rendering.reset(); }

    // Moves every field of other into this image; other is left empty.
    void TakeOver(DibImage& other);

    // The picture's own size. Larger than Width() by Height() when only what
    // a draw at that smaller size shows was kept of it.
    int PictureWidth() const { return pictureWidth > 0 ? pictureWidth : width; }
    int PictureHeight() const { return pictureHeight > 0 ? pictureHeight : height; }
    void SetPictureSize(int w, int h) {
        pictureWidth = w;
        pictureHeight = h;
    }

protected:
    void FreeContents();

    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int colourType = 0;
    int stride = 0;
    Dib dib = nullptr;
    int transparentIndex = -1;
    int pictureWidth = 0, pictureHeight = 0;
    DibPalette* palette = nullptr;
    std::unique_ptr<DibRendering> rendering;
};

// Whether a picture of pictureWidth by pictureHeight pixels drawn at width by
// height is both large and drawn far below its size, so that keeping only
// what the draw shows (each pixel of the box taken from the picture's pixel
// at i * pictureWidth / width, j * pictureHeight / height, rows counted from
// the first row in memory) saves much.
bool KeepsOnlyDrawnSize(std::int64_t pictureWidth, std::int64_t pictureHeight, int width, int height);

class ImageFormat : public DibImage {
public:
    ImageFormat() = default;
    // A null name means the name already stored.
    virtual int Read(const char* name) = 0;
    virtual int Write(const char* name) = 0;
    const std::string& FileName() const { return fileName; }
    void SetFileName(const std::string& name) { fileName = name; }
    // The device size the picture is to be drawn at. A reader may then keep
    // only what that draw shows of a picture far larger (KeepsOnlyDrawnSize);
    // PictureWidth and PictureHeight still give the picture's own size.
    void SetDrawnSize(int width, int height) {
        drawnWidth = width;
        drawnHeight = height;
    }

protected:
    int drawnWidth = 0, drawnHeight = 0;
    void StoreName(const char* name) {
        if (name) fileName = name;
    }
    // Read for handlers whose reader takes an open stream: the stream is
    // closed whatever the reader returns. 0 when the file will not open.
    template <class ReadStream>
    int ReadNamedFile(const char* name, ReadStream readFrom) {
        StoreName(name);
        std::FILE* file = std::fopen(fileName.c_str(), "rb");
        if (!file) return 0;
        int result = readFrom(file);
        std::fclose(file);
        return result;
    }
    std::string fileName;
    friend class Image;
};

class Image : public DibImage {
public:
    Image() = default;
    Image(const std::string& fileName, int typeCode);
    // drawnWidth and drawnHeight, when given, are the size the picture is to
    // be drawn at (ImageFormat::SetDrawnSize).
    int Load(const std::string& fileName, int typeCode, int drawnWidth = 0, int drawnHeight = 0);
    int Save(const std::string& fileName, int typeCode);
    const std::string& FileName() const { return fileName; }

private:
    std::string fileName;
};

// Type codes of the table.
constexpr int kImageTypeBmp = 0;
constexpr int kImageTypeJpeg = 1;
constexpr int kImageTypeGif = 2;
constexpr int kImageTypeXpm = 3;
constexpr int kImageTypePng = 4;

// Text after the last '.'; false (no extension) when there is none.
bool FileExtension(const std::string& name, std::string* extension);
int ImageTypeOf(const std::string& extension);
int ImageTypeOfName(const std::string& fileName);
// nullptr when the type has no handler in this program.
ImageFormat* CreateImageFormat(const std::string& fileName, int typeCode);

// The PNG and JPEG handlers live in their own libraries, which only the
// 32-bit programs link; they announce themselves through this hook.
using ImageFormatFactory = ImageFormat* (*)();
void RegisterImageFormatFactory(int typeCode, ImageFormatFactory factory);
