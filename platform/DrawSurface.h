// The drawing surface every draw and every text measure of the engine goes
// through. The old toolkit gave each canvas one persistent device context that
// the parser, the loader and the marquee drew on outside paint events, and that
// kept its font, colours, pen, brush and background mode from call to call; a
// DrawSurface keeps that state the same way. Coordinates are page pixels: the
// scroll origin (in units of 50 pixels) is subtracted before a device sees
// them. No toolkit header is needed here, so layout can be tested headless on
// a FixedMetricSurface.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

class wxDC;

// The toolkit's legacy style codes; pens, brushes and the background mode all
// use these two.
enum DrawStyle { kDrawSolid = 100, kDrawTransparent = 106 };

// Legacy font codes as the profile and the tag handlers use them.
enum FontFamilyCode {
    kFontDefault = 70,
    kFontDecorative = 71,
    kFontRoman = 72,
    kFontScript = 73,
    kFontSwiss = 74,
    kFontModern = 75
};
enum FontStyleCode { kFontStyleNormal = 90, kFontItalic = 93, kFontSlant = 94 };
enum FontWeightCode { kFontWeightNormal = 90, kFontLight = 91, kFontBold = 92 };

struct SurfaceColour {
    unsigned char red = 0, green = 0, blue = 0;

    SurfaceColour() = default;
    constexpr SurfaceColour(unsigned char r, unsigned char g, unsigned char b) : red(r), green(g), blue(b) {}
    // red * 65536 + green * 256 + blue, the packing of NearestColour
    static constexpr SurfaceColour FromPacked(long rgb) {
        return SurfaceColour((unsigned char)((rgb >> 16) & 0xFF), (unsigned char)((rgb >> 8) & 0xFF),
                             (unsigned char)(rgb & 0xFF));
    }
    constexpr long Packed() const { return (long)red << 16 | (long)green << 8 | (long)blue; }
    bool operator==(const SurfaceColour&) const = default;
};

struct FontDesc {
    int pointSize = 12;  // kept as given; only the toolkit font is clamped
    int family = kFontDefault;
    int style = kFontStyleNormal;
    int weight = kFontWeightNormal;
    bool underlined = false;
    std::string faceName;  // empty: the family decides

    FontDesc() = default;
    FontDesc(int size, int fam, int sty, int wgt, bool under = false, std::string face = std::string())
        : pointSize(size), family(fam), style(sty), weight(wgt), underlined(under), faceName(std::move(face)) {}
    bool operator==(const FontDesc&) const = default;
};

// The toolkit refuses sizes outside 1..256; the requested size is kept in the
// FontDesc and only a device's font is made with the clamped one.
constexpr int ClampPointSize(int size) { return size < 1 ? 1 : (size > 256 ? 256 : size); }

struct PenDesc {
    SurfaceColour colour;
    int width = 1;
    int style = kDrawSolid;
    bool operator==(const PenDesc&) const = default;
};

struct BrushDesc {
    SurfaceColour colour{255, 255, 255};
    int style = kDrawSolid;
    bool operator==(const BrushDesc&) const = default;
};

struct SurfacePoint {
    float x = 0, y = 0;
};

class DrawSurface {
public:
    virtual ~DrawSurface() = default;

    // ---- persistent state: kept until changed, read back by the getters
    void SetFont(const FontDesc& font) {
        if (haveFont_ && font == font_) return;
        font_ = font;
        haveFont_ = true;
        ApplyFont();
    }
    const FontDesc& GetFont() const { return font_; }
    void SetTextForeground(SurfaceColour c) { textForeground_ = c; ApplyTextColours(); }
    void SetTextBackground(SurfaceColour c) { textBackground_ = c; ApplyTextColours(); }
    SurfaceColour GetTextForeground() const { return textForeground_; }
    SurfaceColour GetTextBackground() const { return textBackground_; }
    // kDrawSolid: text cells are filled with the text background
    void SetBackgroundMode(int mode) { backgroundMode_ = mode; ApplyTextColours(); }
    int GetBackgroundMode() const { return backgroundMode_; }
    void SetPen(SurfaceColour colour, int width = 1, int style = kDrawSolid) {
        pen_ = PenDesc{colour, width, style};
        ApplyPen();
    }
    const PenDesc& GetPen() const { return pen_; }
    void SetBrush(SurfaceColour colour, int style = kDrawSolid) {
        brush_ = BrushDesc{colour, style};
        ApplyBrush();
    }
    const BrushDesc& GetBrush() const { return brush_; }
    // The background brush that Clear fills with.
    void SetBackground(SurfaceColour colour, int style = kDrawSolid) { background_ = BrushDesc{colour, style}; }
    const BrushDesc& GetBackground() const { return background_; }

