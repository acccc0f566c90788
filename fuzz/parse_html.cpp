// Arbitrary bytes through the parser and layout of a view on the
// fixed-metric surface. The first byte picks the modes (plain text,
// analysis, frames, print pass); the rest is the document up to its first
// NUL. Needs a display (run under xvfb-run). The page stands in a private
// directory (its HOME too, so no profile of the user is touched) beside a
// small picture, fixture.gif, that IMG SRC=fixture.gif loads and draws.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/PrivateDirectory.h"
#include "fuzz/ViewFuzzToolkit.h"

namespace {

wxHtml* view = nullptr;

// A 2 x 2 GIF of two colours.
const unsigned char kFixtureGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x02, 0x00, 0x80, 0x00, 0x00,
                                     0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00,
                                     0x02, 0x00, 0x00, 0x02, 0x03, 0x04, 0x00, 0x05, 0x00, 0x3B};

std::string pageURL;

// The private directory with the picture; false when it cannot be made.
bool MakeHome() {
    std::string dir = fuzzdir::MakePrivateDirectory();
    if (dir.empty()) return false;
    setenv("HOME", dir.c_str(), 1);
    std::string gif = dir + "/fixture.gif";
    FILE* f = fopen(gif.c_str(), "wb");
    if (!f) return false;
    fwrite(kFixtureGif, 1, sizeof kFixtureGif, f);
    fclose(f);
    pageURL = "file://" + dir + "/page.html";
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    (void)argc;
    if (!MakeHome()) abort();
    // Only the drawing matters here, not a record of every call.
    view = viewfuzz::StartView((*argv)[0], false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    unsigned modes = viewfuzz::TakeModes(data, size);
    view->plainText = (modes & 1) ? 1 : 0;
    view->analysisMode = (modes & 2) ? 1 : 0;
    view->framesEnabled = (modes & 4) ? 1 : 0;
    viewfuzz::LayOut(view, reinterpret_cast<const char*>(data), size, pageURL.c_str());
    // The images the drawing queued, as the loader would take them.
    for (int i = 0; i < 16 && !view->imageQueue.IsEmpty(); ++i) view->loaderTimer.Notify();
    DeletePendingLoads(view->imageQueue);
    DeletePendingLoads(view->mediaQueue);
    if (modes & 8) {
        viewfuzz::PrintPass(view, viewfuzz::kViewWidth, false);
        DeleteElements(view->detachedElements);
    }
    return 0;
}
