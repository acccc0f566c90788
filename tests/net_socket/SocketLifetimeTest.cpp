// A binary of its own: the transfer keeps one socket alive for the whole run,
// so only without it can the count be seen to go back to zero.
#include "net/ClientSocket.h"
#include "platform/SocketLayer.h"

#include <gtest/gtest.h>

TEST(Socket, StartedWhileAnySocketLives) {
    ASSERT_EQ(Socket::LiveCount(), 0);
    ASSERT_EQ(WsaStartCount(), 0);
    for (int round = 0; round < 2; ++round) {
        {
            ClientSocket a(0, '\n');
            EXPECT_EQ(Socket::LiveCount(), 1);
            EXPECT_EQ(WsaStartCount(), 1);
            {
                ClientSocket b(0, '\n');
                EXPECT_EQ(Socket::LiveCount(), 2);
                EXPECT_EQ(WsaStartCount(), 1);  // started once, not per socket
            }
            EXPECT_EQ(WsaStartCount(), 1);
        }
        EXPECT_EQ(Socket::LiveCount(), 0);
        EXPECT_EQ(WsaStartCount(), 0);
    }
}
