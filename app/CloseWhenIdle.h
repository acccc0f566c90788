// Closing a window whose view is laying out or fetching: the toolkit deletes
// closed windows in the yields of that work, so the window has to outlive it.
#pragma once

#include <functional>

class wxWindow;

// Hides the window and runs destroy at the first idle time at which busy()
// no longer holds. pending (the window's own flag) is set meanwhile, so that
// a second close asks nothing more.
void DestroyAfterBusy(wxWindow* window, bool* pending, std::function<bool()> busy, std::function<void()> destroy);
