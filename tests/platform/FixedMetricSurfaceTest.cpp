/*
 * Pins down a drawing surface whose text sizes follow from font and character count by plain
 * arithmetic, and which keeps a list of the drawing calls made on it. Font, colours, pen, brush
 * and scroll origin stay set until changed, and the recorded calls are checked for the state in
 * force when they were made. Page calls on a printer surface and the packing of colours are
 * covered too.
 */
#include "platform/FixedMetricSurface.h"

#include <gtest/gtest.h>

TEST(FixedMetricSurface, MetricsTable) {
    struct {
        FontDesc font;
        const char* text;
        int length;
        // Values scale with the size: at 12 a character is 12 * 0.5 = 6 wide, so "Hello" is 30,
        // with height 12 * 1.25 = 15 and descent 12 * 0.25 = 3. Bold italic Roman takes 0.625 a
        // character, 5 * 7.5 = 37.5. Length -1 measures the whole string, 2 just "He". Size 1000
        // clamps to 256, giving 128, 320 and 64.
        float width, height, descent;
    } cases[] = {
        {FontDesc(12, kFontDefault, kFontStyleNormal, kFontWeightNormal), "Hello", -1, 30, 15, 3},
        {FontDesc(12, kFontRoman, kFontItalic, kFontBold), "Hello", -1, 37.5f, 15, 3},
        {FontDesc(20, kFontModern, kFontStyleNormal, kFontLight, true), "ab", -1, 20, 25, 5},
        {FontDesc(12, kFontDefault, kFontStyleNormal, kFontWeightNormal), "Hello", 2, 12, 15, 3},
        {FontDesc(12, kFontDefault, kFontStyleNormal, kFontWeightNormal), "", -1, 0, 15, 3},
        {FontDesc(12, kFontDefault, kFontStyleNormal, kFontWeightNormal), "\xe9\xff", -1, 12, 15, 3},
        // Sizes outside 1..256 measure as the clamped toolkit font would.
        {FontDesc(0, kFontDefault, kFontStyleNormal, kFontWeightNormal), "abcd", -1, 2, 1.25f, 0.25f},
        {FontDesc(-5, kFontDefault, kFontStyleNormal, kFontWeightNormal), "ab", -1, 1, 1.25f, 0.25f},
        {FontDesc(1000, kFontDefault, kFontStyleNormal, kFontWeightNormal), "a", -1, 128, 320, 64},
    };
    FixedMetricSurface s;
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        s.SetFont(c.font);
        EXPECT_EQ(s.GetFont(), c.font);  // the requested size is kept
        // No row expects -1, so an output left unwritten fails.
        float w = -1, h = -1, d = -1;
        s.GetTextExtent(c.text, c.length, &w, &h, &d);
        EXPECT_FLOAT_EQ(w, c.width);
        EXPECT_FLOAT_EQ(h, c.height);
        EXPECT_FLOAT_EQ(d, c.descent);
    }
    s.GetTextExtent("x", -1, nullptr, nullptr, nullptr);  // null outputs are allowed
    // Nine rows plus the call with null outputs, which counts as well.
    EXPECT_EQ(s.MeasureCount(), 10);
}

TEST(FixedMetricSurface, StateIsKeptBetweenCallsAndRecorded) {
    FixedMetricSurface s(300, 200, 8);
    EXPECT_EQ(s.ColourDepth(), 8);
    EXPECT_FALSE(s.IsPrinter());
    EXPECT_EQ(s.NativeDC(), nullptr);
    int w = 0, h = 0;
    s.GetPageSize(&w, &h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);

    FontDesc bold(14, kFontSwiss, kFontStyleNormal, kFontBold);
    s.SetFont(bold);
    s.SetTextForeground(SurfaceColour(255, 0, 0));
    s.SetTextBackground(SurfaceColour(0, 0, 255));
    s.SetBackgroundMode(kDrawSolid);
    s.SetPen(SurfaceColour(1, 2, 3), 2);
    s.SetBrush(SurfaceColour(4, 5, 6), kDrawTransparent);
    s.SetBackground(SurfaceColour(7, 8, 9));
    s.SetScrollOrigin(0, 3);
    s.DrawText("caf\xe9 au lait", 4, 10, 160);
    s.DrawLine(1, 2, 3, 4);
    s.DrawRectangle(5, 6, 7, 8);
    s.Clear();
    SurfacePoint pts[] = {{0, 0}, {10, 0}, {5, 5}};
    s.DrawPolygon(3, pts, 100, 200);

    // Setters record nothing; the entries are text, line, rectangle, clear and polygon, in call
    // order.
    ASSERT_EQ(s.Calls().size(), 5u);
    const DrawCall& t = s.Calls()[0];
    EXPECT_EQ(t.kind, DrawCallKind::Text);
    EXPECT_EQ(t.text, "caf\xe9");
    EXPECT_FLOAT_EQ(t.x, 10);
    EXPECT_FLOAT_EQ(t.y, 160);
    EXPECT_EQ(t.scrollY, 3);
    EXPECT_EQ(t.font, bold);
    EXPECT_EQ(t.textForeground, SurfaceColour(255, 0, 0));
    EXPECT_EQ(t.textBackground, SurfaceColour(0, 0, 255));
    EXPECT_EQ(t.backgroundMode, kDrawSolid);
    const DrawCall& r = s.Calls()[2];
    EXPECT_EQ(r.kind, DrawCallKind::Rectangle);
    EXPECT_EQ(r.pen, (PenDesc{SurfaceColour(1, 2, 3), 2, kDrawSolid}));
    EXPECT_EQ(r.brush, (BrushDesc{SurfaceColour(4, 5, 6), kDrawTransparent}));
    EXPECT_FLOAT_EQ(r.x2, 7);
    EXPECT_EQ(s.Calls()[3].background.colour, SurfaceColour(7, 8, 9));
    const DrawCall& p = s.Calls()[4];
    ASSERT_EQ(p.points.size(), 3u);
    // Points are stored with the offset added: (5, 5) moved by (100, 200) is (105, 205).
    EXPECT_FLOAT_EQ(p.points[2].x, 105);
    EXPECT_FLOAT_EQ(p.points[2].y, 205);

    EXPECT_EQ(s.CallsOf(DrawCallKind::Line).size(), 1u);
    s.DrawText("second", -1, 0, 0);
    EXPECT_EQ(s.DrawnTexts(), "caf\xe9|second");

    s.SetRecording(false);
    s.DrawText("ignored", -1, 0, 0);
    s.DrawPolygon(3, pts);
    // Five earlier calls plus "second"; nothing is added while recording is off.
    EXPECT_EQ(s.Calls().size(), 6u);
    s.ClearCalls();
    EXPECT_TRUE(s.Calls().empty());
}

TEST(FixedMetricSurface, PrinterPages) {
    FixedMetricSurface s(500, 700, 24, true);
    EXPECT_TRUE(s.IsPrinter());
    s.StartPage();
    s.EndPage();
    ASSERT_EQ(s.Calls().size(), 2u);
    EXPECT_EQ(s.Calls()[0].kind, DrawCallKind::StartPage);
    EXPECT_EQ(s.Calls()[1].kind, DrawCallKind::EndPage);
}

TEST(SurfaceColour, PackingMatchesNearestColour) {
    // The first component sits in the highest of the three bytes.
    SurfaceColour c = SurfaceColour::FromPacked(0xFF8001);
    EXPECT_EQ(c, SurfaceColour(0xFF, 0x80, 0x01));
    EXPECT_EQ(c.Packed(), 0xFF8001);
}
