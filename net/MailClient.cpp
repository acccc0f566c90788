/*
 * Runs the bounded connect, read and send steps of a mail exchange. Each step builds a ReplyLimit
 * for its socket waits, and the loops call Interrupted between pieces, so the window runs and a
 * stop flag is noticed even while bytes keep moving. ReadReplyLine looks at queued bytes first and
 * consumes only up to the line feed, which keeps the next reply intact on the connection.
 */
#include "net/MailClient.h"

#include "platform/SocketLayer.h"

#include <cstdio>
#include <cstring>

namespace {
time_t SystemClock() { return time(nullptr); }

// The bounded socket waits say "stopped" or "not connected" where a mail
// reply says -1: nothing came in time.
int AsReplyResult(int r) { return r == Socket::kStopped || r == -kWsaENOTCONN ? -1 : r; }
}  // namespace

MailClient::ClockFunction MailClient::Clock = SystemClock;

MailClient::MailClient() : ClientSocket(0, '\n') { reply[0] = 0; }

MailClient::~MailClient() = default;

bool MailClient::ReplyLimit::KeepWaiting() {
    client.YieldNow();
    if (client.Stopped()) return false;
    time_t now = Clock();
    if (deadline && now >= deadline) return false;
    // A clock set back to before last ends the wait too, as the silence can no longer be measured.
    // With last at 100, waiting goes on at 128 and ends at 129.
    return now >= last && now - last < kReplySeconds;
}

void MailClient::YieldNow() {
    lastYield = std::chrono::steady_clock::now();
    if (yield) yield();
}

bool MailClient::Stopped() const { return (abortFlag && *abortFlag) || (cancelFlag && *cancelFlag); }

bool MailClient::Interrupted() {
    if (std::chrono::steady_clock::now() - lastYield >= kBusyYield) YieldNow();
    // The flags are read after the yield, so a stop set while the window ran takes effect at once.
    return Stopped();
}

int MailClient::ConnectBounded(const char* host, const char* service) {
    ReplyLimit limit(*this);
    return AsReplyResult(ConnectWithin(host, service, limit));
}

int MailClient::PeekSome(char* out, int room) {
    if (Interrupted()) {
        reply[0] = 0;
        return -1;
    }
    ReplyLimit limit(*this);
    int r = WaitWithin(kWaitRead, limit);
    if (r < 0) return AsReplyResult(r);
    return Peek(out, room);
}

int MailClient::Consume(char* out, int count) {
    int taken = 0;
    while (taken < count) {
        int n = Receive(out + taken, count - taken);
        if (n < 0) return n;
        // The peer closed early: the short count tells the caller, which compares it with what it
        // asked for.
        if (n == 0) return taken;
        taken += n;
    }
    return taken;
}

int MailClient::ReadReplyLine(time_t deadline) {
    reply[0] = 0;
    ReplyLimit limit(*this, deadline);
    int length = 0;
    for (;;) {
        // A server that trickles bytes restarts the silence limit with each one, so the overall
        // deadline is tested on every pass as well.
        if (Interrupted() || (deadline && Clock() >= deadline)) {
            reply[0] = 0;
            return -1;
        }
        int ready = WaitWithin(kWaitRead, limit);
        if (ready < 0) {
            reply[0] = 0;
            return AsReplyResult(ready);
        }
        // Look first, then take no more than the line: the rest stays queued
        // for the next reply.
        char* at = reply + length;
        // One byte stays free for the NUL: with length at 1000, at most 23 more bytes are looked
        // at.
        int seen = Peek(at, kReplySize - 1 - length);
        if (seen == 0) return Closed();
        if (seen < 0) {
            reply[0] = 0;
            return seen;
        }
        const char* lf = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(seen)));
        int take = lf ? static_cast<int>(lf - at) + 1 : seen;
        int got = Consume(at, take);
        if (got < 0) {
            reply[0] = 0;
            return got;
        }
        if (got < take) return Closed();
        length += got;
        limit.Moved();
        if (lf) {
            reply[length] = 0;
            return length;
        }
        // Reading on to find the end of such a line would let a server that
        // never sends one hold the exchange for ever; out of step, the
        // connection is of no more use.
        if (length >= kReplySize - 1) {
            Close();
            std::snprintf(reply, sizeof reply, "Reply line too long: more than %d bytes", kReplySize - 1);
            return kLineTooLong;
        }
    }
}

int MailClient::SendBytes(const char* data, size_t length) {
    ReplyLimit limit(*this);
    for (size_t sent = 0; sent < length;) {
        if (Interrupted()) {
            reply[0] = 0;
            return -1;
        }
        // Small pieces let Interrupted run during a long body: 150000 bytes go out as 65536, 65536
        // and 18928.
        int piece = length - sent > 65536 ? 65536 : static_cast<int>(length - sent);
        int r = SendAllWithin(data + sent, piece, limit);
        if (r < 0) return AsReplyResult(r);
        sent += static_cast<size_t>(piece);
    }
    return static_cast<int>(length > 0x7fffffff ? 0x7fffffff : length);
}

int MailClient::Closed() {
    Close();
    std::strcpy(reply, "Connection closed by the mail server");
    return kClosed;
}
