/*
 * Turns message text and files into the parts of an outgoing mail, built up in memory.
 * BuildMultipart drives most of it: the text is encoded if need be and its line ends converted,
 * then each file gets its headers and goes through AppendFile. CrlfNormaliser and DotStuffer carry
 * a flag from one Feed to the next, so a stream needs its own object and its pieces in order.
 * CrlfNormaliser also needs Finish after the last piece, or a closing CR is lost. BuildMultipart
 * does no dot stuffing.
 */
#include "net/MimeText.h"

#include "net/Base64Encoder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

char* EncodeQuotedPrintable(const char* text, int* length) {
    static const char kHex[] = "0123456789ABCDEF";
    int n = *length > 0 ? *length : 0;
    // Room for the worst case, where each byte grows to three, plus the closing zero. A negative
    // length counts as 0 and still gives an allocated, empty string to free.
    char* out = static_cast<char*>(std::malloc(static_cast<size_t>(n) * 3 + 1));
    if (!out) {
        *length = 0;
        return nullptr;
    }
    char* w = out;
    for (int i = 0; i < n; ++i) {
        // Where char is signed, 0xE9 would read as -23 and slip past the test below; as unsigned
        // it becomes "=E9".
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80 || c == '=') {
            *w++ = '=';
            *w++ = kHex[c >> 4];
            *w++ = kHex[c & 15];
        } else {
            *w++ = static_cast<char>(c);
        }
    }
    *w = 0;
    *length = static_cast<int>(w - out);
    return out;
}

void CrlfNormaliser::Feed(const char* data, size_t length, std::string& out) {
    size_t i = 0;
    // The CR held back by the last piece is written now as a whole line end. An LF that opens this
    // piece belongs to it and is skipped, so "a\r" then "\nb" gives one break, not two. An empty
    // piece settles nothing and leaves the flag set.
    if (pendingCR && length > 0) {
        out += "\r\n";
        pendingCR = false;
        if (data[0] == '\n') i = 1;
    }
    size_t runStart = i;
    for (; i < length; ++i) {
        char c = data[i];
        if (c != '\r' && c != '\n') continue;
        out.append(data + runStart, i - runStart);
        // There is no next byte to look at yet, so the choice is left to the next Feed or to
        // Finish.
        if (c == '\r' && i + 1 == length) {
            pendingCR = true;
        } else {
            out += "\r\n";
            if (c == '\r' && data[i + 1] == '\n') ++i;
        }
        runStart = i + 1;
    }
    if (runStart < length) out.append(data + runStart, length - runStart);
}

void CrlfNormaliser::Finish(std::string& out) {
    if (pendingCR) out += "\r\n";
    pendingCR = false;
}

std::string NormaliseLineEnds(const char* data, size_t length) {
    std::string out;
    // Leaves room for one added byte in 32; text with more bare line ends just makes the string
    // grow.
    out.reserve(length + length / 32);
    CrlfNormaliser n;
    n.Feed(data, length, out);
    n.Finish(out);
    return out;
}

std::string AttachmentName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == 0x7f) c = '_';
    return name;
}

const char* AttachmentType(const std::string& name) {
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return "application/octet-stream";
    std::string ext = name.substr(dot);
    // Only the first four characters count here, so ".html" matches too; the extensions below must
    // match whole.
    if (ext.compare(0, 4, ".htm") == 0) return "text/html";
    if (ext == ".txt") return "text/plain";
    if (ext == ".gif") return "image/gif";
    if (ext == ".jpg") return "image/jpeg";
    if (ext == ".png") return "image/png";
    if (ext == ".zip") return "application/x-zip-compressed";
    return "application/octet-stream";
}

namespace {
const char* TextPartHeaders(bool html, bool eightBit) {
    if (html) return "Content-Type: text/html; charset=us-ascii\r\nContent-Transfer-Encoding: 7bit\r\n";
    if (eightBit)
        return "Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n";
    return "Content-Type: text/plain; charset=us-ascii\r\nContent-Transfer-Encoding: 7bit\r\n";
}

// Appends a file's bytes (as text, or base64 with line breaks): false when
// reading failed part way.
bool AppendFile(int fd, bool asText, std::string& out) {
    std::ostringstream encoded;
    Base64Encoder encoder(encoded, 1);
    CrlfNormaliser lines;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal that interrupts the read is no failure, so the read is repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        if (asText) lines.Feed(buffer, static_cast<size_t>(n), out);
        else encoder.Write(buffer, static_cast<int>(n));
    }
    if (asText) {
        lines.Finish(out);
    } else {
        encoder.Finish();
        std::string text = encoded.str();
        // The encoder's line breaks go through the same conversion as text. The whole encoded file
        // is in memory by now.
        lines.Feed(text.data(), text.size(), out);
        lines.Finish(out);
    }
    return true;
}
}  // namespace

MultipartText BuildMultipart(const std::string& boundary, const char* text, size_t textLength, bool html,
                             bool eightBit, const std::vector<std::string>& files) {
    MultipartText m;
    m.boundary = boundary;
    std::string& out = m.body;
    out += "This is a multi-part message in MIME format.\r\n";
    out += "\r\n--" + boundary + "\r\n";
    out += TextPartHeaders(html, eightBit);
    out += "\r\n";
    if (text && textLength > 0) {
        if (!html && eightBit) {
            int length = static_cast<int>(textLength);
            char* qp = EncodeQuotedPrintable(text, &length);
            if (!qp) {
                m.error = "Out of memory";
                return m;
            }
            // The encoding leaves CR and LF alone, so line ends can still be converted after it.
            out += NormaliseLineEnds(qp, static_cast<size_t>(length));
            std::free(qp);
        } else {
            out += NormaliseLineEnds(text, textLength);
        }
    }
    // Ends the last text line. The CR LF in front of a boundary counts as part of the boundary in
    // MIME, not of the content.
    out += "\r\n";
    for (const std::string& path : files) {
        std::string name = AttachmentName(path);
        std::string type = AttachmentType(name);
        bool asText = type.compare(0, 5, "text/") == 0;
        out += "\r\n--" + boundary + "\r\n";
        out += "Content-Type: " + type + "; name=\"" + name + "\"\r\n";
        out += asText ? "Content-Transfer-Encoding: 7bit\r\n" : "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: inline; filename=\"" + name + "\"\r\n\r\n";
        // Without O_NONBLOCK, opening a FIFO that has no writer would hang here before fstat could
        // turn it down.
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st;
        // Only a plain file is attached; anything else is as if unopenable.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            continue;
        }
        bool ok = AppendFile(fd, asText, out);
        ::close(fd);
        // The body stops half way without its closing boundary, so callers must look at error
        // before using it.
        if (!ok) {
            m.error = "Cannot read attachment " + name;
            return m;
        }
    }
    out += "\r\n--" + boundary + "--";
    return m;
}

void DotStuffer::Feed(const char* data, size_t length, std::string& out) {
    size_t runStart = 0;
    for (size_t i = 0; i < length; ++i) {
        // The flag starts true and outlives the call, so a dot that opens the stream or a later
        // piece is seen too.
        if (atLineStart && data[i] == '.') {
            out.append(data + runStart, i - runStart);
            out += '.';
            // The run restarts at the dot itself, so the original follows the added one: ".b"
            // becomes "..b".
            runStart = i;
        }
        atLineStart = data[i] == '\n';
    }
    out.append(data + runStart, length - runStart);
}
