// The browser's HTML view: the engine's view joined with the transfer. It
// fetches http (https where the program speaks TLS, ftp through a proxy),
// keeps fetched documents in the shared document cache and its disk
// directory, asks the user for file names and credentials, and lets the
// window run while a transfer waits.
#pragma once

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/PointerList.h"
#include "base/RefString.h"
#include "engine/view/wxHtml.h"
#include "net/URLTransfer.h"

// A file root recorded by AddFileRoot and kept in "tarpamap.db".
struct FileRootEntry {
    RefString name;
    RefString url;  // a "file:" URL
};

class BrowserView : public wxHtml, public URLTransfer {
    wxDECLARE_ABSTRACT_CLASS(BrowserView);

public:
    BrowserView(wxWindow* parent, int x, int y, int width, int height, long style = 0);
    ~BrowserView() override;

    // ------------------------------------------------ view operations
    // wxHtml's load; a refused https address keeps its own reason in the
    // status line instead of the general failure text.
    int LoadURL(const RefString& url, int post, int head, int extra) override;
    int SaveDocument() override;
    int Reload(int fromHost) override;
    void SetCaching(int on, int persistent, const RefString& directory) override;
    void GetCaching(int* on, int* persistent, RefString* directory) override;
    void ClearCache() override;
    void AddFileRoot(const RefString& url, const RefString& name) override;
    int FetchHTTP(const RefString& host, const RefString& port, const RefString& path, RefString* localFile,
                  int inlineLoad, int post, int head, int secure) override;
    int FetchFTP(const RefString& host, const RefString& port, const RefString& path, RefString* localFile,
                 int inlineLoad) override;
    void AddToCache(const RefString& url, const RefString& localFile, const RefString& lastModified,
                    const RefString& expires, int errorFlag, const RefString& contentType, int head) override;
    int LookupCache(const RefString& url, RefString* localFile, RefString* lastModified, RefString* expires,
                    int* errorFlag, RefString* contentType, int head) override;
    int RemoveFromCache(const RefString& url) override;
    wxHtml* CreateView(int x, int y, int width, int height, long style) override;
    // The send-mail dialog, for a mailto: link and the Send mail command.
    void MailTo(const RefString& to, const RefString& subject, const RefString& body) override;

    // ------------------------------------------------ transfer hooks
    RefString AskSaveFileName(const RefString& path) override;
    RefString AskCredentials(const RefString& parameters) override;
    void CacheAdd(const RefString& url, const RefString& localFile, const RefString& lastModified,
                  const RefString& expires, int errorFlag, const RefString& contentType, int headFlag) override;
    int CacheLookup(const RefString& url, RefString& localFile, RefString& lastModified, RefString& expires,
                    int& errorFlag, RefString& contentType, int headFlag) override;
    int CacheRemove(const RefString& url) override;
    void Yield() override;

    // ------------------------------------------------ site verification (SiteVerify.cpp)
    // Loads every page under the starting page's directory that the links
    // lead to, in a hidden child view, reporting to the output window.
    int VerifySite();
    int VerifySitePage(const RefString& url, wxHtml* child);
    static std::deque<RefString> VerifyQueue;  // URLs still to look at, first in first out

    // ------------------------------------------------ publishing
    int PutDocument(const RefString& host, const RefString& port, const RefString& path);

    // ------------------------------------------------ disk cache
    void LoadCacheIndex();
    // Writes this copy's entries and those another copy wrote whose files
    // are still there; the files the index now names.
    std::set<std::string> SaveCacheIndex();
    void SaveFileRoots();

    // The file name a save dialog proposes for a URL path: its last segment,
    // without a query or fragment.
    static std::string ProposedSaveName(const char* path);

    // Dialog answers, replaceable by tests: "" means cancelled.
    static std::function<std::string(const std::string& proposedName)> saveFileSelector;

    // Realms (host, port and the server's parameters) whose login the user
    // cancelled since the last load the user started.
    static std::vector<std::string> RefusedRealms;

    static int PersistentCache;
    static RefString CacheBaseDirectory;
    static PointerList FileRoots;  // FileRootEntry*, owned
    static int LogEnabled;
    // The BrowserViews in existence; the first sets the cache up, the last
    // saves or removes it.
    static int InstanceCount;

private:
    void OpenCache();
    void CloseCache();
    static void FreeFileRoots();

    // The transfer under way is a POST (its answer is not cached).
    int postRequest = 0;

    // Top-level fetches of this view whose server was refused (a TLS
    // certificate that does not hold), and why the last one was.
    int refusedFetches = 0;
    RefString lastRefusal;
    // Top-level fetches that ended with words of their own for the status
    // line (a body too large, a write that failed, a cut TLS body), and the
    // words of the last one.
    int explainedFetches = 0;
    RefString lastExplanation;
};

// The texts of "tarpadir.db" and "tarpamap.db" paths.
std::string CacheIndexPath();
std::string FileRootMapPath();
