#include "app/CloseWhenIdle.h"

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
    });
}
