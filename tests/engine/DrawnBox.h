// Where a view's back buffer holds anything but the white page: the box of
// those pixels within a rectangle of the window.
#pragma once

#include <algorithm>

#include "tests/support/WindowPixels.h"

struct DrawnBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
    bool Empty() const { return right < 0; }
};

inline DrawnBox DrawnIn(wxHtml* view, int x0, int y0, int x1, int y1) {
    DrawnBox b;
    wxImage image = testsupport::WindowPixels(view);
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, image.GetWidth());
    y1 = std::min(y1, image.GetHeight());
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 255 && image.GetBlue(x, y) == 255) continue;
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
        }
    return b;
}
