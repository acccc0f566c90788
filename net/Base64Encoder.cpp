/*
 * Packs bytes in threes into four base64 characters, carrying an incomplete group from one Write
 * call to the next until Finish pads it.
 */
#include "net/Base64Encoder.h"

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

Base64Encoder::Base64Encoder(std::ostream& s, int w) : wrap(w), stream(s) {}

void Base64Encoder::PutByte(unsigned char byte) {
    group[pending++] = byte;
    if (pending == 3) Emit();
}

void Base64Encoder::Write(const void* buffer, int length) {
    const unsigned char* p = static_cast<const unsigned char*>(buffer);
    for (int i = 0; i < length; ++i) PutByte(p[i]);
}

void Base64Encoder::Emit() {
    unsigned b0 = group[0], b1 = group[1], b2 = group[2];
    char out[4];
    out[0] = kAlphabet[b0 >> 2];
    out[1] = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
    out[2] = pending >= 2 ? kAlphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=';
    out[3] = pending == 3 ? kAlphabet[b2 & 63] : '=';
    stream.write(out, 4);
    pending = 0;
    column += 4;
    // Lines break only between groups: 18 groups, or 54 input bytes, fill one.
    if (wrap && column >= 72) NewLine();
}

void Base64Encoder::Finish() {
    if (pending != 0) {
        // Emit mixes bits of the following byte into a character, so stale bytes must go: a lone
        // 77 gives "TQ==".
        for (int i = pending; i < 3; ++i) group[i] = 0;
        Emit();
    }
    // Zero when Emit has just ended a full line, so no blank line follows.
    if (column != 0) NewLine();
}

void Base64Encoder::NewLine() {
    stream.put('\n');
    column = 0;
}
