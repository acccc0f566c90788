// Set-Cookie lines, parsed and stored as the transfer stores them: what is
// kept never carries a line break, and the store and the Cookie line stay
// within their bounds whatever arrives.
#include "net/CookieStore.h"
#include "net/RequestHead.h"
#include "net/ResponseHead.h"
#include "net/URLTransfer.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
// Lines are dealt to these hosts in turn, so the fifth goes to a.example again; a rejected line
// uses up its turn too.
const char* const kHosts[] = {"a.example", "b.example", "c.example", "d.example"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    int line = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline runs to the end of the text, and start then lands past it,
        // which ends the loop.
        if (end == std::string::npos) end = text.size();
        std::string header = "Set-Cookie: " + text.substr(start, end - start);
        start = end + 1;
        CookieEntry cookie;
        if (!ParseSetCookie(header.c_str(), kHosts[line++ % 4], &cookie)) continue;
        for (const RefString* s : {&cookie.name, &cookie.value})
            for (const char* p = s->Text(); *p; ++p)
                if (*p == '\r' || *p == '\n') __builtin_trap();
        StoreCookie(cookie);
    }
    if (URLTransfer::CookieList.Count() > kCookiesInAll) __builtin_trap();
    for (const char* host : kHosts) {
        int ofHost = 0;
        for (PointerListNode* n = URLTransfer::CookieList.head; n; n = n->next)
            ofHost += static_cast<CookieEntry*>(n->data)->host == host;
        if (ofHost > kCookiesPerHost) __builtin_trap();
        RequestHeadInput in;
        in.host = host;
        in.path = "";
        std::string head = ComposeRequestHead(in);
        size_t at = head.find("\nCookie: ");
        // The length counts from the newline before the Cookie line: "\nCookie: a=1\n" measures
        // 12. With no newline after it, find gives npos and the huge difference traps as well.
        if (at != std::string::npos && head.find('\n', at + 1) - at > size_t(kCookieLineLimit)) __builtin_trap();
    }
    // The list is static, so cookies left here would carry over into the next input. Entries come
    // out as void pointers and need the cast to be deleted as CookieEntry.
    void* entry;
    while (URLTransfer::CookieList.PopFront(entry)) delete static_cast<CookieEntry*>(entry);
    return 0;
}
