// Form pages as a user waits for them: each browser is started on the page
// as a whole process and measured until it goes idle (CPU of the process,
// peak memory), then for 5 s more while the page sits idle. The pages hold
// 2000 and 8000 mixed controls, OPTIONs of one SELECT, radio buttons of one
// group and frames of one frameset; the 8000 / 2000 ratio of each shows
// whether the cost grows linearly. Toolkit warnings on the browser's error
// output are counted. TARPA (build/tarpa32) is compared with the peers that
// are installed (dillo, netsurf-gtk, links2 -g); a missing peer is named and
// skipped. Run under X, for instance:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_forms [runs] [peers]
// runs: medians of that many runs (default 1); peers: 0 measures TARPA only.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchTiming.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Label(int i) { return "Item " + std::to_string(i); }

// The five kinds take turns by i % 5, so n = 2000 gives 400 of each. Every radio button gets a
// name of its own (r3, r8, ...), which leaves each alone in its group; the cost of one large group
// is the business of RadiosPage.
std::string MixedPage(int n) {
    std::string page = "<HTML><BODY><FORM ACTION=\"/s\">\n";
    for (int i = 0; i < n; ++i) {
        std::string t = Label(i), k = std::to_string(i);
        switch (i % 5) {
            case 0: page += "<INPUT NAME=t" + k + " VALUE=\"" + t + "\">"; break;
            case 1: page += "<INPUT TYPE=SUBMIT VALUE=\"" + t + "\">"; break;
            case 2: page += "<INPUT TYPE=CHECKBOX NAME=c VALUE=\"" + t + "\"> " + t; break;
            case 3: page += "<INPUT TYPE=RADIO NAME=r" + k + " VALUE=\"" + t + "\"> " + t; break;
            default: page += "<SELECT NAME=s" + k + "><OPTION>" + t + "<OPTION>other</SELECT>"; break;
        }
        page += "\n";
    }
    return page + "</FORM></BODY></HTML>\n";
}

std::string OptionsPage(int n) {
    std::string page = "<HTML><BODY><FORM ACTION=\"/s\"><SELECT NAME=s>\n";
    for (int i = 0; i < n; ++i) page += "<OPTION VALUE=" + std::to_string(i) + ">Option " + std::to_string(i) + "\n";
    return page + "</SELECT></FORM></BODY></HTML>\n";
}

// All n buttons share the name r and so form one group, unlike the radio buttons of MixedPage.
std::string RadiosPage(int n) {
    std::string page = "<HTML><BODY><FORM ACTION=\"/s\">\n";
    for (int i = 0; i < n; ++i)
        page += "<INPUT TYPE=RADIO NAME=r VALUE=" + std::to_string(i) + "> " + std::to_string(i) + "\n";
    return page + "</FORM></BODY></HTML>\n";
}

// For n = 3 the ROWS value is "*,*,*", one equal share per frame. Every frame loads the same
// frame.html by a relative address, so main must write that file into the directory of the page.
std::string FramesPage(int n) {
    std::string page = "<HTML><FRAMESET ROWS=\"";
    for (int i = 0; i < n; ++i) page += i ? ",*" : "*";
    page += "\">\n";
    for (int i = 0; i < n; ++i) page += "<FRAME SRC=\"frame.html\">\n";
    return page + "</FRAMESET></HTML>\n";
}

struct Result {
    double cpu = 0;     // seconds until idle
    double idle = 0;    // seconds over the 5 s after
    long peakKB = 0;
    int warnings = 0;
    bool timedOut = false;
};

// User plus system time of the process so far, in clock ticks, or -1 when its stat entry cannot be
// read. A child that has exited but has not been waited for still has an entry, so its total
// simply stops growing.
long Ticks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The second field is the program name in parentheses, which may itself hold blanks or
    // parentheses. Counting starts after the last one: close + 2 skips ") " and lands on field 3,
    // which is why the loop below begins at 3.
    size_t close = s.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(s.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = atol(field.c_str());
        if (i == 15) stime = atol(field.c_str());
    }
    return utime + stime;
}

