#include "app/CloseWhenIdle.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/window.h>

void DestroyAfterBusy(wxWindow* window, bool* pending, std::function<bool()> busy, std::function<void()> destroy) {
    *pending = true;
    window->Hide();
    window->Bind(wxEVT_IDLE, [pending, busy, destroy](wxIdleEvent& event) {
        event.Skip();
        if (!*pending) return;
        if (busy()) {
            event.RequestMore();
            return;
        }
        *pending = false;
        destroy();
        // The toolkit deletes the window at its next idle time, and a hidden
        // window brings no event that would make one.
        wxWakeUpIdle();
    });
}
