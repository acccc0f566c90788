// One HTTP/1.1 exchange: cache, route, pooled or new connection, request,
// response head, body into a file, keep-alive, 401 and redirects.
#include "base/Deliverable.h"
#include "base/URLUtil.h"
#include "net/ChunkedDecoder.h"
#include "net/ClientSocket.h"
#include "net/CookieStore.h"
#include "net/RequestHead.h"
#include "net/ResponseHead.h"
#include "net/TempFile.h"
#include "net/URLTransfer.h"
#include "net/WaitLimit.h"
#include "platform/SocketLayer.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kLineLength = 1024;
constexpr int kBlock = 1024;
constexpr int kIdleSeconds = 60;
constexpr long kMaxLine = 64 * 1024;
constexpr long kMaxHead = 1024 * 1024;
constexpr int kMaxRedirects = 20;
constexpr size_t kFileBuffer = 65536;

bool Same(const RefString& a, const RefString& b) { return std::strcmp(a.Text(), b.Text()) == 0; }

const char* const kTooLarge = "Too large to show (over 64 MB)";
static_assert(URLTransfer::kShownBodyLimit == 64L << 20, "the text names the bound");
const char* const kMayBeIncomplete = "Done, but may be incomplete (the secure connection was cut)";

RefString WriteFailure(int error) {
    return (std::string("Cannot write (") + (error ? std::strerror(error) : "short write") + ")").c_str();
}

// "%.1f" without the locale's decimal separator.
std::string Tenths(double value) {
    long long t = static_cast<long long>(value * 10 + (value >= 0 ? 0.5 : -0.5));
    bool negative = t < 0;
    if (negative) t = -t;
    return (negative ? "-" : "") + std::to_string(t / 10) + "." + std::to_string(t % 10);
}

void LogLine(int number, const char* format, ...) {
    FILE* log = URLTransfer::Log;
    if (!log) return;
    if (number > 0) std::fprintf(log, "%d", number);
    LogTimeStamp(log);
    va_list args;
    va_start(args, format);
    std::vfprintf(log, format, args);
    va_end(args);
    std::fputc('\n', log);
    std::fflush(log);
}

void FreePooled(PooledConnection* c) {
    delete c->socket;
    delete c;
}

void DeletePooled(PooledConnection* c) {
    PointerListIterator it(URLTransfer::ConnectionPool);
    void* data;
    while (it.Next(data))
        if (data == c) {
            it.RemoveCurrent();
            break;
        }
    FreePooled(c);
}

void PrunePool(time_t now) {
    PointerListIterator it(URLTransfer::ConnectionPool);
    void* data;
    while (it.Next(data)) {
        PooledConnection* c = static_cast<PooledConnection*>(data);
        // Another transaction is reading this one; it settles it itself.
        if (c->inUse) continue;
        if (c->httpVersion < 1.1f && (now - c->lastUse > c->keepAliveTimeout || c->requestsLeft <= 0)) {
            LogLine(c->connectionNumber, c->requestsLeft != 0 ? " Kill timed connection" : " Kill limited connection");
            c->socket->Close();
        }
    }
    it = PointerListIterator(URLTransfer::ConnectionPool);
    while (it.Next(data)) {
        PooledConnection* c = static_cast<PooledConnection*>(data);
        if (c->inUse) continue;
        if (c->socket->WaitException(0, 0) != 0 || !c->socket->IsConnected()) {
            it.RemoveCurrent();
            FreePooled(c);
        }
    }
}

// The first free pooled connection to the host and port, taken for this
// transaction. One on which bytes wait that nobody asked for, or whose peer
// has closed, would pair every later answer with the wrong request: dropped.
PooledConnection* TakePooled(const RefString& host, const RefString& port, bool tls) {
    PointerListIterator it(URLTransfer::ConnectionPool);
    void* data;
    while (it.Next(data)) {
        PooledConnection* c = static_cast<PooledConnection*>(data);
        if (c->inUse || !Same(c->host, host) || !Same(c->port, port) || c->socket->IsSecure() != tls) continue;
        if (c->socket->Buffered() > 0 || c->socket->Poll(0, 0) != 0) {
            it.RemoveCurrent();
            FreePooled(c);
            continue;
        }
        c->inUse = 1;
        c->requestsLeft -= 1;
        c->lastUse = URLTransfer::Now();
        return c;
    }
    return nullptr;
}

// A cached document answers only while its file is there: one the user
// saved and later deleted, or that a cleaner took from the cache directory,
// must be fetched again, not reported as found.
bool CachedFileThere(const RefString& file) {
    struct stat st;
    return !file.IsEmpty() && ::stat(file.Text(), &st) == 0 && S_ISREG(st.st_mode);
}

const UnreachableHost* RecentlyUnreachable(const RefString& host, const RefString& port, time_t now) {
    for (PointerListNode* n = URLTransfer::UnreachableList.head; n; n = n->next) {
        UnreachableHost* u = static_cast<UnreachableHost*>(n->data);
        if (Same(u->host, host) && Same(u->port, port) && now - u->time < 2) return u;
    }
    return nullptr;
}

