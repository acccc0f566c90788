// Streaming base64 encoder (MIME alphabet, '=' padding), optionally broken
// into lines of 72 characters ended by a bare line feed.
#pragma once

#include <ostream>

class Base64Encoder {
public:
    Base64Encoder(std::ostream& stream, int wrap);

    void PutByte(unsigned char byte);
    void Write(const void* buffer, int length);
    // Once, at the end: pads the last group and ends the line.
    void Finish();
    void NewLine();

private:
    void Emit();

    int wrap;
    int pending = 0;
    int column = 0;
    unsigned char group[3] = {0, 0, 0};
    std::ostream& stream;
};
