// The transfer always connects https to port 443, where no test server may
// listen: this is the real TLS socket with only its port moved.
#pragma once

#include "ssl/SSLClientSocket.h"

#include <string>

namespace ssltest {

inline std::string movedPort;

class MovedPortSocket : public SSLClientSocket {
public:
    MovedPortSocket() : SSLClientSocket(0, '\n') {}
    int ConnectWithin(const char* host, const char*, WaitLimit& limit) override {
        return SSLClientSocket::ConnectWithin(host, movedPort.c_str(), limit);
    }
};

inline ClientSocket* MakeMovedPortSocket() { return new MovedPortSocket; }

}  // namespace ssltest
