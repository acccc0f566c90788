/*
 * Gathers six-bit values until four of them make three bytes for the stream; a group may span
 * several Write calls. Finish must follow the last input, or a partial group stays unwritten.
 */
#include "net/Base64Decoder.h"

Base64Decoder::Base64Decoder(std::ostream& s) : stream(s) {}

int Base64Decoder::DecodeChar(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

void Base64Decoder::PutChar(unsigned char c) {
    int v = DecodeChar(c);
    if (v < 0) return;
    sextets[count++] = static_cast<unsigned char>(v);
    if (count == 4) Emit();
}

void Base64Decoder::Write(const void* buffer, int length) {
    const unsigned char* p = static_cast<const unsigned char*>(buffer);
    for (int i = 0; i < length; ++i) PutChar(p[i]);
}

void Base64Decoder::Emit() {
    unsigned s0 = sextets[0], s1 = sextets[1], s2 = sextets[2], s3 = sextets[3];
    stream.put(static_cast<char>(((s0 << 2) | (s1 >> 4)) & 255));
    if (count >= 3) stream.put(static_cast<char>(((s1 << 4) | (s2 >> 2)) & 255));
    if (count == 4) stream.put(static_cast<char>(((s2 << 6) | s3) & 255));
    count = 0;
}

void Base64Decoder::Finish() {
    if (count == 0) return;
    // Clears sextets left from the previous group. The count stays as it was, so Emit knows how
    // many bytes to write: "TQ" gives 19 and 16, hence the single byte 77.
    for (int i = count; i < 4; ++i) sextets[i] = 0;
    Emit();
}
