// FRAMESET and FRAME: the child views of a frameset page, the frame a link
// target names, and getting rid of a page's child views.
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "engine/elements/Elements.h"
#include "engine/frames/ChildWindows.h"
#include "engine/frames/FrameTree.h"
#include "engine/tags/TextStyle.h"
#include "engine/view/wxHtml.h"
#include "platform/DrawSurface.h"

#include <wx/weakref.h>

namespace {

// X11 windows take 16-bit geometry.
int ClampToWindow(int value, int low) {
    if (value < low) return low;
    return value > 32767 ? 32767 : value;
}

class FrameTagHandler {
public:
    FrameTagHandler(wxHtml& view, DrawSurface* dc, char* tagText) : v(view), dc(dc), tag(tagText) {}
    int Run();

private:
    void Frameset();
    void Frame();
    void EndFrameset();
    void LoadChildren();

    wxHtml& v;
    DrawSurface* dc;
    char* tag;
};

int FrameTagHandler::Run() {
    enum { kFrameset, kFrame, kEnd } kind;
    if (strncasecmp(tag, "FRAMESET", 8) == 0) kind = kFrameset;
    else if (v.framesetDepth == 0) return 0;
    else if (strncasecmp(tag, "FRAME", 5) == 0) kind = kFrame;
    else if (TagIs(tag, "/FRAMESET")) kind = kEnd;
    else return 0;
    AddRawTag(v, tag);
    if (kind == kFrameset) Frameset();
    else if (kind == kFrame) Frame();
    else EndFrameset();
    return 1;
}

void FrameTagHandler::Frameset() {
    bool first = MakesChildWindows(v, dc);
    if (first) {
        if (v.framesetDepth == 0) v.frameSplitter.Begin(v.clientWidth, v.clientHeight);
        v.frameSplitter.OpenFrameset();
    }
    v.framesetDepth += 1;
    v.backgroundDrawn = 1;
    char* cursor = tag + 8;
    RefString name, value;
    while (v.NextAttribute(&cursor, &name, &value)) {
        if (!first) continue;
        if (strcasecmp(name.Text(), "ROWS") == 0) v.frameSplitter.PushList(0, value.Text());
        else if (strcasecmp(name.Text(), "COLS") == 0) v.frameSplitter.PushList(1, value.Text());
    }
    v.isFramesetPage = 1;
}

void FrameTagHandler::Frame() {
    if (!MakesChildWindows(v, dc)) return;
    RefString src, frameName;
    int noResize = 0;
    char* cursor = tag + 5;
    RefString name, value;
    while (v.NextAttribute(&cursor, &name, &value)) {
        if (strcasecmp(name.Text(), "SRC") == 0) src = value;
        else if (strcasecmp(name.Text(), "NAME") == 0) frameName = value;
        else if (strcasecmp(name.Text(), "NORESIZE") == 0) noResize = 1;
    }
    const FrameRect& cell = v.frameSplitter.frameCell;
    // Past the bound the frame stays an empty cell: each level of framesets
    // that hold framesets would multiply the views (and their memory) again.
    if (FrameViewsUnder(TopView(&v)) >= kMaxFrameViews) {
        v.frameSplitter.NextFrameCell();
        return;
    }
    // A thin line for a fixed frame, a raised edge for one the user may size.
    long style = noResize ? wxBORDER_SIMPLE : wxBORDER_RAISED;
    wxHtml* child = v.CreateView(ClampToWindow(cell.x, -32768), ClampToWindow(cell.y, -32768),
                                 ClampToWindow(cell.width, 0), ClampToWindow(cell.height, 0), style);
    if (child) {
        child->frameName = frameName;
        child->baseURL = v.baseURL;
        child->currentURL = src;
        child->framesEnabled = 1;
        child->frameCellRect = cell;
        v.childFrames.Append(child);
        if (!src.IsEmpty() && !v.analysisMode) DrawFramePlaceholder(child, src);
    }
    v.frameSplitter.NextFrameCell();
}

void FrameTagHandler::EndFrameset() {
    if (MakesChildWindows(v, dc)) v.frameSplitter.CloseFrameset();
    v.framesetDepth -= 1;
    if (v.framesetDepth == 0 && MakesChildWindows(v, dc)) LoadChildren();
}

// Each child loads in turn, inside the parse of this page. The loads may let
// the event loop run, so a child is held weakly.
void FrameTagHandler::LoadChildren() {
    std::vector<wxWeakRef<wxHtml>> children;
    PointerListIterator it(v.childFrames);
    void* data;
    while (it.Next(data)) children.emplace_back(static_cast<wxHtml*>(data));
    for (wxWeakRef<wxHtml>& ref : children) {
        // A Stop meanwhile leaves the remaining frames with their placeholders.
        if (ViewAbortFlag) break;
        wxHtml* child = ref.get();
        if (!child || !FrameMayLoad(child)) continue;
        LoadFrame(child);
    }
}

}  // namespace

int wxHtml::HandleFrameTag(DrawSurface* dc, char**, char*, char* tagText) {
    if (!framesEnabled) return 0;
    return FrameTagHandler(*this, dc, tagText).Run();
}
