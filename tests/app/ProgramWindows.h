// Looks at the top-level windows of another process on the X display and
// asks them to close, as a window manager would.
#pragma once

#include <sys/types.h>

#include <string>

struct ProgramWindow {
    unsigned long id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::string title;
};

// The first mapped top-level window of the process, or id 0 when none.
ProgramWindow FindProgramWindow(pid_t pid);
// Sends WM_DELETE_WINDOW, as the close box does.
bool CloseProgramWindow(unsigned long id);
