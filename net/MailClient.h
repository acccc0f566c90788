// What the POP3 and SMTP clients share: a connection to a mail server whose
// replies are read line by line and whose waits are bounded. A wait polls in
// short slices and lets the window run between them, ends when the abort flag
// is set, and gives up when the server has sent nothing for kReplySeconds.
#pragma once

#include "net/ClientSocket.h"
#include "net/WaitLimit.h"

#include <ctime>
#include <functional>
#include <string>

class MailClient : public ClientSocket {
public:
    // The longest silence of the server within one reply.
    static constexpr int kReplySeconds = 29;
    static constexpr int kReplySize = 1024;

    ~MailClient() override;

    // The last reply line as received (with its line end), "" after a wait
    // that brought none.
    const char* GetReply() const { return reply; }

    // Lets the user interface run while a wait finds nothing; may be empty.
    std::function<void()> yield;
    // A nonzero value ends every wait as a time-out (the Stop command).
    const int* abortFlag = nullptr;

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
    // -1 on a time-out, kClosed when the peer closed before the line ended,
    // another negative number for an error. reply is empty before the wait.
    int ReadReplyLine();
    // Sends every byte within the time-outs: length, or a negative result.
    int SendBytes(const char* data, size_t length);
    int SendText(const std::string& text) { return SendBytes(text.data(), text.size()); }
    // Closes the connection and says why in reply; returns kClosed.
    int Closed();

    // A reply that ended with the connection: never a success.
    static constexpr int kClosed = -10054;  // connection reset

    char reply[kReplySize];

private:
    // The server's silence, counted from the last byte it moved, ends the
    // wait after kReplySeconds; between steps the window runs.
    class ReplyLimit : public WaitLimit {
    public:
        explicit ReplyLimit(MailClient& c) : client(c), last(Clock()) {}
        bool KeepWaiting() override;
        void Moved() override { last = Clock(); }

    private:
        MailClient& client;
        time_t last;
    };
};
