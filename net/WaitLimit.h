// Keeps a network wait bounded: the socket waits in short steps and asks its
// limit after each empty one whether to go on.
#pragma once

class WaitLimit {
public:
    virtual ~WaitLimit() = default;
    // After a step in which the socket was not ready: false ends the wait.
    virtual bool KeepWaiting() = 0;
    // Bytes moved: the idle time starts again.
    virtual void Moved() {}
    // Short enough for the window to keep up, long enough to cost nothing.
    int stepMilliseconds = 100;
};
