/*
 * Checks the Base64 encoder and decoder against tables of known pairs and against each other. The
 * helpers Encode and Decode each pass the whole input in one Write, then call Finish, and return
 * what reached the stream.
 */
#include "net/Base64Decoder.h"
#include "net/Base64Encoder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {
std::string Encode(const std::string& in, int wrap) {
    std::ostringstream out;
    Base64Encoder e(out, wrap);
    e.Write(in.data(), static_cast<int>(in.size()));
    // Finish has to come before the result is read: it completes a last group of one or two bytes
    // with its padding.
    e.Finish();
    return out.str();
}

std::string Decode(const std::string& in) {
    std::ostringstream out;
    Base64Decoder d(out);
    d.Write(in.data(), static_cast<int>(in.size()));
    d.Finish();
    return out.str();
}
}  // namespace

// The lengths sit around the line limit: 54 bytes make exactly 72 characters. A full last line
// gets one newline, not an empty line after it, and empty input gives no output at all.
TEST(Base64, EncodeTable) {
    const std::string line72(72, 'A');
    struct Case {
        std::string in;
        int wrap;
        std::string out;
    } cases[] = {
        {"", 1, ""},
        {"", 0, ""},
        {"abc", 1, "YWJj\n"},
        {"ab", 1, "YWI=\n"},
        {"a", 0, "YQ==\n"},
        {std::string("\0\0\0", 3), 0, "AAAA\n"},
        {std::string(54, '\0'), 1, line72 + "\n"},
        {std::string(55, '\0'), 1, line72 + "\nAA==\n"},
        {std::string(55, '\0'), 0, line72 + "AA==\n"},
        {std::string(108, '\0'), 1, line72 + "\n" + line72 + "\n"},
        {"\xff\xfe\xfd", 0, "//79\n"},
        {"user:pass", 0, "dXNlcjpwYXNz\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Encode(c.in, c.wrap), c.out) << c.in.size() << " bytes, wrap " << c.wrap;
}

// Padding may be missing, and characters outside the alphabet are skipped wherever they stand. A
// lone "Y" has value 24 and yields its six bits as the top of one byte: 24 << 2 = 0x60.
TEST(Base64, DecodeTable) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"YWJj", "abc"},       {"YWI=", "ab"},          {"YQ==", "a"},  {"YW\nJj", "abc"},
        {"Y W J j\r\n", "abc"}, {"YWI", "ab"},           {"Y", std::string("\x60", 1)},
        {"", ""},              {"//79", "\xff\xfe\xfd"}, {"=*!YQ", "a"},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.in), c.out) << c.in;
}

TEST(Base64, DecodeCharAlphabet) {
    EXPECT_EQ(Base64Decoder::DecodeChar('A'), 0);
    EXPECT_EQ(Base64Decoder::DecodeChar('z'), 51);
    EXPECT_EQ(Base64Decoder::DecodeChar('9'), 61);
    EXPECT_EQ(Base64Decoder::DecodeChar('+'), 62);
    EXPECT_EQ(Base64Decoder::DecodeChar('/'), 63);
    for (int c : {int('='), int('\n'), int('\r'), int(' '), 0, 0x80, 0xff}) EXPECT_EQ(Base64Decoder::DecodeChar(static_cast<unsigned char>(c)), -1);
}

TEST(Base64, AllByteValuesRoundTrip) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    for (int wrap : {0, 1}) {
        for (size_t len = 0; len <= all.size(); len += 37) {
            // Takes the last len bytes, so the high values are covered early. The steps of 37 end
            // at 222, which is why the full 256 bytes are tested separately below.
            std::string part = all.substr(256 - len);
            EXPECT_EQ(Decode(Encode(part, wrap)), part) << len;
        }
        std::string encoded = Encode(all, wrap);
        EXPECT_EQ(Decode(encoded), all);
        if (wrap) {
            // A wrapped line is 72 characters and a newline, so newlines stand at 72, 145 and so
            // on.
            for (size_t at = 0; at + 72 < encoded.size(); at += 73) EXPECT_EQ(encoded[at + 72], '\n');
        } else {
            EXPECT_EQ(encoded.find('\n'), encoded.size() - 1);
        }
    }
}