void MarkUnreachable(const RefString& host, const RefString& port, const char* refusal = "") {
    UnreachableHost* u = new UnreachableHost;
    u->host = host;
    u->port = port;
    u->time = URLTransfer::Now();
    u->refusal = refusal;
    URLTransfer::UnreachableList.Append(static_cast<void*>(u));
}

bool TypeShown(const RefString& t) {
    static const char* const shown[] = {"text/plain",    "text/html",  "text/css",   "image/gif",
                                        "image/x-ms-bmp", "image/xpm",  "image/png",  "image/jpeg",
                                        "image/pjpeg",    "application/x-msvideo", "audio/x-wav"};
    for (const char* s : shown)
        if (std::strcmp(t.Text(), s) == 0) return true;
    return false;
}

// What a transaction learnt, handed to the object's fields when it ends so
// that a transaction nested inside a Yield cannot overwrite it halfway.
struct Outcome {
    int statusCode = 0;
    RefString location = "";
    RefString lastModified = "none";
    RefString expires = "none";
    RefString contentType = "text/html";
    int bytesReceived = 0;
    bool setServer = false;
    RefString serverText = "";
    RefString refusal = "";
    bool setSecure = false;
    int secure = 0;
    bool setFinal = false;
    RefString finalURL;
    RefString failure = "";
    RefString notice = "";
};

struct Target {
    RefString host, port, path, body;
    int protocol;
    int postFlag;
};

enum { kFailed = 0, kSucceeded = 1, kFollow = 2 };

// The idle rule of every network wait: it ends after kIdleSeconds without
// progress, or at Stop; in between the user interface runs.
class IdleLimit : public WaitLimit {
public:
    explicit IdleLimit(URLTransfer& transfer) : t(transfer), last(URLTransfer::Now()) {}
    bool KeepWaiting() override {
        t.Yield();
        return !t.abort && URLTransfer::Now() - last <= kIdleSeconds;
    }
    void Moved() override { last = URLTransfer::Now(); }

private:
    URLTransfer& t;
    time_t last;
};

// How reading a response head ended.
enum class HeadEnd {
    kComplete,  // at its blank line
    kNothing,   // the connection closed or failed before its first byte
    kBroken,    // closed, failed or past the size limits halfway
    kStopped    // idle too long, or Stop
};

// How a step of the exchange ended: on to the next step, or what happens
// instead.
enum class Step {
    kOn,         // the next step follows
    kRetry,      // a pooled connection failed before it answered: again on a new one
    kNextPass,   // a 401 the user answered: the request again, with the credentials
    kFailed,     // the transaction ends: 0
    kSucceeded,  // the transaction ends: 1
    kFollow      // a redirect: the caller starts over at the new address
};

// One request and its response: the route, the connection (from the pool or
// opened for it, and settled before the exchange ends), the response head
// and how the body came. OnePass starts each request with a fresh one.
struct Exchange {
    explicit Exchange(bool putFlag = false) : head(putFlag) {}

    RefString connectHost, connectPort;  // the proxy's when proxied
    bool proxied = false;
    PooledConnection* pooled = nullptr;  // when the connection came from the pool
    ClientSocket* socket = nullptr;
    int number = 0;         // the connection's, for the log
    bool forceNew = false;  // the retry: not the pool again
    ResponseHead head;

    // The body.
    bool chunked = false;
    bool bounded = false;  // a file of our choosing, which the view reads whole
    FILE* file = nullptr;
    std::unique_ptr<char[]> fileBuffer;
    ChunkedDecoder decoder;
    long total = -1, remaining = -1, bytes = 0;
    time_t bodyStart = 0, previousBlock = 0;
    bool writeFailed = false;
    int writeError = 0;
    bool tooLarge = false;
    bool closedEarly = false;
    bool socketFailed = false;
    bool cut = false;  // closed without the end a TLS connection owes

    // A connection given up halfway is reset: closing it politely could
    // wait for a peer that takes nothing more.
    void Release(bool halfway = true) {
        if (socket && halfway) socket->DropUnsentOnClose();
        if (pooled) DeletePooled(pooled);
        else delete socket;
        pooled = nullptr;
        socket = nullptr;
    }
};
}  // namespace

// One address's transaction: the URL text and the credentials, then the
// request and its response in named steps, once more after a 401 that the
// user answers.
struct TransferPass {
    URLTransfer& t;
    const Deliverable& d;
    int inlineFlag, headFlag, putFlag;
    RefString& localFile;
    Outcome& out;
    Target& target;  // replaced by a redirect's
    bool outermost;

    // Set up once for the address.
    bool ftp = false, https = false, tls = false;
    RefString sendPath = "", portCopy = "", urlText = "", hostPort = "";
    bool repeatable = false;  // only GET and HEAD may go out twice
    // Passes of one address differ only in the credentials they send.
    RefString scheme = "", parameters = "", credentials = "";
    bool firstPass = true;

