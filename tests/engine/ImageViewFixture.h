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
        Flush();
    }
    void TearDown() override {
        ClearImageCache();
        ParserFixture::TearDown();
    }
    // Runs the event loop until the loader has signalled the end of the page
    // and no paint has queued anything again for a while; the bound is time,
    // generous for a loaded machine running the sanitizers.
    void WaitForImages(long milliseconds = 30000) {
        int quiet = 0;
        for (wxStopWatch watch; watch.Time() < milliseconds && quiet < 10;) {
            YieldToEvents();
            wxMilliSleep(5);
            bool idle = loading->loadedSignals > 0 && view->imageQueue.IsEmpty() && !view->loaderTimer.IsRunning();
            quiet = idle ? quiet + 1 : 0;
        }
    }
    std::string dir;
    ImageLoadView* loading = nullptr;
};
