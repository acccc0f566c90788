/*
 * Connects a socket to a named host and service, either in one call or in steps that a WaitLimit
 * can end. Both ways run Prepare for the look-ups and a fresh handle, start the connection, and
 * finish in Connected, which records the names. A connection that fails or is stopped after
 * Prepare keeps its handle until a later Prepare closes it.
 */
#include "net/ClientSocket.h"

#include "net/WaitLimit.h"
#include "platform/SocketLayer.h"

#include <cstdlib>
#include <cstring>

namespace {
char* Copy(const char* s) {
    size_t n = std::strlen(s) + 1;
    char* c = static_cast<char*>(std::malloc(n));
    if (c) std::memcpy(c, s, n);
    return c;
}
}  // namespace

ClientSocket::ClientSocket(int opts, char stop) : Socket(opts, stop, kClient) {}

ClientSocket::~ClientSocket() {
    std::free(host);
    std::free(service);
}

int ClientSocket::Prepare(const char* hostText, const char* serviceText, uint32_t* address, WaitLimit* limit) {
    if (handle != -1) Socket::Close();
    // A failed look-up must not turn into a connect to 255.255.255.255.
    int p = ServiceToPort(serviceText);
    if (p < 0) return -kWsaTYPE_NOT_FOUND;
    if (limit) {
        if (int rc = HostToAddressWithin(hostText, address, *limit)) return rc;
    } else {
        *address = HostToAddress(hostText);
    }
    if (*address == kInaddrNone) return -kWsaHOST_NOT_FOUND;

    handle = SockCreate();
    // The test for an open handle compares with exactly -1, so other negative results become that.
    if (handle < 0) {
        handle = -1;
        return -1;
    }
    SockSetLinger(handle, true, 5);
    SockSetKeepAlive(handle, true);
    SockSetNoDelay(handle, true);
    port = p;
    return 0;
}

int ClientSocket::Connected(const char* hostText, const char* serviceText) {
    // Set only now, so that Connect's SockConnect runs before this switch to non-blocking.
    if (options & 1) SockSetNonBlocking(handle, true);
    std::free(host);
    std::free(service);
    host = Copy(hostText);
    service = Copy(serviceText);
    connected = 1;
    return handle;
}

int ClientSocket::Connect(const char* hostText, const char* serviceText) {
    uint32_t address;
    if (int rc = Prepare(hostText, serviceText, &address, nullptr)) return rc;
    if (SockConnect(handle, address, port) != 0) return -WsaGetLastError();
    return Connected(hostText, serviceText);
}

int ClientSocket::ConnectWithin(const char* hostText, const char* serviceText, WaitLimit& limit) {
    uint32_t address;
    if (int rc = Prepare(hostText, serviceText, &address, &limit)) return rc;
    int started = SockConnectStart(handle, address, port);
    if (started < 0) return -WsaGetLastError();
    // 1 means still in progress; 0 skips the loop, already connected.
    while (started == 1) {
        int ready = SockWait(handle, limit.stepMilliseconds, kWaitWrite);
        if (ready < 0) return -WsaGetLastError();
        if (ready > 0) {
            // Writable only means the attempt has ended; the result tells success from refusal.
            if (SockConnectResult(handle) != 0) return -WsaGetLastError();
            break;
        }
        if (!limit.KeepWaiting()) return kStopped;
    }
    return Connected(hostText, serviceText);
}
