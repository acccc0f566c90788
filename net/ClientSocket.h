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
    // The same, waiting in the limit's steps: Socket::kStopped when the
    // limit ends the wait before the connection is made.
    virtual int ConnectWithin(const char* host, const char* service, WaitLimit& limit);

    // Lets the transfer tell a TLS connection from a plain one (which cookies
    // it may send, which waits apply).
    virtual bool IsSecure() const { return false; }
    // Why the last Connect refused the server although it answered (its TLS
    // certificate, say); empty when it did not.
    virtual const char* Refusal() const { return ""; }
    // Whether the connection ended without the close a TLS peer owes, so
    // that a body without a length may have been cut short.
    virtual bool CutShort() const { return false; }

    const char* Host() const { return host; }
    const char* Service() const { return service; }

private:
    // Look-ups and a fresh handle with its options; 0, or the failure result.
    // With a limit the name is looked up while the limit's steps run.
    int Prepare(const char* hostText, const char* serviceText, uint32_t* address, WaitLimit* limit);
    int Connected(const char* hostText, const char* serviceText);

    char* host = nullptr;
    char* service = nullptr;
};
