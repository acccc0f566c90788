// An https body that ends with the TCP connection but without the TLS close:
// without a length or chunks it may be cut, so it is shown but not kept.
#include "base/Deliverable.h"
#include "ssl/SSLClientSocket.h"
#include "tests/net/NetTestSupport.h"
#include "tests/ssl/MovedPortSocket.h"
#include "tests/ssl/TestCertificates.h"
#include "tests/ssl/TlsScriptedServer.h"
#include "tests/ssl/TlsTransferTest.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace nettest;
using ssltest::TestCertificates;
using ssltest::TlsAnswer;
using testsupport::ReadFile;

namespace {
class TlsCut : public ssltest::TlsTransferTest {
protected:
    void SetUp() override {
        TlsTransferTest::SetUp();
        // An ASSERT that fails in the base SetUp leaves only that function, so the failure has to
        // be asked for here.
        if (HasFatalFailure()) return;
        // The rows tell a kept body by t->added, which needs caching to be on.
        URLTransfer::CachingDisabled = 0;
    }
};
}  // namespace

TEST_F(TlsCut, ABodyWithoutLengthCutWithoutTheTlsCloseIsShownButNotKept) {
    // Ends after a header line, not the blank line, so that each row can add its own length header
    // before the body.
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n";
    // 30000 is 7530 in hexadecimal, the chunk size in the last row, where only the closing zero
    // chunk is lacking. The row with a length promises 40000 and so falls 10000 bytes short.
    const std::string body(30000, 'b');
    struct Case {
        const char* what;
        std::string response;
        bool closeNotify;
        int result;
        bool cached;
        std::string notice;
    } cases[] = {
        {"no length, cut", head + "\r\n" + body, false, 1, false,
         "Done, but may be incomplete (the secure connection was cut)"},
        {"no length, closed properly", head + "\r\n" + body, true, 1, true, ""},
        {"a length, cut short", head + "Content-Length: 40000\r\n\r\n" + body, false, 0, false, ""},
        {"chunks, cut short", head + "Transfer-Encoding: chunked\r\n\r\n7530\r\n" + body + "\r\n", false, 0, false,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // TlsAnswer only stores the reference to the server still being built; the handler uses it
        // once a client connects, which happens in Request below.
        ScriptedServer server({TlsAnswer(server, c.response, c.closeNotify)});
        ssltest::movedPort = server.Port();
        RefString file = "";
        EXPECT_EQ(t->Request("localhost", "", "page.html", file, 0, 0, 0, URLTransfer::kHttps, ""), c.result);
        EXPECT_EQ(t->notice, c.notice.c_str());
        EXPECT_EQ(t->added.size(), c.cached ? 1u : 0u);
        if (c.result) {
            EXPECT_EQ(ReadFile(file.Text()), body);
        } else {
            EXPECT_EQ(file, "");
            EXPECT_TRUE(FilesIn(dir).empty());
        }
        EXPECT_EQ(PoolSize(), 0);
        t.reset();
        server.Stop();
        // A single request also shows that a cut answer is not asked for again.
        EXPECT_EQ(server.Requests().size(), 1u);
    }
}
