/*
 * Plays sounds and runs one video window at a time, addressed by its alias. OpenVideo creates the
 * window at 1x1 under the parent that the lookup finds, PutVideo places and shows it, PlayVideo
 * starts it and CloseVideo destroys it. The window is held by a weak reference that turns null
 * when the parent destroys it, after which the alias no longer matches and the calls do nothing.
 */
#include "platform/wx/MediaWx.h"

#include <wx/log.h>
#include <wx/panel.h>
#include <wx/sound.h>
#if TARPA_HAVE_WXMEDIA
#include <wx/mediactrl.h>
#endif

#include <climits>
#include <cstdint>
#include <strings.h>

namespace {
// Half the int range leaves headroom for sums such as position plus size: with 32-bit int,
// 3000000000 becomes 1073741823.
int ClampInt(long long v) { return v < INT_MIN / 2 ? INT_MIN / 2 : v > INT_MAX / 2 ? INT_MAX / 2 : static_cast<int>(v); }
}  // namespace

WxMediaBackend::WxMediaBackend() = default;

WxMediaBackend::~WxMediaBackend() {
    if (wxWindow* w = window_.get()) w->Destroy();
}

unsigned long long MediaHandleOf(wxWindow* window) {
    return window ? static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window->GetHandle())) : 0;
}

void WxMediaBackend::PlaySoundFile(const std::string& file) {
    // No sound device, or a file the toolkit cannot read: nothing happens
    // and nothing is shown.
    wxLogNull quiet;
    auto sound = std::make_unique<wxSound>();
    if (!sound->Create(wxString::FromUTF8(file.c_str()))) return;
    // Asynchronous playback outlasts this call, so the object is kept in the member; a sound that
    // fails to start leaves the earlier one in place.
    if (sound->Play(wxSOUND_ASYNC)) sound_ = std::move(sound);
}

void WxMediaBackend::OpenVideo(const MediaCommand& open) {
    // While a video window lives, another open is ignored whatever its alias, so CloseVideo has to
    // come first.
    if (window_.get()) return;
    wxWindow* parent = lookup_ ? lookup_(open.parent) : nullptr;
    if (!parent) return;
    wxLogNull quiet;
    wxWindow* window = nullptr;
    isPlayer_ = false;
#if TARPA_HAVE_WXMEDIA
    if (usePlayer_) {
        auto* player = new wxMediaCtrl;
        if (player->Create(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(1, 1))) {
            player->Bind(wxEVT_MEDIA_LOADED, [this, player](wxMediaEvent& event) {
                // Loading can finish after PlayVideo was called; the remembered request starts
                // playback now, provided this player is still the current window.
                if (playWanted_ && window_.get() == player) player->Play();
                event.Skip();
            });
            player->Load(wxString::FromUTF8(open.file.c_str()));
            window = player;
            isPlayer_ = true;
        } else {
            delete player;
        }
    }
#endif
    if (!window) {
        auto* placeholder = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(1, 1));
        placeholder->SetBackgroundColour(*wxBLACK);
        window = placeholder;
    }
    window->SetName("Animation");
    window_ = window;
    alias_ = open.alias;
    playWanted_ = false;
}

void WxMediaBackend::PutVideo(const std::string& alias, long long x, long long y, long long width, long long height) {
    wxWindow* w = window_.get();
    if (!w || !HasAlias(alias)) return;
    w->SetSize(ClampInt(x), ClampInt(y), ClampInt(width > 0 ? width : 1), ClampInt(height > 0 ? height : 1));
    w->Show();
}

void WxMediaBackend::PlayVideo(const std::string& alias) {
    wxWindow* w = window_.get();
    if (!w || !HasAlias(alias)) return;
    ++playCount_;
    playWanted_ = true;
    w->Show();
#if TARPA_HAVE_WXMEDIA
    if (isPlayer_) {
        wxLogNull quiet;
        // The cast holds because isPlayer_ is set only when window_ received a wxMediaCtrl.
        static_cast<wxMediaCtrl*>(w)->Play();
    }
#endif
}

void WxMediaBackend::CloseVideo(const std::string& alias) {
    if (!HasAlias(alias)) return;
    if (wxWindow* w = window_.get()) w->Destroy();
    window_ = nullptr;
    alias_.clear();
    isPlayer_ = false;
    playWanted_ = false;
}

bool WxMediaBackend::HasAlias(const std::string& alias) const {
    // The window goes with its parent view; the alias goes with it.
    return window_.get() != nullptr && strcasecmp(alias.c_str(), alias_.c_str()) == 0;
}

WxMediaBackend& TheWxMediaBackend() {
    static WxMediaBackend* backend = [] {
        auto* b = new WxMediaBackend;
        SetMediaBackend(b);
        return b;
    }();
    return *backend;
}
