// A name server that is slow to answer: the owner of the transfer keeps
// running, Stop ends the wait, and the idle limit bounds it.
#include "net/Socket.h"
#include "platform/SocketLayer.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace nettest;
using testsupport::ReadFile;

namespace {
const std::string kHtml = "Content-Type: text/html\r\n";
}  // namespace

namespace {
// A name server that answers only when the test lets it.
std::mutex resolverMutex;
std::condition_variable resolverReleased;
bool resolverMayAnswer = false;
bool resolverAnswers = true;
std::atomic<int> resolverAsked{0};
int SlowResolver(const char*, uint32_t* address) {
    ++resolverAsked;
    std::unique_lock<std::mutex> hold(resolverMutex);
    // Bounded, so that a look-up that froze its caller still ends the test.
    if (!resolverReleased.wait_for(hold, std::chrono::seconds(10), [] { return resolverMayAnswer; })) return -1;
    if (!resolverAnswers) return -1;
    *address = InetAddr("127.0.0.1");
    return 0;
}
void ReleaseResolver(bool answer) {
    std::lock_guard<std::mutex> hold(resolverMutex);
    resolverAnswers = answer;
    resolverMayAnswer = true;
    resolverReleased.notify_all();
}

class SlowLookup : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        resolverMayAnswer = false;
        resolverAsked = 0;
        HostLookup = SlowResolver;
    }
    void TearDown() override {
        ReleaseResolver(false);
        HostLookup = ResolveHostName;
        TransferTest::TearDown();
    }
};
}  // namespace

TEST_F(SlowLookup, TheOwnerRunsWhileTheNameIsLookedUpAndStopEndsIt) {
    ScriptedServer server({Answer(server, Response("HTTP/1.1 200 OK", kHtml, "never"))});
    int yieldsAsked = -1;
    t->onYield = [&] {
        if (resolverAsked > 0 && yieldsAsked < 0) yieldsAsked = t->yields;
        // Several turns of the owner's loop while the name server is silent.
        if (yieldsAsked >= 0 && t->yields >= yieldsAsked + 3) t->abort = 1;
    };
    EXPECT_EQ(Get("slow.invalid", server.Port(), "p"), 0);
    EXPECT_EQ(resolverAsked, 1);
    EXPECT_GE(t->yields, yieldsAsked + 3);
    EXPECT_EQ(t->abort, 0);
    EXPECT_EQ(server.Accepted(), 0);
    // Not unreachable: the user stopped it.
    EXPECT_TRUE(URLTransfer::UnreachableList.IsEmpty());
}

TEST_F(SlowLookup, AnAnswerAfterAWhileConnects) {
    ScriptedServer server({Answer(server, Response("HTTP/1.1 200 OK", kHtml, "slowly found"))});
    t->onYield = [&] {
        if (resolverAsked > 0 && t->yields >= 3) ReleaseResolver(true);
    };
    RefString file;
    ASSERT_EQ(Get("slow.invalid", server.Port(), "p", &file), 1);
    EXPECT_EQ(ReadFile(file.Text()), "slowly found");
}

TEST_F(SlowLookup, ANameServerSilentPastTheIdleLimitEndsTheTransfer) {
    t->onYield = [] { fakeNow += 30; };
    EXPECT_EQ(Get("slow.invalid", "80", "p"), 0);
    EXPECT_GE(fakeNow - 1000000000, 60);
    EXPECT_EQ(t->abort, 0);
}
