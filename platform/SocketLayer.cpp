/*
 * Wraps the system's IPv4 stream sockets in functions that return -1 on failure and keep a
 * WSA-style error code for WsaGetLastError. Failing Sock functions store that code through Fail or
 * FailErrno; success does not reset it, so read it only after a failure. Addresses and ports go in
 * and out in network byte order. A connect in the background is begun by SockConnectStart, awaited
 * with SockWait for writing and settled by SockConnectResult.
 */
#include "platform/SocketLayer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {
int startCount = 0;
// One per thread, so a failure in one thread does not overwrite the code another is about to read.
thread_local int lastError = 0;

int Fail(int code) {
    lastError = code;
    return -1;
}
// Call this straight after the failing call, since any library call in between may change errno.
int FailErrno() { return Fail(WsaErrorFromErrno(errno)); }

int SetIntOption(int handle, int level, int name, int value) {
    if (setsockopt(handle, level, name, &value, sizeof value) != 0) return FailErrno();
    return 0;
}
}  // namespace

// Only counts; the socket functions here do not look at the count.
int WsaStartup() { return ++startCount, 0; }
int WsaCleanup() {
    if (startCount > 0) --startCount;
    return 0;
}
int WsaStartCount() { return startCount; }
int WsaGetLastError() { return lastError; }

// Some errno values share a code, such as EPERM with EACCES and ENFILE with EMFILE, so the mapping
// cannot be reversed. A value not listed becomes kWsaEINVAL.
int WsaErrorFromErrno(int err) {
    switch (err) {
    case EINTR: return kWsaEINTR;
    case EBADF: return kWsaEBADF;
    case EACCES: return kWsaEACCES;
    case EPERM: return kWsaEACCES;
    case EFAULT: return kWsaEFAULT;
    case EINVAL: return kWsaEINVAL;
    case EMFILE: return kWsaEMFILE;
    case ENFILE: return kWsaEMFILE;
#if EAGAIN != EWOULDBLOCK
    // Where both names have the same value, as on Linux, a second case label would not compile.
    case EAGAIN:
#endif
    case EWOULDBLOCK: return kWsaEWOULDBLOCK;
    case EINPROGRESS: return kWsaEINPROGRESS;
    case EALREADY: return kWsaEALREADY;
    case ENOTSOCK: return kWsaENOTSOCK;
    case EMSGSIZE: return kWsaEMSGSIZE;
    case EPROTONOSUPPORT: return kWsaEPROTONOSUPPORT;
    case EAFNOSUPPORT: return kWsaEAFNOSUPPORT;
    case EADDRINUSE: return kWsaEADDRINUSE;
    case EADDRNOTAVAIL: return kWsaEADDRNOTAVAIL;
    case ENETDOWN: return kWsaENETDOWN;
    case ENETUNREACH: return kWsaENETUNREACH;
    case ENETRESET: return kWsaENETRESET;
    case ECONNABORTED: return kWsaECONNABORTED;
    case ECONNRESET: return kWsaECONNRESET;
    case ENOBUFS: return kWsaENOBUFS;
    case ENOMEM: return kWsaENOBUFS;
    case EISCONN: return kWsaEISCONN;
    case ENOTCONN: return kWsaENOTCONN;
    case EPIPE: return kWsaESHUTDOWN;
    case ESHUTDOWN: return kWsaESHUTDOWN;
    case ETIMEDOUT: return kWsaETIMEDOUT;
    case ECONNREFUSED: return kWsaECONNREFUSED;
    case EHOSTDOWN: return kWsaEHOSTDOWN;
    case EHOSTUNREACH: return kWsaEHOSTUNREACH;
    default: return kWsaEINVAL;
    }
}

int SockCreate() {
    int h = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (h < 0) return FailErrno();
    return h;
}

// Not repeated after EINTR: Linux has released the descriptor by then, and another thread may
// already have been given the same number.
int SockClose(int handle) { return close(handle) == 0 ? 0 : FailErrno(); }
// Ends the traffic both ways but keeps the handle, which still needs SockClose.
int SockShutdownBoth(int handle) { return shutdown(handle, SHUT_RDWR) == 0 ? 0 : FailErrno(); }

// The port must already be swapped: on a little-endian machine port 80 (0x0050) arrives as 20480
// (0x5000).
int SockConnect(int handle, uint32_t addressNetOrder, int portNetOrder) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = addressNetOrder;
    sa.sin_port = static_cast<in_port_t>(portNetOrder);
    for (;;) {
        if (connect(handle, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) return 0;
        if (errno != EINTR) return FailErrno();
        // An interrupted blocking connect goes on in the background; wait it out.
        pollfd p{handle, POLLOUT, 0};
        // Calling connect again would report that one is already under way, so this waits without
        // limit until the socket is writable and then takes the outcome from SO_ERROR.
        while (poll(&p, 1, -1) < 0 && errno == EINTR) {
        }
        int err = 0;
        socklen_t len = sizeof err;
        getsockopt(handle, SOL_SOCKET, SO_ERROR, &err, &len);
        if (err == 0) return 0;
        return Fail(WsaErrorFromErrno(err));
    }
}