    Exchange ex{false};

    int Run();

private:
    bool TopLevel() const { return !inlineFlag; }
    const RefString& Host() const { return target.host; }
    void Show(const std::string& text);
    void ClearAbort();
    ClientSocket* MakeSocket() const;
    Step Stop();
    Step GiveUp();

    // The steps, in their order.
    Step Setup();
    void MakeURLText();
    Step OnePass();
    Step AnswerFromCache();
    Step TakeCredentials();
    Step ChooseRoute();
    bool GoesDirect() const;
    Step Request();
    Step TakeOrOpenConnection();
    Step OpenConnection();
    void ShowConnecting();
    Step ConnectFailed();
    bool MayRetry() const { return ex.pooled && !ex.forceNew && repeatable; }
    Step SendRequest();
    RequestHeadInput RequestInput() const;
    bool SendAll(const std::string& request);
    Step ReadResponseHead();
    HeadEnd ReadHead(const ResponseHeadContext& context);
    Step TakeOverHead();
    Step OpenBodyFile();
    FILE* CreateBodyFile();
    Step ReceiveBody();
    bool ReceiveBlock(IdleLimit& limit);
    int ReceiveSome(char* block, const char** received);
    size_t DecodeChunks(const char* received, size_t n, char* decoded);
    void ShowBodyProgress();
    Step CheckBodyComplete();
    Step SettlePool();
    void KeepConnection();
    Step Conclude();
    Step AskAfter401();
    Step FollowRedirect();
    Step Finish();
    void AddToCache();
    void RememberCredentials();
};

int TransferPass::Run() {
    Step end = Setup();
    if (end == Step::kOn)
        while ((end = OnePass()) == Step::kNextPass) firstPass = false;
    return end == Step::kSucceeded ? kSucceeded : end == Step::kFollow ? kFollow : kFailed;
}

void TransferPass::Show(const std::string& text) {
    t.ShowProgress(text.c_str(), 0);
    // The 16-bit builds also let the user interface run after each text.
    if (d.is16Bit) t.Yield();
}

void TransferPass::ClearAbort() {
    if (outermost) t.abort = 0;
}

ClientSocket* TransferPass::MakeSocket() const {
    if (tls) return URLTransfer::SecureSocketFactory();
    return URLTransfer::PlainSocketFactory ? URLTransfer::PlainSocketFactory() : new ClientSocket(0, '\n');
}

// Stop was pressed: the connection goes, and the next transfer starts afresh.
Step TransferPass::Stop() {
    ex.Release();
    ClearAbort();
    return Step::kFailed;
}

// The transaction fails; the connection goes.
Step TransferPass::GiveUp() {
    ex.Release();
    return Step::kFailed;
}

Step TransferPass::Setup() {
    PrunePool(URLTransfer::Now());
    ftp = target.protocol == URLTransfer::kFtp;
    https = target.protocol == URLTransfer::kHttps;
    tls = https && d.secureSockets;
    if (TopLevel()) {
        out.setServer = true;
        out.serverText = "";
    }
    // Without TLS an https request would go out in the clear: refuse it.
    if (https && (!d.secureSockets || !URLTransfer::SecureSocketFactory)) return Step::kFailed;
    // Control bytes in the host or path would split the request head.
    if (HasControlBytes(target.host) || HasControlBytes(target.path) || HasControlBytes(target.port))
        return Step::kFailed;
    sendPath = target.path.Replace(" ", "%20");
    MakeURLText();
    if (TopLevel()) {
        out.setSecure = true;
        out.secure = tls ? 1 : 0;
    }
    repeatable = !target.postFlag && !putFlag;
    return Step::kOn;
}

// The cache key and the address the view shows; the port to connect to.
void TransferPass::MakeURLText() {
    portCopy = target.port;
    if (portCopy == "80") portCopy = "";
    urlText = "";
    if (!Host().IsEmpty()) urlText = ftp ? "ftp://" : (tls ? "https://" : "http://");
    urlText += Host();
    if (!portCopy.IsEmpty()) urlText += RefString(":") + portCopy;
    if (!Host().IsEmpty()) urlText += "/";
    urlText += sendPath;
    if (portCopy.IsEmpty()) portCopy = "80";
    // The Host line names the port unless it is the scheme's own: servers
    // build their redirects from it, and a proxy connects to it. https always
    // goes to 443.
    hostPort = "";
    if (!tls && !target.port.IsEmpty() && !(target.port == (ftp ? "21" : "80"))) hostPort = target.port;
}

