// Timing and memory figures every benchmark reports the same way; no toolkit
// here, so that the network benchmarks need none.
//   bench::Seconds(t0)         wall seconds since t0 (a bench::Clock::now())
//   bench::Stopwatch s; ...    s.Elapsed() gives {wall, cpu} seconds since s was made
//   bench::Median(times)       the median (0 for no times); of Timings, each figure's
//   bench::AfterWarmUp(runs, f)  f() run runs + 1 times, the first (warming) left out
//   bench::RunsArgument(argc, argv, fallback[, index])  the runs asked for, at least 1
//   bench::Ratio(a, b)         a / b, 0 where b is not positive
//   bench::PeakRssKb()         the process's peak resident size so far
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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

inline Timing Median(const std::vector<Timing>& times) {
    std::vector<double> wall, cpu;
    for (const Timing& t : times) {
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
    Timing m;
    m.wall = Median(wall);
    m.cpu = Median(cpu);
    return m;
}

// The first run warms fonts, caches and the allocator's pools; it is not
// among the figures.
template <typename Run>
std::vector<Timing> AfterWarmUp(int runs, Run run) {
    std::vector<Timing> times;
    for (int i = 0; i < runs + 1; ++i) {
        Timing t = run();
        if (i > 0) times.push_back(t);
    }
    return times;
}

// The number of runs at argv[index] (at least 1), or fallback when the
// command line stops before it.
inline int RunsArgument(int argc, char** argv, int fallback, int index = 1) {
    return argc > index ? std::max(1, atoi(argv[index])) : fallback;
}

inline double Ratio(double a, double b) { return b > 0 ? a / b : 0; }

inline long PeakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace bench
