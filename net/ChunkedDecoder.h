// Decodes an HTTP/1.1 chunked body as it arrives, in pieces of any size.
#pragma once

#include <cstddef>

class ChunkedDecoder {
public:
    enum State { kSize, kExtension, kSizeLF, kData, kDataCR, kDataLF, kTrailer, kTrailerLF, kDone, kError };

    // Decodes what it can of input into output (capacity at least
    // inputLength); returns the bytes written. *consumed receives the input
    // bytes used: fewer than given only once the body has ended.
    size_t Feed(const char* input, size_t inputLength, char* output, size_t* consumed);

    bool Done() const { return state == kDone; }
    bool Failed() const { return state == kError; }

private:
    State state = kSize;
    unsigned long long chunkLeft = 0;
    int sizeDigits = 0;
    int lineLength = 0;  // of the current trailer line
};
