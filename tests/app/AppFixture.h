// Main windows built the way the program builds them, in this test process.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>

#include <string>
#include <vector>

#include "app/BrowserApp.h"
#include "app/BrowserFrame.h"
#include "base/Deliverable.h"
#include "engine/view/wxHtml.h"
#include "engine/view/wxHtmlLoad.h"
#include "net/URLTransfer.h"
#include "platform/Profile.h"
#include "platform/wx/EventYield.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PageFiles.h"
#include "tests/support/TestSupport.h"

// Gives each test a home and page directory of its own and puts the process-wide state, such as
// the program kind, abort flag, request count and proxy, at known values before the test body
// runs. View messages land in a list the test can read. Teardown closes the main windows left
// open, then takes back what tests hooked in, since globals outlive the fixture.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        home = testsupport::IsolateHome();
        dir = testsupport::MakeTempDir("app");
        SetDeliverable(kTarpa32);
        ViewAbortFlag = 0;
        ActiveRequestCount = 0;
        URLTransfer::SetProxy("", "", 0, "");
        TransferSettings() = AppliedTransferSettings();
        oldHook = SetViewMessageHook([this](const std::string& m) { messages.push_back(m); });
    }
    void TearDown() override {
        testsupport::FlushEvents();
        // Other windows first: the first one refuses to go while they exist.
        while (OpenFrameCount > 0) {
            wxWindow* last = nullptr;
            // Windows already in wxPendingDelete are skipped, because the toolkit deletes those
            // itself and a second delete would free them twice. With the first window and two
            // others open, the passes delete the others, then fall back to the first.
            for (wxWindow* w : wxTopLevelWindows)
                if (dynamic_cast<BrowserFrame*>(w) && w != FirstBrowserFrame && !wxPendingDelete.Member(w)) last = w;
            if (!last) last = FirstBrowserFrame;
            // Without this, a count above zero with no window left to delete would loop forever.
            if (!last) break;
            delete last;
        }
        testsupport::FlushEvents();
        // Functions set by a test may capture its locals by reference, so they must not outlive
        // it.
        BrowserFrame::fileSelector = nullptr;
        BrowserFrame::textEntry = nullptr;
        BrowserFrame::printDialog = nullptr;
        // The hook set in SetUp captures this fixture, which is about to be destroyed.
        SetViewMessageHook(oldHook);
        SetDeliverable(kTarpa32);
        ActiveRequestCount = 0;
        ViewAbortFlag = 0;
    }
    std::string Page(const std::string& name, const std::string& text) { return testsupport::WritePage(dir, name, text); }
    static std::string URL(const std::string& path) { return testsupport::FileURL(path); }
    // The one main window other than f (a window New browser opened, say);
    // null when there is none or more than one.
    static BrowserFrame* OnlyOtherFrame(const BrowserFrame* f) {
        BrowserFrame* other = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* frame = dynamic_cast<BrowserFrame*>(w); frame && frame != f) {
                // A second match makes the answer ambiguous.
                if (other) return nullptr;
                other = frame;
            }
        return other;
    }
    static std::string Profile(const char* key) {
        std::string v;
        // The marker tells a missing key from one stored empty.
        return ProfileGetString("TARPA", key, &v) ? v : std::string("<absent>");
    }

    std::string home, dir;
    std::vector<std::string> messages;
    ViewMessageHook oldHook;
};
