#include "tests/support/EventLoop.h"

#include <wx/app.h>
#include <wx/thread.h>

#include "platform/wx/EventYield.h"
#include "tests/support/TestSupport.h"

namespace testsupport {

void FlushEvents() {
    if (!wxTheApp) return;
    for (int turn = 0; turn < 200; ++turn) {
        YieldToEvents();
        bool moreIdle = wxTheApp->ProcessIdle();
        if (!moreIdle && !wxTheApp->Pending() && !wxTheApp->HasPendingEvents()) return;
    }
}

void RunEventLoopWhilePolling() {
    SetPollStep([] {
        // Server threads of a test poll too; the loop is the main thread's.
        if (!wxThread::IsMain()) return;
        YieldToEvents();
        if (wxTheApp) wxTheApp->ProcessIdle();
    });
}

}  // namespace testsupport
