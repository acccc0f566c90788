// Called by the main of the program that links TLS; the transfer itself never
// names the TLS socket, so the other programs link without it.
#pragma once
#include "net/URLTransfer.h"
#include "ssl/SSLClientSocket.h"

inline void RegisterSecureSockets() { URLTransfer::SecureSocketFactory = MakeSSLClientSocket; }
