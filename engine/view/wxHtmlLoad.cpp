// Getting a document on screen: LoadURL and OpenURL, SetPage, reading local
// files, Stop, dropped files and saving.
#include "engine/view/wxHtmlLoad.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/event.h>
#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/URLUtil.h"
#include "engine/frames/FrameTree.h"
#include "engine/layout/PageLine.h"
#include "engine/links/LinkArea.h"
#include "engine/media/Media.h"
#include "engine/view/HistoryEntry.h"
#include "engine/view/StoppableLoad.h"
#include "engine/view/wxHtml.h"
#include "engine/view/wxHtmlNavigation.h"
#include "engine/wsml/WsmlState.h"
#include "platform/DrawSurface.h"
#include "platform/wx/Latin1.h"

namespace {

// Turns an address, a file or ready-made HTML into the page on screen. LoadURL saves the old page
// in the history and calls OpenURL, which chooses by scheme, obtains a local file and hands its
// text to SetPage; SetPage tears down the old page and parses the new one. Parsing and fetching
// can yield to the event loop, so operations arriving meanwhile are parked by DeferWhileBusy and
// run from an idle event. pageGeneration rises with each page set, which is how callers learn
// whether a load really replaced the page.
ViewMessageHook& MessageHook() {
    static ViewMessageHook hook;
    return hook;
}

// The document a top-level load came from is a local file (or a page the
// view generated itself); only such documents may pull in local files.
bool MayLoadLocalFilesInline(const RefString& currentURL) {
    // PushHistory leaves currentURL empty, so a page generated right after it counts as local.
    // Text from SetOutsidePage is refused separately in OpenURL, by its generation number.
    if (currentURL.IsEmpty()) return true;
    RefString scheme, host, port, path, fragment;
    if (!SplitURL(currentURL.Text(), &scheme, &host, &port, &path, &fragment)) return true;
    return SameTextIgnoringCase(scheme.Text(), "file");
}

}  // namespace

// Returns the earlier hook so that a caller can put it back. An empty hook brings back the message
// box.
ViewMessageHook SetViewMessageHook(ViewMessageHook hook) {
    ViewMessageHook old = MessageHook();
    MessageHook() = std::move(hook);
    return old;
}

void ShowViewMessage(const std::string& text) {
    if (MessageHook()) {
        MessageHook()(text);
        return;
    }
    wxMessageBox(Latin1ToWx(text), "Message", wxOK | wxCENTRE);
}

// ---------------------------------------------------------------- re-entrancy

int wxHtml::IsBusy() const { return parseDepth > 0 || fetchDepth > 0; }

namespace {
// The record goes before its work runs: the work may defer another operation
// or delete the view.
void RunAndDelete(DeferredOperation* operation) {
    std::function<void()> run = std::move(operation->run);
    delete operation;
    if (run) run();
}
}  // namespace

// Takes ownership of the operation. There is a single slot: a later operation replaces and deletes
// one still waiting, so the last request wins.
void wxHtml::RunWhenIdle(DeferredOperation* operation) {
    if (!IsBusy()) {
        RunAndDelete(operation);
        return;
    }
    delete deferredOperation;
    deferredOperation = operation;
    if (!idleHandlerBound) {
        idleHandlerBound = 1;
        Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
            // Lets other idle handlers see the event too.
            event.Skip();
            if (!deferredOperation) return;
            // Idle events also come from the yields inside a parse or fetch.
            if (IsBusy()) {
                // Without asking for more, the event loop could go to sleep with the operation
                // still waiting.
                event.RequestMore();
                return;
            }
            // The slot is emptied before the run. The operation may call RunWhenIdle again, which
            // deletes whatever the slot holds, and this record is already being deleted by
            // RunAndDelete.
            DeferredOperation* op = deferredOperation;
            deferredOperation = nullptr;
            RunAndDelete(op);
        });
    }
}

// On true the operation has been taken over and the caller must return at once. Callers pass a
// closure that calls the same method again, so it has to capture its arguments by value.
bool DeferWhileBusy(wxHtml* view, std::function<void()> operation) {
    if (!view->IsBusy()) return false;
    view->RunWhenIdle(new DeferredOperation{std::move(operation)});
    return true;
}

// ---------------------------------------------------------------- loading

RefString wxHtml::ResolveURL(const RefString& url) {
    RefString result;
    CombineURL(&result, baseURL, url);
    return result;
}

