#include "engine/view/StoppableLoad.h"

#include "engine/view/wxHtml.h"

namespace {
int runningLoads = 0;
int stopCount = 0;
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

void EndAbortWhenLoadsEnded() {
    if (runningLoads == 0 && ActiveRequestCount == 0) ViewAbortFlag = 0;
}
