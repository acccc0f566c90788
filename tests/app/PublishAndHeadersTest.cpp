// Publishing a page by PUT from the view, and the Connection header's tokens.
#include "net/ResponseHead.h"
#include "tests/app/NetFixture.h"

// The cases pin down that a token counts only as a whole and without regard to case: "keep-aliveX"
// leaves an HTTP/1.0 connection at 0, while "persist" among other tokens turns it to 1. When
// keep-alive and close both appear, close wins.
TEST(ConnectionHeader, EveryTrimmedTokenCounts) {
    struct Case {
        const char* status;
        const char* header;
        int persistent;
    } cases[] = {
        {"HTTP/1.0 200 OK", "Connection: keep-alive", 1},
        {"HTTP/1.0 200 OK", "Connection: Keep-Alive ,  Upgrade", 1},
        {"HTTP/1.1 200 OK", "Connection: close", 0},
        {"HTTP/1.1 200 OK", "Connection:   close  ", 0},
        {"HTTP/1.1 200 OK", "Connection: keep-alive, close", 0},
        {"HTTP/1.1 200 OK", "Connection: TE, upgrade,close", 0},
        {"HTTP/1.0 200 OK", "Connection: upgrade, persist", 1},
        {"HTTP/1.0 200 OK", "Connection: keep-aliveX", 0},
    };
    for (const Case& c : cases) {
        ResponseHead head(false);
        ResponseHeadContext context;
        context.topLevel = true;
        // The status line goes in before the header, as it would arrive, into a head made anew so
        // that no case inherits the outcome of the one before.
        ApplyResponseLine(head, c.status, context);
        ApplyResponseLine(head, c.header, context);
        EXPECT_EQ(head.persistent, c.persistent) << c.status << " / " << c.header;
    }
}

class Publish : public NetFixture {};

TEST_F(Publish, PutSendsTheRegeneratedPageAndKeepsNoReplyFile) {
    nettest::Nginx nginx;
    ASSERT_TRUE(nginx.Started());
    ASSERT_TRUE(testsupport::WriteFile(nginx.Root() + "/doc.html", "<P>Old <B>text</B>"));
    BrowserFrame* f = StartBrowser({"http://127.0.0.1:" + std::to_string(nginx.port) + "/doc.html"});
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
    auto* view = static_cast<BrowserView*>(static_cast<FrameView*>(f->view));
    const std::string cache = Str(URLTransfer::CacheDirectory);
    // Counted after the page has settled, so the page's own cache file is included and a later
    // difference can only come from the PUT.
    const size_t filesBefore = FilesIn(cache).size();
    // Marks the page as edited without editing it; a successful save has to take the mark off
    // again.
    view->modified = 1;
    ASSERT_EQ(view->SaveDocument(), 1);
    EXPECT_EQ(view->modified, 0);
    // The server's file is compared with the HTML the view generates, not with the text it was
    // loaded from, which may be written differently.
    EXPECT_EQ(testsupport::ReadFile(nginx.Root() + "/doc.html"), Str(view->GetGeneratedHtml()));
    EXPECT_EQ(FilesIn(cache).size(), filesBefore) << "the reply's file is gone";
    // Checked right after SaveDocument with no polling: the transfer must be over by the time it
    // returns.
    EXPECT_EQ(ActiveRequestCount, 0);
}
