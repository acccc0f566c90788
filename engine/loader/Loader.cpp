// Background loading: the loader timer takes one queued image, video or
// sound per tick (all of them in one call in the 16-bit programs), images go
// through the shared ImageCache, and page backgrounds are tiled.
#include <wx/module.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <strings.h>
#include <vector>

#include "base/Deliverable.h"
#include "base/URLUtil.h"
#include "engine/cache/DocumentCache.h"
#include "engine/draw/ImageDraw.h"
#include "engine/draw/SurfaceColours.h"
#include "engine/elements/PageElement.h"
#include "engine/image/Image.h"
#include "engine/view/StoppableLoad.h"
#include "engine/view/wxHtml.h"
#include "engine/view/wxHtmlNavigation.h"
#include "platform/DrawSurface.h"

namespace {

constexpr int kImageCacheSize = 20;

// The five known extensions; anything else (a four-letter jpeg too) is none.
int TypeOfFile(const char* file) {
    const char* dot = file ? strrchr(file, '.') : nullptr;
    if (!dot) return -1;
    static const struct {
        const char* ext;
        int type;
    } kTypes[] = {{"bmp", 0}, {"gif", 2}, {"xpm", 3}, {"jpg", 1}, {"png", 4}};
    for (const auto& t : kTypes)
        if (strcasecmp(dot + 1, t.ext) == 0) return t.type;
    return -1;
}

// One background image per view and page: repaints of the page tile the
// same decoded picture (whose converted bitmap stays with it) instead of
// reading the file again.
struct TileEntry {
    wxWeakRef<wxHtml> view;
    int generation = 0;
    RefString file;
    std::unique_ptr<Image> image;
};
std::vector<TileEntry>& TileEntries() {
    static std::vector<TileEntry> entries;
    return entries;
}
constexpr std::size_t kTileEntries = 4;

// Bitmaps must go before the toolkit does.
class TileCacheModule : public wxModule {
public:
    bool OnInit() override { return true; }
    void OnExit() override { TileEntries().clear(); }

private:
    wxDECLARE_DYNAMIC_CLASS(TileCacheModule);
};
wxIMPLEMENT_DYNAMIC_CLASS(TileCacheModule, wxModule);

Image* TileImageFor(wxHtml* view, const RefString& file, int type) {
    auto& entries = TileEntries();
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->view.get() == view && it->generation == view->pageGeneration && it->file == file)
            return it->image.get();
        // A view keeps one entry: a new page or file replaces its old one.
        if (!it->view.get() || it->view.get() == view)
            it = entries.erase(it);
        else
            ++it;
    }
    auto image = std::make_unique<Image>(std::string(file.Text()), type);
    if (image->Width() < 1 || image->Height() < 1) return nullptr;
    if (entries.size() >= kTileEntries) entries.erase(entries.begin());
    TileEntry entry;
    entry.view = view;
    entry.generation = view->pageGeneration;
    entry.file = file;
    entry.image = std::move(image);
    entries.push_back(std::move(entry));
    return entries.back().image.get();
}

PendingLoad* TakeFront(PointerList& queue) {
    void* data = nullptr;
    if (!queue.PopFront(data)) return nullptr;
    return static_cast<PendingLoad*>(data);
}

// Timers fire inside yields, so a discarded view may still be parsing or
// fetching further up the stack: such a view waits for a later tick.
void DeleteDiscardedViews(wxHtml* view) {
    PointerListIterator it(view->discardedViews);
    void* data = nullptr;
    while (it.Next(data)) {
        wxHtml* discarded = static_cast<wxHtml*>(data);
        if (discarded->IsBusy()) continue;
        it.RemoveCurrent();
        delete discarded;
    }
}

