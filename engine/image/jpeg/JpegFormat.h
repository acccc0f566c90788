// JPEG files through libjpeg; colour pictures are quantized to a palette.
#pragma once
#include <cstdio>

#include "engine/image/Image.h"

class JpegFormat : public ImageFormat {
public:
    explicit JpegFormat(int quality = 30) : quality_(quality) {}
    int Read(const char* name) override;
    int Write(const char* name) override;
    int ReadFrom(std::FILE* file);
    int Quality() const { return quality_; }

private:
    int quality_;
};

// Lets CreateImageFormat build JPEG handlers in this program.
void RegisterJpegFormat();
