/*
 * Computes text measurements from the font's point size and weight alone, and logs drawing
 * operations instead of putting pixels anywhere. The drawing methods get their entry from Record,
 * which copies the state currently set on the base surface, and then fill in coordinates, text or
 * points. CallsOf and DrawnTexts read the log afterwards. Measuring does not depend on recording,
 * so layout gives the same numbers with the log switched off.
 */
#include "platform/FixedMetricSurface.h"

#include <cstring>

float FixedMetricSurface::CharWidth(const FontDesc& font) {
    float s = (float)ClampPointSize(font.pointSize);
    return font.weight == kFontBold ? s * 0.625f : s * 0.5f;
}

float FixedMetricSurface::TextHeight(const FontDesc& font) { return (float)ClampPointSize(font.pointSize) * 1.25f; }

float FixedMetricSurface::TextDescent(const FontDesc& font) { return (float)ClampPointSize(font.pointSize) * 0.25f; }

void FixedMetricSurface::GetTextExtent(const char* text, int length, float* width, float* height, float* descent) {
    ++measures_;
    size_t n = 0;
    if (text) n = length < 0 ? std::strlen(text) : (size_t)length;
    const FontDesc& f = GetFont();
    if (width) *width = CharWidth(f) * (float)n;
    if (height) *height = TextHeight(f);
    if (descent) *descent = TextDescent(f);
}

// The reference lives in calls_ and is good only until the next recorded call, because
// emplace_back may move the entries.
DrawCall& FixedMetricSurface::Record(DrawCallKind kind) {
    if (!recording_) {
        // Callers write their coordinates without asking whether recording is on, so they get this
        // shared entry, which never reaches calls_.
        scratch_.points.clear();
        scratch_.text.clear();
        return scratch_;
    }
    calls_.emplace_back();
    DrawCall& c = calls_.back();
    c.kind = kind;
    c.scrollX = GetScrollX();
    c.scrollY = GetScrollY();
    c.font = GetFont();
    c.textForeground = GetTextForeground();
    c.textBackground = GetTextBackground();
    c.backgroundMode = GetBackgroundMode();
    c.pen = GetPen();
    c.brush = GetBrush();
    c.background = GetBackground();
    return c;
}

void FixedMetricSurface::RecordBox(DrawCallKind kind, float x, float y, float x2, float y2) {
    DrawCall& c = Record(kind);
    c.x = x;
    c.y = y;
    c.x2 = x2;
    c.y2 = y2;
}

void FixedMetricSurface::DrawText(const char* text, int length, float x, float y) {
    DrawCall& c = Record(DrawCallKind::Text);
    if (recording_ && text) c.text.assign(text, length < 0 ? std::strlen(text) : (size_t)length);
    c.x = x;
    c.y = y;
}

void FixedMetricSurface::DrawLine(float x1, float y1, float x2, float y2) {
    RecordBox(DrawCallKind::Line, x1, y1, x2, y2);
}

void FixedMetricSurface::DrawRectangle(float x, float y, float width, float height) {
    RecordBox(DrawCallKind::Rectangle, x, y, width, height);
}

void FixedMetricSurface::DrawEllipse(float x, float y, float width, float height) {
    RecordBox(DrawCallKind::Ellipse, x, y, width, height);
}

void FixedMetricSurface::DrawPolygon(int count, const SurfacePoint* points, float xOffset, float yOffset) {
    DrawCall& c = Record(DrawCallKind::Polygon);
    // Leaving here keeps scratch_ from collecting points; with recording on, null points still
    // leave a Polygon entry.
    if (!recording_ || !points) return;
    for (int i = 0; i < count; ++i) c.points.push_back(SurfacePoint{points[i].x + xOffset, points[i].y + yOffset});
}

void FixedMetricSurface::DrawPoint(float x, float y) {
    DrawCall& c = Record(DrawCallKind::Point);
    c.x = x;
    c.y = y;
}

void FixedMetricSurface::Clear() { Record(DrawCallKind::Clear); }

void FixedMetricSurface::SetClippingRect(float x, float y, float width, float height) {
    RecordBox(DrawCallKind::Clip, x, y, width, height);
}

void FixedMetricSurface::ResetClipping() { Record(DrawCallKind::ResetClip); }

void FixedMetricSurface::GetPageSize(int* width, int* height) const {
    if (width) *width = width_;
    if (height) *height = height_;
}

void FixedMetricSurface::StartPage() { Record(DrawCallKind::StartPage); }
void FixedMetricSurface::EndPage() { Record(DrawCallKind::EndPage); }

std::vector<DrawCall> FixedMetricSurface::CallsOf(DrawCallKind kind) const {
    std::vector<DrawCall> out;
    for (const DrawCall& c : calls_)
        if (c.kind == kind) out.push_back(c);
    return out;
}

std::string FixedMetricSurface::DrawnTexts() const {
    std::string out;
    bool first = true;
    for (const DrawCall& c : calls_) {
        if (c.kind != DrawCallKind::Text) continue;
        // A flag is used rather than out.empty(), so that an empty first text keeps its place: ""
        // then "a" gives "|a".
        if (!first) out += '|';
        out += c.text;
        first = false;
    }
    return out;
}
