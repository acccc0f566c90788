// Layout of generated documents of about 1 MB and 8 MB in an 800x600 view,
// against wxWidgets' own HTML window laying out the same text (SetPage), in
// the same run. Prints the median of each and the ratios. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_layout [runs]
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/html/htmlwin.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/view/wxHtml.h"
#include "platform/wx/EventYield.h"
#include "platform/wx/Latin1.h"
#include "tests/support/ToolkitStart.h"

namespace {

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// A fixed linear congruential generator: the same documents on every run.
class Random {
public:
    explicit Random(unsigned seed) : state_(seed) {}
    unsigned Next() {
        state_ = state_ * 1103515245u + 12345u;
        return (state_ >> 8) & 0xFFFFFF;
    }
    int Below(int n) { return (int)(Next() % (unsigned)n); }

private:
    unsigned state_;
};

std::vector<std::string> Vocabulary(Random& r) {
    static const char* const syllables[] = {"ka", "lo", "mi", "ne", "ta", "ri", "su", "be", "do", "fa",
                                            "gi", "ho", "ju", "pe", "qua", "sto", "ver", "wan", "xi", "zel"};
    std::vector<std::string> words;
    for (int i = 0; i < 3000; ++i) {
        std::string w;
        int n = 1 + r.Below(4);
        for (int s = 0; s < n; ++s) w += syllables[r.Below(20)];
        if (r.Below(40) == 0) w += "-" + std::string(syllables[r.Below(20)]);
        words.push_back(w);
    }
    return words;
}

// Frequent words come first, as in natural text.
const std::string& Word(Random& r, const std::vector<std::string>& words) {
    unsigned a = (unsigned)r.Below(1000), b = (unsigned)r.Below(1000);
    return words[(a * b) % words.size()];
}

std::string Sentence(Random& r, const std::vector<std::string>& words, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        if (i) s += ' ';
        int markup = r.Below(60);
        const std::string& w = Word(r, words);
        if (markup == 0)
            s += "<A HREF=\"page" + std::to_string(r.Below(500)) + ".html\">" + w + " " + Word(r, words) + "</A>";
        else if (markup == 1)
            s += "<B>" + w + "</B>";
        else if (markup == 2)
            s += "<I>" + w + "</I>";
        else if (markup == 3)
            s += w + " &amp;";
        else
            s += w;
    }
    return s;
}

std::string Generate(size_t target) {
    Random r(20261227);
    std::vector<std::string> words = Vocabulary(r);
    std::string doc = "<HTML><HEAD><TITLE>Generated</TITLE></HEAD><BODY>\n";
    int section = 0;
    while (doc.size() < target) {
        doc += "<H2>" + std::to_string(++section) + " " + Sentence(r, words, 3 + r.Below(5)) + "</H2>\n";
        int paragraphs = 2 + r.Below(4);
        for (int p = 0; p < paragraphs; ++p) doc += "<P>" + Sentence(r, words, 40 + r.Below(120)) + "\n";
        switch (r.Below(4)) {
        case 0: {
            bool ordered = r.Below(2);
            doc += ordered ? "<OL>\n" : "<UL>\n";
            int items = 3 + r.Below(6);
            for (int i = 0; i < items; ++i) doc += "<LI>" + Sentence(r, words, 5 + r.Below(25)) + "\n";
            doc += ordered ? "</OL>\n" : "</UL>\n";
            break;
        }
        case 1: {
            doc += "<PRE>\n";
            int lines = 4 + r.Below(12);
            for (int i = 0; i < lines; ++i) {
                std::string line(r.Below(8), ' ');
                for (int k = 0; k < 6; ++k) line += Word(r, words) + "  ";
                doc += line + "\n";
            }
            doc += "</PRE>\n";
            break;
        }
        case 2:
            doc += "<H3>" + Sentence(r, words, 4) + "</H3>\n<P>" + Sentence(r, words, 30) + "\n";
            break;
        default:
            doc += "<BLOCKQUOTE>" + Sentence(r, words, 50) + "</BLOCKQUOTE>\n";
            break;
        }
    }
    doc += "</BODY></HTML>\n";
    return doc;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

struct Result {
    double tarpa, wx;
    size_t lines;
};

// With "tarpa" as the second argument only TARPA's layout runs (for profiling).
bool onlyTarpa = false;

Result Measure(const std::string& doc, int runs) {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxDefaultSize);
    frame->SetClientSize(800, 600);
    wxHtml* view = new wxHtml(frame, 0, 0, 800, 600);
    view->SetSize(0, 0, 800, 600);
    frame->Show();
    for (int i = 0; i < 5; ++i) YieldToEvents();

    wxFrame* wxFrameWin = new wxFrame(nullptr, wxID_ANY, "wx", wxPoint(0, 0), wxDefaultSize);
    wxFrameWin->SetClientSize(800, 600);
    wxHtmlWindow* html = new wxHtmlWindow(wxFrameWin, wxID_ANY, wxPoint(0, 0), wxSize(800, 600));
    wxFrameWin->Show();
    for (int i = 0; i < 5; ++i) YieldToEvents();
    wxString text = Latin1ToWx(doc);

    std::vector<double> ours, theirs;
    size_t lines = 0;
    // Run 0 warms the font and measure caches of both and is not counted.
    for (int run = 0; run <= runs; ++run) {
        // Freeing the last run's page is not part of a layout (the HTML
        // window frees its old page outside the timing too).
        view->ClearPageLayout();
        free(view->documentText);
        view->documentText = strdup(doc.c_str());
        ViewAbortFlag = 0;
        auto t0 = std::chrono::steady_clock::now();
        view->LayoutDocument(800, 600);
        if (run) ours.push_back(Seconds(t0));
        lines = (size_t)view->lines->Count();

        if (onlyTarpa) {
            theirs.push_back(1);
            continue;
        }
        auto t1 = std::chrono::steady_clock::now();
        html->SetPage(text);
        if (run) theirs.push_back(Seconds(t1));
        html->SetPage("");
    }
    delete wxFrameWin;
    delete frame;
    ViewAbortFlag = 0;
    return Result{Median(ours), Median(theirs), lines};
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    onlyTarpa = argc > 2 && strcmp(argv[2], "tarpa") == 0;
    if (!testsupport::StartToolkit(new BenchApp, argv[0])) return 1;

    std::string small = Generate(1 << 20);
    std::string large = Generate(8 << 20);
    Result a = Measure(small, runs);
    Result b = Measure(large, std::max(1, runs / 2 + 1));
    printf("document      bytes      lines   tarpa median s   wxHtmlWindow median s   tarpa/wx\n");
    printf("1 MB     %10zu %10zu %16.3f %23.3f %10.3f\n", small.size(), a.lines, a.tarpa, a.wx, a.tarpa / a.wx);
    printf("8 MB     %10zu %10zu %16.3f %23.3f %10.3f\n", large.size(), b.lines, b.tarpa, b.wx, b.tarpa / b.wx);
    printf("growth 8 MB / 1 MB: tarpa %.2f, wxHtmlWindow %.2f\n", b.tarpa / a.tarpa, b.wx / a.wx);

    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