// VmHWM is the high-water mark of resident memory in kB. The result is 0 when the line is absent,
// as for a process that has already exited.
long PeakKB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return atol(line.c_str() + 6);
    return 0;
}

// Counts lines, not matches: a line holding both marks adds one. The marks are the ones GLib puts
// into its messages, such as "Gtk-WARNING". A file that cannot be opened gives 0.
int CountWarnings(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        if (line.find("-CRITICAL") != std::string::npos || line.find("-WARNING") != std::string::npos) ++n;
    return n;
}

constexpr int kTimeoutSeconds = 180;

// Starts the command and waits until a whole second passes with less than
// 2 % of a core used (the load is over), then measures 5 s of idling.
Result Measure(const std::vector<std::string>& command, const std::string& home) {
    Result r;
    std::string errors = home + "/stderr.txt";
    pid_t pid = fork();
    if (pid == 0) {
        // Settings and caches that the browser keeps under HOME land in the benchmark's temporary
        // directory instead of the user's own.
        setenv("HOME", home.c_str(), 1);
        // O_TRUNC empties the file for each run, so the count taken at the end belongs to this run
        // alone.
        int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        std::vector<char*> argv;
        for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only if execvp fails. _exit leaves without flushing the stdio buffers copied
        // from the parent, whose pending output would otherwise appear twice.
        _exit(127);
    }
    const long hz = sysconf(_SC_CLK_TCK);
    auto start = Clock::now();
    long last = 0, ticks = 0;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ticks = Ticks(pid);
        if (ticks < 0) break;
        // With hz = 100 the limit is 2 ticks: readings of 140 and then 141 differ by 1, so the
        // load is over and cpu becomes 1.41 s. Requiring ticks > 0 keeps a process that has not
        // yet used measurable time from passing as idle.
        if (ticks > 0 && ticks - last < std::max(2L, hz / 50)) break;
        last = ticks;
        if (Clock::now() - start > std::chrono::seconds(kTimeoutSeconds)) {
            r.timedOut = true;
            break;
        }
    }
    // ticks is -1 if the process could not be read; the last good reading then stands.
    r.cpu = (double)std::max(ticks, last) / (double)hz;
    // Read before the idle phase and before the kill, so the peak covers the load only and the
    // status entry still has its memory lines.
    r.peakKB = PeakKB(pid);
    if (!r.timedOut && ticks >= 0) {
        std::this_thread::sleep_for(std::chrono::seconds(5));
        long after = Ticks(pid);
        if (after >= 0) r.idle = (double)(after - ticks) / (double)hz;
    }
    kill(pid, SIGKILL);
    // Reaps the child, so it is gone before its error output is counted and before the next run
    // starts.
    waitpid(pid, nullptr, 0);
    r.warnings = CountWarnings(errors);
    return r;
}

// name labels the rows and the HOME directory, and for the peers it is also the program sought in
// PATH; command turns the path of a page into the argument list.
struct Browser {
    std::string name;
    std::function<std::vector<std::string>(const std::string& file)> command;
};

