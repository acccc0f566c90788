// Start-up shared by the fuzz targets that lay pages out in a view: the
// toolkit on X11 (run under xvfb-run), parser messages silenced, and a frame
// of 600x400 client pixels for the view.
#pragma once

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <cstdlib>

#include "engine/parser/ParseHtml.h"

namespace viewfuzz {

class FuzzApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

inline void Quiet(const char*) {}

inline wxFrame* StartToolkit(char* program) {
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    wxApp::SetInstance(new FuzzApp);
    int wxArgc = 1;
    char* wxArgv[] = {program, nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) abort();
    wxTheApp->CallOnInit();
    SetParserMessageHook(Quiet);
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "fuzz");
    frame->SetClientSize(600, 400);
    return frame;
}

}  // namespace viewfuzz
