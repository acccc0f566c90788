// Writing a laid-out page back as HTML against laying it out, on the
// generated pages of the layout benchmark (about 1 MB and 8 MB) in an
// 800x600 view, in the same run: every run lays each page out and then
// writes the page that layout left, the two sizes taking turns so that a
// change in the machine's load falls on both. The figures are medians of
// processor time (steadier than the wall clock on a shared machine), with
// the wall clock beside them. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_writer [runs]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchSetup.h"
#include "bench/corpus/LayoutCorpus.h"

namespace {

struct Figures {
    std::vector<bench::Timing> layout, write;
    size_t written = 0;

    double Layout() const { return bench::Median(layout).cpu; }
    double Write() const { return bench::Median(write).cpu; }
};

void Run(bench::Views& w, const std::string& doc, Figures& f) {
    f.layout.push_back(w.Layout(doc));
    std::string html;
    bench::Stopwatch s;
    w.view->WriteDocumentHtml(html);
    f.write.push_back(s.Elapsed());
    f.written = html.size();
}

}  // namespace

int main(int argc, char** argv) {
    int runs = bench::RunsArgument(argc, argv, 9);
    bench::Toolkit toolkit(argv[0]);
    if (!toolkit) return 1;
    bench::Views w(false);
    std::string small = benchcorpus::Generated(1 << 20), large = benchcorpus::Generated(8 << 20);
    Figures warm, f1, f8;
    // Fonts, caches and the allocator's pools warm.
    Run(w, small, warm);
    Run(w, large, warm);
    for (int i = 0; i < runs; ++i) {
        Run(w, small, f1);
        Run(w, large, f8);
    }
    printf("%-6s %12s %12s %12s %12s %12s %10s\n", "page", "layout cpu s", "write cpu s", "layout wall", "write wall",
           "written MB", "write/lay");
    for (auto [name, f] : {std::pair{"1 MB", &f1}, std::pair{"8 MB", &f8}})
        printf("%-6s %12.4f %12.4f %12.4f %12.4f %12.2f %10.3f\n", name, f->Layout(), f->Write(),
               bench::Median(f->layout).wall, bench::Median(f->write).wall, f->written / 1048576.0,
               bench::Ratio(f->Write(), f->Layout()));
    double ratio = bench::Ratio(f8.Write(), f8.Layout()), growth = bench::Ratio(f8.Write(), f1.Write());
    printf("8 MB: writing %.3f times the layout: at most 0.3 %s\n", ratio, ratio <= 0.3 ? "(met)" : "(NOT met)");
    printf("writing 8 MB / 1 MB: %.2f: at most 9 %s\n", growth, growth <= 9 ? "(met)" : "(NOT met)");
    return 0;
}
