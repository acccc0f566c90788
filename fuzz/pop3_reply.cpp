// A whole mailbox read (greeting, USER and PASS, STAT, RETR of each message,
// QUIT) against a server whose every byte is the fuzz input, then the header
// parts of each message as the mail page takes them.
#include "fuzz/AnsweredMailClient.h"
#include "net/POP3Client.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kMostMessages = 6;

void Check(bool holds) {
    if (!holds) __builtin_trap();
}

void CheckMessage(POP3Client& c, std::size_t inputSize) {
    const char* text = c.GetMessage();
    Check(text != nullptr);
    const int length = c.GetMessageLength();
    Check(length >= 0 && static_cast<std::size_t>(length) <= inputSize && text[length] == 0);
    // The doubled dots that begin lines are undone, so a line of the text may
    // be "." alone: it came as "..", which ends no message. The client's
    // tests check where a message ends against servers that say so.
    const std::size_t shown = std::strlen(text);
    const char* body = c.GetBody();
    Check(body >= text && body <= text + shown);
    Check(std::strlen(c.GetSubject()) < MailClient::kReplySize);
    Check(std::strlen(c.GetSender()) < MailClient::kReplySize);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > mailfuzz::kMaxAnswer) return 0;
    mailfuzz::AnsweredMailClient<POP3Client> c(data, size);
    int r = c.Connect("127.0.0.1", "pop3");
    if (r == 1) r = c.Login("reader", "secret");
    // A reply line past its limit leaves the exchange out of step: it ends.
    Check(r != MailClient::kLineTooLong || !c.IsConnected());
    if (r == 1) {
        // A refused or empty STAT still gets one RETR: the server may answer it.
        const int count = std::clamp(c.Stat(), 1, kMostMessages);
        for (int i = 1; i <= count && c.IsConnected(); ++i) {
            r = c.Retrieve(i);
            if (r == 1) CheckMessage(c, size);
            Check(r != MailClient::kLineTooLong || !c.IsConnected());
            Check(std::strlen(c.GetReply()) < MailClient::kReplySize);
        }
    }
    Check(std::strlen(c.GetReply()) < MailClient::kReplySize);
    c.Disconnect();
    return 0;
}
