// Frameset and form markup through the parser and layout of a view on the
// fixed-metric surface. Bytes below 0x60 pick a fragment of frame or form
// markup, the others stand for themselves, so that most inputs are nested
// framesets and forms with odd lists and attributes. The first byte picks
// the modes (analysis, a print pass, a submission and a reset of every
// form). Frames never load anything: their views refuse every URL. Needs a
// display (run under xvfb-run).
#include <cstdint>
#include <string>

#include "engine/forms/FormWindows.h"
#include "fuzz/ViewFuzzToolkit.h"

namespace {

// A view whose frames are views of the same kind, and which opens nothing.
class FuzzView : public wxHtml {
public:
    FuzzView(wxWindow* parent, int x, int y, int w, int h, long style = 0) : wxHtml(parent, x, y, w, h, style) {}
    int AcceptURL(const RefString&) override { return 0; }
    wxHtml* CreateView(int x, int y, int w, int h, long style) override {
        return new FuzzView(this, x, y, w, h, style);
    }
};

const char* const kFragments[] = {
    "<FRAMESET ROWS=\"", "<FRAMESET COLS=\"", "<FRAMESET ROWS=\"50%,*\" COLS=\"", "</FRAMESET>", "<FRAME SRC=\"",
    "<FRAME NAME=", " NORESIZE", "<FORM ACTION=\"", "<FORM METHOD=POST>", "</FORM>", "<INPUT TYPE=", "<INPUT NAME=",
    " VALUE=\"", " SIZE=", " CHECKED", " DISABLED", " CLEAR", "TEXT", "PASSWORD", "HIDDEN", "CHECKBOX", "RADIO",
    "SUBMIT", "IMAGE", "RESET", "BUTTON", "FILE", "<SELECT NAME=", "<OPTION", " SELECTED", "</OPTION>", "</SELECT>",
    "<TEXTAREA ROWS=", " COLS=", " WRAP", "</TEXTAREA>", "%", "*", ",", "\"", ">", " ", "0", "1", "2", "9",
    "-", "99999999999", "&amp;", "&#233;", "<BR>", "<P>", "<TABLE><TR><TD>", "</TABLE>", "<A HREF=x TARGET=_top>",
    "</A>", "<IMG SRC=a.gif ALIGN=LEFT>", "<PRE>", "</PRE>", "<NOFRAMES>", "</NOFRAMES>", "<TITLE>", "</TITLE>",
    "\n", "=", "'", "_parent", "#x", "?q",
};
constexpr unsigned kFragmentCount = sizeof kFragments / sizeof kFragments[0];

FuzzView* view = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    (void)argc;
    view = viewfuzz::StartView<FuzzView>((*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    unsigned modes = viewfuzz::TakeModes(data, size);
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] < 0x60) text += kFragments[data[i] % kFragmentCount];
        else text += (char)data[i];
    }
    view->analysisMode = (modes & 1) ? 1 : 0;
    view->framesEnabled = (modes & 2) ? 0 : 1;
    viewfuzz::LayOut(view, text, "file:///fuzz/page.html");
    if (modes & 4) viewfuzz::PrintPass(view);
    if (modes & 8) {
        // What a press of each button of the page would send, and a reset.
        for (auto& control : view->pageControls) {
            FormControl* c = control.get();
            if (c->kind == FormControlKind::Submit || c->kind == FormControlKind::Image) FormQueryOf(view, c);
            if (c->kind == FormControlKind::Reset) ResetForm(view, c);
        }
    }
    return 0;
}