// One request and its response, from the cache or the network.
Step TransferPass::OnePass() {
    using StepFunction = Step (TransferPass::*)();
    static constexpr StepFunction kSteps[] = {
        &TransferPass::AnswerFromCache, &TransferPass::TakeCredentials, &TransferPass::ChooseRoute,
        &TransferPass::Request,         &TransferPass::TakeOverHead,    &TransferPass::OpenBodyFile,
        &TransferPass::ReceiveBody,     &TransferPass::SettlePool,      &TransferPass::Conclude};
    ex = Exchange(putFlag != 0);
    for (StepFunction step : kSteps) {
        Step end = (this->*step)();
        if (end != Step::kOn) return end;
    }
    return Step::kFailed;  // Conclude always ends the pass
}

Step TransferPass::AnswerFromCache() {
    if (URLTransfer::CachingDisabled || target.postFlag || putFlag) return Step::kOn;
    int errorFlag = 0;
    RefString file = localFile, modified = out.lastModified, expires = out.expires, type = out.contentType;
    if (!t.CacheLookup(urlText, file, modified, expires, errorFlag, type, headFlag) || !CachedFileThere(file))
        return Step::kOn;
    localFile = file;
    out.lastModified = modified;
    out.expires = expires;
    out.contentType = type;
    if (TopLevel()) {
        out.serverText = "Cached";
        if (errorFlag == 0) out.setFinal = true, out.finalURL = urlText;
    }
    return errorFlag == 0 ? Step::kSucceeded : Step::kFailed;
}

// The first pass sends what the server accepted for this URL before.
Step TransferPass::TakeCredentials() {
    if (firstPass) {
        for (PointerListNode* n = URLTransfer::CredentialList.head; n; n = n->next) {
            CredentialEntry* c = static_cast<CredentialEntry*>(n->data);
            if (Same(c->url, urlText)) {
                scheme = c->scheme;
                parameters = c->parameters;
                credentials = c->credentials;
                break;
            }
        }
    }
    if (HasControlBytes(credentials) || HasControlBytes(scheme)) return Step::kFailed;
    return Step::kOn;
}

Step TransferPass::ChooseRoute() {
    ex.connectHost = Host();
    ex.connectPort = portCopy;
    if (tls) {
        ex.connectPort = "443";
    } else if (URLTransfer::ProxyEnabled && !GoesDirect()) {
        ex.connectHost = URLTransfer::ProxyHost;
        ex.connectPort = URLTransfer::ProxyPort;
        ex.proxied = true;
    }
    // An HTTP request sent straight to an ftp server would mean nothing to it.
    if (ftp && !ex.proxied) return Step::kFailed;
    return Step::kOn;
}

bool TransferPass::GoesDirect() const {
    const RefString& host = Host();
    return host == "localhost" || host == "127.0.0.1" || Same(host, RefString(GetLocalHostName())) ||
           Same(host, URLTransfer::ProxyHost) || URLTransfer::IsProxyExcluded(URLTransfer::ProxyExclusion, host);
}

// Connection, request and response head, once more on a new connection when
// a pooled one turns out closed.
Step TransferPass::Request() {
    using StepFunction = Step (TransferPass::*)();
    static constexpr StepFunction kSteps[] = {&TransferPass::TakeOrOpenConnection, &TransferPass::SendRequest,
                                              &TransferPass::ReadResponseHead};
    for (;;) {
        Step end = Step::kOn;
        for (StepFunction step : kSteps)
            if ((end = (this->*step)()) != Step::kOn) break;
        if (end != Step::kRetry) return end;
        ex.forceNew = true;
    }
}

Step TransferPass::TakeOrOpenConnection() {
    ex.pooled = ex.forceNew ? nullptr : TakePooled(ex.connectHost, ex.connectPort, tls);
    if (!ex.pooled) return OpenConnection();
    ex.socket = ex.pooled->socket;
    ex.number = ex.pooled->connectionNumber;
    return Step::kOn;
}

Step TransferPass::OpenConnection() {
    if (const UnreachableHost* u = RecentlyUnreachable(Host(), portCopy, URLTransfer::Now())) {
        if (TopLevel()) out.refusal = u->refusal;
        return Step::kFailed;
    }
    ex.number = ++URLTransfer::ConnectionCount;
    if (TopLevel()) ShowConnecting();
    LogLine(ex.number, "CONNECT: %s, Port: %s", ex.connectHost.Text(), ex.connectPort.Text());
    ex.socket = MakeSocket();
    IdleLimit limit(t);
    if (!ex.socket || ex.socket->ConnectWithin(ex.connectHost.Text(), ex.connectPort.Text(), limit) < 0)
        return ConnectFailed();
    t.Yield();
    if (t.abort) return Stop();
    return Step::kOn;
}

void TransferPass::ShowConnecting() {
    if (ex.proxied)
        Show(std::string("Connecting (via proxy ... ") + ex.connectHost.Text() + ":" + ex.connectPort.Text() +
             " ) to " + Host().Text());
    else
        Show(std::string("Connecting ... ") + Host().Text() + ":" + portCopy.Text() + " ");
}

