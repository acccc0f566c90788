#include "engine/view/StoppableLoad.h"

#include "engine/view/wxHtml.h"

namespace {
int runningLoads = 0;
}

StoppableLoad::StoppableLoad() { ++runningLoads; }

StoppableLoad::~StoppableLoad() {
    --runningLoads;
    EndAbortWhenLoadsEnded();
}

int StoppableLoad::Running() { return runningLoads; }

void AbortRunningLoads() {
    ViewAbortFlag = 1;
    EndAbortWhenLoadsEnded();
}

void EndAbortWhenLoadsEnded() {
    if (runningLoads == 0 && ActiveRequestCount == 0) ViewAbortFlag = 0;
}
