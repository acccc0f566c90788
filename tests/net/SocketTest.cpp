/*
 * Runs the socket classes, the look-up functions and the errno mapping against real loopback
 * connections. In the client tests a ScriptedServer handler plays the peer: one that ends in
 * WaitClosed holds the connection open until the client goes, while one that returns straight away
 * gives the client an end of stream. The SocketSet tests use a ListenSocket as the peer instead
 * and call Select before NextEvent, which turns readiness into accepted, data or closed events.
 * Byte counts are checked along with contents, because the read calls return raw bytes without a
 * terminator.
 */
#include "base/Deliverable.h"
#include "net/ClientSocket.h"
#include "net/ListenSocket.h"
#include "net/SocketSet.h"
#include "platform/SocketLayer.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/TestSupport.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

using nettest::ScriptedServer;
using nettest::ServerConnection;

TEST(Socket, ReadLineKeepsCrLfAndAddsNoTerminator) {
    ScriptedServer server({[](ServerConnection& c) {
        c.Send("HTTP/1.1 200 OK\r\nrest");
        c.WaitClosed();
    }});
    ClientSocket s(0, '\n');
    ASSERT_GE(s.Connect("127.0.0.1", server.Port().c_str()), 0);
    char buf[1024];
    // The filler makes a stray terminator visible: the line is 15 characters plus CR LF, so byte
    // 17 must still hold 'x'.
    std::memset(buf, 'x', sizeof buf);
    ASSERT_EQ(s.ReadLine(buf, 1024), 17);
    EXPECT_EQ(std::string(buf, 17), "HTTP/1.1 200 OK\r\n");
    EXPECT_EQ(buf[17], 'x');
    s.Close();
}

// The two bytes sent before the close are not handed over as a short line; without a line feed the
// result is 0.
TEST(Socket, ReadLineReturnsZeroWhenPeerClosesMidLine) {
    ScriptedServer server({[](ServerConnection& c) { c.Send("ab"); }});
    ClientSocket s(0, '\n');
    ASSERT_GE(s.Connect("127.0.0.1", server.Port().c_str()), 0);
    char buf[64];
    EXPECT_EQ(s.ReadLine(buf, 64), 0);
}

TEST(Socket, LongLineComesBackInPieces) {
    ScriptedServer server({[](ServerConnection& c) {
        c.Send("abcdefgh\n");
        c.WaitClosed();
    }});
    ClientSocket s(0, '\n');
    ASSERT_GE(s.Connect("127.0.0.1", server.Port().c_str()), 0);
    char buf[8];
    // The 9 bytes come back as 5 and then 4. The limit is filled completely, with no byte kept
    // back for a terminator, so only a piece ending in a line feed completes the line.
    EXPECT_EQ(s.ReadLine(buf, 5), 5);
    EXPECT_EQ(std::string(buf, 5), "abcde");
    EXPECT_EQ(s.ReadLine(buf, 5), 4);
    EXPECT_EQ(std::string(buf, 4), "fgh\n");
}

