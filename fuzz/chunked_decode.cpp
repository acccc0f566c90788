/*
 * Feeds the bytes after the first to one decoder in pieces, and traps if it reports more output or
 * consumption than it was given.
 */
#include "net/ChunkedDecoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks the piece size, as the network would split it.
    size_t piece = (data[0] % 64) + 1;
    ChunkedDecoder decoder;
    std::vector<char> out(piece);
    size_t produced = 0;
    for (size_t at = 1; at < size && !decoder.Done() && !decoder.Failed(); at += piece) {
        // The last piece may be short: size 10 with piece 4 feeds 4, 4 and 1.
        size_t n = size - at < piece ? size - at : piece;
        size_t used = 0;
        size_t got = decoder.Feed(reinterpret_cast<const char*>(data) + at, n, out.data(), &used);
        if (got > n || used > n) __builtin_trap();
        produced += got;
    }
    if (produced > size) __builtin_trap();
    return 0;
}
