// Background sounds and inline videos through the media command strings.
#include <cstdio>
#include <string>

#include <wx/app.h>

#include "engine/cache/DocumentCache.h"
#include "engine/media/Media.h"
#include "engine/view/wxHtml.h"
#include "platform/MediaCommand.h"
#include "platform/wx/MediaWx.h"

namespace {
// A handle names a view only while that view exists; every live view is
// looked for below the program's top-level windows.
wxWindow* FindViewByHandle(wxWindow* root, unsigned long long handle) {
    if (!root) return nullptr;
    // The window itself is tested before its children, depth first, and the class check comes
    // first so that only wxHtml windows are asked for their media handle.
    if (root->IsKindOf(wxCLASSINFO(wxHtml)) && MediaHandleOf(root) == handle) return root;
    for (wxWindow* child : root->GetChildren())
        if (wxWindow* found = FindViewByHandle(child, handle)) return found;
    return nullptr;
}

wxWindow* LiveViewWithHandle(unsigned long long handle) {
    // Zero names no view and ends the lookup before any window is visited.
    if (handle == 0) return nullptr;
    for (wxWindow* top : wxTopLevelWindows)
        if (wxWindow* found = FindViewByHandle(top, handle)) return found;
    return nullptr;
}

// Drops the fraction toward zero (12.9 gives 12, -0.5 gives 0) and clamps huge values, since
// casting a float outside the range of long long is undefined. The negated test also catches NaN,
// which fails every comparison and gets the lower bound.
long long Whole(float v) {
    if (!(v > -1e15f)) return -1000000000000000LL;
    if (v > 1e15f) return 1000000000000000LL;
    return static_cast<long long>(v);
}

// The constructor runs during static initialisation and routes the cache's media commands through
// the same sender as the views'.
struct InstallSender {
    InstallSender() { CacheMediaCommand = &SendViewMediaCommand; }
} installSender;
}  // namespace

int SendViewMediaCommand(const char* command) {
    // Without an application object the lookup is not installed and ready stays false, so a later
    // call still does it.
    if (wxTheApp) {
        static bool ready = false;
        if (!ready) {
            TheWxMediaBackend().SetParentLookup(&LiveViewWithHandle);
            ready = true;
        }
    }
    return SendMediaCommand(command);
}

int wxHtml::PlaySound(const RefString& file) {
    std::string command = "play ";
    command += file.Text();
    SendViewMediaCommand(command.c_str());
    return 1;
}

int wxHtml::PlayVideo(int, DrawSurface*, const RefString& file, float x, float y, float width, float height) {
    char number[64];
    std::string open = "open ";
    open += file.Text();
    open += " type AVIVideo";
    open += " alias Animation";
    std::snprintf(number, sizeof number, " parent %llu", MediaHandleOf(this));
    open += number;
    open += " style 1073741824";
    // The open must go first: it defines the alias that the put and play commands name.
    SendViewMediaCommand(open.c_str());
    std::snprintf(number, sizeof number, "%lld %lld %lld %lld ", Whole(x), Whole(y), Whole(width), Whole(height));
    std::string put = "put Animation window at ";
    put += number;
    SendViewMediaCommand(put.c_str());
    SendViewMediaCommand("play Animation");
    return 1;
}
