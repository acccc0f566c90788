/*
 * Calls the loader timer's Notify by hand and checks what each tick does to the view's image,
 * media and discarded-view queues, and how DrawImageFile fills and orders the image cache. Entries
 * go straight into the queues, and the effects are read from queue counts, a recording surface and
 * the lists kept by the counting view. Reports are read through counting after ticks on view, so
 * both must name the same object. The cache, request counter, request limit and abort flag are
 * global, so tests clear or set the ones they depend on.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "engine/cache/DocumentCache.h"
#include "engine/elements/PageElement.h"
#include "engine/image/Image.h"
#include "engine/view/wxHtmlNavigation.h"
#include "tests/engine/ParserFixture.h"

namespace {

// A view that counts what the loader asks of it.
class CountingView : public wxHtml {
public:
    CountingView(wxWindow* parent, int w, int h) : wxHtml(parent, 0, 0, w, h) {}
    // Returning 1 lets the load go ahead. The abort test reads an empty list as proof that no URL
    // was put to the view.
    int AcceptURL(const RefString& url) override {
        accepted.push_back(url.Text());
        return 1;
    }
    // A non-empty list is how the tests see that the loader found nothing left to do. The base
    // version is not called.
    void OnPageLoaded(const RefString& url) override { loaded.push_back(url.Text()); }
    std::vector<std::string> accepted;
    std::vector<std::string> loaded;
};

// The image cache is emptied before and after each test because it outlives the view, and the
// tests compare its exact count and order.
class LoaderTest : public ParserFixture {
protected:
    void SetUp() override {
        ParserFixture::SetUp();
        ClearImageCache();
        dir = testsupport::MakeTempDir("loader");
        counting = MakeFixedView<CountingView>(400, 300);
    }
    void TearDown() override {
        ClearImageCache();
        ParserFixture::TearDown();
    }
    // A w x h 24-bit BMP.
    std::string MakeBmp(const std::string& name, int w = 3, int h = 2) {
        // The pixels are left as Create makes them, since the tests need only the dimensions. A
        // failed save is recorded, but the path is still returned.
        std::string path = dir + "/" + name;
        Image image;
        image.Create(w, h, 24, -1);
        EXPECT_EQ(image.Save(path, -1), 1);
        return path;
    }
    // Adds a load that is allocated here and left to the queue. Width and height of -1 ask for the
    // image's own size. With sound set, the path goes into soundURL and imageURL stays unset.
    void Queue(PointerList& queue, const std::string& path, float x, bool sound = false) {
        PendingLoad* load = new PendingLoad;
        (sound ? load->soundURL : load->imageURL) = PathToFileURL(path).c_str();
        load->x = x;
        load->y = 5;
        load->width = -1;
        load->height = -1;
        queue.Append(load);
    }
    // Lists the cache from head to tail, so the first name is the next to be evicted. The
    // directory is cut off because it is a temporary one.
    std::vector<std::string> CacheOrder() const {
        std::vector<std::string> out;
        for (PointerListNode* n = ImageCache.head; n; n = n->next) {
            std::string url = static_cast<ImageCacheEntry*>(n->data)->url.Text();
            out.push_back(url.substr(url.rfind('/') + 1));
        }
        return out;
    }
    std::string dir;
    CountingView* counting = nullptr;
};

// Each step starts from the cache the previous one left, so the steps can't be reordered or run
// alone.
TEST_F(LoaderTest, ImageCacheOrderAndEvictionsOverTwentyTwoFiles) {
    std::vector<std::string> files;
    // File i is i + 1 pixels wide, so the width that comes back shows which file was used: f5.bmp
    // must give 6.
    for (int i = 0; i < 22; ++i) files.push_back(MakeBmp("f" + std::to_string(i) + ".bmp", i + 1, 2));
    auto name = [](int i) { return "f" + std::to_string(i) + ".bmp"; };
    auto range = [&](std::initializer_list<int> ids) {
        std::vector<std::string> v;
        for (int i : ids) v.push_back(name(i));
        return v;
    };
    // Both ends are included: span(1, 4) names files 1, 2, 3 and 4.
    auto span = [&](int from, int to) {
        std::vector<std::string> v;
        for (int i = from; i <= to; ++i) v.push_back(name(i));
        return v;
    };
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The order is the whole expected cache after the step, front first.
    struct Step {
        const char* what;
        int file;
        bool measure;
        std::vector<std::string> order;
    };
    std::vector<Step> steps;
    for (int i = 0; i < 20; ++i) steps.push_back({"fill", i, false, span(0, i)});
    // The cache holds 20 entries. With 0 to 19 in it, file 20 goes to the back and file 0 drops
    // out.
    steps.push_back({"21st insertion evicts the front", 20, false, span(1, 20)});
    steps.push_back({"measuring a cached image keeps the order", 5, true, span(1, 20)});
    steps.push_back({"drawing a cached image moves it to the back", 5, false,
                     join(join(span(1, 4), span(6, 20)), range({5}))});
    // A miss inserts even when only measuring. File 1 is at the front by now, so it makes room for
    // 21.
    steps.push_back({"measuring a new image caches it", 21, true,
                     join(join(span(2, 4), span(6, 20)), range({5, 21}))});
    // File 0 went out at the 21st insertion. Reading it again puts it at the back and pushes out
    // file 2.
    steps.push_back({"the evicted one is read again", 0, false,
                     join(join(span(3, 4), span(6, 20)), range({5, 21, 0}))});
    for (const Step& s : steps) {
        float w = -1, h = -1;
        // Both sizes start at -1 in each step, so a value left from the previous file can't pass
        // for a measured one.
        ASSERT_EQ(view->DrawImageFile(s.measure, surface, files[(size_t)s.file].c_str(), 0, 0, &w, &h), 1) << s.what;
        EXPECT_EQ(w, s.file + 1) << s.what;
        EXPECT_EQ(h, 2) << s.what;
        EXPECT_EQ(CacheOrder(), s.order) << s.what;
        EXPECT_LE(ImageCache.Count(), 20);
    }
}

TEST_F(LoaderTest, DrawImageFileSizesAndRefusals) {
    std::string bmp = MakeBmp("sized.bmp", 7, 4);
    // Each side is filled in on its own, without keeping proportions: the 7 by 4 picture at width
    // 30 still gets height 4.
    float w = 30, h = -1;
    ASSERT_EQ(view->DrawImageFile(1, surface, bmp.c_str(), 0, 0, &w, &h), 1);
    EXPECT_EQ(w, 30);  // given widths are kept
    EXPECT_EQ(h, 4);
    w = 30;
    h = -1;
    ASSERT_EQ(view->DrawImageFile(1, surface, bmp.c_str(), 0, 0, &w, &h), 1);  // now from the cache
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 4);
    w = -2;
    h = -1.5f;
    ASSERT_EQ(view->DrawImageFile(1, surface, bmp.c_str(), 0, 0, &w, &h), 1);
    EXPECT_EQ(w, -2);  // only exactly -1 means the image's own
    EXPECT_EQ(h, -1.5f);

    testsupport::WriteFile(dir + "/nodot", "x");
    testsupport::WriteFile(dir + "/pic.jpeg", "x");
    testsupport::WriteFile(dir + "/broken.gif", "GIF89a");
    // The first three files exist but can't be drawn: no extension, an extension that is refused,
    // and a GIF that ends after its signature. The last two are never written. A refusal must
    // leave the caller's width as it was.
    for (const char* bad : {"/nodot", "/pic.jpeg", "/broken.gif", "/missing.png", "/icon.xpm"}) {
        float bw = -1, bh = -1;
        EXPECT_EQ(view->DrawImageFile(0, surface, (dir + bad).c_str(), 0, 0, &bw, &bh), 0) << bad;
        EXPECT_EQ(bw, -1) << bad;
    }
    // Only sized.bmp is kept; the five refusals add no entry.
    EXPECT_EQ(ImageCache.Count(), 1);
    EXPECT_EQ(view->TileImage(surface, (dir + "/nodot").c_str(), 0, 10, 0, 10), 0);
    EXPECT_EQ(view->TileImage(surface, bmp.c_str(), 0, 10, 0, 10), 1);
    EXPECT_EQ(ImageCache.Count(), 1) << "tiling does not use the image cache";
}

// Both queues are searched, and an entry matches on its image, sound or video URL.
TEST_F(LoaderTest, IsQueuedAtComparesExactPositionsAndAllThreeUrls) {
    PendingLoad* image = new PendingLoad;
    image->imageURL = "a.gif";
    image->x = 10;
    image->y = 20;
    view->imageQueue.Append(image);
    PendingLoad* sound = new PendingLoad;
    sound->soundURL = "s.wav";
    sound->x = 1;
    sound->y = 2;
    view->mediaQueue.Append(sound);
    PendingLoad* video = new PendingLoad;
    video->videoURL = "v.avi";
    video->x = 3;
    video->y = 4;
    view->mediaQueue.Append(video);
    // Near misses must fail: half a pixel off, other letter case, x and y swapped. The entry at
    // 10, 20 has only its image URL set, so an empty URL must not match the fields left unset.
    struct Case {
        const char* url;
        float x, y;
        int queued;
    } cases[] = {{"a.gif", 10, 20, 1}, {"a.gif", 10.5f, 20, 0}, {"A.GIF", 10, 20, 0}, {"s.wav", 1, 2, 1},
                 {"v.avi", 3, 4, 1},   {"v.avi", 4, 3, 0},      {"", 10, 20, 0}};
    for (const Case& c : cases) EXPECT_EQ(view->IsQueuedAt(c.url, c.x, c.y), c.queued) << c.url << " " << c.x;
}

TEST_F(LoaderTest, RequestLimitPerDeliverable) {
    std::string bmp = MakeBmp("p.bmp");
    // The active count stands for requests already running, and leftAfterOneCall is the queue's
    // length after a single tick. The page counts as loaded only when that tick empties the queue
    // and no request is active.
    struct Case {
        const Deliverable* d;
        int maxRequests, active;
        int queued, leftAfterOneCall;
        bool pageLoaded;
    } cases[] = {
        {&kTarpa32, 4, 4, 3, 3, false},     // equal: held back
        {&kTarpa32, 4, 5, 3, 2, false},     // above: the step goes on
        {&kTarpa32, 4, 3, 3, 2, false},
        {&kTarpa32, 4, 0, 1, 0, true},      // last entry, nothing active: done
        {&kTarpa32, 4, 2, 1, 0, false},     // done, but requests still run
        {&kTarpa32, 0, 0, 2, 2, false},     // MaxRequests 0 holds while none runs
        {&kTarpa32, 0, 1, 2, 1, false},     // and proceeds while one does
        {&kTarpa32Ssl, 10, 4, 2, 2, false}, // the constant 4, not the profile
        {&kTarpa32Ssl, 4, 5, 2, 1, false},
        {&kTarpa32Ssl, 2, 2, 2, 1, false},
        {&kTarpa16S, 4, 1, 3, 3, false},    // any active request holds
        {&kTarpa16S, 4, 0, 3, 0, true},     // else everything in one call
        {&kTarpaView16, 4, 0, 2, 0, true},
        {&kTarpaView16, 9, 3, 2, 2, false},
    };
    for (const Case& c : cases) {
        SetDeliverable(*c.d);
        MaxRequests = c.maxRequests;
        ActiveRequestCount = c.active;
        counting->loaded.clear();
        // A case that is held back leaves its entries queued, so they are removed before the next
        // case adds its own.
        DeletePendingLoads(view->imageQueue);
        for (int i = 0; i < c.queued; ++i) Queue(view->imageQueue, bmp, (float)i);
        view->loaderTimer.Notify();
        EXPECT_EQ(view->imageQueue.Count(), c.leftAfterOneCall)
            << c.d->programName << " max " << c.maxRequests << " active " << c.active;
        EXPECT_EQ(!counting->loaded.empty(), c.pageLoaded)
            << c.d->programName << " max " << c.maxRequests << " active " << c.active;
        if (c.pageLoaded) {
            EXPECT_EQ(counting->loaded[0], "");
        }
    }
    // The last case leaves 3 here, and the counter is global, so it would hold back loads in later
    // tests.
    ActiveRequestCount = 0;
    DeletePendingLoads(view->imageQueue);
}

TEST_F(LoaderTest, ImagesBeforeMediaAndAParseHoldsEverything) {
    std::string bmp = MakeBmp("q.bmp");
    std::string wav = dir + "/s.wav";
    testsupport::WriteFile(wav, "RIFF");
    Queue(view->mediaQueue, wav, 0, true);
    Queue(view->imageQueue, bmp, 0);
    // A parse depth above zero makes the tick leave the queues alone, as the parse may still be
    // adding to them.
    view->parseDepth = 1;
    view->loaderTimer.Notify();
    EXPECT_EQ(view->imageQueue.Count(), 1);
    view->parseDepth = 0;
    view->loaderTimer.Notify();
    EXPECT_EQ(view->imageQueue.Count(), 0);
    EXPECT_EQ(view->mediaQueue.Count(), 1);
    view->loaderTimer.Notify();
    EXPECT_EQ(view->mediaQueue.Count(), 0);
    // One report over all three ticks: emptying the image queue is not the end while a sound still
    // waits.
    ASSERT_EQ(counting->loaded.size(), 1u);
}

// With the abort flag set, each tick drops one entry, so three entries take three ticks. The end
// of the page is still reported, once.
TEST_F(LoaderTest, AbortDiscardsOneEntryPerCallWithoutFetching) {
    std::string bmp = MakeBmp("r.bmp");
    for (int i = 0; i < 3; ++i) Queue(view->imageQueue, bmp, (float)i);
    ViewAbortFlag = 1;
    counting->accepted.clear();
    for (int left = 2; left >= 0; --left) {
        view->loaderTimer.Notify();
        EXPECT_EQ(view->imageQueue.Count(), left);
    }
    EXPECT_TRUE(counting->accepted.empty());
    EXPECT_EQ(counting->loaded.size(), 1u);
    // The flag is global and would make later tests discard their loads.
    ViewAbortFlag = 0;
}

// Here the fetch works but the decoding fails, which is what calls for the placeholder. It is
// outlined in the text colour and not filled.
TEST_F(LoaderTest, UndrawableImageGetsThePlaceholderRectangle) {
    testsupport::WriteFile(dir + "/bad.gif", "not a gif");
    PendingLoad* load = new PendingLoad;
    load->imageURL = PathToFileURL(dir + "/bad.gif").c_str();
    load->x = 12;
    load->y = 34;
    load->width = 50;
    load->height = 20;
    view->imageQueue.Append(load);
    view->textColour = FindHtmlColour("red");
    view->backgroundColour = FindHtmlColour("white");
    surface->ClearCalls();
    view->loaderTimer.Notify();
    auto rects = surface->CallsOf(DrawCallKind::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].x, 12);
    EXPECT_EQ(rects[0].y, 34);
    // The recorded call keeps width and height in x2 and y2, so 50 is the load's width and not the
    // right edge, which would be 62.
    EXPECT_EQ(rects[0].x2, 50);
    EXPECT_EQ(rects[0].y2, 20);
    EXPECT_TRUE(rects[0].pen.colour == SurfaceColour(255, 0, 0));
    EXPECT_EQ(rects[0].pen.width, 1);
    EXPECT_EQ(rects[0].brush.style, kDrawTransparent);
    // A fetch that fails draws nothing at all.
    PendingLoad* missing = new PendingLoad;
    missing->imageURL = "unknown-scheme:x.gif";
    view->imageQueue.Append(missing);
    surface->ClearCalls();
    view->loaderTimer.Notify();
    EXPECT_TRUE(surface->CallsOf(DrawCallKind::Rectangle).empty());
}

TEST_F(LoaderTest, DiscardedViewsAreDeletedByTheNextTick) {
    wxHtml* child = new wxHtml(frame, 0, 0, 10, 10);
    // The weak reference becomes null when the window is destroyed, so the check never touches a
    // deleted view.
    wxWeakRef<wxHtml> weak(child);
    view->discardedViews.Append(child);
    view->loaderTimer.Notify();
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_EQ(view->discardedViews.Count(), 0);
}

TEST_F(LoaderTest, ABusyDiscardedViewWaitsUntilItIsIdle) {
    wxHtml* busy = new wxHtml(frame, 0, 0, 10, 10);
    wxHtml* idle = new wxHtml(frame, 0, 0, 10, 10);
    wxWeakRef<wxHtml> weakBusy(busy), weakIdle(idle);
    view->discardedViews.Append(busy);
    // The idle view comes second on purpose: the tick must pass over the busy one and go on, not
    // stop at it.
    view->discardedViews.Append(idle);
    // Deleting the view now would take it away from under the parse that is still on the stack.
    busy->parseDepth = 1;  // its parse yielded and this tick runs inside it
    view->loaderTimer.Notify();
    EXPECT_NE(weakBusy.get(), nullptr);
    EXPECT_EQ(weakIdle.get(), nullptr);
    ASSERT_EQ(view->discardedViews.Count(), 1);
    busy->parseDepth = 0;
    view->loaderTimer.Notify();
    EXPECT_EQ(weakBusy.get(), nullptr);
    EXPECT_EQ(view->discardedViews.Count(), 0);
}

}  // namespace
