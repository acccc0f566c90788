// Stop raises the process-wide ViewAbortFlag so that the loads running at
// that moment (parses and fetches, each perhaps nested in another's yield)
// give up. The flag must end with those loads: left set, it would throw away
// every image that a later repaint of any view queues.
#pragma once

// One running parse or fetch, for as long as the object lives. When the last
// of them ends and no request is active, a set abort flag is cleared.
class StoppableLoad {
public:
    StoppableLoad();
    ~StoppableLoad();
    StoppableLoad(const StoppableLoad&) = delete;
    StoppableLoad& operator=(const StoppableLoad&) = delete;

    // Parses and fetches running now, in every view.
    static int Running();
    // How many times a Stop found loads running, since the process began.
    static int StopCount();
};

// A Compile, Verify or site check, for as long as the object lives. Between
// its pages it yields with no load running, so a Stop that comes then would
// reach nothing: the user's Stop keeps the flag raised until the last run
// has ended.
class StoppableRun {
public:
    StoppableRun();
    ~StoppableRun();
    StoppableRun(const StoppableRun&) = delete;
    StoppableRun& operator=(const StoppableRun&) = delete;
};

// The user's Stop (the Stop command, closing the window): raises
// ViewAbortFlag for the running loads and for the runs in progress.
void StopLoadsAndRuns();

// Raises ViewAbortFlag for the running loads; with none running there is
// nothing to stop, and the flag stays down.
void AbortRunningLoads();

// Clears ViewAbortFlag when no load or run it stopped is still running.
void EndAbortWhenLoadsEnded();

// A new load starts afresh, unless it is a page of a run the user stopped.
void ClearAbortForNewLoad();
