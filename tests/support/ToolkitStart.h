// Starts the toolkit in a program that is no toolkit application of its own
// (the GUI test binaries, the benchmarks): on X11, without the accessibility
// bus, which an Xvfb session does not have.
#pragma once

#include <X11/Xlib.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>

namespace testsupport {

// A loaded display server can refuse a connection now and then while many
// test processes start at once; the toolkit gives up on the first refusal,
// so the connection is tried for a few seconds before it is handed over.
inline bool WaitForDisplay() {
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (Display* d = XOpenDisplay(nullptr)) {
            XCloseDisplay(d);
            return true;
        }
        usleep(250 * 1000);
    }
    return false;
}

// app becomes the toolkit's application; false (with a message) when no
// display can be opened.
inline bool StartToolkit(wxApp* app, char* programName) {
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    if (!getenv("DISPLAY") || !WaitForDisplay()) {
        fprintf(stderr, "cannot start the toolkit (is DISPLAY set?)\n");
        return false;
    }
    wxApp::SetInstance(app);
    int wxArgc = 1;
    char* wxArgv[] = {programName, nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) {
        fprintf(stderr, "cannot start the toolkit (is DISPLAY set?)\n");
        return false;
    }
    wxTheApp->CallOnInit();
    return true;
}

}  // namespace testsupport
