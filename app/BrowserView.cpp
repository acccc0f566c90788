#include "app/BrowserView.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/filedlg.h>
#include <wx/utils.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <strings.h>

#include "app/BrowserFrame.h"
#include "app/CacheDirectory.h"
#include "app/CacheIndex.h"
#include "engine/base/Deliverable.h"
#include "engine/base/URLUtil.h"
#include "engine/cache/DocumentCache.h"
#include "net/Socket.h"
#include "net/wx/LoginDialog.h"
#include "platform/wx/EventYield.h"
#include "platform/wx/Latin1.h"

wxIMPLEMENT_ABSTRACT_CLASS(BrowserView, wxHtml);

int BrowserView::PersistentCache = 0;
RefString BrowserView::CacheBaseDirectory = "";
PointerList BrowserView::FileRoots;
int BrowserView::LogEnabled = 0;
int BrowserView::InstanceCount = 0;
std::function<std::string(const std::string&)> BrowserView::saveFileSelector;

namespace {

IndexForm ProgramIndexForm() { return CurrentDeliverable().is16Bit ? IndexForm::Numbers : IndexForm::Text; }

std::string Str(const RefString& s) { return std::string(s.Text(), static_cast<size_t>(s.Length())); }

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The names the transfer gives its files (eight hexadecimal digits and an
// extension) and the index's own temporary files.
bool IsCacheOwnedName(const char* name) {
    if (std::strncmp(name, "tarpadir.db.", 12) == 0) return true;
    for (int i = 0; i < 8; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
    return name[8] == '\0' || name[8] == '.';
}

// Files the transfer left in the cache directory that no cache entry names
// (bodies fetched while caching was off, or left by an earlier crash).
void RemoveUnrecordedFiles(const std::string& directory) {
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return;
    std::vector<std::string> doomed;
    DocumentCache& cache = SharedDocumentCache();
    PointerList entries;
    cache.List(entries);
    std::vector<std::string> recorded;
    void* data;
    while (entries.PopFront(data)) recorded.push_back(Str(static_cast<CacheEntry*>(data)->localFile));
    while (struct dirent* e = ::readdir(dir)) {
        if (!IsCacheOwnedName(e->d_name)) continue;
        std::string path = directory + "/" + e->d_name;
        bool known = false;
        for (const std::string& r : recorded)
            if (r == path) known = true;
        if (!known && IsRegularFile(path)) doomed.push_back(path);
    }
    ::closedir(dir);
    for (const std::string& path : doomed) ::unlink(path.c_str());
}

const char* const kHttpsRefused = "Unimplemented resource-type: https";
// Top-level https fetches refused so far, so a load can tell that its own was.
int secureRefusals = 0;

// Raises the shared count of running transfers for one Request or Put.
struct ActiveRequest {
    ActiveRequest() { ++ActiveRequestCount; }
    ~ActiveRequest() { --ActiveRequestCount; }
    ActiveRequest(const ActiveRequest&) = delete;
    ActiveRequest& operator=(const ActiveRequest&) = delete;
};

}  // namespace

std::string CacheIndexPath() { return Str(URLTransfer::CacheDirectory) + "/tarpadir.db"; }
std::string FileRootMapPath() { return Str(BrowserView::CacheBaseDirectory) + "/tarpamap.db"; }

// ---------------------------------------------------------------- construction

BrowserView::BrowserView(wxWindow* parent, int x, int y, int width, int height, long style)
    : wxHtml(parent, x, y, width, height, style) {
    serverText = "";
    if (InstanceCount++ == 0) OpenCache();
}

BrowserView::~BrowserView() {
    DeleteFrames();
    if (--InstanceCount == 0) CloseCache();
}

void BrowserView::OpenCache() {
    tzset();
    std::string working;
    if (char* cwd = getcwd(nullptr, 0)) {
        working = cwd;
        std::free(cwd);
    }
    CacheLocation where = ChooseCacheLocation([](const char* name) { return static_cast<const char*>(getenv(name)); },
                                              working);
    CacheBaseDirectory = where.base.c_str();
    URLTransfer::CacheDirectory = where.cache.c_str();
    SharedDocumentCache().SetDirectory(URLTransfer::CacheDirectory);
    LoadCacheIndex();
    if (LogEnabled) URLTransfer::OpenLog((where.base + "/tarpa.log").c_str());
}

void BrowserView::CloseCache() {
    const std::string directory = Str(URLTransfer::CacheDirectory);
    if (PersistentCache) {
        SaveCacheIndex();
        if (!FileRoots.IsEmpty()) SaveFileRoots();
        RemoveUnrecordedFiles(directory);
        // The files stay for the next run: the view's own teardown must find
        // no entries whose files it would delete.
        SharedDocumentCache().FreeEntries();
    } else {
        ClearCache();
        RemoveUnrecordedFiles(directory);
        ::unlink(CacheIndexPath().c_str());
        ::rmdir(directory.c_str());
    }
    FreeFileRoots();
    if (LogEnabled) URLTransfer::CloseLog();
}

wxHtml* BrowserView::CreateView(int x, int y, int width, int height, long style) {
    return new BrowserView(this, x, y, width, height, style);
}

// ---------------------------------------------------------------- fetching

namespace {
// The address of a fetch, written as the transfer writes it: the scheme's
// own port is left out.
RefString RequestedURL(const RefString& host, const RefString& port, const RefString& path, int secure) {
    std::string url = secure ? "https://" : "http://";
    url += host.Text();
    if (!port.IsEmpty() && std::strcmp(port.Text(), secure ? "443" : "80") != 0) url += std::string(":") + port.Text();
    if (path.Text()[0] != '/') url += '/';
    url += path.Text();
    return url.c_str();
}
}  // namespace

int BrowserView::FetchHTTP(const RefString& host, const RefString& port, const RefString& path, RefString* localFile,
                           int inlineLoad, int post, int head, int secure) {
    // Without TLS nothing may go out for an https address, not even in the clear.
    if (secure && (!CurrentDeliverable().secureSockets || !URLTransfer::SecureSocketFactory)) {
        if (!inlineLoad) ++secureRefusals;
        SetStatusText(kHttpsRefused, 0);
        return 0;
    }
    RefString file = localFile ? *localFile : RefString("");
    // The Cookies setting holds for every view, frames' views included.
    acceptCookies = TransferSettings().acceptCookies;
    int result;
    {
        ActiveRequest active;
        result = Request(host, port, path, file, inlineLoad, post, head, secure ? kHttps : kHttp, postData);
    }
    if (localFile) *localFile = file;
    if (!result && !inlineLoad && !refusal.IsEmpty()) {
        ++refusedFetches;
        lastRefusal = refusal;
    }
    // Why the fetch failed, or what to doubt about what came, where plain
    // "Cannot open" or "Done." would mislead.
    if (!inlineLoad && !(result ? notice : failure).IsEmpty()) {
        ++explainedFetches;
        lastExplanation = result ? notice : failure;
    } else if (inlineLoad && !result && !failure.IsEmpty()) {
        // A picture of the page: the page stays, the status says why the
        // picture is missing, and the end of the page's loading keeps it.
        SetStatusText((failure + ": " + RequestedURL(host, port, path, secure)).Text(), 0);
        doneWhenLoaded = 0;
    }
    if (!result) {
        // The server's own error page (a 404, say) is shown in place of the
        // document: it stands at the address that was asked for, so that its
        // links resolve there. When nothing is shown, the load puts the
        // previous page's address back.
        if (!inlineLoad && !file.IsEmpty()) currentURL = baseURL = RequestedURL(host, port, path, secure);
        return 0;
    }
    // An inline document (an image of the page) leaves the page's own
    // address and base alone.
    if (!inlineLoad) {
        currentURL = finalURL;
        baseURL = finalURLCopy;
        SaveCacheIndex();
    }
    return 1;
}

int BrowserView::LoadURL(const RefString& url, int post, int head, int extra) {
    int refusals = secureRefusals;
    int refused = refusedFetches;
    int explained = explainedFetches;
    const RefString resolved = ResolveURL(url);
    int result = wxHtml::LoadURL(url, post, head, extra);
    if (explainedFetches != explained) {
        SetStatusText((lastExplanation + ": " + resolved).Text(), 0);
        // What the page's pictures leave behind when they end must not hide it.
        if (result) doneWhenLoaded = 0;
    } else if (!result && secureRefusals != refusals) SetStatusText(kHttpsRefused, 0);
    // Why, not only that: the user can tell an expired certificate from a
    // server that is down.
    else if (!result && refusedFetches != refused)
        SetStatusText((RefString("Refused (") + lastRefusal + "): " + resolved).Text(), 0);
    return result;
}

int BrowserView::FetchFTP(const RefString& host, const RefString& port, const RefString& path, RefString* localFile,
                          int inlineLoad) {
    if (!URLTransfer::ProxyEnabled) return 0;
    if (host == "localhost" || host == "127.0.0.1" || host == URLTransfer::ProxyHost ||
        host == RefString(GetLocalHostName()))
        return 0;
    RefString file = localFile ? *localFile : RefString("");
    int result;
    {
        ActiveRequest active;
        result = Request(host, port, path, file, inlineLoad, 0, 0, kFtp, RefString(""));
    }
    if (localFile) *localFile = file;
    return result;
}

int BrowserView::PutDocument(const RefString& host, const RefString& port, const RefString& path) {
    RefString text = GetGeneratedHtml();
    ActiveRequest active;
    return Put(host, port, path, kHttp, text);
}

int BrowserView::SaveDocument() {
    RefString scheme, host, port, path;
    if (!SplitURL(currentURL.Text(), &scheme, &host, &port, &path, nullptr)) return 0;
    if (scheme.IsEmpty()) scheme = "http";
    if (strcasecmp(scheme.Text(), "file") == 0) return wxHtml::SaveDocument();
    if (strcasecmp(scheme.Text(), "http") != 0) return 0;
    wxBusyCursor busy;
    int result = PutDocument(host, port, path);
    if (result) modified = 0;
    return result;
}

// ---------------------------------------------------------------- hooks

std::string BrowserView::ProposedSaveName(const char* path) {
    std::string p = path ? path : "";
    size_t end = p.find_first_of("?#");
    if (end != std::string::npos) p.erase(end);
    size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

RefString BrowserView::AskSaveFileName(const RefString& path) {
    std::string proposed = ProposedSaveName(path.Text());
    if (saveFileSelector) return RefString(saveFileSelector(proposed).c_str());
    wxString chosen = wxFileSelector("Save file as...", "", FileNameToWx(proposed), "", "*",
                                     wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    return RefString(WxToFileName(chosen).c_str());
}

RefString BrowserView::AskCredentials(const RefString& parameters) {
    return AskLoginCredentials(credentialsHost, credentialsPort, parameters);
}

void BrowserView::CacheAdd(const RefString& url, const RefString& localFile, const RefString& lastModified,
                           const RefString& expires, int errorFlag, const RefString& contentType, int headFlag) {
    AddToCache(url, localFile, lastModified, expires, errorFlag, contentType, headFlag);
}

int BrowserView::CacheLookup(const RefString& url, RefString& localFile, RefString& lastModified,
                             RefString& expires, int& errorFlag, RefString& contentType, int headFlag) {
    return LookupCache(url, &localFile, &lastModified, &expires, &errorFlag, &contentType, headFlag);
}

int BrowserView::CacheRemove(const RefString& url) { return RemoveFromCache(url); }

void BrowserView::Yield() { YieldToEvents(); }

void BrowserView::AddToCache(const RefString& url, const RefString& localFile, const RefString& lastModified,
                             const RefString& expires, int errorFlag, const RefString& contentType, int head) {
    wxHtml::AddToCache(url, localFile, lastModified, expires, errorFlag, contentType, head);
}

int BrowserView::LookupCache(const RefString& url, RefString* localFile, RefString* lastModified,
                             RefString* expires, int* errorFlag, RefString* contentType, int head) {
    return wxHtml::LookupCache(url, localFile, lastModified, expires, errorFlag, contentType, head);
}

int BrowserView::RemoveFromCache(const RefString& url) { return wxHtml::RemoveFromCache(url); }

// ---------------------------------------------------------------- cache switches

void BrowserView::SetCaching(int on, int persistent, const RefString& directory) {
    URLTransfer::CachingDisabled = on == 0;
    PersistentCache = persistent;
    if (!directory.IsEmpty()) {
        URLTransfer::CacheDirectory = directory;
        SharedDocumentCache().SetDirectory(directory);
    }
}

void BrowserView::GetCaching(int* on, int* persistent, RefString* directory) {
    if (on) *on = URLTransfer::CachingDisabled ? 0 : 1;
    if (persistent) *persistent = PersistentCache;
    if (directory) *directory = URLTransfer::CacheDirectory;
}

void BrowserView::ClearCache() {
    URLTransfer::ClearUnreachable();
    wxHtml::ClearCache();
    SaveCacheIndex();
}

int BrowserView::Reload(int fromHost) {
    if (fromHost) RemoveFromCache(currentURL);
    pageTimer.Stop();
    return wxHtml::Reload(fromHost);
}

void BrowserView::AddFileRoot(const RefString& url, const RefString& name) {
    if (strncasecmp(url.Text(), "file:", 5) != 0) return;
    RefString n = name.IsEmpty() ? RefString("root") : name;
    for (PointerListNode* node = FileRoots.head; node; node = node->next) {
        FileRootEntry* e = static_cast<FileRootEntry*>(node->data);
        if ((e->name == n && e->url == url) || (e->name == url && e->url == n)) return;
    }
    FileRoots.Append(static_cast<void*>(new FileRootEntry{n, url}));
}

void BrowserView::FreeFileRoots() {
    void* data;
    while (FileRoots.PopFront(data)) delete static_cast<FileRootEntry*>(data);
}

// ---------------------------------------------------------------- index files

void BrowserView::LoadCacheIndex() {
    const IndexForm form = ProgramIndexForm();
    DocumentCache& cache = SharedDocumentCache();
    for (const std::string& line : ReadTextLines(CacheIndexPath())) {
        IndexEntry e;
        if (!DecodeIndexLine(line, form, &e)) continue;
        // An entry must name one of the cache's own files: the cache deletes
        // what its entries name, and shows it as the URL's document.
        if (!cache.IsInsideDirectory(e.localFile.c_str()) || !IsRegularFile(e.localFile)) continue;
        AddToCache(e.url.c_str(), e.localFile.c_str(), e.lastModified.c_str(), e.expires.c_str(), e.errorFlag,
                   e.contentType.c_str(), e.head);
    }
    for (const std::string& line : ReadTextLines(FileRootMapPath())) {
        FileRootLine root;
        if (DecodeFileRootLine(line, &root)) AddFileRoot(root.url.c_str(), root.name.c_str());
    }
}

void BrowserView::SaveCacheIndex() {
    if (URLTransfer::CacheDirectory.IsEmpty()) return;
    const IndexForm form = ProgramIndexForm();
    PointerList entries;
    ListCacheEntries(entries);
    std::string text;
    void* data;
    while (entries.PopFront(data)) {
        const CacheEntry* c = static_cast<const CacheEntry*>(data);
        IndexEntry e;
        e.lastModified = Str(c->lastModified);
        e.expires = Str(c->expires);
        e.errorFlag = c->errorFlag;
        e.contentType = Str(c->contentType);
        e.head = c->head;
        e.localFile = Str(c->localFile);
        e.url = Str(c->url);
        std::string line;
        if (EncodeIndexLine(e, form, &line)) text += line + "\n";
    }
    ReplaceFileAtomically(CacheIndexPath(), text);
}

void BrowserView::SaveFileRoots() {
    std::string text;
    for (PointerListNode* node = FileRoots.head; node; node = node->next) {
        const FileRootEntry* e = static_cast<const FileRootEntry*>(node->data);
        std::string line;
        if (EncodeFileRootLine({Str(e->name), Str(e->url)}, &line)) text += line + "\n";
    }
    ReplaceFileAtomically(FileRootMapPath(), text);
}
