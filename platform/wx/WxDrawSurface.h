// Drawing surfaces on the toolkit.
//
// WxDCSurface draws on a device context it is given (a printer's when a page
// is printed; IsPrinter says which). WxDrawSurface is the persistent surface
// of one view: a back-buffer bitmap of the client size with its memory DC, on
// which the parser, the loader and the marquee draw at any time; the view's
// paint handler copies it to the window with CopyTo.
//
// Page coordinates reach the DC as logical coordinates: the scroll origin is
// set as the DC's device origin, and fractions are rounded down.
//
// Measuring is the layout's cost centre, so widths are cached per font. Where
// the toolkit's width of a joined text equals the sum of the parts (checked
// for each font when it is first measured), a text is measured as the sum of
// cached character widths (fixed-pitch fonts) or of cached word widths plus
// blanks (fonts that kern only inside words). Fonts that pass neither check
// measure whole texts. Word and whole-text widths share one bounded
// TextExtentCache per kind of device (one for all screens, one per printer).
#pragma once

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/DrawSurface.h"

class TextMeasureCache;
struct FontMetrics;

class WxDCSurface : public DrawSurface {
public:
    // dc may be null until SetDC; it is not owned.
    explicit WxDCSurface(wxDC* dc, bool printer = false);
    ~WxDCSurface() override;

    // Switches to another DC and gives it the surface's whole state.
    void SetDC(wxDC* dc);

    void GetTextExtent(const char* text, int length, float* width, float* height, float* descent = nullptr) override;
    bool MeasuresWordsAsSum() override { return RuleForCurrentFont() != MeasureRule::WholeText; }
    // Words not measured yet go to the toolkit many at a time, where the
    // font gives the same widths so as one at a time (checked per font).
    size_t MeasureAhead(const char* text, size_t length) override;
    void DrawText(const char* text, int length, float x, float y) override;
    void DrawLine(float x1, float y1, float x2, float y2) override;
    void DrawRectangle(float x, float y, float width, float height) override;
    void DrawEllipse(float x, float y, float width, float height) override;
    void DrawPolygon(int count, const SurfacePoint* points, float xOffset = 0, float yOffset = 0) override;
    void DrawPoint(float x, float y) override;
    // A printer's page is left as it is.
    void Clear() override;
    void SetClippingRect(float x, float y, float width, float height) override;
    void ResetClipping() override;

    int ColourDepth() const override;
    void GetPageSize(int* width, int* height) const override;
    void StartPage() override;
    void EndPage() override;
    wxDC* NativeDC() override { return dc_; }

    // How the last measure was answered, for tests and benchmarks.
    enum class MeasureRule { Characters, Words, WholeText };
    MeasureRule RuleForCurrentFont();
    long ToolkitMeasureCount() const;
    // Whether MeasureAhead measures several words per toolkit call in the
    // current font.
    bool MeasuresWordsTogether();
    // Measures with the toolkit directly, bypassing every cache.
    void ToolkitTextExtent(const char* text, int length, int* width, int* height, int* descent);

protected:
    void ApplyFont() override;
    void ApplyTextColours() override;
    void ApplyPen() override;
    void ApplyBrush() override;
    void ApplyOrigin() override;
    void ApplyAll();

    wxDC* dc_;

private:
    int CharWidth(FontMetrics& m, unsigned char c);
    // A text as the sum of its parts; false when a part is of another
    // height than the font, and the text must be measured whole.
    bool SumCharacters(FontMetrics& m, const char* text, size_t n, int* width);
    bool SumWords(FontMetrics& m, const char* text, size_t n, int* width);
    void MeasureWhole(FontMetrics& m, const char* text, size_t n, int* width, int* height, int* descent);
    bool TogetherMatchesAlone(FontMetrics& m, const std::string& probe);
    bool MayMeasureTogether(FontMetrics& m, std::string_view word);
    void LearnFPairs(FontMetrics& m);
    bool WidthsTogether(FontMetrics& m, const std::string_view* words, size_t count, int* widths);
    void MeasureTogether(FontMetrics& m, const std::string_view* words, size_t count);

    bool penValid_ = false, brushValid_ = false, textColoursValid_ = false;
    SurfaceColour appliedForeground_, appliedBackground_;
    int appliedMode_ = kDrawTransparent;
    PenDesc appliedPen_;
    BrushDesc appliedBrush_;
    // Screens share one process-wide cache; any other DC has its own,
    // because a printer measures in its own resolution.
    std::unique_ptr<TextMeasureCache> ownCache_;
    TextMeasureCache* cache_;
    const wxFont* font_ = nullptr;    // the current font, once looked up
    FontMetrics* metrics_ = nullptr;  // of the current font, once measured
};

class WxDrawSurface : public WxDCSurface {
public:
    WxDrawSurface(int width = 1, int height = 1);
    ~WxDrawSurface() override;

    // Follows the client size. The old picture stays in the top-left corner,
    // new parts are filled with the background colour. Sizes below 1 count as 1.
    void Resize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Copies the back buffer onto target (a window's paint DC) at its (0, 0);
    // with a rectangle (device pixels) only that part.
    void CopyTo(wxDC& target) const;
    void CopyTo(wxDC& target, int x, int y, int width, int height) const;

    int ColourDepth() const override;
    void GetPageSize(int* width, int* height) const override;

    // One pixel of the back buffer (slow: for tests).
    bool ReadPixel(int deviceX, int deviceY, unsigned char* red, unsigned char* green, unsigned char* blue);

private:
    int width_, height_;
    wxBitmap bitmap_;
    wxMemoryDC memory_;
};
