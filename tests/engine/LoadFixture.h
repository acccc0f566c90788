// A view that records what it tells its owner, in a frame of a fixed client
// size, over the fixed-metric surface; and a private directory of pages.
#pragma once

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Deliverable.h"
#include "engine/view/wxHtml.h"
#include "engine/view/wxHtmlLoad.h"
#include "platform/FixedMetricSurface.h"
#include "platform/wx/EventYield.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PageFiles.h"
#include "tests/support/TestSupport.h"

// Runs page loads in a real view while replacing its outward calls with logs, so a test can
// compare what the view reported with what it expected. The fixture builds the view inside a
// frame, feeds it pages written to a temporary directory as file URLs, and collects the view
// messages through a global hook. HTTP fetches are answered from fields that the test sets
// beforehand. SetUp resets process-wide state and installs the hook, and TearDown undoes both, so
// tests in one process don't affect each other.
class RecordingView : public wxHtml {
public:
    RecordingView(wxWindow* parent, int w, int h) : wxHtml(parent, 0, 0, w, h) {}
    void SetStatusText(const char* text, int field) override {
        // Texts for other status fields are dropped.
        if (field == 0) status.push_back(text);
    }
    void OnPageLoaded(const RefString& url) override { pageLoaded.push_back(url.Text()); }
    void OnUnknownType(const RefString& url, const RefString& local) override {
        unknown.push_back(std::string(url.Text()) + "|" + local.Text());
    }
    void MailTo(const RefString& to, const RefString&, const RefString&) override { mail.push_back(to.Text()); }
    int FetchHTTP(const RefString& host, const RefString&, const RefString& path, RefString* localFile, int inlineLoad,
                  int, int, int secure) override {
        fetches.push_back(std::string(secure ? "https " : "http ") + host.Text() + "/" + path.Text() +
                          (inlineLoad ? " inline" : ""));
        // The hook runs after the fetch is logged but before the result is read, so it can still
        // change fetchResult and fetchFile for this very fetch.
        if (fetchHook) fetchHook();
        // With the default result of 0, localFile is left untouched.
        if (fetchResult) *localFile = fetchFile.c_str();
        return fetchResult;
    }
    std::string LastStatus() const { return status.empty() ? std::string("<none>") : status.back(); }

    std::vector<std::string> status, pageLoaded, unknown, mail, fetches;
    int fetchResult = 0;
    std::string fetchFile;
    std::function<void()> fetchHook;
};

class LoadFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::IsolateHome();
        SetDeliverable(kTarpa32);
        ViewAbortFlag = 0;
        ActiveRequestCount = 0;
        dir = testsupport::MakeTempDir("load");
        messages.clear();
        // The hook captures this fixture, so it must not outlive it; TearDown puts the previous
        // one back.
        oldHook = SetViewMessageHook([this](const std::string& m) { messages.push_back(m); });
    }
    void TearDown() override {
        // Deleting the frame destroys its child view too, so view is only cleared. A test may have
        // deleted the frame itself, provided it set the pointer to null. The hook is still in
        // place here, so messages sent during destruction are recorded.
        delete frame;
        frame = nullptr;
        view = nullptr;
        SetViewMessageHook(oldHook);
        ActiveRequestCount = 0;
        ViewAbortFlag = 0;
    }
    RecordingView* MakeView(int w = 400, int h = 300, bool fixedMetrics = true) {
        // An earlier frame is not deleted here; a test that makes several views deletes each frame
        // first.
        frame = new wxFrame(nullptr, wxID_ANY, "load", wxPoint(0, 0), wxDefaultSize);
        frame->SetClientSize(w, h);
        view = new RecordingView(frame, w, h);
        view->SetSize(0, 0, w, h);
        // On the fixed-metric surface the frame stays hidden; only a view on the toolkit's own
        // surface is shown.
        if (fixedMetrics) view->SetDrawSurface(std::make_unique<FixedMetricSurface>(w, h, 24));
        else frame->Show();
        return view;
    }
    // Loads html as a page in a shown view on the toolkit's own surface.
    void ShowOnScreen(const std::string& html, int w, int h) {
        MakeView(w, h, false);
        testsupport::FlushEvents();
        // A failed assertion leaves only this helper, and the calling test carries on.
        ASSERT_EQ(view->LoadURL(URL(Page("page.html", html)).c_str(), 0, 0, 0), 1);
        testsupport::FlushEvents();
    }
    void Repaint() {
        view->Refresh();
        testsupport::FlushEvents();
    }
    std::string Page(const std::string& name, const std::string& text) { return testsupport::WritePage(dir, name, text); }
    static std::string URL(const std::string& path) { return testsupport::FileURL(path); }

    std::string dir;
    wxFrame* frame = nullptr;
    RecordingView* view = nullptr;
    std::vector<std::string> messages;
    ViewMessageHook oldHook;
};
