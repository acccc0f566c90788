/*
 * Holds the process-wide state behind URL transfers (proxy settings, connection pool, lists, log
 * and clock) and the simple entry points around Transact. FetchToString goes through FetchURL,
 * which splits the URL and picks the protocol, then through Request to Transact; Put calls
 * Transact directly with its put flag set. The virtual hooks have do-nothing defaults here, so an
 * owner overrides those it needs. Objects share the static state, and a count of live objects
 * decides when the cache directory is reset and when idle connections are closed.
 */
#include "net/URLTransfer.h"

#include "base/URLUtil.h"
#include "net/ClientSocket.h"

#include <cstring>
#include <strings.h>
#include <unistd.h>

namespace {
int instances = 0;
// Wraps time() because a ClockFunction takes no argument.
time_t SystemClock() { return time(nullptr); }
// Keeps the socket library started for the whole run, like the one socket
// object the program made at start-up.
ClientSocket keepSocketsStarted(0, '\n');
}  // namespace

RefString URLTransfer::ProxyHost = "";
RefString URLTransfer::ProxyPort = "";
int URLTransfer::ProxyEnabled = 0;
RefString URLTransfer::ProxyExclusion = "";
int URLTransfer::CachingDisabled = 1;
RefString URLTransfer::CacheDirectory = "";
char* URLTransfer::RequestBuffer = nullptr;
PointerList URLTransfer::ConnectionPool;
PointerList URLTransfer::UnreachableList;
PointerList URLTransfer::CredentialList;
PointerList URLTransfer::CookieList;
int URLTransfer::ConnectionCount = 0;
FILE* URLTransfer::Log = nullptr;
URLTransfer::ClockFunction URLTransfer::Clock = SystemClock;
URLTransfer::SocketFactory URLTransfer::SecureSocketFactory = nullptr;
URLTransfer::SocketFactory URLTransfer::PlainSocketFactory = nullptr;

URLTransfer::URLTransfer() : location(""), serverText(""), finalURL(""), finalURLCopy(""), lastModified(""),
                             expires(""), contentType("") {
    // Runs whenever the count rises from 0 to 1, not just once per run: a CacheDirectory set
    // before the first object exists is overwritten with ".".
    if (instances++ == 0) CacheDirectory = ".";
}

URLTransfer::~URLTransfer() {
    // Only the last object to go empties the pool, since the others may still reuse its
    // connections.
    if (--instances != 0) return;
    // A connection that a running transaction still reads is left to it.
    PointerListIterator it(ConnectionPool);
    void* data;
    while (it.Next(data)) {
        PooledConnection* c = static_cast<PooledConnection*>(data);
        if (c->inUse) continue;
        // The record leaves the list before it is freed, so the pool never holds a dangling
        // pointer. The socket goes first because the record owns it.
        it.RemoveCurrent();
        delete c->socket;
        delete c;
    }
}

int URLTransfer::InstanceCount() { return instances; }

RefString URLTransfer::AskSaveFileName(const RefString&) { return RefString(""); }
RefString URLTransfer::AskCredentials(const RefString&) { return RefString(""); }
void URLTransfer::ShowProgress(const char*, int) {}
void URLTransfer::CacheAdd(const RefString&, const RefString&, const RefString&, const RefString&, int,
                           const RefString&, int) {}
int URLTransfer::CacheLookup(const RefString&, RefString&, RefString&, RefString&, int&, RefString&, int) {
    return 0;
}
int URLTransfer::CacheRemove(const RefString&) { return 1; }
void URLTransfer::Yield() {}

void URLTransfer::SetProxy(const RefString& host, const RefString& port, int enabled, const RefString& exclusion) {
    ProxyHost = host;
    ProxyPort = port;
    ProxyEnabled = enabled;
    ProxyExclusion = exclusion;
}

void URLTransfer::GetProxy(RefString& host, RefString& port, int& enabled, RefString& exclusion) {
    host = ProxyHost;
    port = ProxyPort;
    enabled = ProxyEnabled;
    exclusion = ProxyExclusion;
}

