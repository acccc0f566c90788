#include "net/POP3Client.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// The announced size is a hint only: a server that lies about it gets a
// buffer that grows, and one that announces gigabytes gets no such buffer.
constexpr long kFirstBufferLimit = 1 << 20;
constexpr int kReadPiece = 65536;

// Copies into a 1024-byte field like the page's header texts.
std::string Clip(std::string text) {
    if (text.size() > MailClient::kReplySize - 1) text.resize(MailClient::kReplySize - 1);
    return text;
}

bool IsFoldedLine(const char* p) { return *p == ' ' || *p == '\t'; }

// The number after a reply's first word, as "%*s %ld" reads it, but a
// number too large for a long stays at the largest one (scanf leaves that
// undefined) and a negative one, which no count can be, reads as 0.
long ReplyNumber(const char* reply) {
    const char* p = reply;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    while (*p && !std::isspace(static_cast<unsigned char>(*p))) ++p;
    long value = std::strtol(p, nullptr, 10);
    return value < 0 ? 0 : value;
}
}  // namespace

POP3Client::POP3Client() { headerValue[0] = 0; }

POP3Client::~POP3Client() { std::free(message); }

int POP3Client::Connect(const char* host, const char* service) {
    int r = ConnectBounded(host, service);
    if (r < 0) return r;
    return ReadReply();
}

int POP3Client::ReadReply() {
    int n = ReadReplyLine(ReplyDeadline());
    if (n < 0) return n;
    return reply[0] == '+' ? 1 : 0;
}

// Commands are built in their own buffer, so the reply (which the page
// shows) never holds a command, and the password never reaches it.
int POP3Client::SendLine(const char* line, int length) {
    if (length < 0) return 0;
    int r = SendBytes(line, static_cast<size_t>(length));
    return r < 0 ? r : 1;
}

int POP3Client::Command(const char* format, const char* text) {
    // A line break inside an argument would start a second command.
    if (std::strpbrk(text, "\r\n")) return 0;
    std::string line(std::strlen(format) + std::strlen(text) + 1, '\0');
    int length = std::snprintf(&line[0], line.size(), format, text);
    int r = SendLine(line.data(), length);
    // The formatted password is wiped before the buffer goes.
    std::memset(&line[0], 0, line.size());
    if (r <= 0) return r;
    return ReadReply();
}

int POP3Client::Command(const char* format, int number) {
    char line[64];
    int r = SendLine(line, std::snprintf(line, sizeof line, format, number));
    if (r <= 0) return r;
    return ReadReply();
}

int POP3Client::CommandLine(const char* line) {
    int r = SendLine(line, static_cast<int>(std::strlen(line)));
    if (r <= 0) return r;
    return ReadReply();
}

int POP3Client::Login(const char* user, const char* password) {
    int r = Command("USER %s\r\n", user ? user : "");
    if (r <= 0) return r;
    return Command("PASS %s\r\n", password ? password : "");
}

int POP3Client::Stat() {
    int r = CommandLine("STAT\r\n");
    if (r <= 0) return r;
    long count = ReplyNumber(reply);
    messageCount = count > INT_MAX ? INT_MAX : static_cast<int>(count);
    return messageCount;
}

int POP3Client::Retrieve(int number) {
    int r = Command("RETR %d\r\n", number);
    if (r < 1) return r;
    return ReadMessage(ReplyNumber(reply));
}

// Reads up to the line that is "." alone; everything after it stays queued
// for the next reply. The text keeps the server's line ends.
namespace {
// Room for one more piece after length bytes, growing text up to what the
// limit needs; false, with text freed, when memory runs out.
bool MakeRoom(char*& text, long& capacity, long length) {
    if (capacity - length >= kReadPiece + 1) return true;
    const long most = POP3Client::kMessageLimit + kReadPiece + 1;
    long grown = capacity * 2 > most ? most : capacity * 2;
    char* bigger = static_cast<char*>(std::realloc(text, static_cast<size_t>(grown)));
    if (!bigger) {
        std::free(text);
        return false;
    }
    text = bigger;
    capacity = grown;
    return true;
}

// Looks through the whole lines of text from scan to end for the lone dot
// that ends a message; lineStart follows the start of the line being read.
// The end of the dot's line, or -1 while it has not come.
long FindEndLine(const char* text, long scan, long end, long& lineStart) {
    while (scan < end) {
        const char* lf = static_cast<const char*>(std::memchr(text + scan, '\n', static_cast<size_t>(end - scan)));
        if (!lf) break;
        long lineEnd = lf - text + 1;
        long lineLength = lineEnd - lineStart;
        if (text[lineStart] == '.' && (lineLength == 2 || (lineLength == 3 && text[lineStart + 1] == '\r')))
            return lineEnd;
        lineStart = lineEnd;
        scan = lineEnd;
    }
    return -1;
}

// The server doubled the dot that begins a line; the first length bytes of
// text become the message as it was sent, ended by a NUL. Their new length.
long UndoDotStuffing(char* text, long length) {
    long kept = 0;
    bool atLineStart = true;
    for (long i = 0; i < length; ++i) {
        char c = text[i];
        if (atLineStart && c == '.') {
            atLineStart = false;
            continue;
        }
        text[kept++] = c;
        atLineStart = c == '\n';
    }
    text[kept] = 0;
    return kept;
}
}  // namespace

