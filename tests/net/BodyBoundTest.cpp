// What the view reads whole has a size bound, a file the user chose has
// none, and a write that fails ends the transfer with nothing left behind.
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace nettest;

namespace {
class Bounds : public TransferTest {};
const std::string kHtml = "Content-Type: text/html\r\n";
constexpr long kLimit = URLTransfer::kShownBodyLimit;

// Reads the request, sends the head, then units of body until the client
// goes away or far past any bound, then closes.
ScriptedServer::Handler Endless(const std::string& head, const std::string& unit, size_t most = size_t(4) * kLimit) {
    return [head, unit, most](ServerConnection& c) {
        c.ReadRequest();
        if (!SendRaw(c.fd, head)) return;
        for (size_t total = 0; total < most; total += unit.size())
            if (!SendRaw(c.fd, unit)) return;
    };
}
}  // namespace

TEST_F(Bounds, BodiesTheViewReadsWholeStopAtTheBoundAndLeaveNoFile) {
    const std::string unit(64 * 1024, 'x');
    struct Case {
        const char* what;
        std::string head;
    } cases[] = {
        {"no length", "HTTP/1.1 200 OK\r\n" + kHtml + "\r\n"},
        {"a length past the bound", "HTTP/1.1 200 OK\r\n" + kHtml + "Content-Length: 107374182400\r\n\r\n"},
        {"endless chunks", "HTTP/1.1 200 OK\r\n" + kHtml + "Transfer-Encoding: chunked\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const bool chunked = c.head.find("chunked") != std::string::npos;
        const std::string body = chunked ? "10000\r\n" + unit + "\r\n" : unit;
        ScriptedServer server({Endless(c.head, body), Endless(c.head, body)});
        DiskWatch watch(dir);
        // A page, then a picture of it.
        for (int inlineLoad : {0, 1}) {
            RefString file = "";
            EXPECT_EQ(t->Request("127.0.0.1", server.Port().c_str(), "p", file, inlineLoad, 0, 0, URLTransfer::kHttp,
                                 ""),
                      0);
            EXPECT_EQ(file, "");
            EXPECT_EQ(t->failure, "Too large to show (over 64 MB)");
            EXPECT_TRUE(FilesIn(dir).empty());
            EXPECT_EQ(PoolSize(), 0);
        }
        EXPECT_LE(watch.End(), kLimit);
    }
}

TEST_F(Bounds, AFileTheUserChoseTakesTheWholeBody) {
    // Just past the bound, and then the server closes: all of it is kept.
    const std::string unit(64 * 1024, 'z');
    const size_t size = static_cast<size_t>(kLimit) + unit.size();
    ScriptedServer server({Endless("HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\n\r\n", unit, size)});
    const std::string chosen = dir + "/../tarpa-bounds-saved.zip";
    t->saveAnswer = chosen;
    RefString file = "";
    EXPECT_EQ(t->Request("127.0.0.1", server.Port().c_str(), "a.zip", file, 0, 0, 0, URLTransfer::kHttp, ""), 1);
    EXPECT_EQ(file, chosen.c_str());
    EXPECT_EQ(t->askedSave.size(), 1u);
    std::error_code ec;
    EXPECT_EQ(std::filesystem::file_size(chosen, ec), size);
    EXPECT_EQ(t->failure, "");
    std::filesystem::remove(chosen, ec);
}

TEST_F(Bounds, AWriteThatFailsEndsTheTransferAndRemovesThePartialFile) {
    // A file that may not grow past 1 MB stands in for a full disk.
    const std::string unit(64 * 1024, 'w');
    ScriptedServer server(
        {Endless("HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\n\r\n", unit, size_t(8) << 20)});
    const std::string chosen = dir + "/../tarpa-bounds-full.zip";
    t->saveAnswer = chosen;
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1 << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    RefString file = "";
    int rc = t->Request("127.0.0.1", server.Port().c_str(), "a.zip", file, 0, 0, 0, URLTransfer::kHttp, "");
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(file, "");
    EXPECT_FALSE(std::filesystem::exists(chosen));
    EXPECT_EQ(t->failure, "Cannot write (File too large)");
    EXPECT_EQ(PoolSize(), 0);
}
