// The tree of views that framesets make: each frame's child view has its
// parent view as its parent window.
#pragma once

#include "base/RefString.h"

class wxHtml;
class wxWindow;

// Frames nest at most this deep below the outermost view.
constexpr int kMaxFrameDepth = 8;
// The views that the frames of one outermost page may make in all: frames
// whose pages are framesets again multiply by each level.
constexpr int kMaxFrameViews = 200;

// The window as a view, or null when it is none.
wxHtml* AsView(wxWindow* window);
// The outermost view above (or at) view.
wxHtml* TopView(wxHtml* view);
// How many views enclose this one (0 for an outermost view).
int FrameDepth(wxHtml* view);
// The frame views below view and below each of them, in all.
int FrameViewsUnder(wxHtml* view);
// A child frame loads unless its URL is one of its ancestors' (a page that
// holds itself would nest for ever) or it lies deeper than kMaxFrameDepth.
bool FrameMayLoad(wxHtml* child);
// The child's page: its currentURL, against the base it was given, without
// adding to its history.
void LoadFrame(wxHtml* child);
// The frame's source text at (10, 10) until its page is shown.
void DrawFramePlaceholder(wxHtml* child, const RefString& src);
