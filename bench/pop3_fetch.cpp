// Mailbox reading speed of the POP3 client against Python's poplib, both
// from the same loopback dovecot that this program starts for itself, in
// turn: connect, log in, count, retrieve every one of 1000 messages of 10 KB
// whole, log out. Each client's time is its session alone (connect to QUIT,
// without starting the interpreter); the median of the runs counts. A run in
// which either client brought fewer bytes than the mailbox holds fails.
#include "bench/BenchTiming.h"
#include "net/POP3Client.h"
#include "tests/net/MailServers.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
constexpr int kMessages = 1000;
constexpr size_t kMessageSize = 10 * 1024;
constexpr int kRuns = 7;

// A message of exactly kMessageSize bytes with CR LF line ends; some lines
// begin with a dot, so both clients meet dot-stuffing on the way.
std::string Message(int n) {
    std::string m = "From: Sender " + std::to_string(n) + " <sender" + std::to_string(n) +
                    "@example.org>\r\nSubject: Message " + std::to_string(n) + "\r\n\r\n";
    for (int line = 0; m.size() < kMessageSize; ++line) {
        std::string text = (line % 17 == 0 ? "." : "") + std::string("line ") + std::to_string(line) +
                           " of a benchmark message, long enough to look like mail\r\n";
        if (m.size() + text.size() > kMessageSize) {
            size_t room = kMessageSize - m.size();
            text = room >= 2 ? std::string(room - 2, 'x') + "\r\n" : std::string(room, '\n');
        }
        m += text;
    }
    return m;
}

// The lines that go over the wire with one more dot in front.
long StuffedDots(const std::string& m) {
    long dots = m[0] == '.';
    for (size_t at = m.find("\n."); at != std::string::npos; at = m.find("\n.", at + 1)) ++dots;
    return dots;
}

// The POP3 client: seconds, or -1 when the session failed. bytes: the
// message text it kept, the dot-stuffing undone as poplib undoes it.
double OurSession(const std::string& port, long* bytes) {
    *bytes = 0;
    auto start = bench::Clock::now();
    POP3Client c;
    if (c.Connect("127.0.0.1", port.c_str()) != 1 || c.Login("bench", "secret") != 1) return -1;
    int n = c.Stat();
    for (int i = 1; i <= n; ++i) {
        if (c.Retrieve(i) != 1) return -1;
        *bytes += c.GetMessageLength();
    }
    c.Disconnect();
    double seconds = bench::Seconds(start);
    return n == kMessages ? seconds : -1;
}

// poplib's ordinary use: retr() of each message, which reads the lines and
// undoes the dot-stuffing; octets counts the message bytes without the
// added dots.
const char* kPoplib =
    "import poplib, sys, time\n"
    "start = time.perf_counter()\n"
    "p = poplib.POP3('127.0.0.1', int(sys.argv[1]))\n"
    "p.user('bench'); p.pass_('secret')\n"
    "count, size = p.stat()\n"
    "total = 0\n"
    "for i in range(1, count + 1):\n"
    "    resp, lines, octets = p.retr(i)\n"
    "    total += octets\n"
    "p.quit()\n"
    "print(time.perf_counter() - start, total, count)\n";

// poplib: the seconds it measured for its own session, or -1.
double PoplibSession(const std::string& port, long* bytes) {
    *bytes = 0;
    setenv("TARPA_POPLIB", kPoplib, 1);
    std::string command = "/usr/bin/python3 -c \"$TARPA_POPLIB\" " + port;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    double seconds = -1;
    int count = 0;
    if (std::fscanf(p, "%lf %ld %d", &seconds, bytes, &count) != 3 || count != kMessages) seconds = -1;
    if (pclose(p) != 0) return -1;
    return seconds;
}
}  // namespace

int main() {
    std::vector<std::string> mailbox;
    long total = 0, dots = 0;
    for (int i = 0; i < kMessages; ++i) {
        mailbox.push_back(Message(i));
        total += static_cast<long>(mailbox.back().size());
        dots += StuffedDots(mailbox.back());
    }
    mailtest::Dovecot server("bench", "secret", mailbox);
    if (!server.Started()) {
        std::fprintf(stderr, "dovecot did not start:\n%s\n", server.Log().c_str());
        return 1;
    }
    std::string port = server.Port();
    std::vector<double> ours, theirs;
    long ourBytes = 0, theirBytes = 0;
    // One session each before timing: dovecot builds its index on the first.
    OurSession(port, &ourBytes);
    PoplibSession(port, &theirBytes);
    for (int run = 0; run < kRuns; ++run) {
        double a = OurSession(port, &ourBytes);
        double b = PoplibSession(port, &theirBytes);
        if (a < 0 || b < 0 || ourBytes != total || theirBytes != total) {
            std::fprintf(stderr, "run %d failed: POP3Client %g s, %ld bytes; poplib %g s, %ld bytes; mailbox %ld\n",
                         run, a, ourBytes, b, theirBytes, total);
            return 1;
        }
        ours.push_back(a);
        theirs.push_back(b);
    }
    double a = bench::Median(ours), b = bench::Median(theirs);
    std::printf("POP3: %d messages of %zu bytes from loopback dovecot, median of %d runs\n", kMessages, kMessageSize,
                kRuns);
    std::printf("  POP3Client  %.3f s  (%ld bytes, %ld stuffed dots undone)\n", a, ourBytes, dots);
    std::printf("  poplib      %.3f s  (%ld octets)\n", b, theirBytes);
    std::printf("  ratio       %.2fx\n", bench::Ratio(a, b));
    return 0;
}
