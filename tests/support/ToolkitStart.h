// Starts the toolkit in a program that is no toolkit application of its own
// (the GUI test binaries, the benchmarks): on X11, without the accessibility
// bus, which an Xvfb session does not have.
#pragma once

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>

namespace testsupport {

// app becomes the toolkit's application; false (with a message) when no
// display can be opened.
inline bool StartToolkit(wxApp* app, char* programName) {
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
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
