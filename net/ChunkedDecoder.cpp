/*
 * Strips the chunk framing from a body with a state machine that looks at one byte at a time,
 * except for chunk data, which is copied in runs. The state, the bytes left in the chunk and the
 * counters live in the object, so input may be cut anywhere, even inside a size or between CR and
 * LF. A chunk of size zero leads to the trailer, whose empty line ends the body. After the end or
 * an error, Feed consumes nothing more.
 */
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
        char c = input[i];
        switch (state) {
        case kSize: {
            int h = HexValue(c);
            if (h >= 0) {
                // Leading zeros add nothing to the size, however many there are.
                if (h == 0 && chunkLeft == 0) {
                    // Marks that a digit was seen, so that "0" is a valid size, without counting
                    // further zeros towards the limit.
                    sizeDigits = sizeDigits ? sizeDigits : 1;
                    ++i;
                    break;
                }
                if (++sizeDigits > kMaxSizeDigits) {
                    state = kError;
                    break;
                }
                // "1A" gives 1, then 1 * 16 + 10 = 26.
                chunkLeft = chunkLeft * 16 + static_cast<unsigned>(h);
                ++i;
            } else if (sizeDigits == 0) {
                state = kError;
            } else if (c == ';' || c == ' ' || c == '\t') {
                state = kExtension;
                lineLength = 0;
                ++i;
            } else if (c == '\r') {
                state = kSizeLF;
                ++i;
            } else if (c == '\n') {
                ++i;
                state = chunkLeft ? kData : kTrailer;
                lineLength = 0;
            } else {
                state = kError;
            }
            break;
        }
        case kExtension:
            ++i;
            if (c == '\n') {
                state = chunkLeft ? kData : kTrailer;
                lineLength = 0;
            } else if (++lineLength > kMaxLine) {
                state = kError;
            }
            break;
        case kSizeLF:
            if (c != '\n') {
                state = kError;
                break;
            }
            ++i;
            state = chunkLeft ? kData : kTrailer;
            lineLength = 0;
            break;
        case kData: {
            size_t n = inputLength - i;
            if (n > chunkLeft) n = static_cast<size_t>(chunkLeft);
            // Output never overtakes input, since framing bytes only add to i; this is why a
            // capacity of inputLength is enough.
            std::memcpy(output + out, input + i, n);
            out += n;
            i += n;
            chunkLeft -= n;
            if (chunkLeft == 0) state = kDataCR;
            break;
        }
        case kDataCR:
            ++i;
            // A bare line feed is accepted after the data as well as CR LF. chunkLeft is already 0
            // here, ready for the next size.
            if (c == '\r') state = kDataLF;
            else if (c == '\n') state = kSize, sizeDigits = 0;
            else state = kError;
            break;
        case kDataLF:
            ++i;
            if (c == '\n') state = kSize, sizeDigits = 0;
            else state = kError;
            break;
        case kTrailer:
            // Trailer lines are skipped; an empty one ends the body.
            ++i;
            if (c == '\n') {
                if (lineLength == 0) state = kDone;
                lineLength = 0;
            } else if (c == '\r' && lineLength == 0) {
                // Only a CR at the start of a line can belong to the empty line; later ones count
                // as ordinary characters.
                state = kTrailerLF;
            } else if (++lineLength > kMaxLine) {
                state = kError;
            }
            break;
        case kTrailerLF:
            ++i;
            // The CR did not end the body, so it began a trailer line; counting this byte keeps
            // that line from passing as empty.
            if (c == '\n') state = kDone;
            else if (++lineLength > kMaxLine) state = kError;
            else state = kTrailer;
            break;
        case kDone:
        case kError:
            break;
        }
    }
    if (consumed) *consumed = i;
    return out;
}
