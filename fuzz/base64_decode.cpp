/*
 * Decodes the raw input with its result ignored, then encodes the same bytes, decodes that text
 * and traps unless the bytes come back.
 */
#include "net/Base64Decoder.h"
#include "net/Base64Encoder.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ostringstream decoded;
    Base64Decoder decoder(decoded);
    decoder.Write(data, static_cast<int>(size));
    decoder.Finish();
    // Whatever the bytes, encoding and decoding them again gives them back.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ostringstream encoded;
    // The low bit of the size is the second argument, so odd and even lengths run the encoder
    // differently.
    Base64Encoder encoder(encoded, size & 1);
    encoder.Write(bytes.data(), static_cast<int>(bytes.size()));
    encoder.Finish();
    std::ostringstream back;
    Base64Decoder again(back);
    std::string e = encoded.str();
    again.Write(e.data(), static_cast<int>(e.size()));
    again.Finish();
    if (back.str() != bytes) __builtin_trap();
    return 0;
}
