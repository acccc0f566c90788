/*
 * Builds the text of one request head in a single pass, from the request line to the closing empty
 * line, and supplies the test for bytes that would break such text. Fields are copied in as they
 * are, so they must hold no line breaks. Cookies come from the shared URLTransfer::CookieList,
 * filtered by host, Secure mark and remaining room.
 */
#include "net/RequestHead.h"

#include "net/CookieStore.h"
#include "net/URLTransfer.h"

#include <cstring>

const char* const kProductVersion = "2.17";

bool HasControlBytes(const RefString& text) {
    // The cast keeps bytes from 0x80 up out of the test; as signed chars they would be negative
    // and count as control bytes.
    for (const char* p = text.Text(); *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) return true;
    return false;
}

// Lines end in CR LF, as HTTP asks of every sender: servers that hold to it
// (lighttpd, for one) answer a head of bare line feeds with 400 Bad Request.
std::string ComposeRequestHead(const RequestHeadInput& in) {
    std::string h;
    h.reserve(512);
    h += in.method;
    h += ' ';
    if (in.proxied) {
        h += in.urlText.Text();
    } else {
        // An empty path starts with its NUL, so it gets the slash too and the line reads "GET /
        // HTTP/1.1".
        if (in.path.Text()[0] != '/') h += '/';
        h += in.path.Text();
    }
    h += " HTTP/1.1\r\nHost: ";
    h += in.host.Text();
    if (!in.hostPort.IsEmpty()) {
        h += ':';
        h += in.hostPort.Text();
    }
    h += "\r\nConnection: keep-alive, persist\r\nPersist: ";
    h += in.host.Text();
    h += "\r\nKeep-Alive:\r\nUser-Agent: Tarpa/";
    h += kProductVersion;
    h += " (Windows; ";
    // userAgentEnd must bring the closing parenthesis, as its default does.
    h += in.userAgentEnd;
    h += "\r\n";
    if (!in.scheme.IsEmpty()) {
        h += "Authorization: ";
        h += in.scheme.Text();
        h += ' ';
        h += in.credentials.Text();
        h += "\r\n";
    }
    if (in.sendCookies) {
        std::string line;
        for (PointerListNode* n = URLTransfer::CookieList.head; n; n = n->next) {
            const CookieEntry* c = static_cast<const CookieEntry*>(n->data);
            if (std::strcmp(c->host.Text(), in.host.Text()) != 0) continue;
            if (c->secure && !in.secureConnection) continue;
            const char* separator = line.empty() ? "Cookie: " : "; ";
            size_t grown = line.size() + std::strlen(separator) + c->name.Length() + 1 + c->value.Length();
            // Newest first: what no longer fits is older than what went in.
            if (grown + 2 > static_cast<size_t>(kCookieLineLimit)) continue;  // and its CR LF
            line += separator;
            line += c->name.Text();
            line += '=';
            line += c->value.Text();
        }
        if (!line.empty()) h += line + "\r\n";
    }
    h += "Accept: text/html, text/plain, image/gif, image/x-ms-bmp\r\n"
         "Accept: image/jpeg, image/pjpeg, image/png, image/xpm, audio/x-wav, application/x-msvideo\r\n"
         "Accept: application/*\r\n";
    if (in.post || in.put) {
        h += in.post ? "Content-Type: application/x-www-form-urlencoded\r\n" : "Content-Type: text/html\r\n";
        h += "Content-Length: " + std::to_string(in.bodyLength) + "\r\n";
    }
    h += "\r\n";
    return h;
}
