#include "platform/wx/EventYield.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/thread.h>

namespace {
bool yieldsEnabled = true;
}  // namespace

void SetEventYieldsEnabled(bool enabled) { yieldsEnabled = enabled; }

void YieldToEvents() {
    if (!yieldsEnabled || !wxTheApp || !wxThread::IsMain()) return;
    // YieldFor keeps a nesting level of its own, whereas Yield refuses to run
    // while another yield is active.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        loop->YieldFor(wxEVT_CATEGORY_ALL);
        return;
    }
    // Before the main loop runs (start-up, tests) a temporary loop serves.
    wxGUIEventLoop temporary;
    wxEventLoopActivator activate(&temporary);
    temporary.YieldFor(wxEVT_CATEGORY_ALL);
}
