// A scripted TLS server for the tests of what a TLS close means.
#pragma once

#include "tests/net/NetTestSupport.h"
#include "tests/ssl/TestCertificates.h"

#include <openssl/ssl.h>

#include <string>

namespace ssltest {

// A TLS server for one request: the answer, then the TCP close, with or
// without a close_notify before it.
inline nettest::ScriptedServer::Handler TlsAnswer(nettest::ScriptedServer& server, const std::string& response,
                                                 bool closeNotify) {
    return [&server, response, closeNotify](nettest::ServerConnection& c) {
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

}  // namespace ssltest
