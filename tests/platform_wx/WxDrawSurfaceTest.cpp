/*
 * Draws on small off-screen surfaces and compares pixels and text measurements with what is
 * expected. Drawing calls take page coordinates, which the scroll origin shifts, whereas the pixel
 * helpers read device coordinates, so a test with an origin set has to convert between the two.
 * Pen, brush, font and background stay set on the surface from call to call and across a resize.
 * The last tests compare cached text measurement with the toolkit's own answers and use the
 * surface's count of toolkit calls to show that the caches do the work.
 */
#include "platform/wx/WxDrawSurface.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <string>
#include <vector>

namespace {

const SurfaceColour kWhite(255, 255, 255), kBlack(0, 0, 0), kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 128, 0);

// Reads a device pixel; the scroll origin plays no part. A failed read is reported with its
// position.
SurfaceColour Pixel(WxDrawSurface& s, int x, int y) {
    SurfaceColour c;
    EXPECT_TRUE(s.ReadPixel(x, y, &c.red, &c.green, &c.blue)) << x << "," << y;
    return c;
}

// Pixels in the device box that differ from the colour.
int CountOther(WxDrawSurface& s, int x0, int y0, int x1, int y1, SurfaceColour c) {
    // Copies the whole surface once and counts in the copy, which avoids a separate surface read
    // for each pixel. The box excludes x1 and y1 and must lie within the surface.
    wxMemoryDC target;
    wxBitmap bmp(s.Width(), s.Height());
    target.SelectObject(bmp);
    s.CopyTo(target);
    target.SelectObject(wxNullBitmap);
    wxImage img = bmp.ConvertToImage();
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (img.GetRed(x, y) != c.red || img.GetGreen(x, y) != c.green || img.GetBlue(x, y) != c.blue) ++n;
    return n;
}

// The colour stays set as the background afterwards, until another SetBackground.
void Fill(WxDrawSurface& s, SurfaceColour c) {
    s.SetBackground(c);
    s.Clear();
}

}  // namespace

TEST(WxDrawSurface, RectangleColourReadBack) {
    WxDrawSurface s(200, 100);
    Fill(s, kWhite);
    s.SetPen(kRed);
    s.SetBrush(kRed);
    s.DrawRectangle(10, 10, 20, 20);
    EXPECT_EQ(Pixel(s, 15, 15), kRed);
    EXPECT_EQ(Pixel(s, 5, 5), kWhite);
    EXPECT_EQ(Pixel(s, 40, 15), kWhite);
    // A transparent brush leaves the inside alone.
    s.SetBrush(kBlue, kDrawTransparent);
    s.SetPen(kBlue);
    s.DrawRectangle(50, 10, 20, 20);
    EXPECT_EQ(Pixel(s, 60, 20), kWhite);
    // The left edge of the box is drawn by the pen, which works even though the brush is
    // transparent.
    EXPECT_EQ(Pixel(s, 50, 20), kBlue);
    EXPECT_EQ(s.ColourDepth(), 24);
    EXPECT_FALSE(s.IsPrinter());
    EXPECT_NE(s.NativeDC(), nullptr);
}

TEST(WxDrawSurface, ScrollOriginShiftsPageCoordinates) {
    WxDrawSurface s(200, 100);
    s.SetScrollOrigin(1, 2);  // page (50, 100) is the device's top-left
    Fill(s, kWhite);
    EXPECT_EQ(Pixel(s, 199, 99), kWhite);  // Clear covers the whole device
    s.SetPen(kGreen);
    s.SetBrush(kGreen);
    // Page (60, 110) less the origin (50, 100) is device (10, 10), so (15, 15) lies in the middle
    // of the box.
    s.DrawRectangle(60, 110, 10, 10);
    EXPECT_EQ(Pixel(s, 15, 15), kGreen);
    EXPECT_EQ(Pixel(s, 5, 5), kWhite);
    // Fractions round down.
    s.DrawRectangle(100.9f, 150.9f, 5, 5);
    EXPECT_EQ(Pixel(s, 50, 50), kGreen);
    EXPECT_EQ(Pixel(s, 49, 49), kWhite);
    s.SetScrollOrigin(0, 0);
    Fill(s, kWhite);
    s.DrawRectangle(60, 60, 10, 10);
    EXPECT_EQ(Pixel(s, 65, 65), kGreen);
    EXPECT_EQ(s.GetScrollY(), 0);
}

