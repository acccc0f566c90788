// Images on the real toolkit surface, checked in pixels of the back buffer.
#include <wx/utils.h>

#include <functional>
#include <string>

#include "engine/elements/Elements.h"
#include "engine/view/wxHtmlNavigation.h"
#include "platform/wx/DibRender.h"
#include "tests/engine/ImageViewFixture.h"
#include "tests/image/ImageFixtures.h"

namespace {

class ImagePixelTest : public ImageViewFixture {
protected:
    // Device position of the first image element.
    bool ImageBox(float* x, float* y) {
        for (PageElement* el : Elements())
            if (el->IsImage()) {
                *x = el->x;
                *y = el->y;
                return true;
            }
        return false;
    }
};

// A side x side GIF, red where red(x, y) holds and the transparent index 0
// elsewhere.
std::string RedOnTransparentGif(int side, const std::function<bool(int, int)>& red) {
    fixtures::GifPicture s;
    s.width = side;
    s.height = side;
    s.globalTable = {0x000000, 0xFF0000, 0x0000FF, 0xFFFFFF};
    s.transparentIndex = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) s.pixels.push_back(red(x, y) ? 1 : 0);
    return fixtures::ToString(fixtures::MakeGif(s));
}

TEST_F(ImagePixelTest, TransparentGifShowsTheBackgroundThrough) {
    // 8 x 8: a red cross on the transparent index 0.
    testsupport::WriteFile(dir + "/cross.gif", RedOnTransparentGif(8, [](int x, int y) { return x == 3 || y == 3; }));
    testsupport::WriteFile(dir + "/page.html",
                           "<BODY BGCOLOR=#00FF00><IMG SRC=\"cross.gif\" WIDTH=32 HEIGHT=32> after");
    view->LoadURL(PathToFileURL(dir + "/page.html").c_str(), 0, 0, 0);
    ASSERT_TRUE(WaitForImages());
    float x = 0, y = 0;
    ASSERT_TRUE(ImageBox(&x, &y));
    int ix = (int)x, iy = (int)y;
    // each picture pixel is 4 x 4 on the screen
    EXPECT_EQ(Pixel(ix + 1, iy + 1), SurfaceColour(0, 255, 0)) << "background through the transparent pixel";
    EXPECT_EQ(Pixel(ix + 30, iy + 30), SurfaceColour(0, 255, 0));
    EXPECT_EQ(Pixel(ix + 13, iy + 1), SurfaceColour(255, 0, 0)) << "the cross itself";
    EXPECT_EQ(Pixel(ix + 1, iy + 14), SurfaceColour(255, 0, 0));
    // The loader's drawing does not start the load over: one fetch for the
    // first layout's drawing, none for the loader's own.
    int fetches = loading->imageFetches;
    testsupport::FlushEvents();
    EXPECT_EQ(loading->imageFetches, fetches);
    EXPECT_EQ(view->imageQueue.Count(), 0);
}

TEST_F(ImagePixelTest, WrapperPageOfAPngShowsTheImage) {
    Image picture;
    picture.Create(20, 10, 24, -1);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) picture.SetRGB(x, y, 200, 30, 90);
    ASSERT_EQ(picture.Save(dir + "/photo.png", -1), 1);
    view->LoadURL(PathToFileURL(dir + "/photo.png").c_str(), 0, 0, 0);
    ASSERT_TRUE(WaitForImages());
    float x = 0, y = 0;
    ASSERT_TRUE(ImageBox(&x, &y));
    EXPECT_EQ(Pixel((int)x + 10, (int)y + 5), SurfaceColour(200, 30, 90));
    EXPECT_EQ(Pixel((int)x + 19, (int)y + 9), SurfaceColour(200, 30, 90));
}

TEST_F(ImagePixelTest, HugeSizesDrawOnlyTheVisiblePart) {
    Image picture;
    picture.Create(4, 4, 24, -1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) picture.SetRGB(x, y, 10, 200, 10);
    ASSERT_EQ(picture.Save(dir + "/small.bmp", -1), 1);
    testsupport::WriteFile(dir + "/huge.html", "<IMG SRC=\"small.bmp\" WIDTH=2000000000 HEIGHT=2000000000>");
    view->LoadURL(PathToFileURL(dir + "/huge.html").c_str(), 0, 0, 0);
    ASSERT_TRUE(WaitForImages());
    EXPECT_LE(WxDibSurface::LastPieceWidth(), 300);
    EXPECT_LE(WxDibSurface::LastPieceHeight(), 200);
    EXPECT_EQ(Pixel(150, 100), SurfaceColour(10, 200, 10));
}

TEST_F(ImagePixelTest, BodyBackgroundIsTiledFromOneDecodedPicture) {
    Image tile;
    tile.Create(4, 4, 24, -1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) tile.SetRGB(x, y, x < 2 ? 255 : 0, 0, x < 2 ? 0 : 255);
    ASSERT_EQ(tile.Save(dir + "/tile.bmp", -1), 1);
    testsupport::WriteFile(dir + "/bg.html", "<BODY BACKGROUND=\"tile.bmp\">text");
    view->LoadURL(PathToFileURL(dir + "/bg.html").c_str(), 0, 0, 0);
    ASSERT_TRUE(WaitForImages());
    view->Refresh();
    testsupport::FlushEvents();
    EXPECT_EQ(view->backgroundImageFile, (dir + "/tile.bmp").c_str());
    EXPECT_EQ(Pixel(200 + 0, 150), SurfaceColour(255, 0, 0));
    EXPECT_EQ(Pixel(200 + 2, 150), SurfaceColour(0, 0, 255));
    EXPECT_EQ(Pixel(297, 197), SurfaceColour(255, 0, 0)) << "tiles reach the corner";
    // Repaints of the same page use the picture decoded first.
    long conversions = WxDibSurface::ConversionCount();
    for (int i = 0; i < 3; ++i) {
        view->Refresh();
        testsupport::FlushEvents();
    }
    EXPECT_EQ(WxDibSurface::ConversionCount(), conversions);
}

