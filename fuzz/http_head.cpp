// Response heads: any bytes, split into lines as the transfer splits them.
#include "net/ResponseHead.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    ResponseHeadContext context;
    // The low four bits of the first byte are switches: 5 sets proxied and topLevel, while 8 goes
    // to the head's constructor.
    context.proxied = data[0] & 1;
    context.acceptCookies = data[0] & 2;
    context.topLevel = data[0] & 4;
    context.requestHost = "fuzz.example";
    ResponseHead head(data[0] & 8);
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        else ++end;
        // The line keeps its newline. One over 1024 bytes is cut there and its rest skipped, since
        // start moves on to end.
        std::string line = text.substr(start, std::min<size_t>(end - start, 1024));
        ApplyResponseLine(head, line.c_str(), context);
        start = end;
    }
    (void)ExtensionForType(head.mediaType);
    return 0;
}
