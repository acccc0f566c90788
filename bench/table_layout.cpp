// Layout of table-heavy pages: about 1, 2 and 8 MB of generated HTML made of
// tables (nested tables, column and row spans, links, cell colours, borders,
// widths) laid out by TARPA and by wxWidgets' own HTML window (SetPage) in
// 800x600 views, in the same run. Reports the median of warm layouts, by the wall clock
// and by processor time.
// Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_table_layout [runs]
// For profiling, only TARPA's layouts of one size:
//   bench_table_layout --tarpa megabytes runs
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchSetup.h"
#include "platform/wx/Latin1.h"

namespace {

// A fixed linear congruential sequence: the same document on every run.
class Sequence {
public:
    unsigned Next() {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7fff;
    }
    unsigned Pick(unsigned n) { return Next() % n; }

private:
    unsigned state = 20240601u;
};

const char* const kWords[] = {"table", "row", "cell", "price", "catalogue", "news", "weather", "index",
                              "archive", "home", "products", "about", "contact", "search", "download",
                              "version", "release", "notes", "the", "of", "and", "a", "to", "in", "for"};
const char* const kColours[] = {"#ffffcc", "#ccccff", "silver", "white", "#e0e0e0", "yellow"};

void Words(Sequence& r, std::string& out, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        if (i) out += ' ';
        out += kWords[r.Pick(sizeof kWords / sizeof kWords[0])];
    }
}

void CellContent(Sequence& r, std::string& out, int depth, int& link);

// One table of rows x columns with spans, links and, below the outermost
// level, nested tables in some of its cells.
void Table(Sequence& r, std::string& out, int depth, int& link) {
    int columns = 2 + (int)r.Pick(4), rows = 2 + (int)r.Pick(5);
    out += "<TABLE";
    if (r.Pick(2)) out += " BORDER=" + std::to_string(1 + r.Pick(3));
    if (r.Pick(3) == 0) out += " WIDTH=100%";
    if (r.Pick(3) == 0) out += " CELLPADDING=4 CELLSPACING=0";
    out += ">\n";
    if (depth == 0 && r.Pick(4) == 0) {
        out += "<CAPTION>";
        Words(r, out, 3);
        out += "</CAPTION>\n";
    }
    for (int row = 0; row < rows; ++row) {
        out += "<TR";
        if (r.Pick(4) == 0) out += " VALIGN=TOP";
        out += ">";
        for (int col = 0; col < columns;) {
            bool header = row == 0 && r.Pick(2);
            out += header ? "<TH" : "<TD";
            int span = 1;
            if (columns - col > 1 && r.Pick(6) == 0) {
                span = 2;
                out += " COLSPAN=2";
            }
            if (row + 1 < rows && r.Pick(10) == 0) out += " ROWSPAN=2";
            if (r.Pick(4) == 0) out += std::string(" BGCOLOR=\"") + kColours[r.Pick(6)] + "\"";
            if (r.Pick(5) == 0) out += r.Pick(2) ? " ALIGN=RIGHT" : " ALIGN=CENTER";
            out += ">";
            CellContent(r, out, depth, link);
            out += header ? "</TH>" : "</TD>";
            col += span;
        }
        out += "</TR>\n";
    }
    out += "</TABLE>\n";
}

void CellContent(Sequence& r, std::string& out, int depth, int& link) {
    unsigned kind = r.Pick(10);
    if (depth < 2 && kind == 0) {
        Table(r, out, depth + 1, link);
    } else if (kind < 4) {
        out += "<A HREF=\"page" + std::to_string(link++) + ".html\">";
        Words(r, out, 1 + r.Pick(3));
        out += "</A>";
    } else if (kind < 6) {
        Words(r, out, 8 + r.Pick(20));
    } else if (kind == 6) {
        Words(r, out, 2);
        out += "<BR>";
        Words(r, out, 3);
    } else {
        out += "<B>";
        Words(r, out, 1 + r.Pick(4));
        out += "</B> ";
        out += std::to_string(r.Pick(10000));
    }
}

// About target bytes of table-heavy HTML: a heading and a table, again and
// again, as the catalogue and portal pages of the time were built.
std::string TablePage(size_t target) {
    Sequence r;
    int link = 0;
    std::string out = "<HTML><HEAD><TITLE>Tables</TITLE></HEAD><BODY>\n";
    while (out.size() < target) {
        out += "<H3>";
        Words(r, out, 3);
        out += "</H3>\n";
        Table(r, out, 0, link);
    }
    out += "</BODY></HTML>\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    bool tarpaOnly = argc > 1 && strcmp(argv[1], "--tarpa") == 0;
    int runs = tarpaOnly ? bench::RunsArgument(argc, argv, 1, 3) : bench::RunsArgument(argc, argv, 5);
    bench::Toolkit toolkit(argv[0]);
    if (!toolkit) return 1;
    if (tarpaOnly) {
        size_t megabytes = argc > 2 ? (size_t)std::max(1, atoi(argv[2])) : 2;
        bench::Views w(false);
        std::string doc = TablePage(megabytes << 20);
        for (int i = 0; i < runs; ++i) printf("%zu MB: %.4f s\n", megabytes, w.Layout(doc).wall);
        return 0;
    }
    bench::Views w(true);
    printf("table-heavy layout in %dx%d, median of %d warm runs\n", bench::kViewWidth, bench::kViewHeight, runs);
    printf("%8s %10s %12s %12s %8s %12s %12s %8s\n", "size", "bytes", "TARPA s", "wxHtml s", "ratio", "TARPA cpu",
           "wxHtml cpu", "ratio");
    double tarpa1 = 0, tarpa8 = 0;
    for (size_t megabytes : {1, 2, 8}) {
        std::string doc = TablePage(megabytes << 20);
        wxString text = Latin1ToWx(doc);
        // Each side's runs together, so that neither pays for the other's
        // memory churn.
        std::vector<bench::Timing> ours = bench::AfterWarmUp(runs, [&] { return w.Layout(doc); });
        w.view->ClearPageLayout();
        std::vector<bench::Timing> theirs = bench::AfterWarmUp(runs, [&] { return w.PeerPage(text); });
        bench::Timing oursMedian = bench::Median(ours), theirsMedian = bench::Median(theirs);
        double t = oursMedian.wall, h = theirsMedian.wall;
        double tc = oursMedian.cpu, hc = theirsMedian.cpu;
        if (megabytes == 1) tarpa1 = tc;
        if (megabytes == 8) tarpa8 = tc;
        printf("%6zuMB %10zu %12.4f %12.4f %8.3f %12.4f %12.4f %8.3f\n", megabytes, doc.size(), t, h,
               bench::Ratio(t, h), tc, hc, bench::Ratio(tc, hc));
        fflush(stdout);
    }
    printf("TARPA 8 MB / 1 MB (processor time): %.2f\n", bench::Ratio(tarpa8, tarpa1));
    return 0;
}
