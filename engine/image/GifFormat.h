// GIF87a and GIF89a reading with an LZW decoder of our own; only the first
// image of a file is decoded. GIF files are never written.
#pragma once
#include <cstdio>

#include "engine/image/Image.h"

// The reader's own steps pass these between them (GifFormat.cpp).
class GifByteStream;
struct GifColourTable;
struct GifImageBlock;

class GifFormat : public ImageFormat {
public:
    int Read(const char* name) override;
    int Write(const char* name) override;
    // Reads from an open stream positioned at the file's start.
    int ReadFrom(std::FILE* file);
    // Codes above the next free one met while decoding (decoded as the
    // standard's special case).
    int BadCodeCount() const { return badCodes_; }
    // Result of the last LZW decode: 0 done, -20 bad code size, -10 no memory.
    int DecodeResult() const { return decodeResult_; }

private:
    // The first picture's descriptor, colours and data, once its separator was read.
    int ReadPicture(GifByteStream& input, GifColourTable& colours);
    // Creates the bitmap at the picture's size, or only the drawn size when
    // that is all a draw shows (true then); no bitmap when memory is short.
    bool CreatePicture(int width, int height, bool haveColours);
    void SetColours(const GifColourTable& colours);
    // Decodes the data into the bitmap, rows at their places.
    void DecodePicture(const GifImageBlock& block);

    int badCodes_ = 0;
    int decodeResult_ = 0;
};
