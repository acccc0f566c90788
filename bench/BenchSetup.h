// What the benchmarks that lay pages out in a window share (with the timing
// of bench/BenchTiming.h):
//   bench::Toolkit toolkit(argv[0]);  if (!toolkit) return 1;
//       starts the toolkit and ends it when it goes; make windows after it.
//   bench::Views w(true);  a TARPA view (w.view) in an 800x600 frame and,
//       with true, wxWidgets' own HTML window (w.peer) in another, settled.
//   w.Layout(doc)          lays doc out from scratch; the layout's {wall, cpu}
//   w.PeerPage(text)       the peer's SetPage(text) timed, then emptied
//   w.Load(doc)            what Layout does before its timing, for loops
//                          that time something else around LayoutDocument.
#pragma once

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/html/htmlwin.h>
#include <wx/init.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/BenchTiming.h"
#include "engine/view/wxHtml.h"
#include "platform/wx/EventYield.h"
#include "tests/support/ToolkitStart.h"

namespace bench {

constexpr int kViewWidth = 800, kViewHeight = 600;

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

class Toolkit {
public:
    explicit Toolkit(char* programName) : started(testsupport::StartToolkit<BenchApp>(programName)) {}
    ~Toolkit() {
        if (!started) return;
        wxTheApp->OnExit();
        wxEntryCleanup();
    }
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;
    explicit operator bool() const { return started; }

private:
    bool started;
};

// Each window in a frame of its own, so that neither lays out around the other.
struct Views {
    wxFrame* frame = nullptr;
    wxHtml* view = nullptr;
    wxFrame* peerFrame = nullptr;
    wxHtmlWindow* peer = nullptr;

    explicit Views(bool withPeer) {
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxDefaultSize);
        frame->SetClientSize(kViewWidth, kViewHeight);
        view = new wxHtml(frame, 0, 0, kViewWidth, kViewHeight);
        view->SetSize(0, 0, kViewWidth, kViewHeight);
        frame->Show();
        if (withPeer) {
            peerFrame = new wxFrame(nullptr, wxID_ANY, "wx", wxPoint(0, 0), wxDefaultSize);
            peerFrame->SetClientSize(kViewWidth, kViewHeight);
            peer = new wxHtmlWindow(peerFrame, wxID_ANY, wxPoint(0, 0), wxSize(kViewWidth, kViewHeight));
            peerFrame->Show();
        }
        for (int i = 0; i < 5; ++i) YieldToEvents();
    }
    ~Views() {
        delete peerFrame;
        delete frame;
    }
    Views(const Views&) = delete;
    Views& operator=(const Views&) = delete;

    // Freeing the last page is not part of a layout (the HTML window frees
    // its old page outside the timing too).
    void Load(const std::string& doc) {
        view->ClearPageLayout();
        free(view->documentText);
        view->documentText = strdup(doc.c_str());
        ViewAbortFlag = 0;
    }
    Timing Layout(const std::string& doc) {
        Load(doc);
        Stopwatch s;
        view->LayoutDocument(kViewWidth, kViewHeight);
        return s.Elapsed();
    }
    Timing PeerPage(const wxString& text) {
        Stopwatch s;
        peer->SetPage(text);
        Timing t = s.Elapsed();
        peer->SetPage("");
        return t;
    }
};

}  // namespace bench
