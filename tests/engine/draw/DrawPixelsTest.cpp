// A few drawings checked in real pixels of the view's back buffer.
#include <cstring>

#include "engine/elements/Elements.h"
#include "tests/engine/ViewFixture.h"
#include "tests/support/Colours.h"

namespace {
class DrawPixelsTest : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        MakeRealView(400, 300);
        ASSERT_NE(RealSurface(), nullptr);
        view->bgColorName = "white";
        view->textColorName = "black";
        view->DrawBackground();
        view->textColour = FindHtmlColour("black");
        view->fontSize = 0;  // the first element sets its own font
    }
    int CountPixels(int x0, int y0, int x1, int y1, bool (*match)(testsupport::Rgb)) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (match(Pixel(x, y))) ++n;
        return n;
    }
};


TEST_F(DrawPixelsTest, BackgroundColourFillsTheWindow) {
    view->bgColorName = "navy";
    view->DrawBackground();
    EXPECT_EQ(Pixel(0, 0), SurfaceColour(0, 0, 128));
    EXPECT_EQ(Pixel(399, 299), SurfaceColour(0, 0, 128));
}

TEST_F(DrawPixelsTest, TextIsDrawnInsideItsBox) {
    view->fontSize = 14;
    view->textColour = FindHtmlColour("black");
    TextElement probe(view, 0, 0, 0, 0, "Hello");
    probe.SelectFont(view->GetDrawSurface());
    float w = 0, h = 0;
    view->GetDrawSurface()->GetTextExtent("Hello", 5, &w, &h);
    TextElement text(view, 20, 30, w, h, "Hello");
    view->fontSize = 0;
    text.Draw(view->GetDrawSurface());
    EXPECT_GT(CountPixels(20, 30, 20 + (int)w, 30 + (int)h, testsupport::IsDarkish), 20);
    EXPECT_EQ(CountPixels(20 + (int)w + 2, 30, 20 + (int)w + 40, 30 + (int)h, testsupport::IsDarkish), 0);
    EXPECT_EQ(CountPixels(0, 0, 400, 28, testsupport::IsDarkish), 0);
}

TEST_F(DrawPixelsTest, StrikeLineCrossesTheText) {
    view->fontSize = 14;
    view->styleBits = kStyleStrike;
    view->textColour = FindHtmlColour("red");
    TextElement text(view, 20, 30, 80, 18, "iiii");
    view->fontSize = 0;
    view->styleBits = 0;
    view->textColour = nullptr;
    text.Draw(view->GetDrawSurface());
    int row = 30 + (int)(18 * 0.6666667f);
    EXPECT_EQ(CountPixels(22, row, 98, row + 1, testsupport::IsRed), 98 - 22);
}

TEST_F(DrawPixelsTest, BulletIsARedRing) {
    BulletItemElement bullet(view, 50, 50, 10, 15);
    bullet.Draw(view->GetDrawSurface());
    EXPECT_GT(CountPixels(49, 54, 56, 61, testsupport::IsRed), 3);
    EXPECT_EQ(CountPixels(60, 40, 80, 70, testsupport::IsRed), 0);
}

TEST_F(DrawPixelsTest, RuleIsAGroove) {
    RuleElement rule(view, 10, 100, 200, 4);
    rule.Draw(view->GetDrawSurface());
    wxColour grey = wxTheColourDatabase->Find("DARK GREY");
    EXPECT_EQ(Pixel(100, 100), SurfaceColour(grey.Red(), grey.Green(), grey.Blue()));
    EXPECT_EQ(Pixel(100, 102), SurfaceColour(240, 240, 240));
    EXPECT_EQ(Pixel(100, 110), SurfaceColour(255, 255, 255));
}
}  // namespace

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

namespace {
TEST_F(DrawPixelsTest, PaintCopiesTheBackBufferToTheWindow) {
    view->documentText = strdup("x");
    view->bgColorName = "teal";
    view->DrawBackground();
    // The X server maps and exposes the window in its own time (slowly under
    // the sanitizers and on a loaded machine), and windows of other tests on
    // the same server may cover it: raise it and read it back until the
    // paint has reached it, for a bounded time. Raising takes the display's
    // keyboard, which a test typing keys must keep: hold the display.
    testsupport::SharedDisplayLock display;
    ASSERT_TRUE(display.Held()) << "another test kept the display";
    // The other tests' windows stay within 850x720 from the top left: the
    // far corner of a large enough screen is this window's alone.
    wxSize screen = wxGetDisplaySize();
    if (screen.x >= 1280 && screen.y >= 1000) frame->Move(screen.x - 420, screen.y - 320);
    wxImage image;
    bool unreadable = false;
    bool shown = testsupport::PollUntil([&] {
        frame->Raise();
        view->ShowDrawing();
        view->Update();
        testsupport::FlushEvents();
        wxClientDC window(view);
        wxBitmap shot(50, 50);
        wxMemoryDC memory(shot);
        if (!memory.Blit(0, 0, 50, 50, &window, 100, 100)) return unreadable = true;
        memory.SelectObject(wxNullBitmap);
        image = shot.ConvertToImage();
        return image.GetRed(25, 25) == 0 && image.GetGreen(25, 25) == 128 && image.GetBlue(25, 25) == 128;
    });
    if (unreadable) GTEST_SKIP() << "the window cannot be read back";
    EXPECT_TRUE(shown) << "waited for the paint to reach the window";
    EXPECT_EQ(image.GetRed(25, 25), 0);
    EXPECT_EQ(image.GetGreen(25, 25), 128);
    EXPECT_EQ(image.GetBlue(25, 25), 128);
}
}  // namespace
