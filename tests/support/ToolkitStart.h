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
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// Runs this program again from the start, with the same arguments and the
// count of tries in the environment; returns only when that cannot be done.
inline void RunAgain(int tries) {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<char*> args;
    for (std::size_t i = 0; i < all.size(); i += std::strlen(&all[i]) + 1) args.push_back(&all[i]);
    if (args.empty()) return;
    args.push_back(nullptr);
    setenv("TARPA_TOOLKIT_TRIES", std::to_string(tries).c_str(), 1);
    execv("/proc/self/exe", args.data());
}

// Starts the toolkit with App as its application; false (with a message)
// when no display can be opened. A display server under load can still
// refuse the toolkit's own connection after ours succeeded, and the toolkit
// cannot be started twice in one process, so the program starts over.
template <typename App>
bool StartToolkit(char* programName) {
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    if (!getenv("DISPLAY") || !WaitForDisplay()) {
        fprintf(stderr, "cannot start the toolkit (is DISPLAY set?)\n");
        return false;
    }
    wxApp::SetInstance(new App);
    int wxArgc = 1;
    char* wxArgv[] = {programName, nullptr};
    if (wxEntryStart(wxArgc, wxArgv)) {
        wxTheApp->CallOnInit();
        return true;
    }
    const char* before = getenv("TARPA_TOOLKIT_TRIES");
    int tries = before ? atoi(before) + 1 : 1;
    if (tries < 10) {
        fprintf(stderr, "the toolkit could not open the display (try %d): starting over\n", tries);
        usleep(250 * 1000);
        RunAgain(tries);
    }
    fprintf(stderr, "cannot start the toolkit (is DISPLAY set?)\n");
    return false;
}

}  // namespace testsupport
