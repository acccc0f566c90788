// Arbitrary bytes through the parser, the HTML writer and the parser again,
// on the fixed-metric surface: the regenerated page must lay out the same
// texts and kinds of elements as the first. The first byte picks the modes
// (plain text, analysis, frames); the rest is the document up to its first
// NUL. Needs a display (run under xvfb-run).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/view/wxHtml.h"
#include "fuzz/ViewFuzzToolkit.h"
#include "tests/engine/WriterRoundTrip.h"

namespace {

wxHtml* view = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
    view = viewfuzz::StartView((*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    unsigned modes = viewfuzz::TakeModes(data, size);
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    view->plainText = (modes & 1) ? 1 : 0;
    // Analysis keeps the page's own tags as raw tags beside the elements the
    // tags make, and reads its regenerated pages in analysis again.
    view->analysisMode = (modes & 2) ? 1 : 0;
    view->framesEnabled = (modes & 4) ? 1 : 0;
    viewfuzz::LayOut(view, text);
    const bool sizes = !(view->plainText && view->analysisMode);
    std::string first = roundtrip::Joined(roundtrip::Content(*view, sizes));
    std::string html;
    view->WriteDocumentHtml(html);
    view->plainText = 0;
    viewfuzz::LayOut(view, html);
    std::string second = roundtrip::Joined(roundtrip::Content(*view, sizes));
    if (first != second) {
        fprintf(stderr, "round trip differs\nfirst:  %s\nsecond: %s\nregenerated:\n%s\n", first.c_str(),
                second.c_str(), html.c_str());
        abort();
    }
    return 0;
}
