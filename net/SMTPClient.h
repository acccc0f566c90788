// Sends one mail message over SMTP: HELO, MAIL FROM, RCPT TO, DATA, the
// message and its final ".". Plain text or HTML, with MIME headers when asked;
// with attachments a multipart/mixed message (base64 unless the file is
// text), and with eightBit the text goes out quoted-printable.
#pragma once

#include "base/PointerList.h"
#include "net/MailClient.h"

#include <string>

class SMTPClient : public MailClient {
public:
    SMTPClient(int mime, int eightBit);
    ~SMTPClient() override;

    void AddAttachment(const char* path);
    void ClearAttachments();

    int Connect(const char* host, const char* service) override;
    // Reads a reply to its last line ("ddd text", after any "ddd-" lines):
    // 1 for the codes 1xx to 3xx, 0 for any other, -1 when none came in time,
    // another negative number for a socket error or a closed connection.
    int ReadReply();
    // > 0 when the server took the message; 0 when from or to is empty, a
    // header text would break its line, an attachment could not be read or
    // a command was refused; negative on a time-out or socket error.
    int SendMail(const char* from, const char* replyTo, const char* to, const char* subject, const char* body,
                 size_t bodyLength, int html, const char* contentBase);
    int Quit();
    void Disconnect();

    // The whole text sent after DATA, before dot-stuffing: what SendMail
    // would send for these arguments. Empty with the reason in error when
    // it cannot be sent.
    std::string MessageText(const char* from, const char* replyTo, const char* to, const char* subject,
                            const char* body, size_t bodyLength, int html, const char* contentBase,
                            std::string* error);

    int mime;
    int eightBit;
    PointerList attachments;  // malloc'ed paths, owned

private:
    int Command(const std::string& line);
    int SendData(const std::string& text);
};

// Why a header text cannot be sent ("" when it can): CR, LF (or NUL) would
// end its line early, and "<" or ">" would end an address.
std::string RefusedHeaderText(const std::string& text, bool address);