int wxHtml::LoadURL(const RefString& urlArgument, int post, int head, int extra) {
    // The argument may be currentURL itself (Reload), which PushHistory clears.
    RefString url = urlArgument;
    if (DeferWhileBusy(this, [this, url, post, head, extra] { LoadURL(url, post, head, extra); })) return 1;
    // A frame that its frameset's parse loads is part of that load: a Stop
    // of the frameset holds for it (and so for the frames it holds).
    wxHtml* parent = AsView(GetParent());
    if (!parent || parent->parseDepth == 0) ClearAbortForNewLoad();
    if (editMode) return 0;
    // When the load shows nothing, the page stays, and so must its URL and
    // its place in the history.
    RefString previousURL = currentURL, previousBase = baseURL;
    int generation = pageGeneration;
    int historyCount = history.Count();
    if (!analysisMode) PushHistory();
    RefString localFile;
    RefString resolved = ResolveURL(url);
    int stops = StoppableLoad::StopCount();
    int result = OpenURL(url, 0, &localFile, post, head, extra);
    if (pageGeneration == generation) {
        if (history.Count() > historyCount) {
            void* data;
            if (history.PopBack(data)) delete static_cast<HistoryEntry*>(data);
        }
        currentURL = previousURL;
        baseURL = previousBase;
        // A load the user stopped has said why it ended.
        if (!result && StoppableLoad::StopCount() == stops)
            SetStatusText((RefString("Cannot open: ") + resolved).Text(), 0);
    }
    return result;
}

int wxHtml::OpenURL(const RefString& urlArgument, int inlineLoad, RefString* localFile, int post, int head,
                    int extra) {
    (void)extra;
    RefString url = urlArgument;
    RefString ignored;
    if (!localFile) localFile = &ignored;
    RefString resolved = ResolveURL(url);
    if (!AcceptURL(resolved)) return 0;
    *localFile = "";
    RefString scheme, host, port, path, fragment;
    if (!SplitURL(resolved.Text(), &scheme, &host, &port, &path, &fragment)) return 0;
    if (scheme.IsEmpty()) scheme = "http";
    const char* s = scheme.Text();
    if (inlineLoad && !IsInlineScheme(s)) return 0;

    int result = 1;
    RefString localName;
    if (SameTextIgnoringCase(s, "file")) {
        if (inlineLoad && (outsidePageGeneration == pageGeneration || !MayLoadLocalFilesInline(currentURL))) return 0;
        std::string p;
        if (!FileURLToPath(resolved.Text(), &p)) return 0;
        localName = p.c_str();
        if (!inlineLoad) {
            currentURL = resolved;
            baseURL = resolved;
        }
        if (!analysisMode) AddToCache(resolved, "", "", "", 0, "", 0);
    } else if (SameTextIgnoringCase(s, "https") || SameTextIgnoringCase(s, "http") ||
               SameTextIgnoringCase(s, "ftp")) {
        {
            StoppableLoad running;
            ++fetchDepth;
            if (SameTextIgnoringCase(s, "ftp")) result = FetchFTP(host, port, path, localFile, inlineLoad);
            else
                result = FetchHTTP(host, port, path, localFile, inlineLoad, post, head, SameTextIgnoringCase(s, "https"));
            --fetchDepth;
        }
        // Work deferred while the fetch ran waits for an idle event.
        wxWakeUpIdle();
        if (!result && inlineLoad) return 0;
        localName = *localFile;
    } else if (SameTextIgnoringCase(s, "mailto")) {
        // A query after the address (?subject=...) is no part of it: left
        // in, the mail would go to a recipient that does not exist.
        const char* query = std::strchr(path.Text(), '?');
        int generation = pageGeneration;
        MailTo(query ? RefString(path.Text(), static_cast<unsigned>(query - path.Text())) : path, "", "");
        // Nothing loads for a mail: a mail not sent leaves no "Loading..."
        // of the link behind.
        if (pageGeneration == generation) SetStatusText("", 0);
        return 1;
    } else if (SameTextIgnoringCase(s, "about")) {
        plainText = 0;  // a generated page, whatever the last file was
        int generation = pageGeneration;
        ShowAbout();
        // The page is shown: the window names its address and ends the load
        // (the view's own page keeps no URL of its own).
        if (!inlineLoad && pageGeneration != generation) OnPageLoaded(resolved);
        return 1;
    } else if (SameTextIgnoringCase(s, "javascript")) {
        const char* colon = std::strchr(resolved.Text(), ':');
        return RunScript(colon ? colon + 1 : "");
    } else {
        SetStatusText((RefString("Unimplemented resource-type: ") + scheme).Text(), 0);
        return 1;
    }

    if (inlineLoad) {
        *localFile = localName;
        return 1;
    }

    LocalFileKind kind = ClassifyLocalFile(localName.Text());
    switch (kind) {
        case LocalFileKind::Page: {
            if (!LoadLocalFile(localName)) return 0;
            OnPageLoaded(currentURL);
            if (!fragment.IsEmpty()) {
                int target = 0;
                PointerListIterator it(linkAreas);
                void* data;
                while (it.Next(data)) {
                    LinkArea* area = static_cast<LinkArea*>(data);
                    if (SameTextIgnoringCase(area->href.Text(), fragment.Text())) {
                        target = (int)(area->y * 0.02);
                        break;
                    }
                }
                Refresh(true);
                Scroll(0, target > 0 ? target : 0);
            }
            return result;
        }
        case LocalFileKind::Image:
        case LocalFileKind::Sound:
        case LocalFileKind::Video: {
            std::string page = MediaWrapperPage(kind, resolved.Text(), baseURL.Text(), projectMode != 0);
            if (!page.empty()) {
                plainText = 0;
                int generation = pageGeneration;
                SetPage(const_cast<char*>(page.c_str()), 1);
                if (pageGeneration != generation) OnPageLoaded(currentURL);
            }
            return result;
        }
        case LocalFileKind::Other:
            break;
    }
    SetStatusText((RefString("Unimplemented type: ") + localName).Text(), 0);
    *localFile = localName;
    OnUnknownType(resolved, localName);
    return 1;
}

