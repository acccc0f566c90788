#include "net/Socket.h"

#include "net/WaitLimit.h"
#include "platform/SocketLayer.h"

#include <cctype>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace {
int liveSockets = 0;
char localHostName[256];
constexpr int kReadAheadSize = 65536;
}  // namespace

// Rounding up keeps a tiny wait from turning into no wait at all: 0 s and 1 us give 1 ms, 2 s and
// 1500 us give 2002 ms. The sum is made in long long so that large values reach the cap instead of
// overflowing.
int WaitMilliseconds(int seconds, int microseconds) {
    if (seconds < 0) return -1;
    long long ms = static_cast<long long>(seconds) * 1000 + (microseconds + 999) / 1000;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

Socket::Socket(int opts, char stop, int k) : options(opts), kind(k), stopByte(stop) {
    if (liveSockets == 0) WsaStartup();
    ++liveSockets;
}

// A derived class's part is already destroyed here, so only this class's Close can run. It has to
// come before WsaCleanup, which ends the socket layer.
Socket::~Socket() {
    Socket::Close();
    delete[] readAhead;
    if (--liveSockets == 0) WsaCleanup();
}

int Socket::LiveCount() { return liveSockets; }

// May be called repeatedly. The buffer is emptied even without a handle, so bytes of an old
// connection can't show up in the next one.
int Socket::Close() {
    if (handle != -1) {
        SockShutdownBoth(handle);
        SockClose(handle);
        handle = -1;
        connected = 0;
    }
    DiscardBuffer();
    return 1;
}

void Socket::DropUnsentOnClose() {
    if (handle != -1) SockSetLinger(handle, true, 0);
}

// Close comes first: it releases a handle still held and clears connected, which is set again
// below.
void Socket::Adopt(int newHandle, int newPort) {
    Close();
    handle = newHandle;
    port = newPort;
    connected = 1;
}

void Socket::DiscardBuffer() { bufferStart = bufferEnd = 0; }

// One recv, repeated while a signal interrupts it: the byte count, 0 when
// the peer has closed, or minus the error code.
int Socket::RecvOnce(char* buffer, int length, bool peek) {
    int n;
    while ((n = SockRecv(handle, buffer, length, peek)) < 0 && WsaGetLastError() == kWsaEINTR) {
    }
    return n < 0 ? -WsaGetLastError() : n;
}

// One recv into the read-ahead; results as RecvOnce.
int Socket::Fill() {
    // Allocated at the first read, so a socket that never reads doesn't pay for it. Callers must
    // have used up the buffer, because new bytes are stored from its start.
    if (!readAhead) readAhead = new char[kReadAheadSize];
    int n = RecvOnce(readAhead, kReadAheadSize, false);
    if (n > 0) {
        bufferStart = 0;
        bufferEnd = n;
    }
    return n;
}

// Large reads go straight into the caller's buffer to save a copy, but only when nothing is
// buffered, or newer bytes would overtake older ones. Both a closed peer and "nothing there yet"
// give 0, so a caller that must tell them apart waits for readiness first.
int Socket::Receive(char* buffer, int length) {
    if (length >= kReadAheadSize && Buffered() == 0) {
        int n = RecvOnce(buffer, length, false);
        return n == -kWsaEWOULDBLOCK ? 0 : n;
    }
    const char* data;
    int n = ReceiveInPlace(&data, length);
    if (n > 0) std::memcpy(buffer, data, static_cast<size_t>(n));
    return n;
}

// The pointer holds only until the next read that refills the buffer, or until the socket is
// destroyed. With 100 bytes buffered and a length of 30, 30 are handed out and 70 stay.
int Socket::ReceiveInPlace(const char** data, int length) {
    if (length <= 0) return 0;
    if (Buffered() == 0) {
        int n = Fill();
        if (n <= 0) return n == -kWsaEWOULDBLOCK ? 0 : n;
    }
    int n = Buffered() < length ? Buffered() : length;
    *data = readAhead + bufferStart;
    bufferStart += n;
    return n;
}

// Buffered bytes are shown alone, even when fewer than length, without asking the kernel for more.
int Socket::Peek(char* buffer, int length) {
    if (length <= 0) return 0;
    if (Buffered() > 0) {
        int n = Buffered() < length ? Buffered() : length;
        std::memcpy(buffer, readAhead + bufferStart, static_cast<size_t>(n));
        return n;
    }
    int n = RecvOnce(buffer, length, true);
    return n == -kWsaEWOULDBLOCK ? 0 : n;
}

// Waits without limit after a partial send as well as when the connection takes nothing, then goes
// on from the first unsent byte.
int Socket::SendAll(const char* buffer, int length) {
    int sent = 0;
    for (;;) {
        int n = SockSend(handle, buffer + sent, length - sent);
        if (n >= 0) {
            sent += n;
            if (sent >= length) return sent;
        } else {
            int err = WsaGetLastError();
            if (err != kWsaEWOULDBLOCK && err != kWsaEINTR) return -err;
        }
        if (WaitWritable(-1, 0) < 0) return -WsaGetLastError();
    }
}

// The stop byte is stored and counted, and no NUL is added. A full buffer ends the read too, so
// the caller must look at the last byte to know whether the line is complete.
int Socket::ReadLine(char* buffer, int length) {
    int stored = 0;
    while (stored < length) {
        if (Buffered() == 0) {
            int n = Fill();
            if (n == -kWsaEWOULDBLOCK) {
                if (WaitReadable(-1, 0) < 0) return -WsaGetLastError();
                continue;
            }
            if (n <= 0) return n;
        }
        char c = readAhead[bufferStart++];
        buffer[stored++] = c;
        if (c == stopByte) break;
    }
    return stored;
}

int Socket::Wait(int seconds, int microseconds, int flags) {
    if (!connected || handle == -1) return 0;
    // Bytes already read ahead are ready without asking the kernel.
    if ((flags & kWaitRead) && Buffered() > 0) return 1;
    return SockWait(handle, WaitMilliseconds(seconds, microseconds), flags);
}

int Socket::Poll(int seconds, int microseconds) { return Wait(seconds, microseconds, kWaitRead | kWaitException); }
int Socket::WaitReadable(int seconds, int microseconds) { return Wait(seconds, microseconds, kWaitRead); }
int Socket::WaitWritable(int seconds, int microseconds) { return Wait(seconds, microseconds, kWaitWrite); }
int Socket::WaitException(int seconds, int microseconds) { return Wait(seconds, microseconds, kWaitException); }

int Socket::SendSome(const char* buffer, int length) {
    if (length <= 0) return 0;
    int n = SockSendNoWait(handle, buffer, length);
    if (n >= 0) return n;
    int err = WsaGetLastError();
    return err == kWsaEWOULDBLOCK ? 0 : -err;
}

int Socket::WaitWithin(int flags, WaitLimit& limit) {
    static_assert(kStopped == -kWsaETIMEDOUT);
    // Wait takes microseconds: a step of 50 ms becomes 50000 here and 50 ms again in
    // WaitMilliseconds.
    const int step = limit.stepMilliseconds * 1000;
    for (;;) {
        // A closed socket would report "not ready" at once, for ever.
        if (!IsConnected()) return -kWsaENOTCONN;
        int ready = (flags & kWaitWrite) ? WaitWritable(0, step) : Poll(0, step);
        if (ready > 0) return ready;
        if (ready < 0) {
            int err = WsaGetLastError();
            // A missing error code must still give a negative result, since the callers test for <
            // 0 and would take 0 as ready.
            return err > 0 ? -err : -kWsaENOTSOCK;
        }
        if (!limit.KeepWaiting()) return kStopped;
    }
}

// Sends first and waits only when nothing was taken. Each advance is reported to limit through
// Moved.
int Socket::SendAllWithin(const char* buffer, int length, WaitLimit& limit) {
    int sent = 0;
    while (sent < length) {
        int n = SendSome(buffer + sent, length - sent);
        if (n < 0) return n;
        if (n > 0) {
            sent += n;
            limit.Moved();
            continue;
        }
        int ready = WaitWithin(kWaitWrite, limit);
        if (ready < 0) return ready;
    }
    return sent;
}

// Uses the virtual Peek and Receive instead of the buffer itself, so it also works for a class
// that overrides them. If Peek shows "OK\r\nNE" and the stop byte is '\n', take is 4 and "NE"
// stays for the next call.
int Socket::ReadLineWithin(char* buffer, int length, WaitLimit& limit) {
    int stored = 0;
    while (stored < length) {
        int ready = WaitWithin(kWaitRead, limit);
        if (ready < 0) return ready;
        // Look first, then take no more than the line: the rest stays queued
        // for the next read.
        char* at = buffer + stored;
        int seen = Peek(at, length - stored);
        if (seen <= 0) return seen;
        const void* stop = std::memchr(at, stopByte, static_cast<size_t>(seen));
        int take = stop ? static_cast<int>(static_cast<const char*>(stop) - at) + 1 : seen;
        int got = Receive(at, take);
        if (got <= 0) return got;
        stored += got;
        limit.Moved();
        // Receive may return fewer bytes than asked for, so the stop byte is looked for again in
        // what really came.
        if (std::memchr(at, stopByte, static_cast<size_t>(got))) break;
    }
    return stored;
}

int Socket::WaitConnected(int seconds) {
    int rc = WaitWritable(seconds, 0);
    if (rc > 0) connected = 1;
    if (rc < 0) return -1;
    return connected;
}

int ServiceToPort(const char* text) {
    if (!text || !*text) return -1;
    if (std::isdigit(static_cast<unsigned char>(text[0]))) {
        long value = 0;
        for (const char* p = text; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
            value = value * 10 + (*p - '0');
            if (value > 65535) return -1;
        }
        // Swaps the two bytes into network order for a little-endian machine: 80 is 0x0050 and
        // becomes 0x5000, or 20480.
        return static_cast<int>(((value & 0xFF) << 8) | ((value >> 8) & 0xFF));
    }
    return ServiceByName(text);
}

namespace {
// A dotted address as it stands, kInaddrNone for a name to look up.
uint32_t LiteralAddress(const char* text) {
    // Names such as "3com.example" begin with a digit too.
    return std::isdigit(static_cast<unsigned char>(text[0])) ? InetAddr(text) : kInaddrNone;
}
}  // namespace

uint32_t HostToAddress(const char* text) {
    if (!text || !*text) return kInaddrNone;
    if (uint32_t a = LiteralAddress(text); a != kInaddrNone) return a;
    uint32_t address = kInaddrNone;
    if (ResolveHostName(text, &address) != 0) return kInaddrNone;
    return address;
}

HostResolver HostLookup = ResolveHostName;

namespace {
// One look-up, shared by the thread that does it and the wait for it: a
// wait that gives up leaves the rest to the thread.
struct PendingLookup {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    int error = 0;
    uint32_t address = kInaddrNone;
};
}  // namespace

int HostToAddressWithin(const char* text, uint32_t* address, WaitLimit& limit) {
    *address = kInaddrNone;
    if (!text || !*text) return -kWsaHOST_NOT_FOUND;
    if ((*address = LiteralAddress(text)) != kInaddrNone) return 0;
    auto lookup = std::make_shared<PendingLookup>();
    HostResolver resolve = HostLookup ? HostLookup : ResolveHostName;
    try {
        std::thread([lookup, resolve, name = std::string(text)] {
            uint32_t a = kInaddrNone;
            int error = resolve(name.c_str(), &a) != 0 ? WsaGetLastError() : 0;
            std::lock_guard<std::mutex> hold(lookup->mutex);
            lookup->error = error ? error : a == kInaddrNone ? kWsaHOST_NOT_FOUND : 0;
            lookup->address = a;
            lookup->done = true;
            lookup->finished.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the look-up waits as it always could.
        *address = HostToAddress(text);
        return *address == kInaddrNone ? -kWsaHOST_NOT_FOUND : 0;
    }
    const auto step = std::chrono::milliseconds(limit.stepMilliseconds);
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(lookup->mutex);
            if (lookup->finished.wait_for(hold, step, [&] { return lookup->done; })) {
                if (lookup->error) return -(lookup->error > 0 ? lookup->error : kWsaHOST_NOT_FOUND);
                *address = lookup->address;
                return 0;
            }
        }
        if (!limit.KeepWaiting()) return Socket::kStopped;
    }
}

// The result points to one static buffer that the next call writes again; callers must not free
// it.
const char* GetLocalHostName() {
    if (LocalHostName(localHostName, sizeof localHostName) != 0) std::strcpy(localHostName, "localhost");
    return localHostName;
}