int URLTransfer::IsProxyExcluded(const RefString& list, const RefString& host) {
    const char* cursor = list.Text();
    RefString name, value;
    while (ReadAttribute(&cursor, &name, &value)) {
        const char* entry = name.Text();
        const char* star = std::strchr(entry, '*');
        if (star) {
            // Only the text before the star counts, compared without regard to case: "192.168.*"
            // gives n = 8 and matches 192.168.1.5. A star in first place gives n = 0 and matches
            // every host.
            size_t n = static_cast<size_t>(star - entry);
            if (static_cast<size_t>(host.Length()) >= n && strncasecmp(entry, host.Text(), n) == 0) return 1;
        } else if (!name.IsEmpty() && strcasecmp(entry, host.Text()) == 0) {
            // Without a star the whole host name must match. Empty names are skipped, or one would
            // match an empty host.
            return 1;
        }
    }
    return 0;
}

void URLTransfer::ClearUnreachable() {
    void* data;
    while (UnreachableList.PopFront(data)) delete static_cast<UnreachableHost*>(data);
}

int URLTransfer::Request(const RefString& host, const RefString& port, const RefString& path, RefString& localFile,
                         int inlineFlag, int postFlag, int headFlag, int protocol, const RefString& body) {
    return Transact(host, port, path, localFile, inlineFlag, postFlag, headFlag, protocol, 0, body);
}

int URLTransfer::Put(const RefString& host, const RefString& port, const RefString& path, int protocol,
                     const RefString& body) {
    RefString localFile = "";
    int result = Transact(host, port, path, localFile, 0, 0, 0, protocol, 1, body);
    // Nothing reads the server's reply to a PUT: its file goes at once.
    if (!localFile.IsEmpty()) unlink(localFile.Text());
    return result;
}

int URLTransfer::FetchURL(const RefString& url, RefString& localFile) {
    RefString scheme, host, port, path;
    // A URL that cannot be split, or a scheme other than the three below, returns 0 before any
    // transfer starts and leaves localFile as it was.
    if (!SplitURL(url.Text(), &scheme, &host, &port, &path, nullptr)) return 0;
    int protocol;
    if (strcasecmp(scheme.Text(), "http") == 0) protocol = kHttp;
    else if (strcasecmp(scheme.Text(), "https") == 0) protocol = kHttps;
    else if (strcasecmp(scheme.Text(), "ftp") == 0) protocol = kFtp;
    else return 0;
    return Request(host, port, path, localFile, 0, 0, 0, protocol, RefString(""));
}

RefString URLTransfer::FetchToString(const RefString& url) {
    RefString localFile = "";
    // A failed fetch and an empty document both give "", so the caller cannot tell them apart from
    // the result.
    if (!FetchURL(url, localFile)) return RefString("");
    RefString text = "";
    if (FILE* f = std::fopen(localFile.Text(), "rb")) {
        char block[1024];
        size_t n;
        while ((n = std::fread(block, 1, sizeof block, f)) > 0) text += RefString(block, static_cast<unsigned>(n));
        std::fclose(f);
    }
    // The file is deleted next, so the cache is first told to forget the URL; otherwise its entry
    // could name a missing file.
    CacheRemove(url);
    unlink(localFile.Text());
    return text;
}

int URLTransfer::OpenLog(const char* path) {
    // The old log is closed first, so when the new one cannot be opened Log stays null and logging
    // is off.
    CloseLog();
    Log = std::fopen(path, "a");
    return Log != nullptr;
}

void URLTransfer::CloseLog() {
    if (Log) std::fclose(Log);
    // Null marks the log as closed, which makes a second CloseLog harmless.
    Log = nullptr;
}

void LogTimeStamp(FILE* stream) {
    if (!stream) return;
    time_t now = URLTransfer::Now();
    tm t;
    gmtime_r(&now, &t);
    // asctime's fixed English form, built by hand so no locale can touch it.
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Clock value 0 prints " Thu Jan  1 00:00:00 1970 GMT ": %3d pads the day to three columns and
    // so also separates it from the month.
    std::fprintf(stream, " %.3s %.3s%3d %.2d:%.2d:%.2d %d GMT ", days[t.tm_wday % 7], months[t.tm_mon % 12],
                 t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 1900 + t.tm_year);
}