// After a Stop a repaint still draws the pictures the page already has (in
// the document cache, or local files) but fetches none: the Stop holds until
// the next page.
bool AtHand(wxHtml* view, const RefString& url) {
    RefString resolved = view->ResolveURL(url);
    RefString scheme, host, port, path, fragment;
    if (!SplitURL(resolved.Text(), &scheme, &host, &port, &path, &fragment)) return false;
    if (scheme.IsEmpty()) scheme = "http";
    const char* s = scheme.Text();
    if (strcasecmp(s, "http") != 0 && strcasecmp(s, "https") != 0 && strcasecmp(s, "ftp") != 0) return true;
    // The transfer keys its entries without the default port and with
    // blanks as %20.
    RefString key = scheme + "://" + host;
    if (!port.IsEmpty() && port != "80") key += RefString(":") + port;
    key += "/";
    key += path.Text()[0] == '/' ? RefString(path.Text() + 1) : path;
    key = key.Replace(" ", "%20");
    for (const RefString& candidate : {resolved, key}) {
        RefString file;
        if (!view->LookupCache(candidate, &file, nullptr, nullptr, nullptr, nullptr, 0) || file.IsEmpty()) continue;
        struct stat st;
        if (::stat(file.Text(), &st) == 0 && S_ISREG(st.st_mode)) return true;
    }
    return false;
}

// One image entry: fetch, draw into its box, or the placeholder. The entry
// has left its queue before anything that can yield.
void LoadImageEntry(wxHtml* view, PendingLoad* entry) {
    wxWeakRef<wxHtml> alive(view);
    if (!ViewAbortFlag && !entry->imageURL.IsEmpty() && (!view->LoadsStopped() || AtHand(view, entry->imageURL))) {
        RefString localFile;
        const int stops = StoppableLoad::StopCount();
        if (view->OpenURL(entry->imageURL, 1, &localFile, 0, 0, 0) && alive.get()) {
            DrawSurface* dc = view->GetDrawSurface();
            if (dc && !view->DrawImageFile(0, dc, localFile, entry->x, entry->y, &entry->width, &entry->height)) {
                dc->SetPen(ToSurfaceColour(view->textColour), 1, kDrawSolid);
                dc->SetBrush(ToSurfaceColour(view->backgroundColour), kDrawTransparent);
                dc->DrawRectangle(entry->x, entry->y, entry->width, entry->height);
            }
            // Only the back buffer changed: show it without redrawing the
            // lines, which would queue this image again. A picture that
            // arrives after a Stop (a click on a link while the pictures
            // come, say) waits in the buffer for the next paint: a paint now
            // would take up the page's repaint that the Stop asked for, and
            // that queues again every picture the Stop dropped.
            if (StoppableLoad::StopCount() == stops) view->ShowDrawing();
        }
    }
    delete entry;
}

void LoadMediaEntry(wxHtml* view, PendingLoad* entry) {
    wxWeakRef<wxHtml> alive(view);
    if (!ViewAbortFlag && !view->LoadsStopped()) {
        RefString localFile;
        if (!entry->videoURL.IsEmpty()) {
            if (view->OpenURL(entry->videoURL, 1, &localFile, 0, 0, 0) && alive.get())
                view->PlayVideo(0, view->GetDrawSurface(), localFile, entry->x, entry->y, entry->width, entry->height);
        } else if (!entry->soundURL.IsEmpty()) {
            if (view->OpenURL(entry->soundURL, 1, &localFile, 0, 0, 0) && alive.get()) view->PlaySound(localFile);
        }
    }
    delete entry;
}

// The last background load has ended: the page is complete.
void PageComplete(wxHtml* view) {
    if (view->doneWhenLoaded) {
        view->doneWhenLoaded = 0;
        view->SetStatusText("Done.", 0);
    }
    view->OnPageLoaded("");
}

// Images go before videos and sounds; false when both queues are empty.
bool LoadNextEntry(wxHtml* view) {
    if (PendingLoad* e = TakeFront(view->imageQueue))
        LoadImageEntry(view, e);
    else if (PendingLoad* m = TakeFront(view->mediaQueue))
        LoadMediaEntry(view, m);
    else
        return false;
    return true;
}

}  // namespace