// A background picture with a transparent colour (a pattern on nothing, say)
// shows the page's own colour there, not black under black text.
TEST_F(ImagePixelTest, TransparentBackgroundTileShowsThePageColour) {
    testsupport::WriteFile(dir + "/tile.gif", RedOnTransparentGif(4, [](int x, int) { return x < 2; }));
    testsupport::WriteFile(dir + "/bg.html", "<BODY BGCOLOR=#00FF00 BACKGROUND=\"tile.gif\">text");
    view->LoadURL(PathToFileURL(dir + "/bg.html").c_str(), 0, 0, 0);
    ASSERT_TRUE(WaitForImages());
    for (int pass = 0; pass < 2; ++pass) {  // the first paint and a repaint
        EXPECT_EQ(view->backgroundImageFile, (dir + "/tile.gif").c_str());
        EXPECT_EQ(Pixel(200 + 0, 152), SurfaceColour(255, 0, 0)) << pass;
        EXPECT_EQ(Pixel(200 + 2, 152), SurfaceColour(0, 255, 0)) << "the page colour through the tile " << pass;
        EXPECT_EQ(Pixel(299, 199), SurfaceColour(0, 255, 0)) << pass;
        view->Refresh();
        testsupport::FlushEvents();
    }
}

// A Stop ends the loads running at that moment, not the ones a later repaint
// starts: the page's images come back, here after Stop and after Back from a
// jump to a named anchor on the same page.
TEST_F(ImagePixelTest, ImagesDrawAgainAfterAStop) {
    testsupport::WriteFile(dir + "/red.gif", fixtures::SolidGif(0xFF0000, 4));
    testsupport::WriteFile(dir + "/page.html",
                           "<BODY BGCOLOR=white><IMG SRC=\"red.gif\" WIDTH=40 HEIGHT=40><P><A NAME=\"end\">end</A>");
    std::string url = PathToFileURL(dir + "/page.html");
    view->LoadURL(url.c_str(), 0, 0, 0);
    ASSERT_TRUE(WaitForImages());
    float x = 0, y = 0;
    ASSERT_TRUE(ImageBox(&x, &y));
    int cx = (int)x + 20, cy = (int)y + 20;
    ASSERT_EQ(Pixel(cx, cy), SurfaceColour(255, 0, 0));

    struct Case {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"Stop", [&] { view->Stop(); }},
        {"Back after an anchor jump",
         [&] {
             view->LoadURL((url + "#end").c_str(), 0, 0, 0);
             testsupport::FlushEvents();
             view->Back();
         }},
        // Closing a window stops its own view's loads, and only those.
        {"Another window closed",
         [&] {
             auto* other = new wxFrame(nullptr, wxID_ANY, "other");
             new wxHtml(other, 0, 0, 100, 100);
             other->Show();
             testsupport::FlushEvents();
             delete other;
         }},
    };
    for (const Case& c : cases) {
        c.act();
        loading->loadedSignals = 0;
        view->Refresh();
        ASSERT_TRUE(WaitForImages());
        EXPECT_EQ(ViewAbortFlag, 0) << c.name;
        EXPECT_EQ(Pixel(cx, cy), SurfaceColour(255, 0, 0)) << c.name;
    }
}

TEST_F(ImagePixelTest, RightFloatStandsAtTheRightMarginWithTheTextToItsLeft) {
    testsupport::WriteFile(dir + "/red.gif", fixtures::SolidGif(0xFF0000, 4));
    testsupport::WriteFile(dir + "/float.html",
                           "<BODY BGCOLOR=white TEXT=black><IMG SRC=\"red.gif\" ALIGN=RIGHT WIDTH=40 HEIGHT=60>"
                           "words words words words words words words words words words words words");
    view->LoadURL(PathToFileURL(dir + "/float.html").c_str(), 0, 0, 0);
    ASSERT_TRUE(WaitForImages());
    float x = 0, y = 0;
    ASSERT_TRUE(ImageBox(&x, &y));
    // The margin is 20 pixels in from the right edge of the 300-pixel view.
    EXPECT_EQ((int)x, 300 - 20 - 40);
    int red = 0, other = 0, textLeft = 0;
    for (int py = (int)y; py < (int)y + 60; ++py) {
        for (int px = 0; px < 300; ++px) {
            SurfaceColour c = Pixel(px, py);
            bool isRed = c == SurfaceColour(255, 0, 0);
            bool inImage = px >= (int)x && px < (int)x + 40;
            if (inImage) (isRed ? red : other) += 1;
            else if (isRed) ++other;
            else if (c.red < 128 && px < (int)x) ++textLeft;
        }
    }
    EXPECT_EQ(red, 40 * 60) << "the picture, whole, at the right margin";
    EXPECT_EQ(other, 0) << "no text over it, and no picture elsewhere";
    EXPECT_GT(textLeft, 50) << "the text wraps to its left";
}

}  // namespace
