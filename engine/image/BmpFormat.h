// BMP files: the packed DIB behind an optional 14-byte file header.
#pragma once
#include <cstdio>

#include "engine/image/Image.h"

class BmpFormat : public ImageFormat {
public:
    int Read(const char* name) override;
    int Write(const char* name) override;
    // Reads from an open stream positioned at the file's start.
    int ReadFrom(std::FILE* file);

private:
    int TakeDib(Dib block);
};

// The packed DIB of a BMP file; nullptr for a missing, malformed or short file.
// Run-length rows come back expanded: the block always holds plain rows.
Dib ReadBmp(const char* name);
Dib ReadBmpStream(std::FILE* file);
// Header and colour table as a block sized for them (and the bitfield masks);
// the stream is left at the first pixel row. topDown reports a negative height,
// which the block already holds as positive.
Dib ReadDibHeader(std::FILE* file, bool* topDown);
// The colour table as a palette; nullptr when the DIB has none.
DibPalette* CreateDibPalette(const std::uint8_t* dib, int flags);
int WriteBmp(const char* name, const std::uint8_t* dib);
