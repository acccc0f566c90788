#include "engine/frames/FrameTree.h"

#include <cstring>

#include "base/URLUtil.h"
#include "engine/view/wxHtml.h"
#include "platform/DrawSurface.h"

namespace {

// The resolved URL of a view's page without its fragment: a frame at another
// place of the same page is still the same page.
std::string PageOf(wxHtml* view, const RefString& url) {
    std::string resolved = view->ResolveURL(url).Text();
    size_t hash = resolved.find('#');
    if (hash != std::string::npos) resolved.resize(hash);
    return resolved;
}

}  // namespace

// Asked of the class information first: wxDynamicCast casts down before it
// checks, which is undefined for a window that is no view.
wxHtml* AsView(wxWindow* window) {
    return window && window->IsKindOf(wxCLASSINFO(wxHtml)) ? static_cast<wxHtml*>(window) : nullptr;
}

wxHtml* TopView(wxHtml* view) {
    while (wxHtml* parent = AsView(view->GetParent())) view = parent;
    return view;
}

int FrameDepth(wxHtml* view) {
    int depth = 0;
    while ((view = AsView(view->GetParent()))) ++depth;
    return depth;
}

int FrameViewsUnder(wxHtml* view) {
    int count = 0;
    PointerListIterator it(view->childFrames);
    void* data;
    while (it.Next(data)) count += 1 + FrameViewsUnder(static_cast<wxHtml*>(data));
    return count;
}

bool FrameMayLoad(wxHtml* child) {
    if (FrameDepth(child) > kMaxFrameDepth) return false;
    std::string page = PageOf(child, child->currentURL);
    for (wxHtml* a = AsView(child->GetParent()); a; a = AsView(a->GetParent()))
        if (!a->currentURL.IsEmpty() && PageOf(a, a->currentURL) == page) return false;
    return true;
}

void LoadFrame(wxHtml* child) {
    // Not Reload: its Stop would raise the abort flag under the parse of the
    // frameset that is loading its frames.
    RefString url = child->currentURL;
    child->recordHistory = 0;
    child->LoadURL(url, 0, 0, 0);
    child->recordHistory = 1;
}

void DrawFramePlaceholder(wxHtml* child, const RefString& src) {
    DrawSurface* dc = child->GetDrawSurface();
    if (!dc) return;
    dc->DrawText(src.Text(), src.Length(), 10, 10);
    child->ShowDrawing();
}

// ---------------------------------------------------------------- view operations

wxHtml* wxHtml::FindFrame(const RefString& name) {
    wxHtml* parent = AsView(GetParent());
    PointerList& frames = parent ? parent->childFrames : childFrames;
    PointerListIterator it(frames);
    void* data;
    while (it.Next(data)) {
        wxHtml* frame = static_cast<wxHtml*>(data);
        if (frame->frameName.Length() == name.Length() &&
            std::memcmp(frame->frameName.Text(), name.Text(), name.Length()) == 0)
            return frame;
    }
    return nullptr;
}

wxHtml* wxHtml::ResolveTarget(RefString& target) {
    if (target.IsEmpty()) target = defaultTarget;
    if (target.IsEmpty() || target == "_self") return this;
    wxHtml* result = FindFrame(target);
    if (!result && target == "_parent") result = AsView(GetParent());
    if (!result) result = target == "_parent" ? this : TopView(this);
    // The link resolves against the page that holds it.
    if (result != this) result->baseURL = baseURL;
    return result;
}

void wxHtml::DeleteFrames() {
    // A view that a frame of this one discarded may still wait in the
    // outermost view's list; it goes now, with this view.
    wxHtml* top = TopView(this);
    if (top != this) {
        PointerListIterator it(top->discardedViews);
        void* data;
        while (it.Next(data))
            if (data == this) it.RemoveCurrent();
    }
    void* data;
    while (childFrames.PopFront(data)) delete static_cast<wxHtml*>(data);
}

void wxHtml::DiscardFrames() {
    wxHtml* top = TopView(this);
    void* data;
    while (childFrames.PopFront(data)) {
        wxHtml* frame = static_cast<wxHtml*>(data);
        frame->Hide();
        // Held by the outermost view alone, so that no discarded view is
        // deleted as a child window of another one waiting in the same list.
        if (frame->GetParent() != top) frame->Reparent(top);
        top->discardedViews.Append(frame);
    }
    // The outermost view's loader deletes them, also when only a frame's
    // page changed and the outermost page stays.
    if (!top->discardedViews.IsEmpty() && !top->loaderTimer.IsRunning()) top->loaderTimer.Start(10);
}
