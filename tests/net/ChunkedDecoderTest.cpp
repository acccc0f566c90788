/*
 * Feeds chunked bodies to ChunkedDecoder in pieces of several sizes and checks the body, the end
 * state and how many bytes were left unread. Decode drives the decoder until the input runs out or
 * a piece is not used up.
 */
#include "net/ChunkedDecoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Feeds the text in pieces of the given size; returns the body, or "ERROR".
std::string Decode(const std::string& in, size_t piece, bool* done, size_t* leftOver = nullptr) {
    ChunkedDecoder d;
    std::string out;
    size_t at = 0;
    size_t unused = 0;
    while (at < in.size()) {
        size_t n = std::min(piece, in.size() - at);
        // The body is never longer than the chunked text it comes from, so a buffer as large as
        // the piece is enough.
        std::string buf(n, '\0');
        size_t used = 0;
        size_t got = d.Feed(in.data() + at, n, buf.data(), &used);
        out.append(buf.data(), got);
        at += n;
        // A piece not used up means that the decoder has stopped, at the end of the body or at an
        // error.
        if (used < n) {
            unused += n - used;
            break;
        }
    }
    unused += in.size() - at;
    if (leftOver) *leftOver = unused;
    *done = d.Done();
    // After an error the bytes decoded so far are dropped, so a table row can't pass with half a
    // body.
    return d.Failed() ? "ERROR" : out;
}
}  // namespace

// Size limits go by value, not by digits: many leading zeros are accepted, while a 1 followed by
// 15 hex zeros, 2^60, is refused.
TEST(ChunkedDecoder, Table) {
    struct Case {
        std::string in;
        std::string body;
        bool done;
    } cases[] = {
        {"5\r\nhello\r\n0\r\n\r\n", "hello", true},
        {"5\nhello\n0\n\n", "hello", true},
        {"5;name=value\r\nhello\r\n6\r\n world\r\n0\r\nTrailer: 1\r\n\r\n", "hello world", true},
        {"A\r\n0123456789\r\n0\r\n\r\n", "0123456789", true},
        {"a\r\n0123456789\r\n0\r\n\r\n", "0123456789", true},
        {"5\r\nhel", "hel", false},
        {"5\r\nhello\r\n", "hello", false},
        {"zz\r\n", "ERROR", false},
        {"\r\n", "ERROR", false},
        {"5\r\nhelloXX", "ERROR", false},
        {"1000000000000000\r\n", "ERROR", false},
        {"0\r\n\r\n", "", true},
        {"0005\r\nhello\r\n0000\r\n\r\n", "hello", true},
        {std::string(40, '0') + "5\r\nhello\r\n" + std::string(40, '0') + "\r\n\r\n", "hello", true},
        {"00000000000000001\r\nx\r\n0\r\n\r\n", "x", true},
        {"0001000000000000000\r\n", "ERROR", false},
    };
    for (const Case& c : cases) {
        // Single bytes split each line end and size line across calls; 1024 delivers each case
        // whole.
        for (size_t piece : {size_t(1), size_t(3), size_t(1024)}) {
            bool done = false;
            EXPECT_EQ(Decode(c.in, piece, &done), c.body) << c.in << " piece " << piece;
            EXPECT_EQ(done, c.done) << c.in << " piece " << piece;
        }
    }
}

TEST(ChunkedDecoder, StopsAtTheEndOfTheBody) {
    bool done = false;
    size_t left = 0;
    EXPECT_EQ(Decode("2\r\nok\r\n0\r\n\r\nHTTP/1.1 200", 1024, &done, &left), "ok");
    EXPECT_TRUE(done);
    EXPECT_EQ(left, 12u);
}