// The host is noted as unreachable for a while, unless Stop ended the wait.
Step TransferPass::ConnectFailed() {
    const RefString refusal = ex.socket ? ex.socket->Refusal() : "";
    delete ex.socket;
    ex.socket = nullptr;
    if (t.abort) return Stop();
    if (TopLevel()) out.refusal = refusal;
    MarkUnreachable(Host(), portCopy, refusal.Text());
    Show(std::string("Unreachable: ") + Host().Text());
    LogLine(0, "Unreachable: %s", Host().Text());
    return Step::kFailed;
}

Step TransferPass::SendRequest() {
    if (TopLevel()) Show(std::string("Requesting: ") + urlText.Text());
    LogLine(ex.number, "Requesting: %s", urlText.Text());
    std::string request = ComposeRequestHead(RequestInput());
    // Never the body itself: it may hold passwords typed into a form.
    if (target.postFlag) LogLine(ex.number, "POST: (%d bytes)", target.body.Length());
    const bool mayRetry = MayRetry();
    if (SendAll(request)) return Step::kOn;
    if (t.abort) return Stop();
    ex.Release();
    return mayRetry ? Step::kRetry : Step::kFailed;
}

RequestHeadInput TransferPass::RequestInput() const {
    RequestHeadInput in;
    in.method = target.postFlag ? "POST" : headFlag ? "HEAD" : putFlag ? "PUT" : "GET";
    in.proxied = ex.proxied;
    in.urlText = urlText;
    in.path = sendPath;
    in.host = Host();
    in.hostPort = hostPort;
    in.userAgentEnd = d.userAgentEnd;
    in.scheme = scheme;
    in.credentials = credentials;
    in.sendCookies = d.cookies;
    in.secureConnection = ex.socket->IsSecure();
    in.post = target.postFlag != 0;
    in.put = putFlag != 0;
    in.bodyLength = target.body.Length();
    return in;
}

// Sends the head and, for POST and PUT, the body in pieces of kBlock.
bool TransferPass::SendAll(const std::string& request) {
    IdleLimit limit(t);
    if (ex.socket->SendAllWithin(request.data(), static_cast<int>(request.size()), limit) < 0) return false;
    if (!target.postFlag && !putFlag) return true;
    const char* b = target.body.Text();
    for (int left = target.body.Length(); left > 0;) {
        int n = left < kBlock ? left : kBlock;
        if (ex.socket->SendAllWithin(b, n, limit) < 0) return false;
        b += n;
        left -= n;
    }
    return true;
}

Step TransferPass::ReadResponseHead() {
    const bool mayRetry = MayRetry();
    ex.head = ResponseHead(putFlag != 0);
    ResponseHeadContext context;
    context.proxied = ex.proxied;
    context.acceptCookies = t.acceptCookies && d.cookies;
    context.topLevel = TopLevel();
    context.requestHost = Host();
    HeadEnd end = ReadHead(context);
    if (end == HeadEnd::kStopped && t.abort) return Stop();
    if (end == HeadEnd::kNothing && mayRetry) {
        // A pooled connection the server closed meanwhile: once more on a
        // fresh one.
        ex.Release();
        return Step::kRetry;
    }
    if (end != HeadEnd::kComplete || !ex.head.haveStatus) return GiveUp();
    return Step::kOn;
}

HeadEnd TransferPass::ReadHead(const ResponseHeadContext& context) {
    // Our own line buffer: nested transfers run inside the waits.
    char piece[kLineLength + 1];
    std::string line;
    long headBytes = 0;
    IdleLimit limit(t);
    for (;;) {
        if (t.abort) return HeadEnd::kStopped;
        // A line comes in pieces of the buffer's size until its line feed: a
        // long session cookie or redirect is a line like any other. A line
        // or head beyond the limits is no HTTP a browser needs to read.
        line.clear();
        do {
            int n = ex.socket->ReadLineWithin(piece, kLineLength, limit);
            if (n == Socket::kStopped) return HeadEnd::kStopped;
            if (n <= 0) return headBytes == 0 ? HeadEnd::kNothing : HeadEnd::kBroken;
            headBytes += n;
            line.append(piece, static_cast<size_t>(n));
            if (static_cast<long>(line.size()) > kMaxLine || headBytes > kMaxHead) return HeadEnd::kBroken;
        } while (line.back() != '\n');
        if (line.size() < 3) {
            // An interim answer: the real one follows on the same connection.
            if (ex.head.haveStatus && ex.head.statusCode >= 100 && ex.head.statusCode <= 199) {
                ex.head = ResponseHead(putFlag != 0);
                continue;
            }
            return HeadEnd::kComplete;
        }
        // A NUL inside the line ends it, as it would in a buffer of its own.
        const char* text = line.c_str();
        if (strncasecmp(text, "Set-Cookie:", 11) == 0) LogLine(ex.number, "GOT: Set-Cookie: (not logged)");
        else LogLine(ex.number, "GOT: %s", text);
        ApplyResponseLine(ex.head, text, context);
        if (d.is16Bit) t.Yield();
    }
}

