// Feeds arbitrary bytes to the BMP reader as if they were a file.
#include <cstdint>

#include "engine/image/BmpFormat.h"
#include "fuzz/ImageReadFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return FuzzImageRead<BmpFormat>(data, size);
}
