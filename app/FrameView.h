// The page view of a main window: a view that also drives its window's
// toolbar while pages load (throbber, Stop, the " Document:" field).
//
// The behaviour sits on top of whichever view class the program's main
// window uses, so the same code serves the network view and the plain local
// view of the file viewer.
#pragma once

#include "engine/base/RefString.h"
#include "engine/view/wxHtml.h"

class BrowserFrame;

// The toolbar side of the three overrides.
void FrameViewLoadStarting(BrowserFrame* owner);
void FrameViewLoadEnded(BrowserFrame* owner, wxHtml* view, int result);
void FrameViewPageLoaded(BrowserFrame* owner, wxHtml* view, const RefString& url);

template <class Base>
class FrameViewOn : public Base {
public:
    FrameViewOn(BrowserFrame* owner, wxWindow* parent, int x, int y, int width, int height, long style)
        : Base(parent, x, y, width, height, style), ownerFrame(owner) {}

    int LoadURL(const RefString& url, int post, int head, int extra) override {
        FrameViewLoadStarting(ownerFrame);
        int result = Base::LoadURL(url, post, head, extra);
        FrameViewLoadEnded(ownerFrame, this, result);
        return result;
    }
    void OnUnknownType(const RefString&, const RefString&) override {}
    void OnPageLoaded(const RefString& url) override { FrameViewPageLoaded(ownerFrame, this, url); }

    BrowserFrame* ownerFrame;  // owns this view
    int lastSecure = 0;
};

// The main window's view in every program until the network view exists.
using FrameView = FrameViewOn<wxHtml>;
// The file viewer's main view stays on the plain view.
using LocalFrameView = FrameViewOn<wxHtml>;
