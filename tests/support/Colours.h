// What the pixel tests call a colour: loose enough for the edges a toolkit
// smooths, strict enough that no other colour of the page passes. Every
// reader of pixels (a view's back buffer, a window on the screen, a surface)
// hands its colour over as an Rgb.
#pragma once

#include <cstdint>

namespace testsupport {

struct Rgb {
    int red, green, blue;
    Rgb(int r, int g, int b) : red(r), green(g), blue(b) {}
    // 0xRRGGBB, as a window's pixels are read from the screen.
    Rgb(std::uint32_t packed) : red((packed >> 16) & 255), green((packed >> 8) & 255), blue(packed & 255) {}
    // A surface's colour (anything with red, green and blue members).
    template <class C, class = decltype(C::red)>
    Rgb(const C& c) : red(c.red), green(c.green), blue(c.blue) {}
};

inline bool IsRed(Rgb c) { return c.red > 200 && c.green < 60 && c.blue < 60; }
inline bool IsGreen(Rgb c) { return c.green > 200 && c.red < 60 && c.blue < 60; }
inline bool IsBlue(Rgb c) { return c.blue > 200 && c.red < 60 && c.green < 60; }
inline bool IsWhite(Rgb c) { return c.red == 255 && c.green == 255 && c.blue == 255; }
// Text and rules drawn in black, once smoothed.
inline bool IsDark(Rgb c) { return c.red < 80 && c.green < 80 && c.blue < 80; }
// Any pixel of black text, its faintest smoothed edges included.
inline bool IsDarkish(Rgb c) { return c.red < 128 && c.green < 128 && c.blue < 128; }
// The middle grey of a table's border or a control.
inline bool IsGrey(Rgb c) { return c.red == c.green && c.green == c.blue && c.red > 100 && c.red < 160; }


// Text of a colour as the toolkit smooths it against a white page: the
// family of the colour, its pale edges included.
inline bool IsRedInk(Rgb c) { return c.red > c.green + 80 && c.red > c.blue + 80; }
inline bool IsBlueInk(Rgb c) { return c.blue > c.red + 80 && c.blue > c.green + 80; }
inline bool IsGreenInk(Rgb c) { return c.green > c.red + 60 && c.green > c.blue + 60; }
// Black text and its grey smoothing, not the page's white.
inline bool IsBlackInk(Rgb c) {
    int hi = c.red > c.green ? (c.red > c.blue ? c.red : c.blue) : (c.green > c.blue ? c.green : c.blue);
    int lo = c.red < c.green ? (c.red < c.blue ? c.red : c.blue) : (c.green < c.blue ? c.green : c.blue);
    return hi < 160 && hi - lo < 40;
}

}  // namespace testsupport
