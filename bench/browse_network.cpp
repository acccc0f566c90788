// A 1 MB page with 20 pictures (10 PNG, 10 JPEG) loaded into a browser view
// until the last picture is drawn: from a private nginx on loopback (the
// document cache off, so every run fetches everything; the pooled
// connections are kept, as in ordinary browsing) against the same page and
// pictures opened from local files, alternating in the same run. Decoded
// pictures are dropped between runs on both sides. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_browse_network [runs]
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/BrowserView.h"
#include "bench/BenchSetup.h"
#include "engine/cache/DocumentCache.h"
#include "engine/image/PngJpegRegistration.h"
#include "platform/wx/EventYield.h"
#include "tests/net/NginxServer.h"
#include "tests/support/TestSupport.h"

namespace {

using bench::kViewHeight;
using bench::kViewWidth;

constexpr int kPictures = 20;

// A picture of gentle noise, so the files have an ordinary size (a flat
// colour would compress to nothing).
std::string Picture(wxBitmapType type, int seed) {
    wxImage image(160, 120);
    unsigned state = (unsigned)seed * 2654435761u;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            state = state * 1103515245u + 12345u;
            image.SetRGB(x, y, (unsigned char)(x + seed * 13), (unsigned char)(y * 2), (unsigned char)(state >> 24));
        }
    wxMemoryOutputStream out;
    image.SaveFile(out, type);
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// The pictures first, so that all of them are in sight and drawn; then
// about 1 MB of text.
std::string PageText() {
    std::string page = "<TITLE>Bench page</TITLE><BODY BGCOLOR=white><P>";
    for (int i = 0; i < kPictures; ++i)
        page += "<IMG SRC=\"pic" + std::to_string(i) + (i % 2 ? ".jpg" : ".png") + "\" WIDTH=80 HEIGHT=60> ";
    int paragraph = 0;
    while (page.size() < 1024 * 1024)
        page += "<P>Paragraph " + std::to_string(paragraph++) +
                " of the bench page, with words enough to wrap across the width of the window, "
                "<B>bold</B> and <I>italic</I> and plain again.\n";
    return page;
}

struct BenchWindow {
    wxFrame* frame;
    BrowserView* view;
    BenchWindow() {
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxDefaultSize);
        frame->SetClientSize(kViewWidth, kViewHeight);
        view = new BrowserView(frame, 0, 0, kViewWidth, kViewHeight);
        view->SetSize(0, 0, kViewWidth, kViewHeight);
        view->SetCaching(0, 0, "");
        frame->Show();
        for (int i = 0; i < 5; ++i) YieldToEvents();
    }
    ~BenchWindow() { delete frame; }

    bool Settled() const {
        return view->imageQueue.IsEmpty() && view->mediaQueue.IsEmpty() && ActiveRequestCount == 0 &&
               !view->IsBusy() && !view->loaderTimer.IsRunning();
    }
    // Seconds from the load until every picture is drawn.
    double Load(const std::string& url) {
        ClearImageCache();
        auto t0 = bench::Clock::now();
        view->LoadURL(url.c_str(), 0, 0, 0);
        while (!Settled()) {
            YieldToEvents();
            if (wxTheApp) wxTheApp->ProcessIdle();
        }
        return bench::Seconds(t0);
    }
};

// The toolkit ends before the caller removes the cache directory.
int RunWithToolkit(char* program, int runs) {
    bench::Toolkit toolkit(program);
    if (!toolkit) return 1;
    RegisterPngAndJpegFormats();
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    nettest::Nginx nginx;
    if (!nginx.Started()) {
        fprintf(stderr, "nginx did not start\n");
        return 1;
    }
    std::string local = testsupport::MakeTempDir("bench-local");
    std::string page = PageText();
    long pictureBytes = 0;
    for (const std::string& dir : {nginx.Root(), local}) {
        testsupport::WriteFile(dir + "/page.html", page);
        for (int i = 0; i < kPictures; ++i) {
            std::string bytes = Picture(i % 2 ? wxBITMAP_TYPE_JPEG : wxBITMAP_TYPE_PNG, i);
            if (dir == local) pictureBytes += (long)bytes.size();
            testsupport::WriteFile(dir + "/pic" + std::to_string(i) + (i % 2 ? ".jpg" : ".png"), bytes);
        }
    }
    const std::string networkURL = "http://127.0.0.1:" + std::to_string(nginx.port) + "/page.html";
    const std::string localURL = "file://" + local + "/page.html";

    BenchWindow w;
    // One of each first, not timed: the connection, the fonts, the decoders.
    w.Load(networkURL);
    w.Load(localURL);
    std::vector<double> network, file;
    for (int i = 0; i < runs; ++i) {
        network.push_back(w.Load(networkURL));
        file.push_back(w.Load(localURL));
    }
    double n = bench::Median(network), l = bench::Median(file);
    printf("page %zu bytes, %d pictures of %ld bytes in all, %d runs each\n", page.size(), kPictures,
           pictureBytes, runs);
    printf("network (loopback nginx): median %.1f ms (min %.1f, max %.1f)\n", n * 1e3,
           *std::min_element(network.begin(), network.end()) * 1e3,
           *std::max_element(network.begin(), network.end()) * 1e3);
    printf("local files:              median %.1f ms (min %.1f, max %.1f)\n", l * 1e3,
           *std::min_element(file.begin(), file.end()) * 1e3, *std::max_element(file.begin(), file.end()) * 1e3);
    printf("network / local: %.2f\n", n / l);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = bench::RunsArgument(argc, argv, 9);
    std::string cacheBase = testsupport::MakeTempDir("bench-cache");
    setenv("tarpa_cache_path", cacheBase.c_str(), 1);
    testsupport::IsolateHome();
    int status = RunWithToolkit(argv[0], runs);
    std::filesystem::remove_all(cacheBase);
    return status;
}
