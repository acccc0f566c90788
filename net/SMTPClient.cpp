#include "net/SMTPClient.h"

#include "net/MimeText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {
// A server that keeps sending "ddd-" lines is refused after this many.
constexpr int kMaxReplyLines = 1000;
constexpr size_t kSendBlock = 65536;

bool Empty(const char* s) { return !s || !*s; }

// The tests stop at the first mismatch, so a terminated line of fewer than four characters is not
// read past its NUL. "250-SIZE" is a continuation, "250 OK" is not.
bool IsContinuation(const char* line) {
    return line[0] >= '0' && line[0] <= '9' && line[1] >= '0' && line[1] <= '9' && line[2] >= '0' &&
           line[2] <= '9' && line[3] == '-';
}

std::string Text(const char* s) { return s ? s : ""; }

// Steps on by one character rather than by the length of what, so overlapping hits count too: "aa"
// is found twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}
}  // namespace

// SendMail also puts from and to into its MAIL FROM and RCPT TO lines, where a line break would
// start a second command. It relies on MessageText having run this check before the first command
// goes out.
std::string RefusedHeaderText(const std::string& text, bool address) {
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == 0) return "Refused: a line break in a header text";
        if (address && (c == '<' || c == '>')) return "Refused: '<' or '>' in an address";
    }
    return "";
}

SMTPClient::SMTPClient(int mimeFlag, int eightBitFlag) : mime(mimeFlag), eightBit(eightBitFlag) {}

SMTPClient::~SMTPClient() { ClearAttachments(); }

void SMTPClient::AddAttachment(const char* path) {
    if (path) attachments.Append(strdup(path));
}

void SMTPClient::ClearAttachments() {
    void* data;
    while (attachments.PopFront(data)) std::free(data);
}

int SMTPClient::Connect(const char* host, const char* service) {
    int r = ConnectBounded(host, service);
    if (r < 0) return r;
    return ReadReply();
}

int SMTPClient::ReadReply() {
    // One deadline for all the lines: a server that drips "ddd-" lines would
    // otherwise hold the send for as long as it likes.
    time_t deadline = ReplyDeadline();
    for (int lines = 0; lines < kMaxReplyLines; ++lines) {
        int n = ReadReplyLine(deadline);
        if (n < 0) return n;
        if (!IsContinuation(reply)) return reply[0] >= '1' && reply[0] <= '3' ? 1 : 0;
    }
    return 0;
}

int SMTPClient::Command(const std::string& line) {
    int r = SendText(line);
    if (r < 0) return r;
    return ReadReply();
}

int SMTPClient::Quit() {
    if (!IsConnected()) return -1;
    return Command("QUIT\r\n");
}

// QUIT must go out before the handle is closed. Its result is ignored, so the paths are freed and
// the socket is closed even when the server has already gone.
void SMTPClient::Disconnect() {
    Quit();
    ClearAttachments();
    Close();
}

