#include "app/BrowserView.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/filedlg.h>
#include <wx/utils.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <strings.h>

#include "app/BrowserFrame.h"
#include "app/CacheDirectory.h"
#include "app/CacheIndex.h"
#include "base/Deliverable.h"
#include "base/URLUtil.h"
#include "engine/cache/DocumentCache.h"
#include "engine/view/StoppableLoad.h"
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
std::vector<std::string> BrowserView::RefusedRealms;

namespace {

IndexForm ProgramIndexForm() { return CurrentDeliverable().is16Bit ? IndexForm::Numbers : IndexForm::Text; }

std::string Str(const RefString& s) { return std::string(s.Text(), static_cast<size_t>(s.Length())); }

// lstat examines the name itself, so a symbolic link does not pass, nor does a directory or a
// missing file.
bool IsRegularFile(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The files this copy of the program made in the cache directory, with the
// inode each had: another copy sharing the directory owns the rest, and a
// name this copy once used may since name a file of the other's.
std::map<std::string, ino_t>& OwnFiles() {
    static std::map<std::string, ino_t> files;
    return files;
}

// An entry of the document cache names the file: one this copy recorded
// (and noted then), or one the index brought from another run or copy.
bool NamedByCacheEntry(const RefString& file) {
    PointerList entries;
    SharedDocumentCache().List(entries);
    bool named = false;
    void* data;
    while (entries.PopFront(data))
        if (static_cast<CacheEntry*>(data)->localFile == file) named = true;
    return named;
}

void NoteOwnFile(const RefString& file) {
    if (file.IsEmpty() || !SharedDocumentCache().IsInsideDirectory(file)) return;
    struct stat st;
    if (::lstat(file.Text(), &st) == 0 && S_ISREG(st.st_mode)) OwnFiles()[Str(file)] = st.st_ino;
}

bool IsOwnFile(const std::string& path) {
    auto it = OwnFiles().find(path);
    if (it == OwnFiles().end()) return false;
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_ino == it->second;
}

// Deletes this copy's files that the set does not keep.
void RemoveOwnFilesExcept(const std::set<std::string>& kept) {
    for (const auto& file : OwnFiles())
        if (!kept.count(file.first) && IsOwnFile(file.first)) ::unlink(file.first.c_str());
    OwnFiles().clear();
}

// While this copy runs, a file of its own in the cache's base directory
// tells another copy ending its run that the cache directory is still in
// use, even before this copy has cached anything in it.
std::string RunningMarkerPath(long pid) {
    return Str(BrowserView::CacheBaseDirectory) + "/.running-" + std::to_string(pid);
}

void MarkRunning() {
    if (BrowserView::CacheBaseDirectory.IsEmpty()) return;
    int fd = ::open(RunningMarkerPath(::getpid()).c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

// Another copy of the program with the same cache runs; the marks of
// copies that ended without removing theirs (a crash) go.
bool OtherCopyRunning() {
    bool running = false;
    DIR* dir = ::opendir(Str(BrowserView::CacheBaseDirectory).c_str());
    if (!dir) return false;
    std::vector<long> stale;
    while (struct dirent* e = ::readdir(dir)) {
        if (std::strncmp(e->d_name, ".running-", 9) != 0) continue;
        char* end = nullptr;
        long pid = std::strtol(e->d_name + 9, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == static_cast<long>(::getpid())) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) running = true;
        else stale.push_back(pid);
    }
    ::closedir(dir);
    for (long pid : stale) ::unlink(RunningMarkerPath(pid).c_str());
    return running;
}

// The names the transfer gives its files (eight hexadecimal digits and an
// extension) and the index's own temporary files.
bool IsCacheOwnedName(const char* name) {
    // The twelve characters include the last dot: tarpadir.db.x matches, the index tarpadir.db
    // does not. A name with fewer than eight characters fails in the loop below at its terminating
    // zero, before anything beyond it is read.
    if (std::strncmp(name, "tarpadir.db.", 12) == 0) return true;
    for (int i = 0; i < 8; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
    return name[8] == '\0' || name[8] == '.';
}

// With no other copy running, files of the cache's naming that the index
// does not keep are what a copy that crashed left behind.
void RemoveUnrecordedFiles(const std::string& directory, const std::set<std::string>& kept) {
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return;
    std::vector<std::string> doomed;
    while (struct dirent* e = ::readdir(dir)) {
        if (!IsCacheOwnedName(e->d_name)) continue;
        std::string path = directory + "/" + e->d_name;
        if (!kept.count(path) && IsRegularFile(path)) doomed.push_back(path);
    }
    ::closedir(dir);
    for (const std::string& path : doomed) ::unlink(path.c_str());
}

// The cache directory again, when something (a cleaner, a copy of the
// program that knows no marker) removed it while this copy runs.
void EnsureCacheDirectory() {
    const std::string directory = Str(URLTransfer::CacheDirectory);
    if (directory.empty()) return;
    struct stat st;
    if (::lstat(directory.c_str(), &st) == 0) return;
    ::mkdir(Str(BrowserView::CacheBaseDirectory).c_str(), 0700);
    ::mkdir(directory.c_str(), 0700);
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
    // Frames' views come from CreateView and are counted too. They go first, while this view still
    // holds its own count, so the cache is not closed before the last of them is gone.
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
    MarkRunning();
    if (LogEnabled) URLTransfer::OpenLog((where.base + "/tarpa.log").c_str());
}

void BrowserView::CloseCache() {
    const std::string directory = Str(URLTransfer::CacheDirectory);
    if (PersistentCache) {
        std::set<std::string> kept = SaveCacheIndex();
        if (!FileRoots.IsEmpty()) SaveFileRoots();
        // Bodies fetched but never recorded (caching off, a POST's answer).
        RemoveOwnFilesExcept(kept);
        if (!OtherCopyRunning()) RemoveUnrecordedFiles(directory, kept);
        // The files stay for the next run: the view's own teardown must find
        // no entries whose files it would delete.
        SharedDocumentCache().FreeEntries();
        ::unlink(RunningMarkerPath(::getpid()).c_str());
    } else {
        // Another copy of the program may be browsing with the same
        // directory, its files named in its memory (and in the index, when it
        // keeps its cache): then only what this copy made goes, and the
        // directory stays for the other.
        const bool shared = OtherCopyRunning();
        URLTransfer::ClearUnreachable();
        ClearImageCache();
        if (CacheMediaCommand) CacheMediaCommand("close Animation");
        if (shared)
            SharedDocumentCache().FreeEntries();
        else
            SharedDocumentCache().Clear();
        RemoveOwnFilesExcept({});
        std::set<std::string> kept = SaveCacheIndex();
        if (kept.empty()) ::unlink(CacheIndexPath().c_str());
        if (!shared) {
            RemoveUnrecordedFiles(directory, kept);
            // Stays when other files remain in it.
            ::rmdir(directory.c_str());
        }
        ::unlink(RunningMarkerPath(::getpid()).c_str());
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
    EnsureCacheDirectory();
    {
        ActiveRequest active;
        // Nested fetches of this view (in the yields) keep their own value.
        int outerPost = postRequest;
        postRequest = post;
        result = Request(host, port, path, file, inlineLoad, post, head, secure ? kHttps : kHttp, postData);
        postRequest = outerPost;
    }
    // A body the cache did not record (caching off, no-cache, a POST's
    // answer) is this copy's to remove; a document the cache had is not
    // made anew.
    if (!NamedByCacheEntry(file)) NoteOwnFile(file);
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
    // A load of its own, not one that a running load makes (a frame of the
    // frameset being parsed): the user asked for it, and may now be asked
    // for credentials again.
    if (StoppableLoad::Running() == 0) RefusedRealms.clear();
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
    EnsureCacheDirectory();
    {
        ActiveRequest active;
        int outerPost = postRequest;
        postRequest = 0;
        result = Request(host, port, path, file, inlineLoad, 0, 0, kFtp, RefString(""));
        postRequest = outerPost;
    }
    if (!NamedByCacheEntry(file)) NoteOwnFile(file);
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
    // An address without a scheme counts as http. Files go to the base class, http is put on the
    // server, and other schemes, https included, answer 0. After a failed put modified keeps its
    // value, so the changes still count as unsaved.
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
    // The query is cut off before the last slash is sought, since it may contain slashes itself:
    // /docs/a.html?back=/x gives a.html. A path that ends in a slash gives an empty name.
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
    // A Cancel answers for the realm until the user starts a new load: the
    // other pictures of a protected folder, and every repaint that queues
    // them again, would otherwise ask once each.
    const std::string realm = Str(credentialsHost) + ":" + Str(credentialsPort) + " " + Str(parameters);
    for (const std::string& refused : RefusedRealms)
        if (refused == realm) return "";
    RefString answer = AskLoginCredentials(credentialsHost, credentialsPort, parameters);
    if (answer.IsEmpty()) RefusedRealms.push_back(realm);
    return answer;
}

void BrowserView::CacheAdd(const RefString& url, const RefString& localFile, const RefString& lastModified,
                           const RefString& expires, int errorFlag, const RefString& contentType, int headFlag) {
    // The answer to a POST belongs to that one submission: kept under the
    // action's URL it would stand in for a later GET of it.
    if (postRequest) {
        NoteOwnFile(localFile);
        return;
    }
    // A download the user saved is the user's file, not the cache's: the
    // URL is remembered as visited with no document of its own, so that
    // following it again fetches it and offers to save it again.
    if (!localFile.IsEmpty() && !SharedDocumentCache().IsInsideDirectory(localFile)) {
        AddToCache(url, "", lastModified, expires, errorFlag, contentType, headFlag);
        return;
    }
    NoteOwnFile(localFile);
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
    // The switch is stored the other way round: on = 0 sets CachingDisabled. These values belong
    // to the process, so one view changes them for all. An empty directory keeps the present one;
    // a new directory's index is not read here.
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
    // Must come before the base class reloads, so that the lookup cannot return the old copy.
    if (fromHost) RemoveFromCache(currentURL);
    pageTimer.Stop();
    return wxHtml::Reload(fromHost);
}

void BrowserView::AddFileRoot(const RefString& url, const RefString& name) {
    if (strncasecmp(url.Text(), "file:", 5) != 0) return;
    RefString n = name.IsEmpty() ? RefString("root") : name;
    for (PointerListNode* node = FileRoots.head; node; node = node->next) {
        FileRootEntry* e = static_cast<FileRootEntry*>(node->data);
        // A pair also counts as present when name and address are swapped. The list owns its
        // entries, and FreeFileRoots deletes them.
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
        // A line that does not decode is skipped, so a damaged line costs one entry and not the
        // whole index.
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

std::set<std::string> BrowserView::SaveCacheIndex() {
    std::set<std::string> files;
    if (URLTransfer::CacheDirectory.IsEmpty()) return files;
    EnsureCacheDirectory();
    const IndexForm form = ProgramIndexForm();
    PointerList entries;
    ListCacheEntries(entries);
    std::string text;
    std::set<std::string> urls;
    void* data;
    while (entries.PopFront(data)) {
        const CacheEntry* c = static_cast<const CacheEntry*>(data);
        urls.insert(Str(c->url));
        IndexEntry e;
        e.lastModified = Str(c->lastModified);
        e.expires = Str(c->expires);
        e.errorFlag = c->errorFlag;
        e.contentType = Str(c->contentType);
        e.head = c->head;
        e.localFile = Str(c->localFile);
        e.url = Str(c->url);
        std::string line;
        if (EncodeIndexLine(e, form, &line)) {
            text += line + "\n";
            files.insert(e.localFile);
        }
    }
    // Another copy of the program may share the index: the entries it wrote
    // stay while their files do, unless this copy has an entry of its own
    // for the URL.
    DocumentCache& cache = SharedDocumentCache();
    for (const std::string& line : ReadTextLines(CacheIndexPath())) {
        IndexEntry e;
        if (!DecodeIndexLine(line, form, &e) || urls.count(e.url) || files.count(e.localFile)) continue;
        if (!cache.IsInsideDirectory(e.localFile.c_str()) || !IsRegularFile(e.localFile) || IsOwnFile(e.localFile))
            continue;
        std::string again;
        if (!EncodeIndexLine(e, form, &again)) continue;
        text += again + "\n";
        urls.insert(e.url);
        files.insert(e.localFile);
    }
    ReplaceFileAtomically(CacheIndexPath(), text);
    return files;
}

// CloseCache calls this only for a persistent cache with a list that is not empty, so an existing
// map is not replaced by an empty one.
void BrowserView::SaveFileRoots() {
    std::string text;
    for (PointerListNode* node = FileRoots.head; node; node = node->next) {
        const FileRootEntry* e = static_cast<const FileRootEntry*>(node->data);
        std::string line;
        if (EncodeFileRootLine({Str(e->name), Str(e->url)}, &line)) text += line + "\n";
    }
    ReplaceFileAtomically(FileRootMapPath(), text);
}
