// What the fuzz targets that lay pages out in a view share: the toolkit on
// X11 (run under xvfb-run) with parser messages silenced, a view of
// kViewWidth x kViewHeight on the fixed-metric surface (StartView), the
// modes byte at the head of an input (TakeModes), the document handed to the
// view (SetDocument), laid out at an address (LayOut) and a print pass over
// the laid-out page (PrintPass).
#pragma once

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/parser/ParseHtml.h"
#include "engine/view/wxHtml.h"
#include "platform/FixedMetricSurface.h"
#include "platform/wx/EventYield.h"
#include "tests/support/ToolkitStart.h"

namespace viewfuzz {

constexpr int kViewWidth = 600, kViewHeight = 400, kLineHeight = 24;

class FuzzApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

inline void Quiet(const char*) {}

inline wxFrame* StartToolkit(char* program) {
    if (!testsupport::StartToolkit<FuzzApp>(program)) abort();
    SetParserMessageHook(Quiet);
    // The CI run asks for the same path on every run; exploring keeps the
    // timers and events that yields run mid-parse.
    if (getenv("TARPA_FUZZ_REPEATABLE")) SetEventYieldsEnabled(false);
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "fuzz");
    frame->SetClientSize(kViewWidth, kViewHeight);
    return frame;
}

// The toolkit started and a View (wxHtml or a kind of it) in its frame. A
// surface that does not record its calls only draws, which is all that large
// pages want.
template <typename View = wxHtml>
View* StartView(char* program, bool recording = true) {
    View* view = new View(StartToolkit(program), 0, 0, kViewWidth, kViewHeight);
    auto surface = std::make_unique<FixedMetricSurface>(kViewWidth, kViewHeight, kLineHeight);
    surface->SetRecording(recording);
    view->SetDrawSurface(std::move(surface));
    return view;
}

// The first byte of an input picks a target's modes (0 for an empty input);
// data and size are left with the rest.
inline unsigned TakeModes(const uint8_t*& data, size_t& size) {
    if (!size) return 0;
    --size;
    return *data++;
}

// size bytes of text become the view's document (up to a NUL among them),
// with no stop left over from the last input.
inline void SetDocument(wxHtml* view, const char* text, size_t size) {
    char* copy = static_cast<char*>(malloc(size + 1));
    memcpy(copy, text, size);
    copy[size] = 0;
    free(view->documentText);
    view->documentText = copy;
    ViewAbortFlag = 0;
}
inline void SetDocument(wxHtml* view, const std::string& text) { SetDocument(view, text.data(), text.size()); }

// text laid out from scratch as the page at url (its base too) in a window
// width pixels wide.
inline void LayOut(wxHtml* view, const char* text, size_t size, const char* url = "", int width = kViewWidth) {
    SetDocument(view, text, size);
    view->currentURL = url;
    view->baseURL = url;
    view->LayoutDocument(width, kViewHeight);
}
inline void LayOut(wxHtml* view, const std::string& text, const char* url = "", int width = kViewWidth) {
    LayOut(view, text.data(), text.size(), url, width);
}

// The laid-out page drawn again for a printer of the given width.
inline void PrintPass(wxHtml* view, int width = kViewWidth, bool recording = true) {
    FixedMetricSurface printer(width, kViewHeight, kLineHeight, true);
    printer.SetRecording(recording);
    view->ParseHtml(&printer);
}

}  // namespace viewfuzz
