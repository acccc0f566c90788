#include "net/ChunkedDecoder.h"

#include <cstring>

namespace {
// Fifteen hex digits are 60 bits, so chunkLeft cannot overflow.
constexpr int kMaxSizeDigits = 15;  // far beyond any file the program writes
constexpr int kMaxLine = 8192;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

size_t ChunkedDecoder::Feed(const char* input, size_t inputLength, char* output, size_t* consumed) {
    size_t i = 0, out = 0;
    while (i < inputLength && state != kDone && state != kError) {
        if (state == kData) {
            size_t n = Data(input + i, inputLength - i, output + out);
            i += n;
            out += n;
        } else {
            i += FramingByte(input[i]);
        }
    }
    if (consumed) *consumed = i;
    return out;
}

size_t ChunkedDecoder::Data(const char* input, size_t length, char* output) {
    size_t n = length;
    if (n > chunkLeft) n = static_cast<size_t>(chunkLeft);
    std::memcpy(output, input, n);
    chunkLeft -= n;
    if (chunkLeft == 0) state = kDataCR;
    return n;
}

// One byte around the data: the size lines, the line end after each chunk's
// data, the trailer. Returns 1 when the byte was used, 0 when it is an error
// that ends the body before it.
size_t ChunkedDecoder::FramingByte(char c) {
    switch (state) {
    case kSize: return SizeByte(c);
    case kExtension:
        if (c == '\n') EndSizeLine();
        else if (++lineLength > kMaxLine) state = kError;
        return 1;
    case kSizeLF:
        if (c != '\n') return Fail();
        EndSizeLine();
        return 1;
    case kDataCR:
        if (c == '\r') state = kDataLF;
        else if (c == '\n') NextSize();
        else state = kError;
        return 1;
    case kDataLF:
        if (c == '\n') NextSize();
        else state = kError;
        return 1;
    case kTrailer: TrailerByte(c); return 1;
    case kTrailerLF:
        if (c == '\n') state = kDone;
        else if (++lineLength > kMaxLine) state = kError;
        else state = kTrailer;
        return 1;
    case kData:
    case kDone:
    case kError: break;
    }
    return 0;
}

size_t ChunkedDecoder::SizeByte(char c) {
    int h = HexValue(c);
    if (h >= 0) return SizeDigit(h);
    if (sizeDigits == 0) return Fail();
    if (c == ';' || c == ' ' || c == '\t') {
        state = kExtension;
        lineLength = 0;
    } else if (c == '\r') {
        state = kSizeLF;
    } else if (c == '\n') {
        EndSizeLine();
    } else {
        return Fail();
    }
    return 1;
}

size_t ChunkedDecoder::SizeDigit(int h) {
    // Leading zeros add nothing to the size, however many there are.
    if (h == 0 && chunkLeft == 0) {
        sizeDigits = sizeDigits ? sizeDigits : 1;
        return 1;
    }
    if (++sizeDigits > kMaxSizeDigits) return Fail();
    chunkLeft = chunkLeft * 16 + static_cast<unsigned>(h);
    return 1;
}

// Trailer lines are skipped; an empty one ends the body.
void ChunkedDecoder::TrailerByte(char c) {
    if (c == '\n') {
        if (lineLength == 0) state = kDone;
        lineLength = 0;
    } else if (c == '\r' && lineLength == 0) {
        state = kTrailerLF;
    } else if (++lineLength > kMaxLine) {
        state = kError;
    }
}

// A size line ends: the chunk's data, or the trailer after the last chunk.
void ChunkedDecoder::EndSizeLine() {
    state = chunkLeft ? kData : kTrailer;
    lineLength = 0;
}

void ChunkedDecoder::NextSize() {
    state = kSize;
    sizeDigits = 0;
}

size_t ChunkedDecoder::Fail() {
    state = kError;
    return 0;
}