TEST(WxDrawSurface, TextIsDrawnInsideItsMeasuredBox) {
    WxDrawSurface s(300, 80);
    Fill(s, kWhite);
    s.SetFont(FontDesc(14, kFontDefault, kFontStyleNormal, kFontBold));
    s.SetTextForeground(kBlack);
    s.SetBackgroundMode(kDrawTransparent);
    float w = 0, h = 0, d = 0;
    // A length of -1 means the text runs to its terminating zero.
    s.GetTextExtent("Caf\xe9 H", -1, &w, &h, &d);
    ASSERT_GT(w, 10);
    ASSERT_GT(h, 10);
    s.DrawText("Caf\xe9 H", -1, 20, 20);
    // The measured box must hold some ink, while the area above it and to its right must stay
    // white. Two pixels next to the box are left unchecked on those sides.
    EXPECT_GT(CountOther(s, 20, 20, 20 + (int)w, 20 + (int)h, kWhite), 20);
    EXPECT_EQ(CountOther(s, 0, 0, 300, 18, kWhite), 0);
    EXPECT_EQ(CountOther(s, 22 + (int)w, 0, 300, 80, kWhite), 0);
    // "é" and "e" differ: the byte above 127 reached the toolkit as U+00E9.
    WxDrawSurface a(60, 40), b(60, 40);
    for (WxDrawSurface* t : {&a, &b}) {
        Fill(*t, kWhite);
        t->SetFont(FontDesc(20, kFontDefault, kFontStyleNormal, kFontWeightNormal));
        t->SetTextForeground(kBlack);
    }
    a.DrawText("\xe9", 1, 5, 5);
    b.DrawText("e", 1, 5, 5);
    // Both letters are drawn at the same place with the same font, so any differing pixel comes
    // from the accent or the letter shape.
    int diff = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 30; ++x) diff += Pixel(a, x, y) == Pixel(b, x, y) ? 0 : 1;
    EXPECT_GT(diff, 0);
}

TEST(WxDrawSurface, SolidBackgroundModeFillsTheTextCell) {
    WxDrawSurface s(200, 60);
    Fill(s, kWhite);
    s.SetFont(FontDesc(12, kFontDefault, kFontStyleNormal, kFontWeightNormal));
    s.SetTextForeground(kBlack);
    s.SetTextBackground(kBlue);
    s.SetBackgroundMode(kDrawSolid);
    s.DrawText("i i", -1, 10, 10);
    float w = 0;
    s.GetTextExtent("i i", -1, &w, nullptr);
    // The blank between the letters shows the text background.
    int blue = 0;
    // Scans one line inside the text cell, which starts at y = 10. One blue pixel is enough, as
    // the exact place of the gap depends on the font.
    for (int x = 10; x < 10 + (int)w; ++x) blue += Pixel(s, x, 14) == kBlue ? 1 : 0;
    EXPECT_GT(blue, 0);
    // The state is kept: a later text is drawn the same way.
    s.DrawText("  ", -1, 100, 10);
    // Blanks have no ink, so blue here can only be the text background. It also shows that a text
    // made only of blanks is still drawn.
    EXPECT_EQ(Pixel(s, 102, 14), kBlue);
}

