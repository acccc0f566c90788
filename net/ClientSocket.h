// The connecting socket; POP3, SMTP and the TLS socket derive from it.
#pragma once

#include "net/Socket.h"

class ClientSocket : public Socket {
public:
    ClientSocket(int options, char stopByte);
    ~ClientSocket() override;

    // The handle on success, -1 when no socket could be made, otherwise minus
    // the Windows Sockets error code.
    virtual int Connect(const char* host, const char* service);

    // Lets the transfer tell a TLS connection from a plain one (which cookies
    // it may send, which waits apply).
    virtual bool IsSecure() const { return false; }

    const char* Host() const { return host; }
    const char* Service() const { return service; }

private:
    char* host = nullptr;
    char* service = nullptr;
};