// What the head says goes to the transaction's fields, the credentials, the
// unreachable list and the cookie store.
Step TransferPass::TakeOverHead() {
    ResponseHead& head = ex.head;
    out.statusCode = head.statusCode;
    out.location = head.location;
    out.lastModified = head.lastModified;
    out.expires = head.expires;
    out.contentType = head.contentType;
    if (head.serverSeen && TopLevel()) out.serverText = head.serverText;
    if (head.forgetCredentials) scheme = parameters = credentials = "";
    if (head.authSeen) {
        scheme = head.scheme;
        parameters = head.parameters;
    }
    if (head.markUnreachable) MarkUnreachable(Host(), portCopy);
    for (const CookieEntry& c : head.cookies) StoreCookie(c);
    if (head.persistent && head.keepAliveMax == 0 && head.httpVersion < 1.1f) {
        head.keepAliveTimeout = 60;
        head.keepAliveMax = 256;
    }
    t.Yield();
    if (t.abort) return Stop();
    // A length that is no number leaves the end of the body unknown.
    if (head.badLength) return GiveUp();
    return Step::kOn;
}

// Where the body goes: the file the caller or the user names, or a new one
// in the cache directory.
Step TransferPass::OpenBodyFile() {
    ResponseHead& head = ex.head;
    if (headFlag || head.statusCode == 304) head.contentLength = 0;
    ex.chunked = head.chunked && head.contentLength != 0;
    // The bodies of a 401 and a 302 are thrown away: nothing to ask about.
    const bool bodyKept = !head.needAuth && head.statusCode != 302;
    // Only a document is offered for saving: the server's answer to a failed
    // request (a 301 or 404 without a type, say) is no file the user asked
    // for.
    if (TopLevel() && !putFlag && bodyKept && !head.errorFlag && !TypeShown(head.mediaType)) {
        localFile = t.AskSaveFileName(target.path);
        if (localFile.IsEmpty()) return GiveUp();
    }
    // Only a file the user or the caller named may grow as long as the disk
    // allows; what the view reads whole has its bound.
    ex.bounded = localFile.IsEmpty();
    if (ex.bounded && !ex.chunked && head.contentLength > URLTransfer::kShownBodyLimit) {
        out.failure = kTooLarge;
        return GiveUp();
    }
    ex.file = CreateBodyFile();
    if (!ex.file) {
        if (!ex.bounded) out.failure = WriteFailure(errno);
        localFile = "";
        return GiveUp();
    }
    // glibc ignores the size without a buffer of our own and writes 4 KB at a time.
    ex.fileBuffer.reset(new char[kFileBuffer]);
    std::setvbuf(ex.file, ex.fileBuffer.get(), _IOFBF, kFileBuffer);
    return Step::kOn;
}

FILE* TransferPass::CreateBodyFile() {
    if (!ex.bounded) return std::fopen(localFile.Text(), "wb");
    RefString name;
    int fd = CreateTempFile((URLTransfer::CacheDirectory + "/").Text(), ex.head.extension.Text(), &name);
    if (fd < 0) return nullptr;
    localFile = name;
    FILE* file = fdopen(fd, "wb");
    if (!file) close(fd);
    return file;
}

Step TransferPass::ReceiveBody() {
    ex.total = ex.chunked ? -1 : ex.head.contentLength;
    ex.remaining = ex.total;
    ex.bodyStart = URLTransfer::Now();
    ex.previousBlock = ex.bodyStart;
    if (TopLevel()) Show(std::string("Receiving: ") + target.path.Text());
    IdleLimit limit(t);
    while (!t.abort && ex.remaining != 0 && !(ex.chunked && (ex.decoder.Done() || ex.decoder.Failed())))
        if (!ReceiveBlock(limit)) break;
    if (std::fclose(ex.file) != 0 && !ex.writeFailed) {
        ex.writeFailed = true;
        ex.writeError = errno;
    }
    ex.file = nullptr;
    // The connection stays taken until it is settled: a transfer started
    // during these yields must not take it, find it closed and delete it
    // under us.
    t.Yield();
    out.bytesReceived = static_cast<int>(ex.bytes);
    Show("Received: " + Tenths(static_cast<double>(ex.bytes) / 1024) + "K bytes");
    LogLine(ex.number, "RECEIVED: %ld bytes in %ld secs", ex.bytes,
            static_cast<long>(URLTransfer::Now() - ex.bodyStart));
    return CheckBodyComplete();
}

