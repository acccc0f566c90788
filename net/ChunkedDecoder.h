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
    size_t Data(const char* input, size_t length, char* output);
    size_t FramingByte(char c);
    size_t SizeByte(char c);
    size_t SizeDigit(int h);
    void TrailerByte(char c);
    void EndSizeLine();
    void NextSize();
    size_t Fail();

    State state = kSize;
    unsigned long long chunkLeft = 0;
    int sizeDigits = 0;
    int lineLength = 0;  // of the current trailer line
};
