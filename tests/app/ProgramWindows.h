// Looks at the top-level windows of another process on the X display and
// asks them to close, as a window manager would.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>
#include <string>
#include <vector>

#include "tests/support/Colours.h"
#include "tests/support/TestSupport.h"

struct ProgramWindow {
    unsigned long id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::string title;
};

// The first mapped top-level window of the process, or id 0 when none.
ProgramWindow FindProgramWindow(pid_t pid);
// Sends WM_DELETE_WINDOW, as the close box does.
bool CloseProgramWindow(unsigned long id);

// The pixels of the window as the screen shows them, 0xRRGGBB row by row;
// empty when the window cannot be read. It raises the window first, so poll it.
struct WindowPixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;
    int Count(bool (*match)(testsupport::Rgb)) const;
};
WindowPixels ReadWindowPixels(unsigned long id);

// Starts one of the built programs as a user would: HOME and the working
// directory given, an optional argument, and further environment settings.
pid_t StartProgram(const std::string& program, const std::string& home, const std::string& workDir,
                   const std::string& argument,
                   const std::vector<std::pair<std::string, std::string>>& environment = {});

// Closes the window (repeating the request now and then, since a close that
// comes before the toolkit listens is lost) and waits for the process; its
// exit status, or -1 when it had to be killed.
int CloseAndWait(pid_t pid, unsigned long window);
