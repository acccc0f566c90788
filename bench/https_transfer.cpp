// Fetch speed of the transfer over TLS against curl, both from the same
// loopback nginx with a certificate of a test authority: 200 sequential GETs
// of a 10 KB file over one connection per run (curl: one process, one
// connection), and one GET of a 60 MB file. Caching is off; every document
// lands in a file, for both clients.
#include <optional>

#include "bench/TransferBench.h"
#include "base/Deliverable.h"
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
    Comparison c;
    if (!Prepare(c, nginx, "https", 200)) return 1;
    ssltest::movedPort = std::to_string(nginx.port);
    c.base = "https://localhost:" + ssltest::movedPort + "/";
    c.curlOptions = {"--cacert", certificates.authority};

    SetDeliverable(kTarpa32Ssl);
    URLTransfer::SecureSocketFactory = ssltest::MakeMovedPortSocket;
    std::optional<URLTransfer> transfer;
    FetchThrough(c, transfer, "localhost", "", URLTransfer::kHttps);
    return Compare(c, nginx.prefix) ? 1 : 0;
}
