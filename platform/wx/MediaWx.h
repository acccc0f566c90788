// The media backend on the toolkit: WAV files through wxSound, the one video
// device through a wxMediaCtrl (or a plain placeholder window) that is a
// child of the window the "parent" handle names.
#pragma once
#include <type_traits>

#include <wx/window.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/MediaCommand.h"

class wxSound;

class WxMediaBackend : public MediaBackend {
public:
    // Maps a handle number to a live window; never trusted as a pointer.
    using ParentLookup = std::function<wxWindow*(unsigned long long handle)>;

    WxMediaBackend();
    ~WxMediaBackend() override;
    void SetParentLookup(ParentLookup lookup) { lookup_ = std::move(lookup); }
    // false: videos get the placeholder even where the player exists.
    void SetUsePlayer(bool use) { usePlayer_ = use; }

    void PlaySoundFile(const std::string& file) override;
    void OpenVideo(const MediaCommand& open) override;
    void PutVideo(const std::string& alias, long long x, long long y, long long width, long long height) override;
    void PlayVideo(const std::string& alias) override;
    void CloseVideo(const std::string& alias) override;
    bool HasAlias(const std::string& alias) const override;

    // The video window while one is open (for tests).
    wxWindow* VideoWindow() const { return window_.get(); }
    bool VideoIsPlayer() const { return isPlayer_; }
    int PlayCount() const { return playCount_; }

private:
    ParentLookup lookup_;
    bool usePlayer_ = true;
    std::string alias_;
    wxWeakRef<wxWindow> window_;
    bool isPlayer_ = false;
    bool playWanted_ = false;
    int playCount_ = 0;
    std::unique_ptr<wxSound> sound_;
};

// The process's backend, made on first use and installed with SetMediaBackend.
WxMediaBackend& TheWxMediaBackend();
// A window's handle as the media commands carry it.
unsigned long long MediaHandleOf(wxWindow* window);