int POP3Client::ReadMessage(long announced) {
    std::free(message);
    message = nullptr;
    messageLength = 0;
    long capacity = announced > kFirstBufferLimit / 2 ? kFirstBufferLimit : announced * 2;
    if (capacity < kReadPiece + 1) capacity = kReadPiece + 1;
    char* text = static_cast<char*>(std::malloc(static_cast<size_t>(capacity)));
    if (!text) return 0;
    long length = 0, lineStart = 0;
    for (;;) {
        // A message that never ends (or is far longer than any page shows)
        // is cut off here; the rest of it would put the connection out of
        // step, so it goes.
        if (length > kMessageLimit) {
            std::free(text);
            std::snprintf(reply, sizeof reply, "Message too long: more than %ld bytes", kMessageLimit);
            Close();
            return 0;
        }
        if (!MakeRoom(text, capacity, length)) return 0;
        int n = PeekSome(text + length, kReadPiece);
        if (n <= 0) {
            std::free(text);
            return n < 0 ? n : Closed();
        }
        // Only the bytes up to the end of the message leave the connection.
        long endLine = FindEndLine(text, length, length + n, lineStart);
        long consumeTo = endLine < 0 ? length + n : endLine;
        int want = static_cast<int>(consumeTo - length);
        int got = Consume(text + length, want);
        if (got != want) {
            std::free(text);
            return got < 0 ? got : Closed();
        }
        length = consumeTo;
        if (endLine >= 0) break;
    }
    message = text;
    messageLength = static_cast<int>(UndoDotStuffing(text, lineStart));
    return 1;
}

int POP3Client::Delete(int number) { return Command("DELE %d\r\n", number); }

int POP3Client::Quit() { return CommandLine("QUIT\r\n"); }

void POP3Client::Disconnect() {
    // A connection that is gone needs no QUIT (and no 29-second wait).
    if (IsConnected()) Quit();
    Close();
}

void POP3Client::SetMessage(char* text) {
    if (text == message) return;
    std::free(message);
    message = text;
    messageLength = text ? static_cast<int>(std::strlen(text)) : 0;
}

const char* POP3Client::GetSubject() {
    std::snprintf(headerValue, sizeof headerValue, "%s", MessageSubject(message).c_str());
    return headerValue;
}

const char* POP3Client::GetSender() {
    std::snprintf(headerValue, sizeof headerValue, "%s", MessageSender(message).c_str());
    return headerValue;
}

const char* POP3Client::GetBody() { return MessageBody(message); }

std::string MessageSubject(const char* text) {
    const char* at = text ? std::strstr(text, "Subject:") : nullptr;
    if (!at) return "none";
    const char* p = at + 8;
    while (*p == ' ' || *p == '\t') ++p;
    return Clip(std::string(p, std::strcspn(p, "\r\n")));
}

// The address between "<" and ">" within the header field (its folded
// continuation lines included); the field's text itself when it has none.
std::string MessageSender(const char* text) {
    if (!text) return "[unknown]";
    const char* at = std::strstr(text, "Reply-To:");
    const char* value = at ? at + 9 : nullptr;
    if (!at) {
        at = std::strstr(text, "From:");
        value = at ? at + 5 : nullptr;
    }
    if (!value) return "[unknown]";
    const char* fieldEnd = value;
    for (;;) {
        fieldEnd += std::strcspn(fieldEnd, "\r\n");
        const char* next = fieldEnd;
        if (*next == '\r') ++next;
        if (*next == '\n') ++next;
        if (next == fieldEnd || !IsFoldedLine(next)) break;
        fieldEnd = next;
    }
    std::string field(value, fieldEnd);
    size_t open = field.find('<');
    if (open != std::string::npos) {
        size_t close = field.find_first_of(">\r\n", open + 1);
        return Clip(field.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
    }
    size_t first = field.find_first_not_of(" \t");
    size_t last = field.find_last_not_of(" \t");
    if (first == std::string::npos) return "[unknown]";
    return Clip(field.substr(first, last - first + 1));
}

const char* MessageBody(const char* text) {
    if (!text) return "";
    if (text[0] == '\r' && text[1] == '\n') return text + 2;
    const char* blank = std::strstr(text, "\r\n\r\n");
    if (!blank) return text + std::strlen(text);
    return blank + 4;
}
