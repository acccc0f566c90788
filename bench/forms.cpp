// A page of 2000 form controls laid out in an 800x600 view (the controls'
// windows made, sized and placed), against wxWidgets' own HTML window
// laying out a page of 2000 links with the same texts (SetPage), in the
// same run. Both run warm several times; the medians and their ratio are
// printed. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_forms [runs]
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

constexpr int kWidth = 800, kHeight = 600, kControls = 2000;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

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
    if (!testsupport::StartToolkit(new BenchApp, argv[0])) return 1;
    {
        wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxDefaultSize);
        frame->SetClientSize(kWidth, kHeight);
        wxHtml* view = new wxHtml(frame, 0, 0, kWidth, kHeight);
        view->SetSize(0, 0, kWidth, kHeight);
        frame->Show();
        wxFrame* htmlFrame = new wxFrame(nullptr, wxID_ANY, "wx", wxPoint(0, 0), wxDefaultSize);
        htmlFrame->SetClientSize(kWidth, kHeight);
        auto* html = new wxHtmlWindow(htmlFrame, wxID_ANY, wxPoint(0, 0), wxSize(kWidth, kHeight));
        htmlFrame->Show();
        for (int i = 0; i < 5; ++i) YieldToEvents();

        std::string forms = FormPage();
        wxString links = Latin1ToWx(LinkPage());
        std::vector<double> ours, theirs;
        size_t made = 0;
        for (int r = 0; r < runs; ++r) {
            // Destroying the last page's controls is not part of a layout
            // (the HTML window frees its old page outside the timing too).
            view->ClearPageLayout();
            ViewAbortFlag = 0;
            auto t0 = std::chrono::steady_clock::now();
            view->SetPage(const_cast<char*>(forms.c_str()), 1);
            ours.push_back(Seconds(t0));
            made = view->pageControls.size();

            t0 = std::chrono::steady_clock::now();
            html->SetPage(links);
            theirs.push_back(Seconds(t0));
            html->SetPage("");
            YieldToEvents();
        }
        double a = Median(ours), b = Median(theirs);
        printf("controls made: %zu\n", made);
        printf("TARPA, %d form controls laid out: %.1f ms (median of %d)\n", kControls, a * 1000, runs);
        printf("wxHtmlWindow::SetPage, %d links:   %.1f ms (median of %d)\n", kControls, b * 1000, runs);
        printf("ratio TARPA / wxHtmlWindow: %.2f\n", b > 0 ? a / b : 0.0);
        delete htmlFrame;
        delete frame;
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
