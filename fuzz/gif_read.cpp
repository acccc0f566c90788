// Feeds arbitrary bytes to the GIF reader as if they were a file.
#include <cstdint>

#include "engine/image/GifFormat.h"
#include "fuzz/ImageReadFuzz.h"

namespace {
// Pictures the fuzzer needs are small; a few bytes can declare 65535 x 65535
// pixels, whose allocation and fill would take the run's time and memory.
constexpr long kMaxPixels = 1L << 20;

// Whether the logical screen or any image descriptor declares more pixels.
bool DeclaresTooMuch(const std::uint8_t* data, std::size_t size) {
    auto area = [&](std::size_t at) {
        if (at + 4 > size) return 0L;
        long w = data[at] | data[at + 1] << 8, h = data[at + 2] | data[at + 3] << 8;
        return w * h;
    };
    if (area(6) > kMaxPixels) return true;
    for (std::size_t i = 13; i + 9 < size; ++i)
        if (data[i] == 0x2C && area(i + 5) > kMaxPixels) return true;
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (DeclaresTooMuch(data, size)) return 0;
    return FuzzImageRead<GifFormat>(data, size);
}
