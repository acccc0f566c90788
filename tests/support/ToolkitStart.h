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

// Starts the toolkit with a fresh App as its application; false (with a
// message) when no display can be opened. A display server under load can
// still refuse the toolkit's own connection after ours succeeded, and the
// toolkit deletes its application when it fails, so each try makes a new one.
template <typename App>
bool StartToolkit(char* programName) {
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    if (!getenv("DISPLAY") || !WaitForDisplay()) {
        fprintf(stderr, "cannot start the toolkit (is DISPLAY set?)\n");
        return false;
    }
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (attempt) usleep(250 * 1000);
        wxApp::SetInstance(new App);
        int wxArgc = 1;
        char* wxArgv[] = {programName, nullptr};
        if (wxEntryStart(wxArgc, wxArgv)) {
            wxTheApp->CallOnInit();
            return true;
        }
        fprintf(stderr, "the toolkit could not open the display (try %d)\n", attempt + 1);
    }
    fprintf(stderr, "cannot start the toolkit (is DISPLAY set?)\n");
    return false;
}

}  // namespace testsupport
