// What the POP3 and SMTP clients share: a connection to a mail server whose
// replies are read line by line and whose waits are bounded. A wait polls in
// short slices and lets the window run between them, ends when the abort flag
// is set, and gives up when the server has sent nothing for kReplySeconds.
// A server that keeps sending is no better: every read and send loop lets the
// window run now and then and ends on the abort flag, a reply line has a
// length limit and a reply an overall time limit.
#pragma once

#include "net/ClientSocket.h"
#include "net/WaitLimit.h"

#include <chrono>
#include <ctime>
#include <functional>
#include <string>

class MailClient : public ClientSocket {
public:
    // The longest silence of the server within one reply.
    static constexpr int kReplySeconds = 29;
    // The longest time one whole reply may take, however the server
    // spreads its bytes.
    static constexpr int kReplyTotalSeconds = 60;
    static constexpr int kReplySize = 1024;
    // A reply line longer than kReplySize - 1 bytes: the connection is closed.
    static constexpr int kLineTooLong = -10040;  // message too long

    ~MailClient() override;

    // The last reply line as received (with its line end), "" after a wait
    // that brought none.
    const char* GetReply() const { return reply; }

    // Lets the user interface run while a wait finds nothing, and now and
    // then while bytes keep moving; may be empty.
    std::function<void()> yield;
    // A nonzero value ends every wait, read and send as a time-out (the Stop
    // command); so does a true cancel (the user's cancel of this one
    // exchange).
    const int* abortFlag = nullptr;
    const bool* cancelFlag = nullptr;

    // Seconds clock behind the time-outs; tests replace it.
    using ClockFunction = time_t (*)();
    static ClockFunction Clock;

protected:
    MailClient();

    // ClientSocket's Connect within the reply time-out: the handle, -1 on a
    // time-out or an abort, minus the error code when it failed.
    int ConnectBounded(const char* host, const char* service);
    // Bytes now readable, copied to out (at most room) but left queued: the
    // count, 0 when the peer closed, -1 on a time-out, an abort or an
    // unconnected socket, another negative number for an error.
    int PeekSome(char* out, int room);
    // Takes count bytes that PeekSome showed off the connection.
    int Consume(char* out, int count);
    // One line into reply, NUL-terminated after its line end: the byte count,
    // -1 on a time-out, an abort or once the deadline (Clock time, 0 for
    // none) has passed, kClosed when the peer closed before the line ended,
    // kLineTooLong, another negative number for an error. reply is empty
    // before the wait and after a failure other than kClosed or kLineTooLong.
    int ReadReplyLine(time_t deadline);
    // The deadline of a reply whose reading starts now.
    static time_t ReplyDeadline() { return Clock() + kReplyTotalSeconds; }
    // Between two steps of a loop that is moving bytes: lets the window run
    // when it has not for a while, and says whether the user stopped.
    bool Interrupted();
    // Sends every byte within the time-outs: length, or a negative result.
    int SendBytes(const char* data, size_t length);
    int SendText(const std::string& text) { return SendBytes(text.data(), text.size()); }
    // Closes the connection and says why in reply; returns kClosed.
    int Closed();

    // A reply that ended with the connection: never a success.
    static constexpr int kClosed = -10054;  // connection reset

    char reply[kReplySize];

private:
    void YieldNow();
    bool Stopped() const;

    // While bytes keep coming the waits never find nothing, so the window
    // gets its turn by the clock instead.
    static constexpr std::chrono::milliseconds kBusyYield{200};
    std::chrono::steady_clock::time_point lastYield = std::chrono::steady_clock::now();

    // The server's silence, counted from the last byte it moved, ends the
    // wait after kReplySeconds; between steps the window runs.
    class ReplyLimit : public WaitLimit {
    public:
        explicit ReplyLimit(MailClient& c, time_t end = 0) : client(c), last(Clock()), deadline(end) {}
        bool KeepWaiting() override;
        void Moved() override { last = Clock(); }

    private:
        MailClient& client;
        time_t last;
        time_t deadline;
    };
};
