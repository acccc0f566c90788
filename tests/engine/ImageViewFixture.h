// A real view of 300x200 in a shown frame that loads pages and their
// pictures from files in dir, for tests that read what the pictures drew.
// The image cache starts and ends empty.
#pragma once

#include <wx/frame.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <string>

#include "engine/cache/DocumentCache.h"
#include "engine/image/PngJpegRegistration.h"
#include "platform/wx/EventYield.h"
#include "tests/engine/ParserFixture.h"

// Counts the GIF files it fetches and the ends of its page loads.
class ImageLoadView : public wxHtml {
public:
    ImageLoadView(wxWindow* parent, int w, int h) : wxHtml(parent, 0, 0, w, h) {}
    int AcceptURL(const RefString& url) override {
        std::string u = url.Text();
        if (u.size() > 4 && u.compare(u.size() - 4, 4, ".gif") == 0) ++imageFetches;
        return wxHtml::AcceptURL(url);
    }
    void OnPageLoaded(const RefString& url) override {
        if (url.IsEmpty()) ++loadedSignals;
        wxHtml::OnPageLoaded(url);
    }
    int imageFetches = 0;
    int loadedSignals = 0;
};

class ImageViewFixture : public ParserFixture {
protected:
    void SetUp() override {
        ParserFixture::SetUp();
        RegisterPngAndJpegFormats();
        ClearImageCache();
        dir = testsupport::MakeTempDir("images");
        frame = new wxFrame(nullptr, wxID_ANY, "images", wxPoint(0, 0), wxDefaultSize);
        frame->SetClientSize(300, 200);
        loading = new ImageLoadView(frame, 300, 200);
        loading->SetSize(0, 0, 300, 200);
        view = loading;
        frame->Show();
        testsupport::FlushEvents();
    }
    void TearDown() override {
        ClearImageCache();
        ParserFixture::TearDown();
    }
    // Runs the event loop until the page's pictures are drawn: the loader has
    // signalled the end of the page (or, for a page whose only picture is its
    // BODY BACKGROUND, which the paint draws itself without the loader, the
    // tile is drawn), nothing is queued, and what was pending, repaints
    // included, has run without queueing anything again. Fails the test when
    // that never happens.
    ::testing::AssertionResult WaitForImages(long milliseconds = 30000) {
        auto drawn = [&] {
            bool shown = loading->loadedSignals > 0 || !view->backgroundImageFile.IsEmpty();
            return shown && view->imageQueue.IsEmpty() && view->mediaQueue.IsEmpty() && !view->loaderTimer.IsRunning() &&
                   !view->IsBusy();
        };
        if (testsupport::PollUntil(
                [&] {
                    if (!drawn()) return false;
                    testsupport::FlushEvents();
                    return drawn();
                },
                (int)milliseconds))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "waited " << milliseconds << " ms for the page's pictures: loaded signals " << loading->loadedSignals
               << ", background '" << view->backgroundImageFile.Text() << "', queued " << view->imageQueue.Count()
               << ", loader " << (view->loaderTimer.IsRunning() ? "running" : "stopped");
    }
    std::string dir;
    ImageLoadView* loading = nullptr;
};