std::string SMTPClient::MessageText(const char* from, const char* replyTo, const char* to, const char* subject,
                                    const char* body, size_t bodyLength, int html, const char* contentBase,
                                    std::string* error) {
    for (const char* address : {from, replyTo, to}) {
        *error = RefusedHeaderText(Text(address), true);
        if (!error->empty()) return "";
    }
    for (const char* text : {subject, contentBase}) {
        *error = RefusedHeaderText(Text(text), false);
        if (!error->empty()) return "";
    }
    std::string m = "X-Mailer: TARPA\r\n";
    m += "To: " + Text(to) + "\r\n";
    m += "From: <" + Text(from) + ">\r\n";
    // from must not be null here when replyTo is set; SendMail turns an empty from away
    // beforehand.
    if (!Empty(replyTo) && std::strcmp(replyTo, from) != 0) m += "Reply-To: <" + Text(replyTo) + ">\r\n";
    if (!Empty(subject)) m += "Subject: " + Text(subject) + "\r\n";
    if (mime) m += "MIME-Version: 1.0\r\n";
    bool haveBody = body && bodyLength > 0;

    if (mime && attachments.Count() > 0) {
        std::vector<std::string> files;
        void* data;
        // Building the message empties the list, so attachments go with one message only and must
        // be added again for the next. Each path is copied into files before its memory is freed.
        // Without mime this branch is skipped and the list stays as it is.
        while (attachments.PopFront(data)) {
            files.push_back(static_cast<char*>(data));
            std::free(data);
        }
        char boundary[64];
        std::snprintf(boundary, sizeof boundary, "NEXT_PART_%ld_%ld", static_cast<long>(time(nullptr)),
                      static_cast<long>(clock()));
        // With two files the marker may occur four times. If it occurs more often, the whole body
        // is built again with "_0", then "_1" and so on added to the boundary.
        MultipartText part = BuildMultipart(boundary, body, haveBody ? bodyLength : 0, html, eightBit, files);
        // A boundary that the content itself holds would cut a part short:
        // the text part, each file and the close use it, nothing else may.
        for (int i = 0; part.error.empty() && Occurrences(part.body, "--" + part.boundary) > files.size() + 2; ++i)
            part = BuildMultipart(std::string(boundary) + "_" + std::to_string(i), body, haveBody ? bodyLength : 0,
                                  html, eightBit, files);
        if (!part.error.empty()) {
            *error = part.error;
            return "";
        }
        m += "Content-Type: multipart/mixed; boundary=\"" + part.boundary + "\"\r\n";
        m += "Content-Length: " + std::to_string(part.body.size() + 5) + "\r\n\r\n";
        m += part.body;
        return m;
    }

    if (mime && html) {
        if (!Empty(contentBase)) m += "Content-Base: " + Text(contentBase) + "\r\n";
        m += eightBit ? "Content-Type: text/html; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n"
                      : "Content-Type: text/html; charset=us-ascii\r\nContent-Transfer-Encoding: 7bit\r\n";
    } else if (mime) {
        m += eightBit ? "Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n"
                      : "Content-Type: text/plain; charset=us-ascii\r\nContent-Transfer-Encoding: 7bit\r\n";
    } else {
        m += html ? "Content-Type: text/html; charset=us-ascii\r\nContent-Transfer-Encoding: 7bit\r\n"
                  : "Content-Type: text/plain; charset=us-ascii\r\nContent-Transfer-Encoding: 7bit\r\n";
    }
    // Without a body the text ends after its last header line. The "\r\n" that begins SendMail's
    // closing "\r\n.\r\n" then supplies the empty line that ends the headers.
    if (!haveBody) return m;
    std::string text;
    if (mime && eightBit) {
        // The encoder counts in int. A body of more than 715827882 bytes is passed with length 0,
        // which the next test reports as too long.
        int length = bodyLength > 0x7ffffffe / 3 ? 0 : static_cast<int>(bodyLength);
        char* qp = EncodeQuotedPrintable(body, &length);
        if (!qp || (length == 0 && bodyLength > 0)) {
            std::free(qp);
            *error = "Message too long";
            return "";
        }
        text = NormaliseLineEnds(qp, static_cast<size_t>(length));
        std::free(qp);
    } else {
        text = NormaliseLineEnds(body, bodyLength);
    }
    if (mime) m += "Content-Length: " + std::to_string(text.size() + 5) + "\r\n";
    m += "\r\n";
    m += text;
    return m;
}

// One stuffer is fed all the blocks in order, because a line can begin exactly at a block border
// and its dot must still be doubled. A text of 150000 bytes is fed as 65536, 65536 and 18928.
int SMTPClient::SendData(const std::string& text) {
    DotStuffer stuffer;
    std::string block;
    for (size_t at = 0; at < text.size(); at += kSendBlock) {
        block.clear();
        size_t n = text.size() - at < kSendBlock ? text.size() - at : kSendBlock;
        stuffer.Feed(text.data() + at, n, block);
        int r = SendText(block);
        if (r < 0) return r;
    }
    return 1;
}

int SMTPClient::SendMail(const char* from, const char* replyTo, const char* to, const char* subject,
                         const char* body, size_t bodyLength, int html, const char* contentBase) {
    if (Empty(from) || Empty(to)) return 0;
    // The whole message is made before anything goes out: a message that
    // cannot be made is reported, never half sent.
    std::string error;
    std::string message = MessageText(from, replyTo, to, subject, body, bodyLength, html, contentBase, &error);
    if (!error.empty()) {
        std::snprintf(reply, sizeof reply, "%s", error.c_str());
        return 0;
    }
    std::string recipient = Text(to);
    // Only the envelope gets the added domain: for "bob" the command names bob@localhost, while
    // the To header already made keeps "bob".
    if (recipient.find('@') == std::string::npos) recipient += "@localhost";
    int r = Command(std::string("HELO ") + GetLocalHostName() + "\r\n");
    if (r > 0) r = Command("MAIL FROM: <" + Text(from) + ">\r\n");
    if (r > 0) r = Command("RCPT TO: <" + recipient + ">\r\n");
    if (r > 0) r = Command("DATA\r\n");
    if (r <= 0) return r;
    r = SendData(message);
    if (r < 0) return r;
    return Command("\r\n.\r\n");
}
