// A top-level frame holding one wxHtml of a given client size, for engine
// tests. MakeView gives the view a FixedMetricSurface, so layout and drawing
// are deterministic (12 pt: 6 px per character, 15 px high; see
// FixedMetricSurface.h); MakeRealView keeps the view's own back buffer on the
// toolkit, for the few tests that read real pixels.
//
//   class MyTest : public ViewFixture {};
//   TEST_F(MyTest, Something) {
//       wxHtml* view = MakeView(800, 600);
//       ... Surface()->Calls() ...
//   }
//
// Every view and frame is destroyed at TearDown (or earlier by DestroyView),
// so each test starts as the first view of the process would: the shared
// settings are read from the (isolated) profile again.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <memory>

#include "base/Deliverable.h"
#include "engine/view/wxHtml.h"
#include "platform/FixedMetricSurface.h"
#include "platform/wx/WxDrawSurface.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PageFiles.h"
#include "tests/support/TestSupport.h"

class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        home = testsupport::IsolateHome();
        SetDeliverable(kTarpa32);
        wxHtml::SetDisplayDepthOverride(0);
        MaxRequests = kDefaultMaxRequests;
        ActiveRequestCount = 0;
        ViewAbortFlag = 0;
    }

    void TearDown() override {
        DestroyView();
        SetDeliverable(kTarpa32);
        wxHtml::SetDisplayDepthOverride(0);
    }

    // A view of exactly width x height client pixels on a fixed-metric surface.
    wxHtml* MakeView(int width = 800, int height = 600) {
        MakeFrame(width, height, false);
        auto fixed = std::make_unique<FixedMetricSurface>(width, height, 24);
        surface = fixed.get();
        view->SetDrawSurface(std::move(fixed));
        return view;
    }

    // The same on the toolkit's surface; the frame is shown so that paints
    // reach the window.
    wxHtml* MakeRealView(int width = 800, int height = 600) {
        MakeFrame(width, height, true);
        surface = nullptr;
        return view;
    }

    // A further view in its own frame, for tests of several views.
    wxHtml* MakeAnotherView(int width = 400, int height = 300) {
        wxFrame* f = new wxFrame(nullptr, wxID_ANY, "other");
        f->SetClientSize(width, height);
        wxHtml* v = new wxHtml(f, 0, 0, width, height);
        v->SetSize(0, 0, width, height);
        others.push_back(f);
        return v;
    }

    FixedMetricSurface* Surface() { return surface; }
    WxDrawSurface* RealSurface() { return view->GetScreenSurface(); }
    // A pixel of the real view's back buffer.
    SurfaceColour Pixel(int x, int y) {
        SurfaceColour c;
        EXPECT_TRUE(RealSurface()->ReadPixel(x, y, &c.red, &c.green, &c.blue));
        return c;
    }

    // Destroys every frame (and so every view) now.
    void DestroyView() {
        for (wxFrame* f : others) delete f;
        others.clear();
        delete frame;
        frame = nullptr;
        view = nullptr;
        surface = nullptr;
    }

    std::string home;
    wxFrame* frame = nullptr;
    wxHtml* view = nullptr;
    FixedMetricSurface* surface = nullptr;
    std::vector<wxFrame*> others;

private:
    void MakeFrame(int width, int height, bool show) {
        frame = new wxFrame(nullptr, wxID_ANY, "test", wxPoint(0, 0), wxDefaultSize);
        frame->SetClientSize(width, height);
        view = new wxHtml(frame, 0, 0, width, height);
        view->SetSize(0, 0, width, height);
        if (show) {
            frame->Show();
            testsupport::FlushEvents();
        }
    }
};
