// What the transfer benchmarks share: the files they serve, the transfer
// they drive, the comparison, and running curl as its own process.
#pragma once

#include "bench/BenchTiming.h"
#include "base/RefString.h"
#include "net/URLTransfer.h"
#include "tests/net/NginxServer.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace transferbench {

namespace fs = std::filesystem;
using bench::Clock;
using bench::Median;
using bench::Seconds;

inline void WriteFile(const std::string& path, size_t size) {
    std::ofstream out(path, std::ios::binary);
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>('A' + i % 61);
    for (size_t left = size; left > 0;) {
        size_t n = std::min(left, block.size());
        out.write(block.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
}

inline void Empty(const std::string& dir) {
    for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
}

inline int RunCurl(const std::vector<std::string>& args) {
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

// One comparison with curl: small sequential GETs, then one large GET, each
// run by both clients in turns, the first alternating. Each timed run of
// either client opens its own connection and keeps it to the run's end.
struct Comparison {
    std::string label;  // "http", "https"
    int smallCount = 0;
    size_t smallSize = 10 * 1024, largeSize = 60u * 1024 * 1024;  // under what the view reads whole
    int runs = 7;
    std::string base;  // the server's URL up to its first '/' after the port, with it
    std::string out;   // where both clients write, emptied after each run
    std::vector<std::string> curlOptions;
    // The transfer's GET of a path into a file of its own choosing, as a
    // page (inlineFlag 0) or as a picture in one (1).
    std::function<int(const char* path, RefString& file, int inlineFlag)> fetch;
    // Drops the transfer's pooled connections before each of its timed runs,
    // so that it opens its connection (and makes its handshake) within the
    // run, as each curl run does.
    std::function<void()> freshConnection;
    // When set, the large GET also goes to this directory on tmpfs, where
    // the disk's writes cannot decide the ratio; writeTo points the
    // transfer at a directory.
    std::string tmpfsOut;
    std::function<void(const std::string& dir)> writeTo;
};

// The small and the large file on the server, and the output directory.
inline void Serve(Comparison& c, const nettest::Nginx& nginx) {
    WriteFile(nginx.Root() + "/small.html", c.smallSize);
    WriteFile(nginx.Root() + "/large.gif", c.largeSize);
    c.out = nginx.prefix + "/out";
    fs::create_directories(c.out);
}

// c, labelled, with its files on nginx; false (saying why) when nginx did
// not start.
inline bool Prepare(Comparison& c, const nettest::Nginx& nginx, const char* label, int smallCount) {
    if (!nginx.Started()) {
        std::fprintf(stderr, "nginx did not start\n");
        return false;
    }
    c.label = label;
    c.smallCount = smallCount;
    Serve(c, nginx);
    return true;
}

// Points c at GETs through transfer, caching off and every document into
// c.out. The pool lives while a transfer does, so a fresh connection is a
// new transfer.
inline void FetchThrough(Comparison& c, std::optional<URLTransfer>& transfer, const std::string& host,
                         const std::string& port, int protocol) {
    c.freshConnection = [&c, &transfer] {
        transfer.reset();
        transfer.emplace();
        URLTransfer::CachingDisabled = 1;
        URLTransfer::CacheDirectory = c.out.c_str();
    };
    c.freshConnection();
    c.fetch = [&transfer, host, port, protocol](const char* path, RefString& file, int inlineFlag) {
        return transfer->Request(host.c_str(), port.c_str(), path, file, inlineFlag, 0, 0, protocol, "");
    };
}

// Prints the medians; returns the number of failed fetches.
inline int Compare(const Comparison& c, const std::string& scratch) {
    std::string config = scratch + "/curl-" + c.label + ".conf";
    {
        std::ofstream f(config);
        for (int i = 0; i < c.smallCount; ++i)
            f << "url = \"" << c.base << "small.html\"\noutput = \"" << c.out << "/c" << i << "\"\n";
    }
    std::vector<std::string> curl = {"curl", "-s"};
    curl.insert(curl.end(), c.curlOptions.begin(), c.curlOptions.end());
    std::vector<double> tarpaSmall, curlSmall, tarpaLarge, curlLarge;
    int failures = 0;
    auto transferSmall = [&] {
        if (c.freshConnection) c.freshConnection();
        auto a = Clock::now();
        for (int i = 0; i < c.smallCount; ++i) {
            RefString file = "";
            if (!c.fetch("small.html", file, 0)) ++failures;
        }
        tarpaSmall.push_back(Seconds(a));
        Empty(c.out);
    };
    auto curlSmallRun = [&] {
        std::vector<std::string> args = curl;
        args.insert(args.end(), {"-K", config});
        auto a = Clock::now();
        if (RunCurl(args) != 0) ++failures;
        curlSmall.push_back(Seconds(a));
        Empty(c.out);
    };
    std::vector<double> tarpaTmpfs, curlTmpfs;
    bool tmpfs = !c.tmpfsOut.empty() && c.writeTo;
    auto transferLargeTo = [&](const std::string& dir, std::vector<double>& times) {
        if (c.freshConnection) c.freshConnection();
        if (tmpfs) c.writeTo(dir);
        auto a = Clock::now();
        RefString file = "";
        if (!c.fetch("large.gif", file, 1)) ++failures;
        times.push_back(Seconds(a));
        if (file.IsEmpty() || fs::file_size(file.Text()) != c.largeSize) ++failures;
        Empty(dir);
        if (tmpfs) c.writeTo(c.out);
    };
    auto curlLargeTo = [&](const std::string& dir, std::vector<double>& times) {
        std::vector<std::string> args = curl;
        args.insert(args.end(), {"-o", dir + "/large.gif", c.base + "large.gif"});
        auto a = Clock::now();
        if (RunCurl(args) != 0) ++failures;
        times.push_back(Seconds(a));
        Empty(dir);
    };
    auto transferLarge = [&] {
        transferLargeTo(c.out, tarpaLarge);
        if (tmpfs) transferLargeTo(c.tmpfsOut, tarpaTmpfs);
    };
    auto curlLargeRun = [&] {
        curlLargeTo(c.out, curlLarge);
        if (tmpfs) curlLargeTo(c.tmpfsOut, curlTmpfs);
    };
    // Alternating who goes first keeps warm-up and page-cache effects even.
    for (int run = 0; run < c.runs; ++run) {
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
    std::printf("%s, runs: %d, failures: %d\n", c.label.c_str(), c.runs, failures);
    std::printf("%d x %zu KB GET   transfer %8.3f s   curl %8.3f s   ratio %.2f\n", c.smallCount, c.smallSize / 1024, ts,
                cs, ts / cs);
    std::printf("1 x %zu MB GET     transfer %8.3f s   curl %8.3f s   ratio %.2f\n", c.largeSize >> 20, tl, cl,
                tl / cl);
    if (tmpfs) {
        double tt = Median(tarpaTmpfs), ct = Median(curlTmpfs);
        std::printf("1 x %zu MB, tmpfs  transfer %8.3f s   curl %8.3f s   ratio %.2f\n", c.largeSize >> 20, tt, ct,
                    tt / ct);
    }
    return failures;
}

}  // namespace transferbench
