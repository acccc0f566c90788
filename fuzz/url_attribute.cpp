// Arbitrary bytes through the URL splitter, the joiner and the attribute
// reader: none of them may read or write outside their texts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/RefString.h"
#include "base/URLUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    // The first 0 byte (or the middle) separates a base from a relative URL.
    size_t cut = input.find('\0');
    if (cut == std::string::npos) cut = size / 2;
    std::string base = input.substr(0, cut);
    std::string rel = cut < size ? input.substr(cut + 1) : std::string();
    rel = rel.substr(0, rel.find('\0'));

    RefString s, h, p, pa, f;
    SplitURL(base.c_str(), &s, &h, &p, &pa, &f);
    SplitURL(rel.c_str(), &s, &h, &p, &pa, &f);
    RefString joined;
    CombineURL(&joined, RefString(base.c_str()), RefString(rel.c_str()));
    SplitURL(joined.Text(), &s, &h, &p, &pa, &f);
    DirectoryOf(base.c_str());

    const char* cursor = base.c_str();
    RefString name, value;
    size_t guard = base.size() + 2;
    while (ReadAttribute(&cursor, &name, &value)) {
        if (guard-- == 0) __builtin_trap();  // the reader must always advance
    }
    return 0;
}
