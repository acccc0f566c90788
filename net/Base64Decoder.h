// Streaming base64 decoder; characters outside the alphabet (padding, line
// ends, blanks) are skipped.
#pragma once

#include <ostream>

class Base64Decoder {
public:
    explicit Base64Decoder(std::ostream& stream);

    static int DecodeChar(unsigned char c);
    void PutChar(unsigned char c);
    void Write(const void* buffer, int length);
    // Flushes a partial group.
    void Finish();

private:
    void Emit();

    int count = 0;
    unsigned char sextets[4] = {0, 0, 0, 0};
    std::ostream& stream;
};
