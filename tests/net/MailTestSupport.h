// Line-by-line scripted mail servers and a clock the tests drive.
#pragma once

#include "net/MailClient.h"
#include "tests/net/NetTestSupport.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace mailtest {

// Reads the client's command lines on a scripted server's connection.
class LineReader {
public:
    explicit LineReader(nettest::ServerConnection& c) : connection(c) {}
    // The next line with its line end; "" when the client closed or nothing
    // came within 10 seconds.
    std::string Line();
    // Everything up to and including the line "." (an SMTP message).
    std::string Message();

private:
    nettest::ServerConnection& connection;
    std::string pending;
};

// A mail server's side of a whole dialogue: sends replies[0] (the greeting),
// then answers each command line (after DATA, the whole message up to its
// ".") with the next reply, noting what came in seen. The reply "close"
// closes the connection instead; one that begins "close:" sends the rest
// and then closes; "silent" answers nothing more but goes on noting what
// comes until the client closes.
nettest::ScriptedServer::Handler Dialogue(std::vector<std::string>& seen, std::vector<std::string> replies);

// A seconds clock that moves one second each time a client yields, so that a
// server that never answers runs out the time-out at once.
extern time_t mailNow;
time_t MailClock();
void UseMailClock(MailClient& client, int* yields = nullptr);
// Back to the real clock.
void ResetMailClock();

// A server that never stops: sends piece after piece (a gap apart) until the
// client closes, or for at most seconds (or until limit bytes have gone) so
// that a client that never lets go still comes to an end. What the client
// sends meanwhile is read and dropped. Returns the bytes sent; sent (when
// given) counts them as they go.
long SendWithoutEnd(nettest::ServerConnection& c, const std::string& piece, std::chrono::milliseconds gap,
                    std::atomic<long>* sent = nullptr, int seconds = 8, long limit = 64L << 20);

// A POP3 mailbox of short messages, each naming its number in its subject
// ("number n") and body ("body n"): the server greets, says "+OK" to all but
// STAT, which it answers with stat, and RETR, which it answers gap after the
// command. From RETR endlessFrom on (0: never) the message never ends: its
// lines drip 5 ms apart. The server gives up after 1000 RETRs.
struct MailboxScript {
    std::string stat = "+OK 3 120\r\n";
    std::chrono::milliseconds gap{0};
    long endlessFrom = 0;
    std::vector<long> retrieved;  // read it once the server has finished
    std::atomic<int> count{0};
    std::atomic<long> endlessBytes{0};
};
nettest::ScriptedServer::Handler Mailbox(MailboxScript& script);

// Watches a client's call the way the user meets it: how long the window
// went without a turn (the client's yields), how soon the call ended after
// the user stopped it (its abort flag, raised at the first yield at which
// stopWhen holds), and how much the process grew meanwhile.
class WindowWatch {
public:
    using Clock = std::chrono::steady_clock;
    WindowWatch(MailClient& client, std::function<bool()> stopWhen);
    // The call ended: nothing after this is counted.
    void Ended();
    double LongestGapSeconds() const { return longestGap; }
    bool Stopped() const { return stopped; }
    // From the stop to the end of the call.
    double SecondsAfterStop() const;
    // The most the resident size grew above what it was at the start.
    long GrowthBytes() const { return peakBytes - startBytes; }

    int abort = 0;

private:
    void Turn();
    std::function<bool()> stopWhen;
    Clock::time_point last, stoppedAt, endedAt;
    double longestGap = 0;
    bool stopped = false;
    long startBytes, peakBytes;
};

// The process's resident size in bytes.
long ResidentBytes();

}  // namespace mailtest
