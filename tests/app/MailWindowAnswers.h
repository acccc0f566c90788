// Watches a main window while a mail command runs in it, the way its user
// would: a timer asks for a repaint every 50 ms and notes the longest time
// the window went without its turn; once the window has painted and
// pressWhen holds, it notes whether
// the button to press is there to be pressed and presses it (the window's
// Stop, unless the test names another).
#pragma once

#include "app/BrowserFrame.h"
#include "engine/view/wxHtml.h"

#include <wx/button.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace mailtest {

class WindowAnswers {
public:
    using Clock = std::chrono::steady_clock;
    // button: what to press; null for the window's Stop. It is looked up
    // when pressed, since it may not exist yet when the watch begins.
    WindowAnswers(BrowserFrame* f, std::function<bool()> pressWhen, std::function<wxButton*()> button = nullptr)
        : frame(f), when(std::move(pressWhen)), target(std::move(button)) {
        frame->view->Bind(wxEVT_PAINT, &WindowAnswers::Painted, this);
        timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
        last = Clock::now();
        timer.Start(50);
    }
    ~WindowAnswers() { frame->view->Unbind(wxEVT_PAINT, &WindowAnswers::Painted, this); }
    WindowAnswers(const WindowAnswers&) = delete;
    WindowAnswers& operator=(const WindowAnswers&) = delete;
    // The command returned.
    void Ended() {
        Tick();
        timer.Stop();
        endedAt = Clock::now();
    }
    double SecondsAfterStop() const { return pressed ? std::chrono::duration<double>(endedAt - pressedAt).count() : 0; }

    double longestGap = 0;
    int paints = 0, paintsBeforeStop = -1;
    bool pressed = false, stopOffered = false;
    // Runs at every tick before anything else (to work a dialog, say).
    std::function<void()> onTick;

private:
    void Painted(wxPaintEvent& e) {
        ++paints;
        e.Skip();
    }
    void Tick() {
        if (endedAt != Clock::time_point()) return;
        auto now = Clock::now();
        longestGap = std::max(longestGap, std::chrono::duration<double>(now - last).count());
        last = now;
        frame->view->Refresh();
        if (onTick) onTick();
        if (pressed || paints == 0 || !when()) return;
        pressed = true;
        paintsBeforeStop = paints;
        wxButton* b = target ? target() : frame->stopButton;
        // Pressable: enabled, in a window that no modal dialog holds.
        stopOffered = b && b->IsEnabled() && wxGetTopLevelParent(b)->IsEnabled();
        pressedAt = now;
        if (!b) return;
        wxCommandEvent press(wxEVT_BUTTON, b->GetId());
        press.SetEventObject(b);
        b->ProcessWindowEvent(press);
    }
    BrowserFrame* frame;
    std::function<bool()> when;
    std::function<wxButton*()> target;
    wxTimer timer;
    Clock::time_point last, pressedAt, endedAt;
};

}  // namespace mailtest
