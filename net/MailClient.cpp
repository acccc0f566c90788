#include "net/MailClient.h"

#include "platform/SocketLayer.h"

#include <cstring>

namespace {
// One poll slice: short enough for the window to stay live, long enough
// not to spin.
constexpr int kSliceMicroseconds = 100000;
time_t SystemClock() { return time(nullptr); }
}  // namespace

MailClient::ClockFunction MailClient::Clock = SystemClock;

// Non-blocking once connected: a server that stops reading must not hold a
// send for ever; every wait below is bounded instead.
MailClient::MailClient() : ClientSocket(1, '\n') { reply[0] = 0; }

MailClient::~MailClient() = default;

int MailClient::AwaitReady(int flags) {
    if (!IsConnected()) return -1;
    time_t start = Clock();
    for (;;) {
        int r = Wait(0, kSliceMicroseconds, flags);
        if (r > 0) return 1;
        if (r < 0) return -WsaGetLastError();
        if (yield) yield();
        if ((abortFlag && *abortFlag) || !IsConnected()) return -1;
        time_t now = Clock();
        if (now - start >= kReplySeconds || now < start) return -1;
    }
}

int MailClient::AwaitReadable() { return AwaitReady(kWaitRead | kWaitException); }

int MailClient::PeekSome(char* out, int room) {
    for (;;) {
        int r = AwaitReadable();
        if (r < 0) return r;
        int n = Peek(out, room);
        if (n > 0 || n < 0) return n;
        // Readable, yet nothing to peek: closed, unless the readiness was
        // spurious (a would-block on the non-blocking socket).
        char probe;
        int p = SockRecv(handle, &probe, 1, true);
        if (p == 0) return 0;
        if (p < 0 && WsaGetLastError() != kWsaEWOULDBLOCK) return -WsaGetLastError();
    }
}

int MailClient::Consume(char* out, int count) {
    int taken = 0;
    while (taken < count) {
        int n = Receive(out + taken, count - taken);
        if (n < 0) return n;
        if (n == 0) return taken;
        taken += n;
    }
    return taken;
}

int MailClient::ReadReplyLine() {
    reply[0] = 0;
    int length = 0;
    bool ended = false;
    while (!ended) {
        // A line longer than the buffer keeps its start; the rest is read
        // and dropped, so it cannot pass for the next reply.
        char scratch[256];
        bool full = length >= kReplySize - 1;
        char* into = full ? scratch : reply + length;
        int room = full ? static_cast<int>(sizeof scratch) : kReplySize - 1 - length;
        int n = PeekSome(into, room);
        if (n < 0) {
            reply[0] = 0;
            return n;
        }
        if (n == 0) return Closed();
        const char* end = static_cast<const char*>(std::memchr(into, '\n', static_cast<size_t>(n)));
        int take = end ? static_cast<int>(end - into) + 1 : n;
        int got = Consume(into, take);
        if (got < 0) {
            reply[0] = 0;
            return got;
        }
        if (got < take) return Closed();
        if (!full) {
            length += got;
            reply[length] = 0;
        }
        ended = end != nullptr;
    }
    return length;
}

int MailClient::SendBytes(const char* data, size_t length) {
    size_t sent = 0;
    while (sent < length) {
        if (!IsConnected()) return -1;
        size_t piece = length - sent > 65536 ? 65536 : length - sent;
        int n = SockSend(handle, data + sent, static_cast<int>(piece));
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        int err = n < 0 ? WsaGetLastError() : kWsaEWOULDBLOCK;
        if (err != kWsaEWOULDBLOCK && err != kWsaEINTR) return -err;
        int r = AwaitReady(kWaitWrite);
        if (r < 0) return r;
    }
    return static_cast<int>(length > 0x7fffffff ? 0x7fffffff : length);
}

int MailClient::Closed() {
    Close();
    std::strcpy(reply, "Connection closed by the mail server");
    return kClosed;
}
