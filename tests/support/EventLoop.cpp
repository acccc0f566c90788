#include "tests/support/EventLoop.h"

#include <wx/app.h>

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
        YieldToEvents();
        if (wxTheApp) wxTheApp->ProcessIdle();
    });
}

}  // namespace testsupport
