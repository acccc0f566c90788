// Writing a laid-out page back as HTML against laying it out, on the
// generated pages of the layout benchmark (about 1 MB and 8 MB) in an
// 800x600 view, in the same run: the median of a few warm layouts and of as
// many writes of the page each layout left. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_writer [runs]
#include <wx/app.h>
#include <wx/frame.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/corpus/LayoutCorpus.h"
#include "engine/view/wxHtml.h"
#include "platform/wx/EventYield.h"
#include "tests/support/ToolkitStart.h"

namespace {

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

constexpr int kWidth = 800, kHeight = 600;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

struct Result {
    double layout = 0, write = 0;
    size_t written = 0;
};

Result Measure(wxHtml* view, const std::string& doc, int runs) {
    std::vector<double> layouts, writes;
    Result r;
    for (int i = 0; i < runs; ++i) {
        view->ClearPageLayout();
        free(view->documentText);
        view->documentText = strdup(doc.c_str());
        ViewAbortFlag = 0;
        auto t0 = std::chrono::steady_clock::now();
        view->LayoutDocument(kWidth, kHeight);
        auto t1 = std::chrono::steady_clock::now();
        std::string html;
        view->WriteDocumentHtml(html);
        auto t2 = std::chrono::steady_clock::now();
        layouts.push_back(std::chrono::duration<double>(t1 - t0).count());
        writes.push_back(std::chrono::duration<double>(t2 - t1).count());
        r.written = html.size();
    }
    r.layout = Median(layouts);
    r.write = Median(writes);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    if (!testsupport::StartToolkit(new BenchApp, argv[0])) return 1;
    {
        wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxDefaultSize);
        frame->SetClientSize(kWidth, kHeight);
        wxHtml* view = new wxHtml(frame, 0, 0, kWidth, kHeight);
        view->SetSize(0, 0, kWidth, kHeight);
        frame->Show();
        for (int i = 0; i < 5; ++i) YieldToEvents();
        std::string small = benchcorpus::Generated(1 << 20), large = benchcorpus::Generated(8 << 20);
        Measure(view, small, 1);  // fonts and caches warm
        Result r1 = Measure(view, small, runs), r8 = Measure(view, large, runs);
        printf("%-6s %12s %12s %12s %10s\n", "page", "layout s", "write s", "written MB", "write/lay");
        for (auto [name, r] : {std::pair{"1 MB", r1}, std::pair{"8 MB", r8}})
            printf("%-6s %12.4f %12.4f %12.2f %10.3f\n", name, r.layout, r.write, r.written / 1048576.0,
                   r.write / r.layout);
        double ratio = r8.write / r8.layout, growth = r8.write / r1.write;
        printf("8 MB: writing %.3f times the layout: at most 0.3 %s\n", ratio, ratio <= 0.3 ? "(met)" : "(NOT met)");
        printf("writing 8 MB / 1 MB: %.2f: at most 9 %s\n", growth, growth <= 9 ? "(met)" : "(NOT met)");
        delete frame;
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
