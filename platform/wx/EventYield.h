// Lets the event loop run whatever is pending (native events, posted events,
// timers, idle handlers) and returns. Every wait of the program (network
// waits, the parser's periodic yield) goes through here. Unlike wxYield it may
// be called from a handler that itself runs inside a yield: the nested call
// processes events too instead of being refused.
#pragma once

void YieldToEvents();

// What a yield runs depends on the clock (timers, the display's events), so
// fuzz runs that must take the same path on every run turn yields off.
void SetEventYieldsEnabled(bool enabled);