bool Installed(const std::string& program) {
    const char* path = getenv("PATH");
    std::istringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

std::string Dir(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = bench::RunsArgument(argc, argv, 1);
    bool peers = argc > 2 ? atoi(argv[2]) != 0 : true;
    if (!getenv("DISPLAY")) {
        fprintf(stderr, "bench_forms needs an X display (run it under xvfb-run)\n");
        return 1;
    }
    // mkdtemp replaces the X's in place, so this has to be a writable array.
    char dirTemplate[] = "/tmp/bench_forms.XXXXXX";
    if (!mkdtemp(dirTemplate)) return 1;
    std::string dir = dirTemplate;

    // Found relative to this program: build/bench/bench_forms leads to build/bench/../tarpa32.
    std::string tarpa = Dir(argv[0]) + "/../tarpa32";
    std::vector<Browser> browsers = {{"tarpa32", [&](const std::string& f) {
                                          return std::vector<std::string>{tarpa, f};
                                      }}};
    if (peers) {
        const Browser known[] = {
            {"dillo", [](const std::string& f) { return std::vector<std::string>{"dillo", f}; }},
            {"netsurf-gtk", [](const std::string& f) { return std::vector<std::string>{"netsurf-gtk", "file://" + f}; }},
            {"links2", [](const std::string& f) { return std::vector<std::string>{"links2", "-g", "-driver", "x", f}; }},
        };
        for (const Browser& b : known) {
            if (Installed(b.name)) browsers.push_back(b);
            else printf("%s is not installed: skipped (apt-get install dillo netsurf-gtk links2)\n", b.name.c_str());
        }
    }

    struct Kind {
        const char* name;
        std::string (*page)(int);
    } kinds[] = {{"mixed controls", MixedPage},
                 {"OPTIONs of one SELECT", OptionsPage},
                 {"radio buttons of one group", RadiosPage},
                 {"frames of one frameset", FramesPage}};
    // The cpu array, the loop over s and the printed "8000 / 2000" and "linear: 4" all depend on
    // these two values; change them together.
    const int sizes[] = {2000, 8000};
    std::ofstream(dir + "/frame.html") << "<HTML><BODY>frame</BODY></HTML>\n";

    printf("medians of %d run(s); CPU of the whole process until it goes idle (timeout %d s)\n", runs,
           kTimeoutSeconds);
    printf("%-28s %-12s %6s %9s %8s %9s %8s\n", "page", "browser", "n", "cpu s", "peak MB", "idle 5s", "warnings");
    for (const Kind& kind : kinds) {
        for (const Browser& b : browsers) {
            double cpu[2] = {0, 0};
            for (int s = 0; s < 2; ++s) {
                std::string file = dir + "/page" + std::to_string(sizes[s]) + ".html";
                // The temporary stream closes at the end of the statement, so the page is complete
                // on disk before a browser opens it.
                std::ofstream(file) << kind.page(sizes[s]);
                std::vector<double> cpus, idles, peaks;
                int warnings = 0;
                bool timedOut = false;
                for (int r = 0; r < runs; ++r) {
                    std::string home = dir + "/home-" + b.name;
                    // The directory is shared by all runs and pages of one browser, so from the
                    // second time on mkdir fails because it exists, and that is ignored.
                    mkdir(home.c_str(), 0755);
                    Result m = Measure(b.command(file), home);
                    cpus.push_back(m.cpu);
                    idles.push_back(m.idle);
                    peaks.push_back((double)m.peakKB / 1024.0);
                    // The highest count of the runs, not a median; likewise a single timeout marks
                    // the whole row with "+", meaning that the load had not finished within the
                    // limit.
                    warnings = std::max(warnings, m.warnings);
                    timedOut = timedOut || m.timedOut;
                }
                cpu[s] = bench::Median(cpus);
                printf("%-28s %-12s %6d %8.2f%s %8.0f %9.2f %8d\n", kind.name, b.name.c_str(), sizes[s], cpu[s],
                       timedOut ? "+" : " ", bench::Median(peaks), bench::Median(idles), warnings);
                fflush(stdout);
            }
            // 0.50 s and 2.00 s give 4.00, linear growth; 0.50 s and 8.00 s give 16.00, quadratic.
            // A first time of zero prints 0.00 instead of dividing.
            printf("%-28s %-12s ratio 8000 / 2000: %.2f (linear: 4)\n", kind.name, b.name.c_str(),
                   cpu[0] > 0 ? cpu[1] / cpu[0] : 0.0);
        }
    }
    std::string cleanup = "rm -rf '" + dir + "'";
    if (system(cleanup.c_str()) != 0) fprintf(stderr, "could not remove %s\n", dir.c_str());
    return 0;
}
