// A row of pictures wider than the window: each picture that does not fit
// in the rest of its line starts the next one, so every picture the page
// holds is shown, checked by its colour in the window's pixels.
#include <cstdio>
#include <string>

#include "engine/links/LinkArea.h"
#include "engine/view/wxHtmlNavigation.h"
#include "tests/engine/ImageViewFixture.h"
#include "tests/engine/InkBox.h"
#include "tests/support/EventLoop.h"
#include "tests/image/ImageFixtures.h"

namespace {

class PictureRowPixels : public ImageViewFixture {
protected:
    void Resize(int width, int height) {
        frame->SetClientSize(width, height);
        view->SetSize(0, 0, width, height);
        testsupport::FlushEvents();
    }
};

// Ten colours far enough apart to tell each picture by its pixels.
const std::uint32_t kColours[10] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF,
                                    0x00FFFF, 0x800000, 0x008000, 0x000080, 0x808000};

bool Shows(const wxImage& image, std::uint32_t rgb, DrawnBox* where) {
    int r = (int)(rgb >> 16) & 255, g = (int)(rgb >> 8) & 255, b = (int)rgb & 255;
    *where = ink::Box(image, [&](int pr, int pg, int pb) { return pr == r && pg == g && pb == b; });
    return !where->Empty();
}

TEST_F(PictureRowPixels, TenPicturesInOneParagraphAreAllShown) {
    Resize(1000, 500);
    std::string html = "<BODY BGCOLOR=white><P>";
    for (int i = 0; i < 10; ++i) {
        char name[32];
        snprintf(name, sizeof name, "p%d.gif", i);
        testsupport::WriteFile(dir + "/" + name, fixtures::SolidGif(kColours[i], 8));
        html += std::string("<IMG SRC=\"") + name + "\" WIDTH=200 HEIGHT=100> ";
    }
    html += "after";
    testsupport::WriteFile(dir + "/page.html", html);
    view->LoadURL(PathToFileURL(dir + "/page.html").c_str(), 0, 0, 0);
    WaitForImages();
    wxImage shown = testsupport::WindowPixels(view);
    DrawnBox previous;
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE("picture " + std::to_string(i + 1));
        DrawnBox box;
        ASSERT_TRUE(Shows(shown, kColours[i], &box));
        // Whole, inside the window, and apart from the one before.
        EXPECT_EQ(box.right - box.left + 1, 200) << ink::Describe(box);
        EXPECT_EQ(box.bottom - box.top + 1, 100) << ink::Describe(box);
        EXPECT_LT(box.right, view->clientWidth) << ink::Describe(box);
        EXPECT_FALSE(ink::Meet(box, previous)) << ink::Describe(box) << " and " << ink::Describe(previous);
        previous = box;
    }
    // The text after them follows the last row.
    EXPECT_LT(view->pageWidth, (float)view->clientWidth);
}

TEST_F(PictureRowPixels, LinkedPicturesTakeTheirLinksAlong) {
    // Each picture is a link of its own: a picture that moves to the next
    // line takes its link's start along, so clicking it still follows it.
    Resize(500, 300);
    std::string html = "<BODY BGCOLOR=white>";
    for (int i = 0; i < 4; ++i) {
        char name[32];
        snprintf(name, sizeof name, "p%d.gif", i);
        testsupport::WriteFile(dir + "/" + name, fixtures::SolidGif(kColours[i], 8));
        html += std::string("<A HREF=\"t") + std::to_string(i) + ".html\"><IMG SRC=\"" + name +
                "\" WIDTH=200 HEIGHT=100 BORDER=0></A> ";
    }
    testsupport::WriteFile(dir + "/page.html", html);
    view->LoadURL(PathToFileURL(dir + "/page.html").c_str(), 0, 0, 0);
    WaitForImages();
    wxImage shown = testsupport::WindowPixels(view);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("picture " + std::to_string(i + 1));
        DrawnBox box;
        ASSERT_TRUE(Shows(shown, kColours[i], &box));
        EXPECT_LT(box.right, view->clientWidth) << ink::Describe(box);
        // The link under the picture's middle is the picture's own.
        LinkArea* area = view->FindLinkAt((box.left + box.right) * 0.5f, (box.top + box.bottom) * 0.5f);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(std::string(area->href.Text()), "t" + std::to_string(i) + ".html");
    }
}

}  // namespace