void LoaderTimer::Notify() {
    wxHtml* v = view;
    if (!v) return;
    // A closed window waits for an idle time to be deleted, and a repaint
    // meanwhile queues its pictures again. Its view starts no load: the
    // load's yield is where the toolkit deletes the window.
    wxWindow* top = wxGetTopLevelParent(v);
    if (top && wxPendingDelete.Member(top)) {
        Stop();
        return;
    }
    wxWeakRef<wxHtml> alive(v);
    const Deliverable& d = CurrentDeliverable();
    if (d.requestLimit == RequestLimit::OneAtATime) {
        if (ActiveRequestCount != 0 || v->parseDepth != 0) return;
        DeleteDiscardedViews(v);
        Stop();
        while (alive.get() && LoadNextEntry(v)) {
        }
        if (alive.get()) PageComplete(v);
        return;
    }
    int limit = d.requestLimit == RequestLimit::FixedFour ? 4 : MaxRequests;
    // Equality, not at-least: with more requests than that running (several
    // views loading) the step goes on.
    if (ActiveRequestCount == limit) return;
    if (v->parseDepth != 0) return;
    DeleteDiscardedViews(v);
    LoadNextEntry(v);
    if (!alive.get()) return;
    if (v->imageQueue.IsEmpty() && v->mediaQueue.IsEmpty() && ActiveRequestCount == 0) {
        Stop();
        PageComplete(v);
    }
}

int wxHtml::NetworkLoadQueued() {
    PointerList* queues[2] = {&mediaQueue, &imageQueue};
    for (PointerList* q : queues) {
        for (PointerListNode* n = q->head; n; n = n->next) {
            const PendingLoad* p = static_cast<const PendingLoad*>(n->data);
            for (const RefString* url : {&p->imageURL, &p->videoURL, &p->soundURL}) {
                if (url->IsEmpty()) continue;
                RefString resolved = ResolveURL(*url);
                const char* u = resolved.Text();
                if (strncasecmp(u, "http:", 5) == 0 || strncasecmp(u, "https:", 6) == 0 ||
                    strncasecmp(u, "ftp:", 4) == 0)
                    return 1;
            }
        }
    }
    return 0;
}

int wxHtml::IsQueuedAt(const RefString& url, float x, float y) {
    PointerList* queues[2] = {&mediaQueue, &imageQueue};
    for (PointerList* q : queues) {
        for (PointerListNode* n = q->head; n; n = n->next) {
            PendingLoad* e = static_cast<PendingLoad*>(n->data);
            if (e->x == x && e->y == y && (e->soundURL == url || e->imageURL == url || e->videoURL == url)) return 1;
        }
    }
    return 0;
}

