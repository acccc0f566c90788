// Layout of about 1 MB and 8 MB of generated HTML and of real text with a
// large vocabulary in an 800x600 view, against wxWidgets' own HTML window
// laying out the same text (SetPage) and links2 dumping the same file, in
// the same run. Cold: the first layout in a fresh process (the median of a
// few such processes); warm: the median of later layouts in one process.
// Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_layout [runs [dir]]
// The documents are written to dir (default /tmp/tarpa_bench_layout), which
// two runs at the same time must not share.
// For profiling, only TARPA's warm layouts of one file:
//   bench_layout --warm file.html runs
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/BenchSetup.h"
#include "bench/corpus/LayoutCorpus.h"
#include "platform/wx/Latin1.h"
#include "platform/wx/WxDrawSurface.h"

namespace {

constexpr int kColdProcesses = 3;

// The high-water mark of this process's own memory. (getrusage would carry
// the parent's peak over the fork and exec that started this process.)
long PeakRssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return atol(line.c_str() + 6);
    return 0;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Both windows live for the whole process, each in its own frame; the last
// layout's processor time stays beside its wall-clock time.
struct Windows : bench::Views {
    double lastCpu = 0;

    explicit Windows(bool withHtmlWindow) : bench::Views(withHtmlWindow) {}

    double Tarpa(const std::string& doc) { return Record(Layout(doc)); }
    // text is malloc'ed; the view owns it from here on.
    double Tarpa(char* text) {
        view->ClearPageLayout();
        free(view->documentText);
        view->documentText = text;
        ViewAbortFlag = 0;
        bench::Stopwatch s;
        view->LayoutDocument(bench::kViewWidth, bench::kViewHeight);
        return Record(s.Elapsed());
    }
    double HtmlWindow(const wxString& text) { return Record(PeerPage(text)); }

private:
    double Record(bench::Timing t) {
        lastCpu = t.cpu;
        return t.wall;
    }
};

// The toolkit's text measures so far in this process (every screen surface
// shares one count).
long ToolkitMeasures(wxHtml* view) {
    auto* s = dynamic_cast<WxDCSurface*>(view->GetDrawSurface());
    return s ? s->ToolkitMeasureCount() : 0;
}

// ---- the child: one cold layout, printed as
// "seconds peak-kB start-kB cpu-seconds toolkit-measures"
int ColdChild(char* program, const std::string& who, const std::string& file) {
    bench::Toolkit toolkit(program);
    if (!toolkit) return 1;
    {
        bool tarpa = who == "tarpa";
        Windows w(!tarpa);
        long startKb = PeakRssKb();
        long measuresBefore = ToolkitMeasures(w.view);
        double s;
        if (tarpa) {
            // The file is read as the view reads it: one buffer, the page's
            // only copy of the text.
            char* text = w.view->ReadLocalFile(file.c_str());
            if (!text) return 1;
            s = w.Tarpa(text);
        } else {
            wxString text = Latin1ToWx(ReadFile(file));
            s = w.HtmlWindow(text);
        }
        printf("%.6f %ld %ld %.6f %ld\n", s, PeakRssKb(), startKb, w.lastCpu,
               tarpa ? ToolkitMeasures(w.view) - measuresBefore : 0);
        fflush(stdout);
    }
    return 0;
}

struct Cold {
    double seconds = 0, cpu = 0;
    long peakKb = 0, startKb = 0;
    long pageKb = 0;  // what the page added to the peak
    long measures = 0;  // toolkit text measures of one cold layout
};

// Runs argv in a fresh process; its standard output comes back.
bool Spawn(const std::vector<std::string>& args, std::string* out, bool quiet = false) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        if (quiet) {
            FILE* null = fopen("/dev/null", "w");
            if (null) dup2(fileno(null), 2);
        }
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        if (out) out->append(buf, (size_t)n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Cold RunCold(const std::string& who, const std::string& file) {
    std::vector<double> times, cpus;
    Cold c;
    for (int i = 0; i < kColdProcesses; ++i) {
        std::string out;
        if (!Spawn({"/proc/self/exe", "--cold", who, file}, &out)) {
            fprintf(stderr, "cold %s run failed on %s\n", who.c_str(), file.c_str());
            exit(1);
        }
        double s = 0, cpu = 0;
        long peak = 0, start = 0, measures = 0;
        sscanf(out.c_str(), "%lf %ld %ld %lf %ld", &s, &peak, &start, &cpu, &measures);
        c.measures = measures;
        times.push_back(s);
        cpus.push_back(cpu);
        c.peakKb = std::max(c.peakKb, peak);
        c.startKb = std::max(c.startKb, start);
        c.pageKb = std::max(c.pageKb, peak - start);
    }
    c.seconds = bench::Median(times);
    c.cpu = bench::Median(cpus);
    return c;
}

// Bytes the page added to the process's peak.
double PageMemory(const Cold& c) { return (double)c.pageKb * 1024.0; }

bool HaveLinks2() { return Spawn({"sh", "-c", "command -v links2"}, nullptr); }

// links2's own best ordinary way: the whole dump of the file, into nothing.
double Links2(const std::string& file, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        bench::Stopwatch s;
        if (!Spawn({"links2", "-dump", file}, nullptr, true)) return -1;
        times.push_back(s.Elapsed().wall);
    }
    return bench::Median(times);
}

struct Row {
    std::string corpus, size, file;
    size_t bytes = 0, distinct = 0;
    Cold tarpaCold, wxCold;
    double tarpaWarm = 0, wxWarm = 0, links2 = -1;
    double tarpaWarmCpu = 0, wxWarmCpu = 0;
    size_t lines = 0;
};

void Warm(Row& row, const std::string& doc, int runs) {
    Windows w(true);
    wxString text = Latin1ToWx(doc);
    std::vector<double> ours, theirs, ourCpu, theirCpu;
    // Run 0 fills the font and measure caches of both and is not counted.
    for (int run = 0; run <= runs; ++run) {
        double a = w.Tarpa(doc);
        double ac = w.lastCpu;
        row.lines = (size_t)w.view->lines->Count();
        double b = w.HtmlWindow(text);
        if (run) {
            ours.push_back(a);
            theirs.push_back(b);
            ourCpu.push_back(ac);
            theirCpu.push_back(w.lastCpu);
        }
    }
    row.tarpaWarm = bench::Median(ours);
    row.wxWarm = bench::Median(theirs);
    row.tarpaWarmCpu = bench::Median(ourCpu);
    row.wxWarmCpu = bench::Median(theirCpu);
}

const char* Verdict(bool ok) { return ok ? "met" : "NOT met"; }

int Report(char* program, int runs, const std::string& dir) {
    bench::Toolkit toolkit(program);
    if (!toolkit) return 1;
    std::filesystem::create_directories(dir);
    std::string source;
    struct Doc {
        std::string corpus, size, text;
    };
    std::vector<Doc> docs;
    docs.push_back({"generated", "1 MB", benchcorpus::Generated(1 << 20)});
    docs.push_back({"generated", "8 MB", benchcorpus::Generated(8 << 20)});
    docs.push_back({"real text", "1 MB", benchcorpus::RealText(1 << 20, "/usr/share/doc", &source)});
    docs.push_back({"real text", "8 MB", benchcorpus::RealText(8 << 20, "/usr/share/doc", &source)});
    printf("real text: %s\n", source.c_str());
    bool links = HaveLinks2();
    if (!links) printf("links2 is not installed: its column stays empty\n");

    std::vector<Row> rows;
    for (const Doc& d : docs) {
        Row r;
        r.corpus = d.corpus;
        r.size = d.size;
        r.file = dir + "/" + (d.corpus == "generated" ? "generated" : "real") + "-" + d.size.substr(0, 1) + "mb.html";
        {
            std::ofstream out(r.file, std::ios::binary);
            out << d.text;
        }
        r.bytes = d.text.size();
        r.distinct = benchcorpus::DistinctWords(d.text);
        bool large = d.size[0] == '8';
        r.tarpaCold = RunCold("tarpa", r.file);
        r.wxCold = RunCold("wx", r.file);
        Warm(r, d.text, large ? std::max(1, runs / 2 + 1) : runs);
        if (links) r.links2 = Links2(r.file, large ? 3 : runs);
        rows.push_back(r);
        fprintf(stderr, "%s %s done\n", r.corpus.c_str(), r.size.c_str());
    }

    printf("\n%-10s %-5s %9s %8s %7s | %9s %9s %6s | %9s %9s %6s | %8s %7s | %8s %6s\n", "corpus", "size", "bytes",
           "distinct", "lines", "cold s", "wx cold", "ratio", "warm s", "wx warm", "ratio", "links2 s", "x lnk",
           "peak MB", "x file");
    for (const Row& r : rows) {
        double peakMb = r.tarpaCold.peakKb / 1024.0;
        printf("%-10s %-5s %9zu %8zu %7zu | %9.3f %9.3f %6.3f | %9.3f %9.3f %6.3f | ", r.corpus.c_str(), r.size.c_str(),
               r.bytes, r.distinct, r.lines, r.tarpaCold.seconds, r.wxCold.seconds,
               r.tarpaCold.seconds / r.wxCold.seconds, r.tarpaWarm, r.wxWarm, r.tarpaWarm / r.wxWarm);
        if (r.links2 > 0)
            printf("%8.3f %7.2f | ", r.links2, r.tarpaWarm / r.links2);
        else
            printf("%8s %7s | ", "-", "-");
        printf("%8.1f %6.2f\n", peakMb, PageMemory(r.tarpaCold) / (double)r.bytes);
    }
    printf("(peak MB: the cold TARPA process, whose windows alone took %.1f MB before the page; x file: what the\n"
           " page added to the peak, divided by the file's size)\n",
           rows.back().tarpaCold.startKb / 1024.0);

    printf("\nprocessor seconds (the same runs), and the toolkit's text measures of a cold layout\n"
           "%-10s %-5s | %9s %9s %6s | %9s %9s %6s | %9s\n",
           "corpus", "size", "cold", "wx cold", "ratio", "warm", "wx warm", "ratio", "measures");
    for (const Row& r : rows)
        printf("%-10s %-5s | %9.3f %9.3f %6.3f | %9.3f %9.3f %6.3f | %9ld\n", r.corpus.c_str(), r.size.c_str(),
               r.tarpaCold.cpu, r.wxCold.cpu, r.tarpaCold.cpu / r.wxCold.cpu, r.tarpaWarmCpu, r.wxWarmCpu,
               r.tarpaWarmCpu / r.wxWarmCpu, r.tarpaCold.measures);

    printf("\ngoals (wall-clock)\n");
    for (int c = 0; c < 2; ++c) {
        const Row& a = rows[(size_t)c * 2];
        const Row& b = rows[(size_t)c * 2 + 1];
        double gc = b.tarpaCold.seconds / a.tarpaCold.seconds, gw = b.tarpaWarm / a.tarpaWarm;
        printf("%s: growth 8 MB / 1 MB cold %.2f, warm %.2f (wxHtmlWindow cold %.2f, warm %.2f)%s\n",
               a.corpus.c_str(), gc, gw, b.wxCold.seconds / a.wxCold.seconds, b.wxWarm / a.wxWarm,
               c == 1 ? (std::string(": at most 9 ") + Verdict(gc <= 9 && gw <= 9)).c_str() : "");
        for (const Row* r : {&a, &b}) {
            double rc = r->tarpaCold.seconds / r->wxCold.seconds, rw = r->tarpaWarm / r->wxWarm;
            printf("  %s: cold %.3f, warm %.3f times wxHtmlWindow: at most 0.25 %s\n", r->size.c_str(), rc, rw,
                   Verdict(rc <= 0.25 && rw <= 0.25));
        }
    }
    const Row& real8 = rows[3];
    if (real8.links2 > 0)
        printf("real text 8 MB: warm %.2f, cold %.2f times links2 -dump: within 3 %s\n", real8.tarpaWarm / real8.links2,
               real8.tarpaCold.seconds / real8.links2, Verdict(real8.tarpaWarm / real8.links2 <= 3 &&
                                                            real8.tarpaCold.seconds / real8.links2 <= 3));
    for (int i : {1, 3}) {
        const Row& r = rows[(size_t)i];
        double x = PageMemory(r.tarpaCold) / (double)r.bytes;
        printf("%s 8 MB: peak resident %.1f MB, of which the page %.1f MB = %.2f times the file (the whole process\n"
               "  %.2f times): at most 8 %s\n",
               r.corpus.c_str(), r.tarpaCold.peakKb / 1024.0, PageMemory(r.tarpaCold) / 1048576.0, x,
               r.tarpaCold.peakKb * 1024.0 / (double)r.bytes, Verdict(x <= 8));
    }
    return 0;
}

int WarmOnly(char* program, const std::string& file, int runs) {
    bench::Toolkit toolkit(program);
    if (!toolkit) return 1;
    std::string doc = ReadFile(file);
    Windows w(false);
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) t.push_back(w.Tarpa(doc));
    printf("first %.3f s, median %.3f s of %d layouts\n", t[0], bench::Median(t), runs);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && strcmp(argv[1], "--cold") == 0) return ColdChild(argv[0], argv[2], argv[3]);
    if (argc >= 3 && strcmp(argv[1], "--warm") == 0) return WarmOnly(argv[0], argv[2], bench::RunsArgument(argc, argv, 3, 3));
    int runs = bench::RunsArgument(argc, argv, 5);
    return Report(argv[0], runs, argc > 2 ? argv[2] : "/tmp/tarpa_bench_layout");
}