TEST(Socket, ServiceToPortTable) {
    struct Case {
        const char* text;
        // Network byte order, or -1 for a failed look-up. It has to be wider than 16 bits, since
        // port 65535 would otherwise equal -1.
        int port;
    } cases[] = {
        {"25", htons(25)}, {"smtp", htons(25)}, {"http", htons(80)}, {"https", htons(443)},
        {"pop3", htons(110)}, {"65535", htons(65535)}, {"65536", -1}, {"99999999999", -1},
        {"", -1}, {nullptr, -1}, {"no-such-service-here", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(ServiceToPort(c.text), c.port) << (c.text ? c.text : "null");
}

TEST(Socket, HostToAddress) {
    EXPECT_EQ(HostToAddress("127.0.0.1"), inet_addr("127.0.0.1"));
    EXPECT_EQ(HostToAddress(""), 0xFFFFFFFFu);
    EXPECT_EQ(HostToAddress(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(HostToAddress("localhost"), inet_addr("127.0.0.1"));
}

TEST(Socket, ConnectFailures) {
    ClientSocket s(0, '\n');
    int closedPort = nettest::FreePort();
    // Connect returns the negated Winsock-style code, so callers can test for less than zero and
    // still learn the reason.
    EXPECT_EQ(s.Connect("127.0.0.1", std::to_string(closedPort).c_str()), -kWsaECONNREFUSED);
    EXPECT_EQ(s.IsConnected(), 0);
    // Failed look-ups report without any connect attempt.
    EXPECT_LT(s.Connect("127.0.0.1", "no-such-service-here"), 0);
    EXPECT_EQ(s.Handle(), -1);
    EXPECT_LT(s.Connect("127.0.0.1", "70000"), 0);
    EXPECT_EQ(s.Handle(), -1);
    // Closing a socket that has no handle succeeds, and may be repeated.
    EXPECT_EQ(s.Close(), 1);
    EXPECT_EQ(s.Close(), 1);
    EXPECT_EQ(s.Poll(0, 0), 0);  // not connected: no wait at all
}

TEST(Socket, ErrnoMapping) {
    struct Case {
        int err, code;
    } cases[] = {{EINTR, 10004},       {EWOULDBLOCK, 10035},  {ECONNRESET, 10054}, {ETIMEDOUT, 10060},
                 {ECONNREFUSED, 10061}, {ENETUNREACH, 10051}, {EHOSTUNREACH, 10065}, {EPIPE, 10058}};
    for (const Case& c : cases) EXPECT_EQ(WsaErrorFromErrno(c.err), c.code) << c.err;
}

TEST(Socket, SendAllAcrossWouldBlockSendsEverythingOnce) {
    std::string data(8 << 20, '\0');
    // The i / 251 term breaks the 256-byte cycle of i * 7: byte 0 is 0 but byte 256 is 1793, which
    // is 1 modulo 256. A lost or repeated block therefore shows up in the comparison.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 251);
    std::string received;
    ScriptedServer server({[&](ServerConnection& c) {
        char buf[65536];
        ssize_t n;
        // The sender fills the socket buffers first.
        EXPECT_TRUE(testsupport::PollUntil([&] {
            // FIONREAD reports the bytes waiting to be read. Nothing is received until 32768 are
            // queued, so the 8 MiB send runs into full buffers.
            int queued = 0;
            return ioctl(c.fd, FIONREAD, &queued) == 0 && queued >= 32 * 1024;
        })) << "waited for the sender to fill the buffers";
        while ((n = recv(c.fd, buf, sizeof buf, 0)) > 0) received.append(buf, static_cast<size_t>(n));
    }});
    ClientSocket s(1, '\n');  // non-blocking once connected
    ASSERT_GE(s.Connect("127.0.0.1", server.Port().c_str()), 0);
    EXPECT_EQ(s.SendAll(data.data(), static_cast<int>(data.size())), static_cast<int>(data.size()));
    // Closing ends the handler's recv loop with 0. Only after Finish is the string that the
    // handler appends to compared.
    s.Close();
    server.Finish();
    EXPECT_TRUE(received == data);
}

TEST(Socket, ClosedPeerIsReadableNotExceptional) {
    ScriptedServer server({[](ServerConnection&) {}});
    ClientSocket s(0, '\n');
    ASSERT_GE(s.Connect("127.0.0.1", server.Port().c_str()), 0);
    server.Finish();
    // An orderly close makes the socket readable, and the Receive that follows returns 0.
    EXPECT_GT(s.Poll(5, 0), 0);
    EXPECT_EQ(s.WaitException(0, 0), 0);
    char c;
    EXPECT_EQ(s.Receive(&c, 1), 0);
}

TEST(Socket, PeekLeavesBytesQueued) {
    ScriptedServer server({[](ServerConnection& c) {
        c.Send("xyz");
        c.WaitClosed();
    }});
    ClientSocket s(0, '\n');
    ASSERT_GE(s.Connect("127.0.0.1", server.Port().c_str()), 0);
    ASSERT_GT(s.Poll(5, 0), 0);
    char buf[8];
    // TCP may deliver fewer than three bytes at first, so just the first one is checked here and
    // the loop below gathers the rest. Getting the full "xyz" shows that Peek took nothing away.
    int n = s.Peek(buf, 8);
    ASSERT_GT(n, 0);
    EXPECT_EQ(buf[0], 'x');
    std::string all;
    while (all.size() < 3) {
        int m = s.Receive(buf, 8);
        ASSERT_GT(m, 0);
        all.append(buf, static_cast<size_t>(m));
    }
    EXPECT_EQ(all, "xyz");
}

TEST(SocketSet, AcceptDataAndClose) {
    ListenSocket listener("0", 0, '\n');
    ASSERT_NE(listener.Handle(), -1);
    // Service "0" lets the system choose a free port. Port() gives it in network order, hence
    // ntohs before it is printed as text.
    int port = ntohs(static_cast<uint16_t>(listener.Port()));
    SocketSet set;
    set.Add(&listener);
    set.Add(&listener);
    EXPECT_EQ(set.Count(), 1);

    ClientSocket client(0, '\n');
    ASSERT_GE(client.Connect("127.0.0.1", std::to_string(port).c_str()), 0);
    ASSERT_GT(set.Select(5, 0), 0);
    int event = -1;
    // Taking the event also accepts the connection and adds the new socket to the set, so the
    // count goes from 1 to 2.
    Socket* accepted = set.NextEvent(event);
    ASSERT_EQ(event, SocketSet::kAccepted);
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(accepted->GetKind(), Socket::kAccepted);
    EXPECT_EQ(accepted->IsConnected(), 1);
    EXPECT_EQ(set.Count(), 2);
    EXPECT_EQ(set.NextEvent(event), nullptr);
    EXPECT_EQ(event, SocketSet::kNone);

    ASSERT_EQ(client.SendAll("hi\n", 3), 3);
    ASSERT_GT(set.Select(5, 0), 0);
    EXPECT_EQ(set.NextEvent(event), accepted);
    EXPECT_EQ(event, SocketSet::kData);
    char line[8];
    // Reading the line empties the socket, so the next Select wakes for the close and not for old
    // data.
    EXPECT_EQ(accepted->ReadLine(line, 8), 3);

    client.Close();
    ASSERT_GT(set.Select(5, 0), 0);
    EXPECT_EQ(set.NextEvent(event), accepted);
    EXPECT_EQ(event, SocketSet::kClosed);
    EXPECT_EQ(accepted->IsConnected(), 0);
    // A closed socket leaves the set by itself, which is why the test has to delete it.
    EXPECT_EQ(set.Count(), 1);
    delete accepted;
    set.Remove(&listener);
    EXPECT_EQ(set.Count(), 0);
}

TEST(SocketSet, DeletesTheSocketsItAccepted) {
    ListenSocket listener("0", 0, '\n');
    int port = ntohs(static_cast<uint16_t>(listener.Port()));
    int before = Socket::LiveCount();
    {
        SocketSet set;
        set.Add(&listener);
        ClientSocket client(0, '\n');
        ASSERT_GE(client.Connect("127.0.0.1", std::to_string(port).c_str()), 0);
        ASSERT_GT(set.Select(5, 0), 0);
        int event;
        ASSERT_NE(set.NextEvent(event), nullptr);
        // The two extra sockets are the client and the accepted one. At the end of the block the
        // client goes first, then the set deletes the accepted one but leaves the listener, which
        // was counted in before.
        EXPECT_EQ(Socket::LiveCount(), before + 2);
    }
    EXPECT_EQ(Socket::LiveCount(), before);
}

TEST(ListenSocket, OnlyInBuildsThatHaveIt) {
    // The build is a global setting read when the socket is constructed, so it must be set before
    // each listener.
    SetDeliverable(kTarpa16S);
    ListenSocket none("0", 0, '\n');
    EXPECT_EQ(none.Handle(), -1);
    EXPECT_EQ(none.Accept(), nullptr);
    SetDeliverable(kTarpa32);
    ListenSocket some("0", 0, '\n');
    EXPECT_NE(some.Handle(), -1);
}
