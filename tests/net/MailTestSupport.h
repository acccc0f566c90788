// Line-by-line scripted mail servers and a clock the tests drive.
#pragma once

#include "net/MailClient.h"
#include "tests/net/NetTestSupport.h"

#include <ctime>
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

}  // namespace mailtest
