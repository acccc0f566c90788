// The event loop of a GUI test binary, run from a test.
#pragma once

namespace testsupport {

// Runs what is pending now (native and posted events, due timers, idle
// handlers) until a turn finds nothing more to do. An animated page always
// has more; the bound keeps that from holding the test.
void FlushEvents();

// Makes every PollUntil of the process run the event loop between its looks,
// so that the windows a test watches go on working (timers, paints, loads).
void RunEventLoopWhilePolling();

}  // namespace testsupport