int wxHtml::DrawImageFile(int measureOnly, DrawSurface* dc, const RefString& file, float x, float y, float* width,
                          float* height) {
    int type = TypeOfFile(file.Text());
    if (type < 0) return 0;
    ImageCacheEntry* found = nullptr;
    PointerListIterator it(ImageCache);
    void* data = nullptr;
    while (it.Next(data)) {
        ImageCacheEntry* e = static_cast<ImageCacheEntry*>(data);
        if (e->url == file) {
            found = e;
            break;
        }
    }
    // A drawn box the page gives lets a reader keep only what is drawn of a
    // picture far larger; the picture's own size is still known.
    const bool boxGiven = !measureOnly && *width != -1.0f && *height != -1.0f;
    auto readPicture = [&]() -> Image* {
        auto* read = new Image;
        read->Load(std::string(file.Text()), type, boxGiven ? DrawnPixels(*width) : 0,
                   boxGiven ? DrawnPixels(*height) : 0);
        if (read->Width() < 1 || read->Height() < 1) {
            delete read;
            return nullptr;
        }
        return read;
    };
    Image* image = nullptr;
    if (found) {
        if (measureOnly) {
            if (*width == -1.0f) *width = (float)found->width;
            if (*height == -1.0f) *height = (float)found->height;
            return 1;
        }
        it.RemoveCurrent();
        image = found->image;
        const int keptW = found->drawnWidth, keptH = found->drawnHeight;
        const float askedW = *width == -1.0f ? (float)found->width : *width;
        const float askedH = *height == -1.0f ? (float)found->height : *height;
        delete found;
        if (keptW && (DrawnPixels(askedW) != keptW || DrawnPixels(askedH) != keptH)) {
            // Kept reduced for another size: the picture itself is needed.
            delete image;
            image = readPicture();
            if (!image) return 0;
        }
    } else {
        image = readPicture();
        if (!image) return 0;
    }
    auto* entry = new ImageCacheEntry{file, image, image->PictureWidth(), image->PictureHeight()};
    if (*width == -1.0f) *width = (float)entry->width;
    if (*height == -1.0f) *height = (float)entry->height;
    if (!measureOnly) {
        StretchDrawImage(dc, *image, x, y, *width, *height);
        // A picture drawn far smaller than it is stays only at the size drawn.
        if (std::unique_ptr<Image> reduced = ReducedForDrawing(*image, *width, *height)) {
            delete image;
            entry->image = reduced.release();
        }
    }
    // What is kept of a reduced picture is exactly its drawn size.
    if (entry->image->Width() != entry->width || entry->image->Height() != entry->height) {
        entry->drawnWidth = entry->image->Width();
        entry->drawnHeight = entry->image->Height();
    }
    ImageCache.Append(entry);
    while (ImageCache.Count() > kImageCacheSize) {
        void* front = nullptr;
        ImageCache.PopFront(front);
        ImageCacheEntry* e = static_cast<ImageCacheEntry*>(front);
        delete e->image;
        delete e;
    }
    return 1;
}

int wxHtml::DrawCachedImage(DrawSurface* dc, const RefString& url, float x, float y, float width, float height) {
    if (!dc || width <= 0 || height <= 0) return 0;
    RefString resolved = ResolveURL(url);
    RefString scheme, file;
    if (!SplitURL(resolved.Text(), &scheme, nullptr, nullptr, nullptr, nullptr)) return 0;
    if (SameTextIgnoringCase(scheme.Text(), "file")) {
        std::string path;
        if (!FileURLToPath(resolved.Text(), &path)) return 0;
        file = path.c_str();
    } else {
        RefString modified, expires, type;
        int error = 0;
        if (!LookupCache(resolved, &file, &modified, &expires, &error, &type, 0) || error) return 0;
    }
    if (file.IsEmpty()) return 0;
    PointerListIterator it(ImageCache);
    void* data = nullptr;
    while (it.Next(data)) {
        ImageCacheEntry* e = static_cast<ImageCacheEntry*>(data);
        if (e->url == file && e->image) return StretchDrawImage(dc, *e->image, x, y, width, height);
    }
    return 0;
}

int wxHtml::TileImage(DrawSurface* dc, const RefString& file, float x, float width, float y, float height) {
    int type = TypeOfFile(file.Text());
    if (type < 0) return 0;
    Image* image = TileImageFor(this, file, type);
    if (!image) return 0;
    const float w = (float)image->Width(), h = (float)image->Height();
    // The palette holds black under a transparent index, so a tile drawn
    // as it stands would cover the page with black: such a tile lets the
    // page's colour show through it instead.
    const bool transparent = image->TransparentIndex() >= 0 && image->GetPalette();
    if (transparent) {
        dc->SetBackground(ToSurfaceColour(backgroundColour), kDrawSolid);
        dc->Clear();
    }
    for (float cy = y; cy < y + height; cy += h)
        for (float cx = x; cx < x + width; cx += w) {
            if (transparent)
                StretchDrawImage(dc, *image, cx, cy, w, h);
            else
                DrawImageAt(dc, *image, cx, cy);
        }
    return 1;
}
