/*
 * Plays a mail server's side of a conversation from a list of replies and lets tests run mail
 * time-outs without waiting. Dialogue reads commands through a LineReader and notes them in the
 * caller's vector, whose last entry also decides whether a line or a whole message comes next. The
 * mail clock is a global that moves only when a client yields or a test sets it.
 */
#include "tests/net/MailTestSupport.h"

#include <poll.h>
#include <sys/socket.h>

namespace mailtest {

// Bytes past the line feed stay in pending for the next call. An unfinished line is not returned
// when the client closes.
std::string LineReader::Line() {
    for (;;) {
        size_t lf = pending.find('\n');
        if (lf != std::string::npos) {
            std::string line = pending.substr(0, lf + 1);
            pending.erase(0, lf + 1);
            return line;
        }
        pollfd p{connection.fd, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) return "";
        char buf[4096];
        ssize_t n = recv(connection.fd, buf, sizeof buf, 0);
        if (n <= 0) return "";
        pending.append(buf, static_cast<size_t>(n));
    }
}

std::string LineReader::Message() {
    std::string text;
    for (;;) {
        std::string line = Line();
        if (line.empty()) return text;
        text += line;
        if (line == ".\r\n") return text;
    }
}

// seen is held by reference and must outlive the handler; replies are copied.
nettest::ScriptedServer::Handler Dialogue(std::vector<std::string>& seen, std::vector<std::string> replies) {
    return [&seen, replies](nettest::ServerConnection& c) {
        LineReader r(c);
        c.Send(replies[0]);
        for (size_t i = 1; i < replies.size(); ++i) {
            bool silent = replies[i] == "silent";
            // Runs once for an ordinary reply; for "silent" it loops until Line or Message returns
            // nothing.
            do {
                std::string line = seen.empty() || seen.back() != "DATA\r\n" ? r.Line() : r.Message();
                if (line.empty()) return;
                seen.push_back(line);
            } while (silent);
            if (replies[i] == "close") return;
            if (replies[i].rfind("close:", 0) == 0) {
                c.Send(replies[i].substr(6));
                return;
            }
            c.Send(replies[i]);
        }
        c.WaitClosed();
    };
}

time_t mailNow = 1000000000;
time_t MailClock() { return mailNow; }

void UseMailClock(MailClient& client, int* yields) {
    MailClient::Clock = MailClock;
    client.yield = [yields] {
        ++mailNow;
        if (yields) ++*yields;
    };
}

void ResetMailClock() { MailClient::Clock = [] { return time(nullptr); }; }

}  // namespace mailtest
