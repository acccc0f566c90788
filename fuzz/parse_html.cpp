// Arbitrary bytes through the parser and layout of a view on the
// fixed-metric surface. The first byte picks the modes (plain text,
// analysis, frames, print pass); the rest is the document up to its first
// NUL. Needs a display (run under xvfb-run).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/parser/ParseHtml.h"
#include "engine/view/wxHtml.h"
#include "fuzz/ViewFuzzToolkit.h"
#include "platform/FixedMetricSurface.h"

namespace {

wxHtml* view = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    (void)argc;
    wxFrame* frame = viewfuzz::StartToolkit((*argv)[0]);
    view = new wxHtml(frame, 0, 0, 600, 400);
    view->SetDrawSurface(std::make_unique<FixedMetricSurface>(600, 400, 24));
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
    view->currentURL = "";
    view->baseURL = "";
    view->LayoutDocument(600, 400);
    if (modes & 8) {
        FixedMetricSurface printer(600, 400, 24, true);
        view->ParseHtml(&printer);
    }
    return 0;
}
