#include "net/RequestHead.h"

#include "net/CookieStore.h"
#include "net/URLTransfer.h"

#include <cstring>

const char* const kProductVersion = "2.17";

bool HasControlBytes(const RefString& text) {
    for (const char* p = text.Text(); *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) return true;
    return false;
}

// Lines end in CR LF, as HTTP asks of every sender: servers that hold to it
// (lighttpd, for one) answer a head of bare line feeds with 400 Bad Request.
std::string ComposeRequestHead(const RequestHeadInput& in) {
    static const char* const kEnd = "\r\n";
    std::string h;
    h.reserve(512);
    h += in.method;
    h += ' ';
    if (in.proxied) {
        h += in.urlText.Text();
    } else {
        if (in.path.Text()[0] != '/') h += '/';
        h += in.path.Text();
    }
    h += " HTTP/1.1";
    h += kEnd;
    h += "Host: ";
    h += in.host.Text();
    h += kEnd;
    h += "Connection: keep-alive, persist";
    h += kEnd;
    h += "Persist: ";
    h += in.host.Text();
    h += kEnd;
    h += "Keep-Alive:";
    h += kEnd;
    h += "User-Agent: Tarpa/";
    h += kProductVersion;
    h += " (Windows; ";
    h += in.userAgentEnd;
    h += kEnd;
    if (!in.scheme.IsEmpty()) {
        h += "Authorization: ";
        h += in.scheme.Text();
        h += ' ';
        h += in.credentials.Text();
        h += kEnd;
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
            if (grown + std::strlen(kEnd) > static_cast<size_t>(kCookieLineLimit)) continue;
            line += separator;
            line += c->name.Text();
            line += '=';
            line += c->value.Text();
        }
        if (!line.empty()) h += line + kEnd;
    }
    h += "Accept: text/html, text/plain, image/gif, image/x-ms-bmp";
    h += kEnd;
    h += "Accept: image/jpeg, image/pjpeg, image/png, image/xpm, audio/x-wav, application/x-msvideo";
    h += kEnd;
    h += "Accept: application/*";
    h += kEnd;
    if (in.post || in.put) {
        h += in.post ? "Content-Type: application/x-www-form-urlencoded" : "Content-Type: text/html";
        h += kEnd;
        h += "Content-Length: " + std::to_string(in.bodyLength);
        h += kEnd;
    }
    h += kEnd;
    return h;
}