// One block of the body into the file; false ends the body.
bool TransferPass::ReceiveBlock(IdleLimit& limit) {
    int ready = ex.socket->WaitWithin(kWaitRead, limit);
    // Idle: without a length, the body is what came.
    if (ready == Socket::kStopped) return false;
    char block[kBlock];
    const char* received = block;
    int n = ready < 0 ? ready : ReceiveSome(block, &received);
    if (n < 1) {
        // A reset is no end of the body: what came is not all of it.
        ex.socketFailed = n < 0;
        ex.cut = n == 0 && ex.socket->CutShort();
        ex.closedEarly = true;
        return false;
    }
    limit.Moved();
    if (ex.pooled) ex.pooled->lastUse = URLTransfer::Now();
    const char* data = received;
    size_t count = static_cast<size_t>(n);
    char decoded[kBlock];
    if (ex.chunked) {
        count = DecodeChunks(received, count, decoded);
        data = decoded;
    }
    if (ex.bounded && ex.bytes + static_cast<long>(count) > URLTransfer::kShownBodyLimit) {
        ex.tooLarge = true;
        return false;
    }
    if (count && std::fwrite(data, 1, count, ex.file) != count) {
        ex.writeFailed = true;
        ex.writeError = errno;
    }
    ex.bytes += static_cast<long>(count);
    if (!ex.chunked) ex.remaining -= n;
    ShowBodyProgress();
    return !ex.writeFailed;
}

// Up to a block of what waits, at most what is left of the body: the count,
// 0 at the peer's close, negative on an error. A plain socket lends its own
// buffer.
int TransferPass::ReceiveSome(char* block, const char** received) {
    unsigned long want = static_cast<unsigned long>(ex.remaining);
    int length = want < kBlock ? static_cast<int>(want) : kBlock;
    if (ex.socket->IsSecure()) return ex.socket->Receive(block, length);
    return ex.socket->ReceiveInPlace(received, length);
}

// The data of the chunks among the bytes received, into decoded.
size_t TransferPass::DecodeChunks(const char* received, size_t n, char* decoded) {
    size_t used = 0;
    size_t count = ex.decoder.Feed(received, n, decoded, &used);
    // Bytes past the last chunk belong to no response we asked for.
    if (used < n) ex.closedEarly = true;
    return count;
}

// Once a second at most: how much came, and how fast.
void TransferPass::ShowBodyProgress() {
    time_t now = URLTransfer::Now();
    if (now == ex.previousBlock) return;
    ex.previousBlock = now;
    long elapsed = static_cast<long>(now - ex.bodyStart);
    if (elapsed < 1) elapsed = 1;
    // 64-bit arithmetic: a 32-bit product wraps beyond 42 MB.
    long long percent = ex.total > 0 ? static_cast<long long>(ex.bytes) * 100 / ex.total : 0;
    Show(std::string(target.path.Text()) + ": " + std::to_string(ex.bytes / 1024) + "K bytes (" +
         std::to_string(percent) + "% at " + Tenths(static_cast<double>(ex.bytes) * 8 / elapsed * 0.001) + "K bps)");
    if (!d.is16Bit) t.Yield();
}

// A body cut short, too large, unwritten or stopped leaves no file.
Step TransferPass::CheckBodyComplete() {
    const bool chunkedIncomplete = ex.chunked && !ex.decoder.Done();
    if (ex.tooLarge) out.failure = kTooLarge;
    else if (ex.writeFailed && !t.abort) out.failure = WriteFailure(ex.writeError);
    const bool shortOfLength = ex.head.haveLength && !ex.chunked && ex.remaining != 0;
    if (!t.abort && !ex.socketFailed && !shortOfLength && !chunkedIncomplete && !ex.writeFailed && !ex.tooLarge)
        return Step::kOn;
    if (!t.abort && !ex.socket->IsSecure()) {
        char text[64];
        std::snprintf(text, sizeof text, "ERROR: left-over bytes = %ld",
                      ex.chunked || !ex.head.haveLength ? -1L : ex.remaining);
        Show(text);
        LogLine(ex.number, "%s", text);
    }
    unlink(localFile.Text());
    localFile = "";
    return Stop();
}

// Keep the connection only when the end of this response is known and
// nothing of it is left unread.
Step TransferPass::SettlePool() {
    const bool endKnown = (!ex.chunked && ex.remaining == 0) || (ex.chunked && ex.decoder.Done());
    if (ex.head.persistent && endKnown && !ex.closedEarly && ex.socket->Buffered() == 0 && ex.socket->IsConnected())
        KeepConnection();
    else
        ex.Release(false);
    return Step::kOn;
}

void TransferPass::KeepConnection() {
    if (ex.pooled) {
        ex.pooled->inUse = 0;
        ex.pooled = nullptr;
        ex.socket = nullptr;
        return;
    }
    PooledConnection* c = new PooledConnection;
    c->host = ex.connectHost;
    c->port = ex.connectPort;
    c->lastUse = URLTransfer::Now();
    c->keepAliveTimeout = ex.head.keepAliveTimeout;
    c->requestsLeft = ex.head.keepAliveMax - 1;
    c->httpVersion = ex.head.httpVersion;
    c->inUse = 0;
    c->connectionNumber = ex.number;
    c->socket = ex.socket;
    URLTransfer::ConnectionPool.Append(static_cast<void*>(c));
    ex.socket = nullptr;
}

