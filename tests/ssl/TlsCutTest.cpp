// An https body that ends with the TCP connection but without the TLS close:
// without a length or chunks it may be cut, so it is shown but not kept.
#include "engine/base/Deliverable.h"
#include "ssl/SSLClientSocket.h"
#include "tests/net/NetTestSupport.h"
#include "tests/ssl/MovedPortSocket.h"
#include "tests/ssl/TestCertificates.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <openssl/ssl.h>

using namespace nettest;
using ssltest::TestCertificates;
using testsupport::ReadFile;

namespace {
// A TLS server for one request: the answer, then the TCP close, with or
// without a close_notify before it.
ScriptedServer::Handler TlsAnswer(ScriptedServer& server, const std::string& response, bool closeNotify) {
    return [&server, response, closeNotify](ServerConnection& c) {
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_chain_file(ctx, TestCertificates().good.c_str());
        SSL_CTX_use_PrivateKey_file(ctx, TestCertificates().goodKey.c_str(), SSL_FILETYPE_PEM);
        SSL* ssl = SSL_new(ctx);
        SSL_set_fd(ssl, c.fd);
        if (SSL_accept(ssl) == 1) {
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                int n = SSL_read(ssl, buffer, sizeof buffer);
                if (n <= 0) break;
                request.append(buffer, static_cast<size_t>(n));
            }
            server.Record(request);
            SSL_write(ssl, response.data(), static_cast<int>(response.size()));
            if (closeNotify) SSL_shutdown(ssl);
        }
        SSL_free(ssl);
        SSL_CTX_free(ctx);
        c.Close();
    };
}

class TlsCut : public TransferTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(TestCertificates().made);
        TransferTest::SetUp();
        SetDeliverable(kTarpa32Ssl);
        URLTransfer::SecureSocketFactory = ssltest::MakeMovedPortSocket;
        URLTransfer::CachingDisabled = 0;
    }
};
}  // namespace

TEST_F(TlsCut, ABodyWithoutLengthCutWithoutTheTlsCloseIsShownButNotKept) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n";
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
        EXPECT_EQ(server.Requests().size(), 1u);
    }
}
