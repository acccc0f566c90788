// Where a view's back buffer holds anything but the white page: the box of
// those pixels within a rectangle of the window.
#pragma once

#include <algorithm>
#include <functional>

#include "tests/support/WindowPixels.h"

struct DrawnBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
    bool Empty() const { return right < 0; }
};

// The box of the pixels of image within a rectangle that pick says are ink.
inline DrawnBox BoxOf(const wxImage& image, const std::function<bool(int r, int g, int b)>& pick, int x0, int y0,
                      int x1, int y1) {
    DrawnBox b;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, image.GetWidth());
    y1 = std::min(y1, image.GetHeight());
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (!pick(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y))) continue;
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
        }
    return b;
}

inline DrawnBox DrawnIn(wxHtml* view, int x0, int y0, int x1, int y1) {
    auto notWhite = [](int r, int g, int b) { return !(r == 255 && g == 255 && b == 255); };
    return BoxOf(testsupport::WindowPixels(view), notWhite, x0, y0, x1, y1);
}