// Returns 0 when connected at once, 1 while the connect is still going on and -1 on failure.
int SockConnectStart(int handle, uint32_t addressNetOrder, int portNetOrder) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = addressNetOrder;
    sa.sin_port = static_cast<in_port_t>(portNetOrder);
    int flags = fcntl(handle, F_GETFL, 0);
    if (flags < 0 || fcntl(handle, F_SETFL, flags | O_NONBLOCK) != 0) return FailErrno();
    int rc = connect(handle, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    // Saved now because the fcntl that restores the flags may change errno.
    int err = errno;
    // Only the connect itself had to be non-blocking; the handshake goes on after the old mode is
    // back.
    fcntl(handle, F_SETFL, flags);
    if (rc == 0) return 0;
    // An interrupted connect also goes on in the background.
    if (err == EINPROGRESS || err == EINTR) return 1;
    return Fail(WsaErrorFromErrno(err));
}

int SockConnectResult(int handle) {
    int err = 0;
    socklen_t len = sizeof err;
    // Reading SO_ERROR also clears it, so a failure is reported by one call only.
    if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return FailErrno();
    if (err != 0) return Fail(WsaErrorFromErrno(err));
    // A socket that is writable without an error may still not be connected.
    sockaddr_in peer{};
    socklen_t peerLength = sizeof peer;
    // While the handshake is still pending SO_ERROR is 0, but getpeername fails with ENOTCONN and
    // the result is -1.
    if (getpeername(handle, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) return FailErrno();
    return 0;
}

// Port 0 lets the system pick a free one, which SockLocalPort then tells.
int SockBindAny(int handle, int portNetOrder) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_ANY);
    sa.sin_port = static_cast<in_port_t>(portNetOrder);
    if (bind(handle, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) return FailErrno();
    return 0;
}

int SockListen(int handle, int backlog) { return listen(handle, backlog) == 0 ? 0 : FailErrno(); }

int SockAccept(int handle) {
    for (;;) {
        // The flag sets close-on-exec in the same step, leaving no moment in which a program
        // started by another thread could inherit the handle.
        int h = accept4(handle, nullptr, nullptr, SOCK_CLOEXEC);
        if (h >= 0) return h;
        if (errno != EINTR) return FailErrno();
    }
}

int SockSend(int handle, const char* buffer, int length) {
    // Without MSG_NOSIGNAL, sending to a closed connection would raise SIGPIPE and by default end
    // the process; with it the call fails and gives kWsaESHUTDOWN. Fewer bytes than asked may be
    // taken, so callers must look at the count.
    ssize_t n = send(handle, buffer, static_cast<size_t>(length), MSG_NOSIGNAL);
    if (n < 0) return FailErrno();
    return static_cast<int>(n);
}

// A full send buffer gives -1 with kWsaEWOULDBLOCK, even on a blocking socket.
int SockSendNoWait(int handle, const char* buffer, int length) {
    ssize_t n;
    while ((n = send(handle, buffer, static_cast<size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT)) < 0 && errno == EINTR) {
    }
    if (n < 0) return FailErrno();
    return static_cast<int>(n);
}

// For a length above zero, 0 means that the peer has closed, while no data yet gives -1 with
// kWsaEWOULDBLOCK. With peek the bytes stay queued for the next read.
int SockRecv(int handle, char* buffer, int length, bool peek) {
    // Readiness may come from urgent data alone: a read must not then block.
    ssize_t n = recv(handle, buffer, static_cast<size_t>(length), (peek ? MSG_PEEK : 0) | MSG_DONTWAIT);
    if (n < 0) return FailErrno();
    return static_cast<int>(n);
}

// Switched on with 0 seconds, closing drops unsent data and resets the connection.
int SockSetLinger(int handle, bool on, int seconds) {
    linger l{on ? 1 : 0, seconds};
    if (setsockopt(handle, SOL_SOCKET, SO_LINGER, &l, sizeof l) != 0) return FailErrno();
    return 0;
}
int SockSetKeepAlive(int handle, bool on) { return SetIntOption(handle, SOL_SOCKET, SO_KEEPALIVE, on); }
int SockSetNoDelay(int handle, bool on) { return SetIntOption(handle, IPPROTO_TCP, TCP_NODELAY, on); }
int SockSetReuseAddress(int handle, bool on) { return SetIntOption(handle, SOL_SOCKET, SO_REUSEADDR, on); }

