// PNG files through libpng.
#pragma once
#include <cstdio>

#include "engine/image/Image.h"

class PngFormat : public ImageFormat {
public:
    int Read(const char* name) override;
    int Write(const char* name) override;
    int ReadFrom(std::FILE* file);
};

// Lets CreateImageFormat build PNG handlers in this program.
void RegisterPngFormat();
