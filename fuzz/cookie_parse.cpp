#include "net/ResponseHead.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string line = "Set-Cookie: " + std::string(reinterpret_cast<const char*>(data), size);
    CookieEntry cookie;
    if (ParseSetCookie(line.c_str(), "fuzz.example", &cookie)) {
        // A stored cookie must never carry a byte that could end a header line.
        for (const RefString* s : {&cookie.name, &cookie.value})
            for (const char* p = s->Text(); *p; ++p)
                if (*p == '\r' || *p == '\n') __builtin_trap();
    }
    return 0;
}
