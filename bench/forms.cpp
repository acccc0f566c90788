// A page of 2000 form controls laid out in an 800x600 view (the controls'
// windows made, sized and placed), against wxWidgets' own HTML window
// laying out a page of 2000 links with the same texts (SetPage), in the
// same run. Both run warm several times; the medians and their ratio are
// printed. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_forms [runs]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchSetup.h"
#include "platform/wx/Latin1.h"

namespace {

constexpr int kControls = 2000;

std::string Label(int i) { return "Item " + std::to_string(i); }

// Text fields, buttons, check boxes, radio buttons and choices in turn; the
// texts are the fields' values, the buttons' labels and the choices' options.
std::string FormPage() {
    std::string page = "<HTML><BODY><FORM ACTION=\"/s\">";
    for (int i = 0; i < kControls; ++i) {
        std::string t = Label(i);
        switch (i % 5) {
            case 0: page += "<INPUT NAME=t" + std::to_string(i) + " VALUE=\"" + t + "\">"; break;
            case 1: page += "<INPUT TYPE=SUBMIT VALUE=\"" + t + "\">"; break;
            case 2: page += "<INPUT TYPE=CHECKBOX NAME=c VALUE=\"" + t + "\"> " + t; break;
            case 3: page += "<INPUT TYPE=RADIO NAME=r VALUE=\"" + t + "\"> " + t; break;
            default: page += "<SELECT NAME=s" + std::to_string(i) + "><OPTION>" + t + "</SELECT>"; break;
        }
        page += "\n";
    }
    return page + "</FORM></BODY></HTML>";
}

std::string LinkPage() {
    std::string page = "<HTML><BODY>";
    for (int i = 0; i < kControls; ++i) page += "<A HREF=\"#l" + std::to_string(i) + "\">" + Label(i) + "</A>\n";
    return page + "</BODY></HTML>";
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    bench::Toolkit toolkit(argv[0]);
    if (!toolkit) return 1;
    bench::Views w(true);
    std::string forms = FormPage();
    wxString links = Latin1ToWx(LinkPage());
    std::vector<double> ours, theirs;
    size_t made = 0;
    for (int r = 0; r < runs; ++r) {
        // Destroying the last page's controls is not part of a layout
        // (the HTML window frees its old page outside the timing too).
        w.view->ClearPageLayout();
        ViewAbortFlag = 0;
        bench::Stopwatch s;
        w.view->SetPage(const_cast<char*>(forms.c_str()), 1);
        ours.push_back(s.Elapsed().wall);
        made = w.view->pageControls.size();

        theirs.push_back(w.PeerPage(links).wall);
        YieldToEvents();
    }
    double a = bench::Median(ours), b = bench::Median(theirs);
    printf("controls made: %zu\n", made);
    printf("TARPA, %d form controls laid out: %.1f ms (median of %d)\n", kControls, a * 1000, runs);
    printf("wxHtmlWindow::SetPage, %d links:   %.1f ms (median of %d)\n", kControls, b * 1000, runs);
    printf("ratio TARPA / wxHtmlWindow: %.2f\n", bench::Ratio(a, b));
    return 0;
}
