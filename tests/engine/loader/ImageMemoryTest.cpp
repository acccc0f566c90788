// A page's memory grows with what it shows, not with the size its pictures
// claim: six small GIF files that declare 16384 by 4096 pixels each, drawn
// at 20 by 20 in a real view.
#include <cstdio>
#include <string>
#include <unistd.h>

#include "engine/elements/Elements.h"
#include "engine/image/Image.h"
#include "engine/view/wxHtmlNavigation.h"
#include "tests/engine/ImageViewFixture.h"
#include "tests/image/ImageFixtures.h"

namespace {

// Six huge pictures take longer to settle than the fixture's usual bound.
constexpr long kHugeMilliseconds = 90000;

class ImageMemoryTest : public ImageViewFixture {
protected:
    void WriteHugeGifs(int count) {
        const std::string gif = fixtures::ToString(fixtures::HalvesGif(16384, 4096));
        ASSERT_LT(gif.size(), 200u * 1024);
        for (int i = 0; i < count; ++i) testsupport::WriteFile(dir + "/huge" + std::to_string(i) + ".gif", gif);
    }
    void ShowPage(const std::string& name, const std::string& html) {
        testsupport::WriteFile(dir + "/" + name, html);
        loading->loadedSignals = 0;
        view->LoadURL(PathToFileURL(dir + "/" + name).c_str(), 0, 0, 0);
        ASSERT_TRUE(WaitForImages(kHugeMilliseconds));
        // Repaints draw from what the cache kept.
        for (int i = 0; i < 2; ++i) {
            view->Refresh();
            testsupport::FlushEvents();
            ASSERT_TRUE(WaitForImages(kHugeMilliseconds));
        }
    }
};

TEST_F(ImageMemoryTest, HugeGifsShownSmallCostWhatIsShown) {
    WriteHugeGifs(6);
    std::string html;
    for (int i = 0; i < 6; ++i) html += "<IMG SRC=\"huge" + std::to_string(i) + ".gif\" WIDTH=20 HEIGHT=20>";
    const long before = testsupport::ResidentBytes();
    ASSERT_GT(before, 0);
    ASSERT_TRUE(testsupport::ResetPeakResident());
    ShowPage("page.html", html);
    const long after = testsupport::ResidentBytes();
    const long peak = testsupport::PeakResidentBytes();

    int images = 0;
    float firstX = -1, firstY = -1;
    for (PageElement* el : Elements())
        if (el->IsImage()) {
            if (images++ == 0) {
                firstX = el->x;
                firstY = el->y;
            }
        }
    ASSERT_EQ(images, 6);
    // The pictures were drawn, scaled: blue on the left, red on the right.
    EXPECT_EQ(Pixel(static_cast<int>(firstX) + 3, static_cast<int>(firstY) + 10), SurfaceColour(0, 0, 255));
    EXPECT_EQ(Pixel(static_cast<int>(firstX) + 16, static_cast<int>(firstY) + 10), SurfaceColour(255, 0, 0));

    constexpr long kLimit = 200L * 1024 * 1024;
    std::printf("resident before %ld MB, after %ld MB, at most %ld MB\n", before >> 20, after >> 20, peak >> 20);
    EXPECT_LT(after - before, kLimit) << "growth while six pictures are shown at 20 by 20";
    // Reading each picture costs what is kept of it, not what it declares.
    EXPECT_LT(peak - before, kLimit / 4) << "most growth while the pictures were read";
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(after, kLimit) << "the whole process while they are shown";
    EXPECT_LT(peak, kLimit) << "the whole process at its largest";
#endif
}

// The cache keeps such a picture only at the size drawn: the same size
// again draws from what is kept, another size reads the file again.
TEST_F(ImageMemoryTest, AHugePictureKeptSmallDrawsRightAtAnotherSize) {
    WriteHugeGifs(1);
    const struct {
        const char* page;
        int size;
    } steps[] = {{"a.html", 20}, {"b.html", 20}, {"c.html", 60}, {"d.html", 20}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.page);
        const std::string n = std::to_string(step.size);
        ShowPage(step.page, "<IMG SRC=\"huge0.gif\" WIDTH=" + n + " HEIGHT=" + n + ">");
        float x = -1, y = -1;
        for (PageElement* el : Elements())
            if (el->IsImage()) {
                x = el->x;
                y = el->y;
            }
        ASSERT_GE(x, 0);
        const int left = static_cast<int>(x), top = static_cast<int>(y);
        EXPECT_EQ(Pixel(left + 1, top + step.size - 2), SurfaceColour(0, 0, 255));
        EXPECT_EQ(Pixel(left + step.size / 2 - 1, top + 1), SurfaceColour(0, 0, 255));
        EXPECT_EQ(Pixel(left + step.size / 2, top + 1), SurfaceColour(255, 0, 0));
        EXPECT_EQ(Pixel(left + step.size - 1, top + step.size - 1), SurfaceColour(255, 0, 0));
        EXPECT_EQ(Pixel(left + step.size + 2, top + 1), Pixel(295, 195)) << "nothing past the box";
        // After repaints the cache still knows the copy it holds is the
        // picture at this size only.
        ASSERT_EQ(ImageCache.Count(), 1);
        const auto* kept = static_cast<ImageCacheEntry*>(ImageCache.head->data);
        EXPECT_EQ(kept->width, 16384);
        EXPECT_EQ(kept->height, 4096);
        EXPECT_EQ(kept->image->Width(), step.size);
        EXPECT_EQ(kept->drawnWidth, step.size);
        EXPECT_EQ(kept->drawnHeight, step.size);
    }
}

}  // namespace

