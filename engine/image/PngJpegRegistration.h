// Called by the mains of the programs that link the PNG and JPEG libraries;
// the image library itself never names them, so the others link without.
#pragma once
#include "engine/image/jpeg/JpegFormat.h"
#include "engine/image/png/PngFormat.h"

inline void RegisterPngAndJpegFormats() {
    RegisterPngFormat();
    RegisterJpegFormat();
}