    // ---- measuring with the current font. length < 0: up to the NUL.
    // Any of the outputs may be null. Text is ISO-8859-1 bytes.
    virtual void GetTextExtent(const char* text, int length, float* width, float* height,
                               float* descent = nullptr) = 0;
    // Whether a text of blank-separated words measures exactly as the sum of
    // its words in the current font, so that layout may add up word widths
    // instead of measuring the whole text again.
    virtual bool MeasuresWordsAsSum() { return false; }
    // The blank-separated words of text are about to be measured in the
    // current font: a surface may measure them ahead, together. Measures
    // give the same results with or without it. Returns how many words it
    // measured (none that it knew already).
    virtual size_t MeasureAhead(const char* /*text*/, size_t /*length*/) { return 0; }

    // ---- drawing, page coordinates (rounded down to whole pixels on devices)
    virtual void DrawText(const char* text, int length, float x, float y) = 0;
    virtual void DrawLine(float x1, float y1, float x2, float y2) = 0;
    virtual void DrawRectangle(float x, float y, float width, float height) = 0;
    virtual void DrawEllipse(float x, float y, float width, float height) = 0;
    virtual void DrawPolygon(int count, const SurfacePoint* points, float xOffset = 0, float yOffset = 0) = 0;
    virtual void DrawPoint(float x, float y) = 0;
    // Fills the whole visible surface with the background colour.
    virtual void Clear() = 0;

    // Page coordinates; the surface draws only inside until ResetClipping.
    virtual void SetClippingRect(float x, float y, float width, float height) = 0;
    virtual void ResetClipping() = 0;

    // Page point (scrollX * 50, scrollY * 50) lands on the device's top-left.
    void SetScrollOrigin(int scrollX, int scrollY) {
        scrollX_ = scrollX;
        scrollY_ = scrollY;
        ApplyOrigin();
    }
    int GetScrollX() const { return scrollX_; }
    int GetScrollY() const { return scrollY_; }
    static constexpr int kScrollUnit = 50;

    // ---- the device
    virtual int ColourDepth() const = 0;  // bits per pixel; 8 selects the palette rules
    virtual bool IsPrinter() const { return printer_; }
    // Visible area of a screen surface, the page of a printer, in pixels.
    virtual void GetPageSize(int* width, int* height) const = 0;
    // Printing: one page ends and the next begins (nothing on screens).
    virtual void StartPage() {}
    virtual void EndPage() {}
    // The toolkit context behind the surface for image blits; null when none.
    // Its device origin is the scroll origin, so it takes page coordinates too.
    virtual wxDC* NativeDC() { return nullptr; }

protected:
    explicit DrawSurface(bool printer = false) : printer_(printer) {}

    // Hooks run after the stored state changed; devices push it to their DC.
    virtual void ApplyFont() {}
    virtual void ApplyTextColours() {}
    virtual void ApplyPen() {}
    virtual void ApplyBrush() {}
    virtual void ApplyOrigin() {}

    float OriginX() const { return (float)(scrollX_ * kScrollUnit); }
    float OriginY() const { return (float)(scrollY_ * kScrollUnit); }

private:
    bool printer_;
    FontDesc font_;
    bool haveFont_ = false;
    SurfaceColour textForeground_{0, 0, 0};
    SurfaceColour textBackground_{255, 255, 255};
    int backgroundMode_ = kDrawTransparent;
    PenDesc pen_;
    BrushDesc brush_;
    BrushDesc background_;
    int scrollX_ = 0, scrollY_ = 0;
};
