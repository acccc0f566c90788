// Several sockets served with one wait; it owns only the sockets it accepted.
#pragma once

#include "base/PointerList.h"

class Socket;

class SocketSet {
public:
    enum Event { kNone = 0, kData = 1, kAccepted = 2, kClosed = 3, kException = 4 };
    static constexpr int kMaxHandles = 64;

    SocketSet();
    ~SocketSet();
    SocketSet(const SocketSet&) = delete;
    SocketSet& operator=(const SocketSet&) = delete;

    void Add(Socket* socket);
    void Remove(Socket* socket);
    int Count() const;

    // Negative seconds wait without limit.
    int Select(int seconds, int microseconds);
    // Each ready socket once per Select, then kNone and null.
    Socket* NextEvent(int& event);

private:
    bool InSet(const int* set, int n, int handle) const;

    PointerList* sockets;
    PointerListIterator* position;
    int readSet[kMaxHandles];
    int readCount = 0;
    int exceptionSet[kMaxHandles];
    int exceptionCount = 0;
};
