// A server socket bound to any local address; nothing in the browser
// constructs one.
#pragma once

#include "net/Socket.h"

class ListenSocket : public Socket {
public:
    // Without a handle (-1) when creating, binding or listening fails.
    ListenSocket(const char* service, int options, char stopByte);

    // A new socket of kind 2 for the next connection, or null.
    Socket* Accept();
};