TEST(WxDrawSurface, CopyToWindowTargetAndResize) {
    WxDrawSurface s(100, 50);
    // Puts page y 50 at device y 0, so the boxes below, drawn at page y 50, touch the top edge.
    s.SetScrollOrigin(0, 1);
    Fill(s, kWhite);
    s.SetPen(kRed);
    s.SetBrush(kRed);
    s.DrawRectangle(0, 50, 10, 10);  // device (0, 0)
    wxBitmap bmp(100, 50);
    {
        // The inner scope ends the DC, and with it the selection of the bitmap, before the bitmap
        // is converted to an image.
        wxMemoryDC target(bmp);
        target.SetBackground(*wxBLACK_BRUSH);
        target.Clear();
        s.CopyTo(target);
        s.DrawRectangle(20, 50, 10, 10);
        // The second box covers device (20, 0) to (29, 9), but only its first 5x5 pixels are
        // copied. That is why (22, 2) is red and (27, 7) keeps the white of the first copy.
        s.CopyTo(target, 20, 0, 5, 5);  // only part of the second box
    }
    wxImage img = bmp.ConvertToImage();
    EXPECT_EQ(img.GetRed(5, 5), 255);
    EXPECT_EQ(img.GetGreen(5, 5), 0);
    EXPECT_EQ(img.GetGreen(50, 40), 255);  // white copied
    EXPECT_EQ(img.GetGreen(22, 2), 0);     // red from the partial copy
    EXPECT_EQ(img.GetGreen(27, 7), 255);   // outside the partial copy: white of the first copy

    // Set before Resize, which paints the newly gained area in the current background colour.
    s.SetBackground(kBlue);
    s.Resize(150, 80);
    EXPECT_EQ(s.Width(), 150);
    int w = 0, h = 0;
    s.GetPageSize(&w, &h);
    EXPECT_EQ(w, 150);
    EXPECT_EQ(h, 80);
    EXPECT_EQ(Pixel(s, 5, 5), kRed);      // old picture kept
    EXPECT_EQ(Pixel(s, 140, 70), kBlue);  // new area in the background colour
    // State survives the new buffer: origin, pen and brush.
    s.DrawRectangle(100, 100, 10, 10);
    EXPECT_EQ(Pixel(s, 105, 55), kRed);
    // A zero or negative size is raised to 1, so there is always a buffer to draw on.
    s.Resize(0, -3);
    EXPECT_EQ(s.Width(), 1);
    EXPECT_EQ(s.Height(), 1);
}

TEST(WxDrawSurface, ShapesAndClipping) {
    WxDrawSurface s(100, 100);
    Fill(s, kWhite);
    s.SetPen(kBlack);
    s.SetBrush(kGreen);
    s.DrawEllipse(10, 10, 20, 20);
    EXPECT_EQ(Pixel(s, 20, 20), kGreen);
    EXPECT_EQ(Pixel(s, 11, 11), kWhite);  // the corner of the box is outside
    SurfacePoint tri[] = {{0, 0}, {20, 0}, {0, 20}};
    // The offset is added to each point, giving corners (50, 50), (70, 50) and (50, 70). Point
    // (54, 54) is 4 + 4 = 8 from the right angle, below 20 and so inside; (68, 68) gives 36 and is
    // outside.
    s.DrawPolygon(3, tri, 50, 50);
    EXPECT_EQ(Pixel(s, 54, 54), kGreen);
    EXPECT_EQ(Pixel(s, 68, 68), kWhite);
    s.DrawLine(0, 90, 100, 90);
    EXPECT_EQ(Pixel(s, 50, 90), kBlack);
    s.DrawPoint(95, 5);
    EXPECT_EQ(Pixel(s, 95, 5), kBlack);

    // Allows x 0 to 39 only, so the box from 30 to 49 is cut in the middle. The same columns are
    // drawn again after ResetClipping to show that the limit is gone.
    s.SetClippingRect(0, 0, 40, 100);
    s.SetPen(kRed);
    s.SetBrush(kRed);
    s.DrawRectangle(30, 40, 20, 5);
    EXPECT_EQ(Pixel(s, 35, 42), kRed);
    EXPECT_EQ(Pixel(s, 45, 42), kWhite);
    s.ResetClipping();
    s.DrawRectangle(30, 60, 20, 5);
    EXPECT_EQ(Pixel(s, 45, 62), kRed);
}

TEST(WxDCSurface, PrinterVariantDrawsOnTheGivenDC) {
    wxBitmap bmp(120, 90);
    wxMemoryDC dc(bmp);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // The surface draws through the caller's DC and takes its page size from it, here that of the
    // selected bitmap.
    WxDCSurface p(&dc, true);
    EXPECT_TRUE(p.IsPrinter());
    EXPECT_EQ(p.NativeDC(), &dc);
    int w = 0, h = 0;
    p.GetPageSize(&w, &h);
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 90);
    p.SetBackground(kBlue);
    p.Clear();  // leaves a printed page alone
    p.SetPen(kRed);
    p.SetBrush(kRed);
    p.DrawRectangle(10, 10, 10, 10);
    p.SetFont(FontDesc(12, kFontRoman, kFontItalic, kFontWeightNormal));
    float tw = 0, th = 0;
    p.GetTextExtent("Print", -1, &tw, &th);
    EXPECT_GT(tw, 0);
    EXPECT_GT(th, 0);
    dc.SelectObject(wxNullBitmap);
    wxImage img = bmp.ConvertToImage();
    EXPECT_EQ(img.GetBlue(50, 50), 255);
    // Blue is 255 in both white and the blue background, so the green value is what shows that
    // Clear painted nothing.
    EXPECT_EQ(img.GetGreen(50, 50), 255);
    EXPECT_EQ(img.GetGreen(15, 15), 0);
}

