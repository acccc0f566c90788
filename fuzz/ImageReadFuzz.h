// The body every image reader target shares: the input as a file, then a
// walk over the pixels of whatever was read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// drawnWidth and drawnHeight, when given, are the box a page would draw the
// picture in, which lets a reader keep only what is drawn of a huge one.
template <class Format>
int FuzzImageRead(const std::uint8_t* data, std::size_t size, int drawnWidth = 0, int drawnHeight = 0) {
    if (size == 0) return 0;
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!file) return 0;
    Format format;
    format.SetDrawnSize(drawnWidth, drawnHeight);
    // A few bytes can declare a picture of tens of millions of pixels that
    // is kept whole (no box, or one that cannot be kept reduced); walking
    // those would take the run's time, so only their reading is fuzzed.
    constexpr long kMaxWalkedPixels = 1L << 20;
    if (format.ReadFrom(file) && format.GetDib() &&
        static_cast<long>(format.Width()) * format.Height() <= kMaxWalkedPixels) {
        // Touch every pixel so a row or column outside the block shows up.
        int r, g, b;
        long sum = 0;
        for (int y = 0; y < format.Height(); ++y)
            for (int x = 0; x < format.Width(); ++x) sum += format.GetRGB(x, y, &r, &g, &b) + format.GetIndex(x, y);
        if (sum == -123456789) std::puts("");
    }
    std::fclose(file);
    return 0;
}
