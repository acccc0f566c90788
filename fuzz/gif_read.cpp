// Feeds arbitrary bytes to the GIF reader as if they were a file, drawn in a
// small box as a page with WIDTH and HEIGHT would: a few bytes can declare
// millions of pixels, and the reader then keeps only the box's worth.
#include <cstdint>

#include "engine/image/GifFormat.h"
#include "fuzz/ImageReadFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return FuzzImageRead<GifFormat>(data, size, 32, 24);
}
