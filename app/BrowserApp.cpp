#include "app/BrowserApp.h"

#include <wx/frame.h>
#include <wx/panel.h>

#include "engine/base/Deliverable.h"

bool BrowserApp::OnInit() {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "TARPA", wxPoint(100, 100), wxSize(600, 500));
    new wxPanel(frame, wxID_ANY);
    frame->Show(true);
    SetTopWindow(frame);
    return true;
}
