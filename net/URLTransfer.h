// Fetches http URLs (https through TLS where the program has it, ftp through
// a proxy) into local files and publishes pages with PUT. The owner answers
// the hooks: file names, credentials, progress, the cache, and letting the
// user interface run while a transfer waits.
#pragma once

#include "base/PointerList.h"
#include "base/RefString.h"
#include "net/TransferRecords.h"

#include <cstdio>
#include <ctime>

class ClientSocket;
struct TransferPass;

class URLTransfer {
public:
    enum Protocol { kHttp = 1, kFtp = 2, kHttps = 3 };
    // What the view reads whole (a page, a picture, a frame's page, a
    // source) it holds in memory and draws or parses at once: a body longer
    // than this is no document it could show, and an endless one would fill
    // the disk. 64 MB is many times the largest pages and pictures in use; a
    // file the user chose to save into has no bound but the disk.
    static constexpr long kShownBodyLimit = 64L << 20;

    URLTransfer();
    virtual ~URLTransfer();
    URLTransfer(const URLTransfer&) = delete;
    URLTransfer& operator=(const URLTransfer&) = delete;

    // "" ends the transfer.
    virtual RefString AskSaveFileName(const RefString& path);
    // Credentials for the Authorization header after a 401; "" ends it.
    virtual RefString AskCredentials(const RefString& parameters);
    virtual void ShowProgress(const char* text, int value);
    virtual void CacheAdd(const RefString& url, const RefString& localFile, const RefString& lastModified,
                          const RefString& expires, int errorFlag, const RefString& contentType, int headFlag);
    virtual int CacheLookup(const RefString& url, RefString& localFile, RefString& lastModified,
                            RefString& expires, int& errorFlag, RefString& contentType, int headFlag);
    virtual int CacheRemove(const RefString& url);
    virtual void Yield();

    int Request(const RefString& host, const RefString& port, const RefString& path, RefString& localFile,
                int inlineFlag, int postFlag, int headFlag, int protocol, const RefString& body);
    int Put(const RefString& host, const RefString& port, const RefString& path, int protocol,
            const RefString& body);
    int FetchURL(const RefString& url, RefString& localFile);
    RefString FetchToString(const RefString& url);

    int Transact(const RefString& host, const RefString& port, const RefString& path, RefString& localFile,
                 int inlineFlag, int postFlag, int headFlag, int protocol, int putFlag, const RefString& body);

    static void SetProxy(const RefString& host, const RefString& port, int enabled, const RefString& exclusion);
    static void GetProxy(RefString& host, RefString& port, int& enabled, RefString& exclusion);
    static int IsProxyExcluded(const RefString& list, const RefString& host);

    // Empties the unreachable-host list, freeing its records.
    static void ClearUnreachable();

    // The transfer log stays closed unless someone opens it explicitly.
    static int OpenLog(const char* path);
    static void CloseLog();

    int secure = 0;
    int statusCode = 0;
    RefString location;
    RefString serverText;
    // Why the server of the last top-level transfer was refused although it
    // answered (its TLS certificate, say); empty when it was not.
    RefString refusal;
    // Words for the status line on how the last transfer ended, where
    // "Cannot open" or "Done." alone would mislead: why it failed (a body
    // too large to show, a file that could not be written), or why what it
    // got may not be all. Empty otherwise.
    RefString failure;
    RefString notice;
    RefString finalURL;
    RefString finalURLCopy;
    RefString lastModified;
    RefString expires;
    RefString contentType;
    int bytesReceived = 0;
    int acceptCookies = 1;
    int abort = 0;
    // Who asks, while AskCredentials runs: the owner names them to the user.
    RefString credentialsHost;
    RefString credentialsPort;

    static RefString ProxyHost;
    static RefString ProxyPort;
    static int ProxyEnabled;
    static RefString ProxyExclusion;
    static int CachingDisabled;
    static RefString CacheDirectory;
    static char* RequestBuffer;
    static PointerList ConnectionPool;
    static PointerList UnreachableList;
    static PointerList CredentialList;
    static PointerList CookieList;
    static int ConnectionCount;
    static FILE* Log;

    // Seconds clock behind every time-out and time stamp; tests replace it.
    using ClockFunction = time_t (*)();
    static ClockFunction Clock;
    static time_t Now() { return Clock(); }

    // Makes the socket of an https connection where the program speaks TLS;
    // without one such transfers fail before anything is sent.
    using SocketFactory = ClientSocket* (*)();
    static SocketFactory SecureSocketFactory;
    // Makes the socket of a plain connection; null: a ClientSocket.
    static SocketFactory PlainSocketFactory;

    static int InstanceCount();

private:
    friend struct TransferPass;
    int nesting = 0;  // transactions of this object now running
};

void LogTimeStamp(FILE* stream);
