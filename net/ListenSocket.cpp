/*
 * Opens the listening handle in the constructor and wraps each waiting connection in a new Socket
 * in Accept. The handle is stored last, so after a failed setup Accept just returns null.
 */
#include "net/ListenSocket.h"

#include "base/Deliverable.h"
#include "platform/SocketLayer.h"

ListenSocket::ListenSocket(const char* service, int opts, char stop) : Socket(opts, stop, kListening) {
    // Only tarpa32 has a listening socket; elsewhere it never gets a handle.
    if (!CurrentDeliverable().listeningSocket) return;
    int h = SockCreate();
    if (h < 0) return;
    SockSetReuseAddress(h, true);
    port = ServiceToPort(service);
    if (port < 0 || SockBindAny(h, port) != 0 || SockListen(h, 5) != 0) {
        SockClose(h);
        return;
    }
    // With port 0 the system picks a free port, so the real number is read back after binding.
    if (port == 0) port = SockLocalPort(h);
    handle = h;
}

Socket* ListenSocket::Accept() {
    if (handle == -1) return nullptr;
    int h = SockAccept(handle);
    if (h < 0) return nullptr;
    SockSetLinger(h, true, 1);
    SockSetKeepAlive(h, true);
    if (options & 1) SockSetNonBlocking(h, true);
    Socket* s = new Socket(options, stopByte, kAccepted);
    s->Adopt(h, port);
    return s;
}
