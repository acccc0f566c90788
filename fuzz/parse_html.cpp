// Arbitrary bytes through the parser and layout of a view on the
// fixed-metric surface. The first byte picks the modes (plain text,
// analysis, frames, print pass); the rest is the document up to its first
// NUL. Needs a display (run under xvfb-run). The page stands in a private
// directory (its HOME too, so no profile of the user is touched) beside a
// small picture, fixture.gif, that IMG SRC=fixture.gif loads and draws.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/parser/ParseHtml.h"
#include "engine/view/wxHtml.h"
#include "fuzz/ViewFuzzToolkit.h"
#include "platform/FixedMetricSurface.h"

namespace {

wxHtml* view = nullptr;

// A 2 x 2 GIF of two colours.
const unsigned char kFixtureGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x02, 0x00, 0x80, 0x00, 0x00,
                                     0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00,
                                     0x02, 0x00, 0x00, 0x02, 0x03, 0x04, 0x00, 0x05, 0x00, 0x3B};

std::string pageURL;

// The private directory with the picture; false when it cannot be made.
bool MakeHome() {
    char dir[] = "/tmp/tarpa-fuzz-XXXXXX";
    if (!mkdtemp(dir)) return false;
    setenv("HOME", dir, 1);
    std::string gif = std::string(dir) + "/fixture.gif";
    FILE* f = fopen(gif.c_str(), "wb");
    if (!f) return false;
    fwrite(kFixtureGif, 1, sizeof kFixtureGif, f);
    fclose(f);
    pageURL = std::string("file://") + dir + "/page.html";
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    (void)argc;
    if (!MakeHome()) abort();
    wxFrame* frame = viewfuzz::StartToolkit((*argv)[0]);
    view = new wxHtml(frame, 0, 0, 600, 400);
    auto surface = std::make_unique<FixedMetricSurface>(600, 400, 24);
    // Only the drawing matters here, not a record of every call.
    surface->SetRecording(false);
    view->SetDrawSurface(std::move(surface));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    unsigned modes = size ? data[0] : 0;
    if (size) {
        ++data;
        --size;
    }
    char* text = static_cast<char*>(malloc(size + 1));
    memcpy(text, data, size);
    text[size] = 0;
    free(view->documentText);
    view->documentText = text;
    ViewAbortFlag = 0;
    view->plainText = (modes & 1) ? 1 : 0;
    view->analysisMode = (modes & 2) ? 1 : 0;
    view->framesEnabled = (modes & 4) ? 1 : 0;
    view->currentURL = pageURL.c_str();
    view->baseURL = pageURL.c_str();
    view->LayoutDocument(600, 400);
    // The images the drawing queued, as the loader would take them.
    for (int i = 0; i < 16 && !view->imageQueue.IsEmpty(); ++i) view->loaderTimer.Notify();
    DeletePendingLoads(view->imageQueue);
    DeletePendingLoads(view->mediaQueue);
    if (modes & 8) {
        FixedMetricSurface printer(600, 400, 24, true);
        printer.SetRecording(false);
        view->ParseHtml(&printer);
        DeleteElements(view->detachedElements);
    }
    return 0;
}