int SockSetNonBlocking(int handle, bool on) {
    int flags = fcntl(handle, F_GETFL, 0);
    if (flags < 0) return FailErrno();
    // Changes one bit only, so the handle's other status flags survive.
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    if (fcntl(handle, F_SETFL, flags) != 0) return FailErrno();
    return 0;
}

int SockLocalPort(int handle) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (getsockname(handle, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return FailErrno();
    return sa.sin_port;
}

namespace {
short PollEvents(int flags) {
    short ev = 0;
    if (flags & kWaitRead) ev |= POLLIN;
    if (flags & kWaitWrite) ev |= POLLOUT;
    if (flags & kWaitException) ev |= POLLPRI;
    return ev;
}

// How select() would have counted one handle: a closed peer or a hang-up
// reads as readable, an error or urgent data as exceptional.
int CountReady(short revents, int flags, bool* read, bool* except) {
    bool r = (flags & kWaitRead) && (revents & (POLLIN | POLLHUP | POLLRDHUP | POLLERR));
    bool w = (flags & kWaitWrite) && (revents & (POLLOUT | POLLHUP | POLLERR));
    bool x = (flags & kWaitException) && (revents & (POLLPRI | POLLERR));
    if (read) *read = r;
    if (except) *except = x;
    // As with select, a handle counts once for each requested set it is ready in: readable and
    // writable together give 2.
    return (r ? 1 : 0) + (w ? 1 : 0) + (x ? 1 : 0);
}
}  // namespace

int SockWait(int handle, int timeoutMs, int flags) {
    // POLLRDHUP has to be asked for; POLLHUP, POLLERR and POLLNVAL are reported unasked.
    pollfd p{handle, static_cast<short>(PollEvents(flags) | POLLRDHUP), 0};
    int rc;
    while ((rc = poll(&p, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    if (rc < 0) return FailErrno();
    if (rc == 0) return 0;
    if (p.revents & POLLNVAL) return Fail(kWsaENOTSOCK);
    return CountReady(p.revents, flags, nullptr, nullptr);
}

// Both result arrays need room for count entries and are written only when poll succeeds.
int SockWaitMany(const int* handles, int count, int timeoutMs, bool* readyRead, bool* readyException) {
    std::vector<pollfd> fds(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) fds[i] = {handles[i], static_cast<short>(POLLIN | POLLPRI | POLLRDHUP), 0};
    int rc;
    while ((rc = poll(fds.data(), static_cast<nfds_t>(count), timeoutMs)) < 0 && errno == EINTR) {
    }
    if (rc < 0) return FailErrno();
    int total = 0;
    for (int i = 0; i < count; ++i) {
        readyRead[i] = readyException[i] = false;
        // An invalid handle is left as not ready and does not spoil the others, whereas SockWait
        // reports it as an error.
        if (fds[i].revents & POLLNVAL) continue;
        total += CountReady(fds[i].revents, kWaitRead | kWaitException, &readyRead[i], &readyException[i]);
    }
    return total;
}

// Also takes the short forms of inet_aton, such as "127.1" for 127.0.0.1. A failure does not touch
// the last error.
uint32_t InetAddr(const char* text) {
    in_addr a{};
    if (!text || inet_aton(text, &a) == 0) return kInaddrNone;
    return a.s_addr;
}

int ResolveHostName(const char* name, uint32_t* addressNetOrder) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type getaddrinfo lists each address once per type. Only the first entry is
    // used.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    int rc = getaddrinfo(name, nullptr, &hints, &res);
    if (rc != 0 || !res) {
        if (res) freeaddrinfo(res);
        // EAI_AGAIN is a temporary failure worth another try; the rest count as an unknown host.
        return Fail(rc == EAI_AGAIN ? kWsaTRY_AGAIN : kWsaHOST_NOT_FOUND);
    }
    *addressNetOrder = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(res);
    return 0;
}

int ServiceByName(const char* name) {
    // getservbyname is not thread-safe; getservbyname_r is.
    servent se{};
    servent* found = nullptr;
    char buf[1024];
    // s_port is already in network byte order, which is why the fallback ports below go through
    // htons.
    if (getservbyname_r(name, "tcp", &se, buf, sizeof buf, &found) == 0 && found) return found->s_port;
    static const struct {
        const char* name;
        int port;
    } fallback[] = {{"http", 80}, {"https", 443}, {"smtp", 25}, {"pop3", 110}};
    for (const auto& f : fallback)
        if (strcasecmp(f.name, name) == 0) return htons(static_cast<uint16_t>(f.port));
    return Fail(kWsaTYPE_NOT_FOUND);
}

int LocalHostName(char* buffer, int length) {
    if (gethostname(buffer, static_cast<size_t>(length)) != 0) return FailErrno();
    // A name cut to fit need not end in NUL, so one is forced; length must be at least 1.
    buffer[length - 1] = '\0';
    return 0;
}
