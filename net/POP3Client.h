// Reads a mailbox over POP3: USER and PASS, STAT, RETR of each message and
// QUIT. Mail is never deleted by the program. Also picks the subject, the
// sender and the body out of the current message for the mail page.
#pragma once

#include "net/MailClient.h"

class POP3Client : public MailClient {
public:
    // The most of one message that is read (its bytes as sent): far more
    // than a mail page shows of a message. A longer one fails Retrieve.
    static constexpr long kMessageLimit = 1L << 20;
    POP3Client();
    ~POP3Client() override;

    // The ClientSocket result when negative, else the greeting's ReadReply.
    int Connect(const char* host, const char* service) override;
    // 1 for a "+" reply, 0 for any other, -1 when none came in time, another
    // negative number for a socket error or a connection that closed.
    int ReadReply();
    int Login(const char* user, const char* password);
    // The message count after a positive reply, else the ReadReply result.
    int Stat();
    // 1 when message number (from 1) became the current message; 0 with
    // the connection closed when it is longer than kMessageLimit.
    int Retrieve(int number);
    int Delete(int number);
    int Quit();
    void Disconnect();

    // Takes a malloc'ed text as the current message.
    void SetMessage(char* text);
    const char* GetMessage() const { return message; }
    int GetMessageLength() const { return messageLength; }
    int GetMessageCount() const { return messageCount; }
    const char* GetSubject();
    const char* GetSender();
    const char* GetBody();

private:
    int Command(const char* format, const char* text);
    int Command(const char* format, int number);
    int CommandLine(const char* line);
    int SendLine(const char* line, int length);
    int ReadMessage(long announced);

    char* message = nullptr;
    char headerValue[kReplySize];
    int messageCount = 0;
    int messageLength = 0;
};

// The header parts of a message text, as the mail page shows them: the
// first "Subject:" ("none" without one), the address of the first
// "Reply-To:" or else "From:" ("[unknown]" without either), and where the
// body begins (after the first empty line).
std::string MessageSubject(const char* message);
std::string MessageSender(const char* message);
const char* MessageBody(const char* message);
