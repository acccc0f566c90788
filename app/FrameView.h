// The page view of a main window: a view that also drives its window's
// toolbar while pages load (throbber, Stop, the " Document:" field, the
// server text in the status line and the colour of secure pages).
//
// The behaviour sits on top of whichever view class the program's main
// window uses: the browser view in the network programs, the plain local
// view in the file viewer.
#pragma once

#include <type_traits>

#include "app/BrowserView.h"
#include "base/RefString.h"
#include "engine/view/wxHtml.h"

class BrowserFrame;

// What a page load looked like when it started, so that its end can tell
// whether the page changed.
struct LoadStart {
    int pageGeneration = 0;
    int stops = 0;  // StoppableLoad::StopCount() then
};

// The toolbar side of the three overrides. serverText is null and secure 0
// for a view without a transfer.
LoadStart FrameViewLoadStarting(BrowserFrame* owner, wxHtml* view);
void FrameViewLoadEnded(BrowserFrame* owner, wxHtml* view, int result, const LoadStart& start);
// The Stop button and the throbber of the window, on while something it can
// stop runs.
void ShowLoadIndicators(BrowserFrame* owner, bool on);
// The " Document:" field and the status line speak of the page the view
// shows (after a Stop, not of the load that was stopped).
void ShowShownPage(BrowserFrame* owner, wxHtml* view);
void FrameViewPageLoaded(BrowserFrame* owner, wxHtml* view, const RefString& url, const RefString* serverText,
                         int secure, int* lastSecure);

template <class Base>
class FrameViewOn : public Base {
public:
    FrameViewOn(BrowserFrame* owner, wxWindow* parent, int x, int y, int width, int height, long style)
        : Base(parent, x, y, width, height, style), ownerFrame(owner) {}

    int LoadURL(const RefString& url, int post, int head, int extra) override {
        LoadStart start = FrameViewLoadStarting(ownerFrame, this);
        int result = Base::LoadURL(url, post, head, extra);
        FrameViewLoadEnded(ownerFrame, this, result, start);
        return result;
    }
    void OnUnknownType(const RefString&, const RefString&) override {}
    void OnPageLoaded(const RefString& url) override {
        if constexpr (std::is_base_of_v<URLTransfer, Base>)
            FrameViewPageLoaded(ownerFrame, this, url, &this->serverText, this->secure, &lastSecure);
        else
            FrameViewPageLoaded(ownerFrame, this, url, nullptr, 0, &lastSecure);
    }

    BrowserFrame* ownerFrame;  // owns this view
    int lastSecure = 0;
};

// The main window's view in tarpa32, tarpa32ssl and TARPA16S.
using FrameView = FrameViewOn<BrowserView>;
// The file viewer's main view stays on the plain view.
using LocalFrameView = FrameViewOn<wxHtml>;
