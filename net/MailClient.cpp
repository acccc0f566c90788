/*
 * Runs connecting, peeking, line reading and sending under a ReplyLimit made afresh for each call,
 * so silence is counted per operation. The limit decides whether a wait goes on, and AsReplyResult
 * folds a stopped or unconnected wait into -1. A lost connection during a line read ends in
 * Closed.
 */
#include "net/MailClient.h"

#include "platform/SocketLayer.h"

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
    // Yield runs before the flag is tested, so a Stop set during it ends this wait at once.
    if (client.yield) client.yield();
    if (client.abortFlag && *client.abortFlag) return false;
    time_t now = Clock();
    // A clock set back also ends the wait. With last at 100, 128 still waits and 129 does not.
    return now >= last && now - last < kReplySeconds;
}

int MailClient::ConnectBounded(const char* host, const char* service) {
    ReplyLimit limit(*this);
    return AsReplyResult(ConnectWithin(host, service, limit));
}

int MailClient::PeekSome(char* out, int room) {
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
        // The result can therefore be less than count.
        if (n == 0) return taken;
        taken += n;
    }
    return taken;
}

int MailClient::ReadReplyLine() {
    reply[0] = 0;
    ReplyLimit limit(*this);
    // One byte is held back for the NUL written at reply[length].
    int length = ReadLineWithin(reply, kReplySize - 1, limit);
    if (length == 0) return Closed();
    if (length < 0) {
        reply[0] = 0;
        return AsReplyResult(length);
    }
    reply[length] = 0;
    // A line longer than the buffer keeps its start; the rest is read and
    // dropped, so it cannot pass for the next reply.
    bool ended = reply[length - 1] == '\n';
    while (!ended) {
        char rest[256];
        int n = ReadLineWithin(rest, sizeof rest, limit);
        if (n == 0) return Closed();
        if (n < 0) {
            // Drops the start already kept, so a failed line leaves no partial reply.
            reply[0] = 0;
            return AsReplyResult(n);
        }
        ended = rest[n - 1] == '\n';
    }
    return length;
}

int MailClient::SendBytes(const char* data, size_t length) {
    ReplyLimit limit(*this);
    for (size_t sent = 0; sent < length;) {
        // 150000 bytes go out as 65536, 65536 and 18928.
        int piece = length - sent > 65536 ? 65536 : static_cast<int>(length - sent);
        int r = SendAllWithin(data + sent, piece, limit);
        if (r < 0) return AsReplyResult(r);
        sent += static_cast<size_t>(piece);
    }
    return static_cast<int>(length > 0x7fffffff ? 0x7fffffff : length);
}

int MailClient::Closed() {
    Close();
    // Replaces any partial line with the reason.
    std::strcpy(reply, "Connection closed by the mail server");
    return kClosed;
}