// The caches answer exactly what the toolkit answers for the whole text.
TEST(WxDrawSurface, CachedMeasureEqualsToolkitMeasure) {
    // Mixes cases where summing the widths of parts could differ from measuring the whole: kerning
    // pairs, ligatures, runs of blanks, accented bytes and control characters. One literal is
    // split after \xe9 because the following e would be read as part of the hex escape.
    std::vector<std::string> corpus = {
        "The quick brown fox jumps over the lazy dog.",
        "AVATAR Toyota WAVE LTA Yo, fi ff fl ffi",
        "  leading and trailing blanks  ",
        "a  b   c",
        "Na\xefve caf\xe9 \xe0 la cr\xe8me br\xfbl\xe9" "e; \xbfQu\xe9? \xa1S\xed!",
        "\xc6sir \xd8re \xdf \xfe\xf0 \xa9\xae\xb0\xb1\xb5\xb6\xbc\xbd\xbe",
        "(parens) [brackets] {braces} \"quotes\" 'single' <tags>",
        "1234567890 +-*/= %$#@! ~`^|\\",
        "W.A.V.E. T.Y. L'Avenir F. P. r.",
        "x",
        " ",
        "",
        "tab\there",
        "Line\nfeed",
    };
    // Growing prefixes, as the line layout measures them.
    std::string para = "Pack my box with five dozen liquor jugs, Wavy Tom.";
    for (size_t n = 1; n <= para.size(); ++n) corpus.push_back(para.substr(0, n));

    WxDrawSurface s(50, 50);
    const int families[] = {kFontDefault, kFontDecorative, kFontRoman, kFontScript, kFontSwiss, kFontModern};
    const int styles[] = {kFontStyleNormal, kFontItalic};
    const int weights[] = {kFontWeightNormal, kFontBold, kFontLight};
    const int sizes[] = {8, 12, 20};
    int wordsFonts = 0, charFonts = 0;
    // The first pass fills the caches and compares each answer with the toolkit. The second asks
    // for the same texts again and only counts toolkit calls, so it also shows that the entries of
    // one font survive the use of all the others.
    for (int pass = 0; pass < 2; ++pass) {
        long before = s.ToolkitMeasureCount();
        for (int fam : families)
            for (int sty : styles)
                for (int wgt : weights)
                    for (int size : sizes) {
                        s.SetFont(FontDesc(size, fam, sty, wgt));
                        WxDCSurface::MeasureRule rule = s.RuleForCurrentFont();
                        if (pass == 0) {
                            wordsFonts += rule == WxDCSurface::MeasureRule::Words;
                            charFonts += rule == WxDCSurface::MeasureRule::Characters;
                        }
                        for (const std::string& t : corpus) {
                            // Starting at -1 makes a value that was never written fail the
                            // comparison, even where the right answer is 0.
                            float w = -1, h = -1, d = -1;
                            s.GetTextExtent(t.data(), (int)t.size(), &w, &h, &d);
                            // The direct toolkit call below is counted too, so it has to be left
                            // out of the pass that checks the count.
                            if (pass == 1) continue;
                            int tw = -1, th = -1, td = -1;
                            s.ToolkitTextExtent(t.data(), (int)t.size(), &tw, &th, &td);
                            ASSERT_EQ(w, (float)tw) << '"' << t << "\" family " << fam << " style " << sty
                                                    << " weight " << wgt << " size " << size;
                            ASSERT_EQ(h, (float)th) << '"' << t << '"';
                            ASSERT_EQ(d, (float)td) << '"' << t << '"';
                        }
                    }
        if (pass == 1) {
            // Everything but tabs and line feeds comes from the caches now.
            long fonts = 6 * 2 * 3 * 3;
            // Two texts of the corpus hold a tab or a line feed, which allows 108 * 2 = 216 calls
            // for the 108 fonts. The pass asks for 64 texts per font, 6912 in all.
            EXPECT_LE(s.ToolkitMeasureCount() - before, fonts * 2);
        }
    }
    // Proportional fonts sum words, fixed-pitch fonts sum characters.
    EXPECT_GT(wordsFonts, 0);
    // If either rule never came up, its way of adding up widths would have gone untested.
    EXPECT_GT(charFonts, 0);
}

