// Entry point of the GUI test binaries: the toolkit is started once per
// process on the X11 backend, with HOME pointed at a private directory so that
// the profile file of one test never leaks into another.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <cstring>

#include "tests/support/EventLoop.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ToolkitStart.h"

// The toolkit's own libraries (fontconfig, GTK) keep allocations for the life
// of the process; leak reports would drown ours, so GUI binaries leave leak
// checking to the headless tests.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }

namespace {
class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    testsupport::IsolateHome();
    if (!testsupport::StartToolkit<TestApp>(argv[0])) return 1;
    // The display starts with its pointer in the middle of the screen, over
    // the windows the tests open, and a pointer over no link clears the
    // status line whenever it gets an event. Every test process puts it in
    // the corner, where no window of a test stands.
    wxUIActionSimulator().MouseMove(0, 0);
    testsupport::RunEventLoopWhilePolling();
    int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