// Returns a zero-terminated malloc block that the caller owns, or null if the file cannot be
// opened, is not a regular file, is too large or the read is aborted.
char* wxHtml::ReadLocalFile(const RefString& fileName) {
    // Opening a pipe without O_NONBLOCK would wait for a writer before fstat could turn it down.
    int fd = ::open(fileName.Text(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st;
    // Devices and pipes have no size to read up to, and could block for ever.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || st.st_size > 0x7ffffffe) {
        ::close(fd);
        return nullptr;
    }
    size_t size = (size_t)st.st_size;
    char* buffer = static_cast<char*>(std::malloc(size + 1));
    if (!buffer) {
        ::close(fd);
        return nullptr;
    }
    // SetPage does not set this mode itself, so it has to be right before the text gets there. The
    // file name alone decides it.
    plainText = IsPlainTextFileName(fileName.Text()) ? 1 : 0;
    size_t filled = 0;
    // Small steps let an abort take effect between reads: 2500 bytes are read as 1024, 1024 and
    // 452. An interrupted read is repeated; an error or an early end of file keeps what has
    // arrived so far.
    while (!ViewAbortFlag && filled < size) {
        size_t want = size - filled < 1024 ? size - filled : 1024;
        ssize_t got = ::read(fd, buffer + filled, want);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        filled += (size_t)got;
    }
    buffer[filled] = 0;
    ::close(fd);
    // A partly read document is thrown away, so LoadLocalFile returns 0 and the old page stays.
    if (ViewAbortFlag) {
        std::free(buffer);
        return nullptr;
    }
    return buffer;
}

int wxHtml::LoadLocalFile(const RefString& fileName) {
    char* text = ReadLocalFile(fileName);
    if (!text) return 0;
    // Copy is 0: the buffer now belongs to the view and must not be freed here.
    SetPage(text, 0);
    return 1;
}

void wxHtml::SetOutsidePage(const char* text) {
    if (!text) return;
    // The wait is handled here rather than left to SetPage, because the generation marked below
    // must be the one this very text receives. The text is copied since the caller's pointer may
    // not last until then.
    if (IsBusy()) {
        std::string kept(text);
        RunWhenIdle(new DeferredOperation{[this, kept] { SetOutsidePage(kept.c_str()); }});
        return;
    }
    // The mark goes on before the parse: its includes and images ask it.
    outsidePageGeneration = pageGeneration + 1;
    plainText = 0;  // the program's own HTML, whatever the last file was
    SetPage(const_cast<char*>(text), 1);
}

void wxHtml::SetPage(char* text, int copy) {
    if (!text) return;
    if (IsBusy()) {
        std::string kept(text);
        if (!copy) std::free(text);
        int plain = plainText;
        RunWhenIdle(new DeferredOperation{[this, kept, plain] {
            plainText = plain;
            SetPage(const_cast<char*>(kept.c_str()), 1);
        }});
        return;
    }
    // Copy first: the text may be this view's own document.
    char* owned = copy ? strdup(text) : text;
    // Opening the busy cursor visits every window of the program; nested
    // openings cost nothing. Held over the whole page, it is opened once
    // for a frameset however many frames load inside it.
    wxBusyCursor busy;
    DeleteLinkAreas();
    DeleteImageMaps();
    if (lines) DeletePageLines(*lines);
    DeleteElements(lineElements);
    DeleteElements(detachedElements);
    lastElement = nullptr;
    ForgetWsmlPageLink(this);
    pageTimer.Stop();
    loaderTimer.Stop();
    DiscardFrames();
    DeleteFormControls();
    DeletePendingLoads(imageQueue);
    DeletePendingLoads(mediaQueue);
    ++pageGeneration;

    free(documentText);
    documentText = owned;

    layoutDone = 0;
    refreshDelay = -1;
    pageStartTime = time(nullptr);
    refreshURL = "";
    marqueeText = "";
    SendViewMediaCommand("close Animation");

    bgColorName = nextBgColor;
    textColorName = nextText;
    backgroundURL = nextBackground;
    title = nextTitle;
    linkColorName = nextLink;
    vlinkColorName = nextVLink;
    alinkColorName = nextALink;
    nextBgColor = nextText = nextBackground = nextTitle = nextLink = nextVLink = nextALink = "";

    SetStatusText("Rendering...", 0);
    if (bgColorName.IsEmpty()) bgColorName = "SILVER";
    if (textColorName.IsEmpty()) textColorName = "BLACK";
    textColour = ColourFromText(textColorName);

    DrawSurface* dc = GetDrawSurface();
    if (dc) dc->SetBackgroundMode(kDrawTransparent);
    int startX = 0, startY = 0;
    GetViewStart(&startX, &startY);
    if (recordHistory == 1 && (startX != 0 || startY != 0)) Scroll(0, 0);
    GetViewClientSize(&clientWidth, &clientHeight);
    GetViewStart(&scrollX, &scrollY);
    placeControls = 1;

    ParseHtml(dc);
    if (titleFollowsPage && title.IsEmpty()) NameWindowAfterPage();

    bool hNeeded = clientWidth < pageWidth, vNeeded = clientHeight < pageHeight;
    int hRange = hNeeded ? (int)(pageWidth * 0.02 + 8) : 0;
    int vRange = vNeeded ? (int)(pageHeight * 0.02 + 8) : 0;
    if ((int)hNeeded == hScrollNeeded && (int)vNeeded == vScrollNeeded) {
        int x = 0, y = 0;
        GetViewStart(&x, &y);
        SetScrollbars(kScrollUnitPixels, kScrollUnitPixels, hRange, vRange, x, y);
    } else {
        SetScrollbars(kScrollUnitPixels, kScrollUnitPixels, hRange, vRange, 0, 0);
    }
    hScrollNeeded = hNeeded;
    vScrollNeeded = vNeeded;

    if (!mediaQueue.IsEmpty() || !imageQueue.IsEmpty() || !discardedViews.IsEmpty()) loaderTimer.Start(10);
    if (PageTimerHasWork()) pageTimer.Start(100);
    // Not done while a picture of the page still comes: the loader says it
    // when the last one is in.
    doneWhenLoaded = NetworkLoadQueued();
    SetStatusText(doneWhenLoaded ? "Loading pictures..." : "Done.", 0);
    Refresh(false);
    // Work that waited for this parse (here or in a window that is closing)
    // runs from an idle event; make sure one comes.
    wxWakeUpIdle();
}

// A page without a title of its own: the window is named after its address,
// as a picture's page is, and never keeps the title of the page before.
void wxHtml::NameWindowAfterPage() {
    wxWindow* parent = GetParent();
    if (!parent || !parent->IsKindOf(wxCLASSINFO(wxTopLevelWindow))) return;
    RefString label = currentURL.IsEmpty() ? RefString("TARPA") : RefString("TARPA - ") + currentURL;
    static_cast<wxTopLevelWindow*>(parent)->SetTitle(Latin1ToWx(label.Text()));
}

// ---------------------------------------------------------------- stopping

int wxHtml::StopLoading() {
    AbortRunningLoads();
    doneWhenLoaded = 0;
    stoppedPageGeneration = pageGeneration;
    pageTimer.Stop();
    loaderTimer.Stop();
    PointerListIterator it(childFrames);
    void* data;
    while (it.Next(data)) static_cast<wxHtml*>(data)->StopLoading();
    DeletePendingLoads(mediaQueue);
    DeletePendingLoads(imageQueue);
    return ActiveRequestCount;
}

int wxHtml::Stop() {
    // A load waiting for the view to become idle is a load too.
    delete deferredOperation;
    // The idle handler tests this pointer, so it must not keep the deleted record.
    deferredOperation = nullptr;
    int count = StopLoading();
    SendViewMediaCommand("close Animation");
    Refresh(true);
    return count;
}

// ---------------------------------------------------------------- dropped files

void wxHtml::OnDropFiles(wxDropFilesEvent& event) {
    std::vector<std::string> names;
    const wxString* files = event.GetFiles();
    for (int i = 0; i < event.GetNumberOfFiles(); ++i) names.push_back(WxToFileName(files[i]));
    // Pointers are taken only once names is complete: a growing vector moves its strings, and
    // earlier pointers could then dangle.
    std::vector<const char*> paths;
    for (const std::string& n : names) paths.push_back(n.c_str());
    DropFiles((int)paths.size(), paths.data());
}

// One file is loaded like any address, and LoadURL does its own waiting. Several files become a
// generated page built from their absolute paths.
void wxHtml::DropFiles(int count, const char* const* paths) {
    if (count <= 0) return;
    if (count == 1) {
        LoadURL(PathToFileURL(AbsolutePath(paths[0])).c_str(), 0, 0, 0);
        return;
    }
    // The paths are copied into strings because the caller's array may be gone by the time the
    // closure runs; the pointers are rebuilt from those copies.
    if (DeferWhileBusy(this, [this, names = std::vector<std::string>(paths, paths + count)] {
            std::vector<const char*> p;
            for (const std::string& n : names) p.push_back(n.c_str());
            DropFiles((int)p.size(), p.data());
        }))
        return;
    std::vector<std::string> absolute;
    for (int i = 0; i < count; ++i) absolute.push_back(AbsolutePath(paths[i]));
    std::string page = DroppedFilesPage(absolute);
    // A new page the user asked for: an earlier Stop must not cut it short.
    ViewAbortFlag = 0;
    // Has to come before SetPage, while the scroll position and address are still those of the
    // outgoing page.
    PushHistory();
    plainText = 0;
    SetPage(const_cast<char*>(page.c_str()), 1);
}

// ---------------------------------------------------------------- saving

namespace {
// Replaces an existing file. Returns 1 on success, or shows a message and returns 0.
int WriteWholeFile(const RefString& fileName, const char* text, size_t length) {
    FILE* f = std::fopen(fileName.Text(), "wb");
    bool ok = f != nullptr;
    if (ok && length) ok = std::fwrite(text, 1, length, f) == length;
    // Buffered text may reach the disk only at the close, so a full disk can first show up here.
    // The file is closed even after a failed write.
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) {
        ShowViewMessage(std::string("Could not save: ") + fileName.Text());
        return 0;
    }
    return 1;
}
}  // namespace

// Writes the text as it was loaded, up to its first zero byte. With no document the result is an
// empty file, which counts as success.
int wxHtml::SaveSource(const RefString& fileName) {
    return WriteWholeFile(fileName, documentText ? documentText : "", documentText ? std::strlen(documentText) : 0);
}

// Writes the HTML that WriteDocumentHtml produces, not the loaded text. The length comes from the
// string, so zero bytes do not cut it short.
int wxHtml::SaveGeneratedHtml(const RefString& fileName) {
    std::string html;
    WriteDocumentHtml(html);
    return WriteWholeFile(fileName, html.data(), html.size());
}

RefString wxHtml::ProposedFileName() { return ProposedFileNameOf(currentURL.Text()).c_str(); }
