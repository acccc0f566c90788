// Timing and memory figures every benchmark reports the same way; no toolkit
// here, so that the network benchmarks need none.
//   bench::Seconds(t0)         wall seconds since t0 (a bench::Clock::now())
//   bench::Stopwatch s; ...    s.Elapsed() gives {wall, cpu} seconds since s was made
//   bench::Median(times)       the median (0 for no times)
//   bench::Ratio(a, b)         a / b, 0 where b is not positive
//   bench::PeakRssKb()         the process's peak resident size so far
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The processor time this process has used, in seconds: on a machine that
// others share it is steadier than the wall clock.
inline double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

struct Timing {
    double wall = 0, cpu = 0;
};

class Stopwatch {
public:
    Timing Elapsed() const {
        Timing t;
        t.cpu = CpuSeconds() - cpuStart;
        t.wall = Seconds(wallStart);
        return t;
    }

private:
    Clock::time_point wallStart = Clock::now();
    double cpuStart = CpuSeconds();
};

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

inline double Ratio(double a, double b) { return b > 0 ? a / b : 0; }

inline long PeakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace bench