TEST(WxDrawSurface, EmptyTextHasTheFontHeight) {
    WxDrawSurface s(50, 50);
    s.SetFont(FontDesc(12, kFontDefault, kFontStyleNormal, kFontWeightNormal));
    float w = -1, h = -1, d = -1, xh = 0;
    s.GetTextExtent("", -1, &w, &h, &d);
    s.GetTextExtent("X", -1, nullptr, &xh);
    EXPECT_EQ(w, 0);
    // An empty text still has a height, equal to that of a letter in the same font, so an empty
    // line keeps its place in a layout.
    EXPECT_EQ(h, xh);
    EXPECT_GT(d, 0);
    s.GetTextExtent(nullptr, -1, &w, &h);
    EXPECT_EQ(w, 0);
}

// Words measured ahead, many per toolkit call, measure exactly as each word
// alone, and cost far fewer toolkit calls.
TEST(WxDrawSurface, WordsMeasuredAheadMeasureAsAlone) {
    static const char* const syllables[] = {"ka", "lo", "Mi", "ne", "TA", "ri", "su", "be", "do", "fa", "gi", "ho",
                                            "ju", "pe", "qu", "st", "ve", "Wa", "xi", "ze", "\xe9", "\xfc", "ff", "l'"};
    const char* const punctuation[] = {"", "", "", ",", ".", ";", ")", "-x", "!"};
    std::vector<std::string> words;
    unsigned state = 424242;
    // Returns 0 to n - 1 from a fixed seed, so each run builds the same words. The shift drops the
    // low bits, which repeat quickly in this kind of generator.
    auto next = [&](unsigned n) { return ((state = state * 1103515245u + 12345u) >> 8) % n; };
    for (int i = 0; i < 1500; ++i) {
        std::string w;
        // One to four syllables; n is drawn once, in the loop's initialiser. The 24 and 9 passed
        // to next must match the lengths of the two arrays.
        for (unsigned k = 0, n = 1 + next(4); k < n; ++k) w += syllables[next(24)];
        w += punctuation[next(9)];
        words.push_back(w);
    }
    WxDrawSurface s(50, 50);
    const int families[] = {kFontDefault, kFontRoman, kFontSwiss, kFontModern, kFontScript};
    int together = 0;
    for (int fam : families)
        for (int wgt : {kFontWeightNormal, kFontBold})
            for (int size : {9, 13}) {
                s.SetFont(FontDesc(size, fam, kFontItalic, wgt));
                std::string text;
                // Each word is followed by a blank, or about one time in five by a line feed, so
                // MeasureAhead has to split the text at both.
                for (const std::string& w : words) text += w + (next(5) ? " " : "\n");
                s.RuleForCurrentFont();  // a font's first use measures its probes
                long before = s.ToolkitMeasureCount();
                // Has to come before the single requests, which can then be answered from what it
                // stored.
                s.MeasureAhead(text.data(), text.size());
                for (const std::string& w : words) {
                    float fw = -1, fh = -1, fd = -1;
                    s.GetTextExtent(w.data(), (int)w.size(), &fw, &fh, &fd);
                    int tw = -1, th = -1, td = -1;
                    s.ToolkitTextExtent(w.data(), (int)w.size(), &tw, &th, &td);
                    ASSERT_EQ(fw, (float)tw) << '"' << w << "\" family " << fam << " weight " << wgt << " size " << size;
                    ASSERT_EQ(fh, (float)th) << '"' << w << '"';
                    ASSERT_EQ(fd, (float)td) << '"' << w << '"';
                    // Raising the starting value cancels that call, so the difference below holds
                    // only the calls made by MeasureAhead and GetTextExtent.
                    before += 1;  // the comparison's own toolkit call
                }
                // Fonts that cannot be measured this way only have to be exact. For the others
                // 1500 words must cost fewer than 750 calls, and at least one of the 20 fonts must
                // be of this kind.
                if (s.MeasuresWordsTogether()) {
                    ++together;
                    EXPECT_LT(s.ToolkitMeasureCount() - before, (long)words.size() / 2) << "family " << fam;
                }
            }
    EXPECT_GT(together, 0);
}
