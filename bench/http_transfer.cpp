// Fetch speed of the URL transfer against curl, both from the same loopback
// nginx that this program starts for itself: 1000 sequential GETs of a 10 KB
// file, and one GET of a 200 MB file, that one also into a file on tmpfs
// (/dev/shm). Caching is off; every document lands in a file, for both
// clients.
#include <optional>

#include "bench/TransferBench.h"
#include "net/URLTransfer.h"
#include "tests/net/NginxServer.h"

int main() {
    using namespace transferbench;
    nettest::Nginx nginx;
    if (!nginx.Started()) {
        std::fprintf(stderr, "nginx did not start\n");
        return 1;
    }
    Comparison c;
    c.label = "http";
    c.smallCount = 1000;
    Serve(c, nginx);
    std::string port = std::to_string(nginx.port);
    c.base = "http://127.0.0.1:" + port + "/";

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
        return transfer->Request("127.0.0.1", port.c_str(), path, file, inlineFlag, 0, 0, URLTransfer::kHttp, "");
    };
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
