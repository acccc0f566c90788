// Fetch speed of the URL transfer against curl, both from the same loopback
// nginx that this program starts for itself: 1000 sequential GETs of a 10 KB
// file, and one GET of a 60 MB file, that one also into a file on tmpfs
// (/dev/shm). Caching is off; every document lands in a file, for both
// clients.
#include <optional>

#include "bench/TransferBench.h"
#include "net/URLTransfer.h"
#include "tests/net/NginxServer.h"

int main() {
    using namespace transferbench;
    nettest::Nginx nginx;
    Comparison c;
    if (!Prepare(c, nginx, "http", 1000)) return 1;
    std::string port = std::to_string(nginx.port);
    c.base = "http://127.0.0.1:" + port + "/";

    std::optional<URLTransfer> transfer;
    FetchThrough(c, transfer, "127.0.0.1", port, URLTransfer::kHttp);
    std::string shm = "/dev/shm/tarpa_bench_http_" + std::to_string(getpid());
    std::error_code ec;
    if (fs::create_directories(shm, ec)) {
        c.tmpfsOut = shm;
        c.writeTo = [](const std::string& dir) { URLTransfer::CacheDirectory = dir.c_str(); };
    } else {
        std::printf("no /dev/shm: no tmpfs row\n");
    }
    int failures = Compare(c, nginx.prefix);
    if (!c.tmpfsOut.empty()) fs::remove_all(shm, ec);
    return failures ? 1 : 0;
}
