#include "app/ProgramMain.h"

#include <wx/app.h>

#include <cstdlib>

#include "app/BrowserApp.h"

int RunProgram(const Deliverable& deliverable, int argc, char** argv) {
    SetDeliverable(deliverable);
    // The program is written for the X11 backend (window geometry, pixel
    // reads); Wayland sessions still offer it through XWayland.
    setenv("GDK_BACKEND", "x11", 0);
    // Nothing here draws through OpenGL, yet opening the display probes GL
    // visuals and loads a software renderer: over half the memory of an
    // empty window and a good share of its start-up time.
    setenv("GDK_GL", "disable", 0);
    wxApp::SetInstance(new BrowserApp);
    return wxEntry(argc, argv);
}
