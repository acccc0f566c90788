// A drawing surface with deterministic metrics and no device, for layout and
// drawing tests. It records every draw call with the state in force.
//
// Metrics, with s = ClampPointSize(font.pointSize):
//   every byte of text is s * 0.5 pixels wide, s * 0.625 when the weight is
//   bold (92); the height of any text (also of an empty one) is s * 1.25 and
//   the descent s * 0.25. Family, style and underline do not change metrics.
//   So 12 pt: 6 px per character (7.5 bold), height 15, descent 3.
#pragma once

#include <string>
#include <vector>

#include "platform/DrawSurface.h"

enum class DrawCallKind { Text, Line, Rectangle, Ellipse, Polygon, Point, Clear, Clip, ResetClip, StartPage, EndPage };

struct DrawCall {
    DrawCallKind kind;
    std::string text;                      // Text only
    float x = 0, y = 0;                    // page coordinates as passed
    float x2 = 0, y2 = 0;                  // Line: end point; shapes and Clip: width, height
    std::vector<SurfacePoint> points;      // Polygon, offsets already added
    int scrollX = 0, scrollY = 0;          // scroll origin at the time
    FontDesc font;
    SurfaceColour textForeground, textBackground;
    int backgroundMode = kDrawTransparent;
    PenDesc pen;
    BrushDesc brush;
    BrushDesc background;                  // Clear: the colour it filled with
};

class FixedMetricSurface : public DrawSurface {
public:
    FixedMetricSurface(int width = 600, int height = 500, int depth = 24, bool printer = false)
        : DrawSurface(printer), width_(width), height_(height), depth_(depth) {}

    static float CharWidth(const FontDesc& font);
    static float TextHeight(const FontDesc& font);
    static float TextDescent(const FontDesc& font);

    void GetTextExtent(const char* text, int length, float* width, float* height, float* descent = nullptr) override;
    bool MeasuresWordsAsSum() override { return true; }  // every byte has a fixed width
    void DrawText(const char* text, int length, float x, float y) override;
    void DrawLine(float x1, float y1, float x2, float y2) override;
    void DrawRectangle(float x, float y, float width, float height) override;
    void DrawEllipse(float x, float y, float width, float height) override;
    void DrawPolygon(int count, const SurfacePoint* points, float xOffset = 0, float yOffset = 0) override;
    void DrawPoint(float x, float y) override;
    void Clear() override;
    void SetClippingRect(float x, float y, float width, float height) override;
    void ResetClipping() override;

    int ColourDepth() const override { return depth_; }
    void GetPageSize(int* width, int* height) const override;
    void StartPage() override;
    void EndPage() override;

    void SetPageSize(int width, int height) { width_ = width; height_ = height; }
    void SetColourDepth(int depth) { depth_ = depth; }

    // Recording can be switched off for large layouts that only measure.
    void SetRecording(bool on) { recording_ = on; }
    const std::vector<DrawCall>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    // Calls of one kind, in order (copies; for assertions).
    std::vector<DrawCall> CallsOf(DrawCallKind kind) const;
    // The texts of all Text calls joined with '|', e.g. "Hello|world".
    std::string DrawnTexts() const;
    long MeasureCount() const { return measures_; }

private:
    DrawCall& Record(DrawCallKind kind);
    // Lines record their end point, shapes and clips their size.
    void RecordBox(DrawCallKind kind, float x, float y, float x2, float y2);

    int width_, height_, depth_;
    bool recording_ = true;
    long measures_ = 0;
    std::vector<DrawCall> calls_;
    DrawCall scratch_;
};
