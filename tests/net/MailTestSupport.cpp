/*
 * Plays the server side of SMTP and POP3 talks on a ScriptedServer connection, and drives or
 * measures the client at the other end. The handlers from Dialogue and Mailbox run on the server's
 * threads, read commands through a LineReader and write into objects the test lends them by
 * reference. UseMailClock and WindowWatch work through the client's yield hook; each replaces it,
 * so the later one wins.
 */
#include "tests/net/MailTestSupport.h"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mailtest {

// Bytes past the line feed stay in pending, so two commands that arrive together come out in two
// calls. The 10 seconds start afresh with each piece received.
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

// A message cut short comes back without its dot line.
std::string LineReader::Message() {
    std::string text;
    for (;;) {
        std::string line = Line();
        if (line.empty()) return text;
        text += line;
        if (line == ".\r\n") return text;
    }
}

// The handler copies replies but only refers to seen, which must outlive it; replies needs at
// least the greeting.
nettest::ScriptedServer::Handler Dialogue(std::vector<std::string>& seen, std::vector<std::string> replies) {
    return [&seen, replies](nettest::ServerConnection& c) {
        LineReader r(c);
        c.Send(replies[0]);
        for (size_t i = 1; i < replies.size(); ++i) {
            bool silent = replies[i] == "silent";
            do {
                // The last entry in seen decides: "DATA" makes the next read a whole message, and
                // that message, once noted, switches back to single lines.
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

// Clock is shared by all clients until ResetMailClock, while yield belongs to this one.
void UseMailClock(MailClient& client, int* yields) {
    MailClient::Clock = MailClock;
    client.yield = [yields] {
        ++mailNow;
        if (yields) ++*yields;
    };
}

void ResetMailClock() { MailClient::Clock = [] { return time(nullptr); }; }

long SendWithoutEnd(nettest::ServerConnection& c, const std::string& piece, std::chrono::milliseconds gap,
                    std::atomic<long>* sent, int seconds, long limit) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    long total = 0;
    while (total < limit && std::chrono::steady_clock::now() < end) {
        // Waiting at most 100 ms brings the loop back to its deadline even when the client reads
        // nothing.
        pollfd p{c.fd, POLLIN | POLLOUT, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        if (p.revents & (POLLERR | POLLHUP)) break;
        if (p.revents & POLLIN) {
            char buf[4096];
            if (recv(c.fd, buf, sizeof buf, MSG_DONTWAIT) == 0) break;
        }
        if (!(p.revents & POLLOUT)) continue;
        ssize_t n = send(c.fd, piece.data(), piece.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) continue;
            break;
        }
        total += n;
        if (sent) *sent = total;
        if (gap.count() > 0) std::this_thread::sleep_for(gap);
    }
    return total;
}

nettest::ScriptedServer::Handler Mailbox(MailboxScript& script) {
    return [&script](nettest::ServerConnection& c) {
        LineReader r(c);
        c.Send("+OK ready\r\n");
        for (std::string line; !(line = r.Line()).empty();) {
            if (line.rfind("STAT", 0) == 0) {
                c.Send(script.stat);
            } else if (line.rfind("RETR ", 0) == 0) {
                // count holds the RETRs taken so far, so number 1001 ends the connection
                // unanswered.
                if (script.count >= 1000) return;
                long n = std::atol(line.c_str() + 5);
                script.retrieved.push_back(n);
                std::this_thread::sleep_for(script.gap);
                ++script.count;
                if (script.endlessFrom && n >= script.endlessFrom) {
                    c.Send("+OK 100 octets\r\nSubject: endless\r\n\r\n");
                    SendWithoutEnd(c, "a line of a message that never ends\r\n", std::chrono::milliseconds(5),
                                   &script.endlessBytes);
                    return;
                }
                c.Send("+OK 40 octets\r\nSubject: number " + std::to_string(n) + "\r\n\r\nbody " +
                       std::to_string(n) + "\r\n.\r\n");
            } else {
                c.Send("+OK\r\n");
            }
        }
    };
}

long ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    // statm counts in pages: 2500 resident pages of 4096 bytes make 10240000.
    return resident * sysconf(_SC_PAGESIZE);
}

// The client keeps pointers to this object, so it must stay in place while the client can still
// yield or read its abort flag.
WindowWatch::WindowWatch(MailClient& client, std::function<bool()> when)
    : stopWhen(std::move(when)), last(Clock::now()), startBytes(ResidentBytes()), peakBytes(startBytes) {
    client.yield = [this] { Turn(); };
    client.abortFlag = &abort;
}

void WindowWatch::Turn() {
    if (endedAt != Clock::time_point()) return;
    auto now = Clock::now();
    double gap = std::chrono::duration<double>(now - last).count();
    if (gap > longestGap) longestGap = gap;
    last = now;
    long bytes = ResidentBytes();
    if (bytes > peakBytes) peakBytes = bytes;
    if (!stopped && stopWhen && stopWhen()) {
        stopped = true;
        stoppedAt = now;
        abort = 1;
    }
}

void WindowWatch::Ended() {
    // Counts the stretch since the last yield; this must precede setting endedAt, after which Turn
    // does nothing.
    Turn();
    endedAt = Clock::now();
}

// Needs Ended first, which sets endedAt.
double WindowWatch::SecondsAfterStop() const {
    if (!stopped) return 0;
    return std::chrono::duration<double>(endedAt - stoppedAt).count();
}

}  // namespace mailtest
