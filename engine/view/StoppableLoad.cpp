/*
 * Counts running loads and runs so that the abort flag lasts as long as the work it must reach.
 * Each end of a load or run checks whether it can drop.
 */
#include "engine/view/StoppableLoad.h"

#include "engine/view/wxHtml.h"

namespace {
int runningLoads = 0;
int stopCount = 0;
int runningRuns = 0;
bool runsStopped = false;
}

StoppableLoad::StoppableLoad() { ++runningLoads; }

StoppableLoad::~StoppableLoad() {
    --runningLoads;
    EndAbortWhenLoadsEnded();
}

int StoppableLoad::Running() { return runningLoads; }

int StoppableLoad::StopCount() { return stopCount; }

void AbortRunningLoads() {
    if (runningLoads > 0 || ActiveRequestCount > 0) ++stopCount;
    ViewAbortFlag = 1;
    EndAbortWhenLoadsEnded();
}

StoppableRun::StoppableRun() { ++runningRuns; }

StoppableRun::~StoppableRun() {
    if (--runningRuns == 0) runsStopped = false;
    EndAbortWhenLoadsEnded();
}

void StopLoadsAndRuns() {
    // Marked before the abort, whose closing check would otherwise clear the flag when no load is
    // running.
    if (runningRuns > 0) runsStopped = true;
    AbortRunningLoads();
}

void EndAbortWhenLoadsEnded() {
    if (runningLoads == 0 && ActiveRequestCount == 0 && !runsStopped) ViewAbortFlag = 0;
}

void ClearAbortForNewLoad() {
    if (!runsStopped) ViewAbortFlag = 0;
}