// A 401 asks for credentials and a 302 goes elsewhere; anything else is the
// document.
Step TransferPass::Conclude() {
    if (ex.head.needAuth) return AskAfter401();
    if (ex.head.statusCode == 302) return FollowRedirect();
    return Finish();
}

Step TransferPass::AskAfter401() {
    unlink(localFile.Text());
    localFile = "";
    // Only Basic credentials are known here; nothing else is offered.
    if (strcasecmp(scheme.Text(), "Basic") != 0) return Step::kFailed;
    t.credentialsHost = Host();
    t.credentialsPort = portCopy;
    credentials = t.AskCredentials(parameters);
    if (credentials.IsEmpty()) return Step::kFailed;
    return Step::kNextPass;
}

Step TransferPass::FollowRedirect() {
    unlink(localFile.Text());
    localFile = "";
    if (ex.head.location.IsEmpty()) return Step::kFailed;
    RefString combined;
    CombineURL(&combined, urlText, ex.head.location);
    RefString newScheme, newHost, newPort, newPath;
    if (!SplitURL(combined.Text(), &newScheme, &newHost, &newPort, &newPath, nullptr)) return Step::kFailed;
    int protocol = target.protocol;
    if (newScheme == "http") protocol = URLTransfer::kHttp;
    else if (newScheme == "https") protocol = URLTransfer::kHttps;
    else if (newScheme == "ftp") protocol = URLTransfer::kFtp;
    // Form data sent to an https address does not follow it to a plain one.
    if (https && protocol == URLTransfer::kHttp && target.postFlag) {
        target.postFlag = 0;
        target.body = "";
    }
    target.host = newHost;
    target.port = newPort;
    target.path = newPath;
    target.protocol = protocol;
    return Step::kFollow;
}

Step TransferPass::Finish() {
    // Without a length or chunks only the TLS close tells the end of the
    // body from a cut: after a cut what came is shown, but not kept.
    if (ex.cut) {
        ex.head.noCache = 1;
        out.notice = kMayBeIncomplete;
    }
    if (!URLTransfer::CachingDisabled && !ex.head.noCache && !headFlag) AddToCache();
    if (ex.head.errorFlag == 0 && TopLevel()) {
        out.setFinal = true;
        out.finalURL = urlText;
    }
    if (!credentials.IsEmpty()) RememberCredentials();
    return ex.head.errorFlag == 0 ? Step::kSucceeded : Step::kFailed;
}

void TransferPass::AddToCache() {
    const ResponseHead& head = ex.head;
    if (!d.is16Bit) {
        t.CacheAdd(urlText, localFile, head.lastModified, head.expires, head.errorFlag, head.mediaType, 0);
        return;
    }
    // The 16-bit builds keep the time of the fetch instead of the server's dates.
    time_t fetched = URLTransfer::Now();
    tm g;
    gmtime_r(&fetched, &g);
    g.tm_isdst = 0;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%ld", static_cast<long>(mktime(&g)));
    t.CacheAdd(urlText, localFile, RefString(stamp), RefString("0"), head.errorFlag, head.mediaType, 0);
}

// Newest first, so that the next request to the URL sends these.
void TransferPass::RememberCredentials() {
    CredentialEntry* c =
        new CredentialEntry{.url = urlText, .scheme = scheme, .parameters = parameters, .credentials = credentials};
    URLTransfer::CredentialList.Prepend(static_cast<void*>(c));
}

int URLTransfer::Transact(const RefString& host, const RefString& port, const RefString& path, RefString& localFile,
                          int inlineFlag, int postFlag, int headFlag, int protocol, int putFlag,
                          const RefString& body) {
    struct Nesting {
        int& n;
        explicit Nesting(int& c) : n(c) { ++n; }
        ~Nesting() { --n; }
    } nest(nesting);
    const bool outermost = nesting == 1;
    if (outermost) abort = 0;
    if (!RequestBuffer) RequestBuffer = new char[4096];

    Outcome out;
    Target target{host, port, path, body, protocol, postFlag};
    const RefString requestedFile = localFile;
    int result = kFailed;
    for (int hops = 0;; ++hops) {
        TransferPass pass{*this, CurrentDeliverable(), inlineFlag, headFlag, putFlag, localFile, out, target, outermost};
        result = pass.Run();
        if (result != kFollow) break;
        if (hops == kMaxRedirects) {
            result = kFailed;
            break;
        }
        localFile = requestedFile;
        out.location = "";
    }

    statusCode = out.statusCode;
    location = out.location;
    lastModified = out.lastModified;
    expires = out.expires;
    contentType = out.contentType;
    bytesReceived = out.bytesReceived;
    if (out.setServer) {
        serverText = out.serverText;
        refusal = out.refusal;
    }
    if (out.setSecure) secure = out.secure;
    if (out.setFinal) finalURL = finalURLCopy = out.finalURL;
    failure = out.failure;
    notice = out.notice;
    return result;
}
