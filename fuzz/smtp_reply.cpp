// One message sent to a server whose replies are the fuzz input (after a
// first byte that picks the message's options): the greeting, HELO, MAIL,
// RCPT, DATA, the final "." and QUIT each read their reply to its last line.
#include "fuzz/AnsweredMailClient.h"
#include "net/SMTPClient.h"

#include <cstring>

namespace {
void Check(bool holds) {
    if (!holds) __builtin_trap();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A reply's last line with a code from 1xx to 3xx: no "ddd-" line is last.
bool IsFinalPositive(const char* line) {
    if (line[0] < '1' || line[0] > '3') return false;
    return !(IsDigit(line[1]) && IsDigit(line[2]) && line[3] == '-');
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > mailfuzz::kMaxAnswer + 1) return 0;
    const std::uint8_t flags = data[0];
    mailfuzz::AnsweredMailClient<SMTPClient> c(data + 1, size - 1, flags & 1, (flags >> 1) & 1);
    const char body[] = "first line\n.\n..two dots\nlast \xe9 line";
    int r = c.Connect("127.0.0.1", "smtp");
    Check(r != 1 || IsFinalPositive(c.GetReply()));
    if (r == 1) {
        r = c.SendMail("me@example.org", (flags & 4) ? "other@example.org" : "", "you", "Subject", body,
                       sizeof body - 1, (flags >> 3) & 1, (flags & 16) ? "http://example.org/" : "");
        // Taken only on a whole positive final reply, never on a closed line.
        Check(r <= 0 || IsFinalPositive(c.GetReply()));
    }
    // A reply line past its limit leaves the exchange out of step: it ends.
    Check(r != MailClient::kLineTooLong || !c.IsConnected());
    Check(std::strlen(c.GetReply()) < MailClient::kReplySize);
    c.Disconnect();
    return 0;
}
