// Fetch speed of the URL transfer against curl, both from the same loopback
// nginx that this program starts for itself: 1000 sequential GETs of a 10 KB
// file, and one GET of a 200 MB file. Caching is off; every document lands
// in a file, for both clients.
#include "net/URLTransfer.h"
#include "tests/net/NginxServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSmallCount = 1000;
constexpr size_t kSmallSize = 10 * 1024;
constexpr size_t kLargeSize = 200u * 1024 * 1024;
constexpr int kRuns = 7;

void WriteFile(const std::string& path, size_t size) {
    std::ofstream out(path, std::ios::binary);
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>('A' + i % 61);
    for (size_t left = size; left > 0;) {
        size_t n = std::min(left, block.size());
        out.write(block.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Empty(const std::string& dir) {
    for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
}

int RunCurl(const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp("curl", argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

int main() {
    nettest::Nginx nginx;
    if (!nginx.Started()) {
        std::fprintf(stderr, "nginx did not start\n");
        return 1;
    }
    WriteFile(nginx.Root() + "/small.html", kSmallSize);
    WriteFile(nginx.Root() + "/large.gif", kLargeSize);
    std::string out = nginx.prefix + "/out";
    fs::create_directories(out);
    std::string port = std::to_string(nginx.port);
    std::string base = "http://127.0.0.1:" + port + "/";

    URLTransfer transfer;
    URLTransfer::CachingDisabled = 1;
    URLTransfer::CacheDirectory = out.c_str();

    std::string config = nginx.prefix + "/curl.conf";
    {
        std::ofstream c(config);
        for (int i = 0; i < kSmallCount; ++i) c << "url = \"" << base << "small.html\"\noutput = \"" << out << "/c" << i << "\"\n";
    }

    std::vector<double> tarpaSmall, curlSmall, tarpaLarge, curlLarge;
    int failures = 0;
    auto transferSmall = [&] {
        auto a = Clock::now();
        for (int i = 0; i < kSmallCount; ++i) {
            RefString file = "";
            if (!transfer.Request("127.0.0.1", port.c_str(), "small.html", file, 0, 0, 0, URLTransfer::kHttp, ""))
                ++failures;
        }
        tarpaSmall.push_back(Seconds(a, Clock::now()));
        Empty(out);
    };
    auto curlSmallRun = [&] {
        auto a = Clock::now();
        if (RunCurl({"curl", "-s", "-K", config}) != 0) ++failures;
        curlSmall.push_back(Seconds(a, Clock::now()));
        Empty(out);
    };
    auto transferLarge = [&] {
        auto a = Clock::now();
        RefString file = "";
        if (!transfer.Request("127.0.0.1", port.c_str(), "large.gif", file, 1, 0, 0, URLTransfer::kHttp, ""))
            ++failures;
        tarpaLarge.push_back(Seconds(a, Clock::now()));
        if (file.IsEmpty() || fs::file_size(file.Text()) != kLargeSize) ++failures;
        Empty(out);
    };
    auto curlLargeRun = [&] {
        auto a = Clock::now();
        if (RunCurl({"curl", "-s", "-o", out + "/large.gif", base + "large.gif"}) != 0) ++failures;
        curlLarge.push_back(Seconds(a, Clock::now()));
        Empty(out);
    };
    // Alternating who goes first keeps warm-up and page-cache effects even.
    for (int run = 0; run < kRuns; ++run) {
        if (run % 2 == 0) {
            transferSmall();
            curlSmallRun();
            transferLarge();
            curlLargeRun();
        } else {
            curlSmallRun();
            transferSmall();
            curlLargeRun();
            transferLarge();
        }
    }

    double ts = Median(tarpaSmall), cs = Median(curlSmall), tl = Median(tarpaLarge), cl = Median(curlLarge);
    std::printf("runs: %d, failures: %d\n", kRuns, failures);
    std::printf("1000 x 10 KB GET   transfer %8.3f s   curl %8.3f s   ratio %.2f\n", ts, cs, ts / cs);
    std::printf("1 x 200 MB GET     transfer %8.3f s   curl %8.3f s   ratio %.2f\n", tl, cl, tl / cl);
    return failures ? 1 : 0;
}
