// Fetch speed of the transfer over TLS against curl, both from the same
// loopback nginx with a certificate of a test authority: 200 sequential GETs
// of a 10 KB file over one connection per run (curl: one process, one
// connection), and one GET of a 200 MB file. Caching is off; every document
// lands in a file, for both clients.
#include <optional>

#include "bench/TransferBench.h"
#include "engine/base/Deliverable.h"
#include "net/URLTransfer.h"
#include "tests/net/NginxServer.h"
#include "tests/ssl/MovedPortSocket.h"
#include "tests/ssl/TestCertificates.h"

int main() {
    using namespace transferbench;
    const ssltest::Certificates& certificates = ssltest::TestCertificates();
    if (!certificates.made) {
        std::fprintf(stderr, "the test certificates could not be made\n");
        return 1;
    }
    nettest::TlsSite site;
    site.certificate = certificates.good;
    site.key = certificates.goodKey;
    nettest::Nginx nginx(site);
    if (!nginx.Started()) {
        std::fprintf(stderr, "nginx did not start\n");
        return 1;
    }
    Comparison c;
    c.label = "https";
    c.smallCount = 200;
    Serve(c, nginx);
    ssltest::movedPort = std::to_string(nginx.port);
    c.base = "https://localhost:" + ssltest::movedPort + "/";
    c.curlOptions = {"--cacert", certificates.authority};

    SetDeliverable(kTarpa32Ssl);
    URLTransfer::SecureSocketFactory = ssltest::MakeMovedPortSocket;
    // The pool lives while a transfer does: a new one starts with none.
    std::optional<URLTransfer> transfer;
    c.freshConnection = [&] {
        transfer.reset();
        transfer.emplace();
        URLTransfer::CachingDisabled = 1;
        URLTransfer::CacheDirectory = c.out.c_str();
    };
    c.freshConnection();
    c.fetch = [&](const char* path, RefString& file, int inlineFlag) {
        return transfer->Request("localhost", "", path, file, inlineFlag, 0, 0, URLTransfer::kHttps, "");
    };
    return Compare(c, nginx.prefix) ? 1 : 0;
}
