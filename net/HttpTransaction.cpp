// One HTTP/1.1 exchange: cache, route, pooled or new connection, request,
// response head, body into a file, keep-alive, 401 and redirects.
#include "engine/base/Deliverable.h"
#include "engine/base/URLUtil.h"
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
}  // namespace

struct TransferPass {
    URLTransfer& t;
    const Deliverable& d;
    int inlineFlag, headFlag, putFlag;
    RefString& localFile;
    Outcome& out;
    Target& target;  // replaced by a redirect's
    bool outermost;

    bool TopLevel() const { return !inlineFlag; }
    void Show(const std::string& text) {
        t.ShowProgress(text.c_str(), 0);
        // The 16-bit builds also let the user interface run after each text.
        if (d.is16Bit) t.Yield();
    }

    void ClearAbort() {
        if (outermost) t.abort = 0;
    }

    ClientSocket* MakeSocket(bool tls) const {
        if (tls) return URLTransfer::SecureSocketFactory();
        return URLTransfer::PlainSocketFactory ? URLTransfer::PlainSocketFactory() : new ClientSocket(0, '\n');
    }

    // Sends the head and, for POST and PUT, the body in pieces of kBlock.
    bool SendRequest(ClientSocket* socket, const std::string& request) {
        IdleLimit limit(t);
        if (socket->SendAllWithin(request.data(), static_cast<int>(request.size()), limit) < 0) return false;
        if (!target.postFlag && !putFlag) return true;
        const char* b = target.body.Text();
        for (int left = target.body.Length(); left > 0;) {
            int n = left < kBlock ? left : kBlock;
            if (socket->SendAllWithin(b, n, limit) < 0) return false;
            b += n;
            left -= n;
        }
        return true;
    }

    HeadEnd ReadHead(ClientSocket* socket, ResponseHead& head, const ResponseHeadContext& context, int number) {
        // Our own line buffer: nested transfers run inside the waits.
        char piece[kLineLength + 1];
        std::string line;
        long headBytes = 0;
        IdleLimit limit(t);
        for (;;) {
            if (t.abort) return HeadEnd::kStopped;
            // A line comes in pieces of the buffer's size until its line
            // feed: a long session cookie or redirect is a line like any
            // other. A line or head beyond the limits is no HTTP a browser
            // needs to read.
            line.clear();
            do {
                int n = socket->ReadLineWithin(piece, kLineLength, limit);
                if (n == Socket::kStopped) return HeadEnd::kStopped;
                if (n <= 0) return headBytes == 0 ? HeadEnd::kNothing : HeadEnd::kBroken;
                headBytes += n;
                line.append(piece, static_cast<size_t>(n));
                if (static_cast<long>(line.size()) > kMaxLine || headBytes > kMaxHead) return HeadEnd::kBroken;
            } while (line.back() != '\n');
            if (line.size() < 3) {
                // An interim answer: the real one follows on the same connection.
                if (head.haveStatus && head.statusCode >= 100 && head.statusCode <= 199) {
                    head = ResponseHead(putFlag != 0);
                    continue;
                }
                return HeadEnd::kComplete;
            }
            // A NUL inside the line ends it, as it would in a buffer of its own.
            const char* text = line.c_str();
            if (strncasecmp(text, "Set-Cookie:", 11) == 0) LogLine(number, "GOT: Set-Cookie: (not logged)");
            else LogLine(number, "GOT: %s", text);
            ApplyResponseLine(head, text, context);
            if (d.is16Bit) t.Yield();
        }
    }

    int Run();
};

int TransferPass::Run() {
    const time_t start = URLTransfer::Now();
    PrunePool(start);

    const bool ftp = target.protocol == URLTransfer::kFtp;
    const bool https = target.protocol == URLTransfer::kHttps;
    const bool tls = https && d.secureSockets;
    if (TopLevel()) {
        out.setServer = true;
        out.serverText = "";
    }
    // Without TLS an https request would go out in the clear: refuse it.
    if (https && (!d.secureSockets || !URLTransfer::SecureSocketFactory)) return kFailed;
    // Control bytes in the host or path would split the request head.
    if (HasControlBytes(target.host) || HasControlBytes(target.path) || HasControlBytes(target.port)) return kFailed;
    const RefString sendPath = target.path.Replace(" ", "%20");
    const RefString& host = target.host;

    RefString portCopy = target.port;
    if (portCopy == "80") portCopy = "";
    RefString urlText = "";
    if (!host.IsEmpty()) urlText = ftp ? "ftp://" : (tls ? "https://" : "http://");
    urlText += host;
    if (!portCopy.IsEmpty()) urlText += RefString(":") + portCopy;
    if (!host.IsEmpty()) urlText += "/";
    urlText += sendPath;
    if (portCopy.IsEmpty()) portCopy = "80";
    // The Host line names the port unless it is the scheme's own: servers
    // build their redirects from it, and a proxy connects to it. https always
    // goes to 443.
    RefString hostPort = "";
    if (!tls && !target.port.IsEmpty() && !(target.port == (ftp ? "21" : "80"))) hostPort = target.port;

    if (TopLevel()) {
        out.setSecure = true;
        out.secure = tls ? 1 : 0;
    }
    // Only GET and HEAD may go out twice.
    const bool repeatable = !target.postFlag && !putFlag;

    // Passes of one address differ only in the credentials they send.
    RefString scheme = "", parameters = "", credentials = "";
    bool firstPass = true;
    for (;;) {
        if (!URLTransfer::CachingDisabled && !target.postFlag && !putFlag) {
            int errorFlag = 0;
            RefString lf = localFile, lm = out.lastModified, ex = out.expires, ct = out.contentType;
            if (t.CacheLookup(urlText, lf, lm, ex, errorFlag, ct, headFlag) && CachedFileThere(lf)) {
                localFile = lf;
                out.lastModified = lm;
                out.expires = ex;
                out.contentType = ct;
                if (TopLevel()) {
                    out.serverText = "Cached";
                    if (errorFlag == 0) out.setFinal = true, out.finalURL = urlText;
                }
                return errorFlag == 0 ? kSucceeded : kFailed;
            }
        }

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
        if (HasControlBytes(credentials) || HasControlBytes(scheme)) return kFailed;

        // Route.
        RefString connectHost = host, connectPort = portCopy;
        bool proxied = false;
        if (tls) {
            connectPort = "443";
        } else if (URLTransfer::ProxyEnabled) {
            bool direct = host == "localhost" || host == "127.0.0.1" || Same(host, RefString(GetLocalHostName())) ||
                          Same(host, URLTransfer::ProxyHost) ||
                          URLTransfer::IsProxyExcluded(URLTransfer::ProxyExclusion, host);
            if (!direct) {
                connectHost = URLTransfer::ProxyHost;
                connectPort = URLTransfer::ProxyPort;
                proxied = true;
            }
        }
        // An HTTP request sent straight to an ftp server would mean nothing to it.
        if (ftp && !proxied) return kFailed;

        PooledConnection* pooled = nullptr;
        ClientSocket* socket = nullptr;
        int number = 0;
        bool forceNew = false;
        ResponseHead head(putFlag != 0);

        // A connection given up halfway is reset: closing it politely could
        // wait for a peer that takes nothing more.
        auto release = [&](bool halfway = true) {
            if (socket && halfway) socket->DropUnsentOnClose();
            if (pooled) DeletePooled(pooled);
            else delete socket;
            pooled = nullptr;
            socket = nullptr;
        };
        auto stop = [&]() {
            release();
            ClearAbort();
            return kFailed;
        };

        for (;;) {  // at most one retry, on a new connection
            pooled = forceNew ? nullptr : TakePooled(connectHost, connectPort, tls);
            if (pooled) {
                socket = pooled->socket;
                number = pooled->connectionNumber;
            } else {
                if (const UnreachableHost* u = RecentlyUnreachable(host, portCopy, URLTransfer::Now())) {
                    if (TopLevel()) out.refusal = u->refusal;
                    return kFailed;
                }
                number = ++URLTransfer::ConnectionCount;
                if (TopLevel()) {
                    if (proxied)
                        Show(std::string("Connecting (via proxy ... ") + connectHost.Text() + ":" + connectPort.Text() +
                             " ) to " + host.Text());
                    else
                        Show(std::string("Connecting ... ") + host.Text() + ":" + portCopy.Text() + " ");
                }
                LogLine(number, "CONNECT: %s, Port: %s", connectHost.Text(), connectPort.Text());
                socket = MakeSocket(tls);
                IdleLimit limit(t);
                if (!socket || socket->ConnectWithin(connectHost.Text(), connectPort.Text(), limit) < 0) {
                    const RefString refusal = socket ? socket->Refusal() : "";
                    delete socket;
                    socket = nullptr;
                    if (t.abort) return stop();
                    if (TopLevel()) out.refusal = refusal;
                    MarkUnreachable(host, portCopy, refusal.Text());
                    Show(std::string("Unreachable: ") + host.Text());
                    LogLine(0, "Unreachable: %s", host.Text());
                    return kFailed;
                }
                t.Yield();
                if (t.abort) return stop();
            }

            if (TopLevel()) Show(std::string("Requesting: ") + urlText.Text());
            LogLine(number, "Requesting: %s", urlText.Text());

            RequestHeadInput in;
            in.method = target.postFlag ? "POST" : headFlag ? "HEAD" : putFlag ? "PUT" : "GET";
            in.proxied = proxied;
            in.urlText = urlText;
            in.path = sendPath;
            in.host = host;
            in.hostPort = hostPort;
            in.userAgentEnd = d.userAgentEnd;
            in.scheme = scheme;
            in.credentials = credentials;
            in.sendCookies = d.cookies;
            in.secureConnection = socket->IsSecure();
            in.post = target.postFlag != 0;
            in.put = putFlag != 0;
            in.bodyLength = target.body.Length();
            std::string request = ComposeRequestHead(in);
            // Never the body itself: it may hold passwords typed into a form.
            if (target.postFlag) LogLine(number, "POST: (%d bytes)", target.body.Length());

            const bool mayRetry = pooled && !forceNew && repeatable;
            if (!SendRequest(socket, request)) {
                if (t.abort) return stop();
                release();
                if (!mayRetry) return kFailed;
                forceNew = true;
                continue;
            }

            head = ResponseHead(putFlag != 0);
            ResponseHeadContext context;
            context.proxied = proxied;
            context.acceptCookies = t.acceptCookies && d.cookies;
            context.topLevel = TopLevel();
            context.requestHost = host;
            HeadEnd end = ReadHead(socket, head, context, number);
            if (end == HeadEnd::kStopped && t.abort) return stop();
            if (end == HeadEnd::kNothing && mayRetry) {
                // A pooled connection the server closed meanwhile: once more
                // on a fresh one.
                release();
                forceNew = true;
                continue;
            }
            if (end != HeadEnd::kComplete || !head.haveStatus) {
                release();
                return kFailed;
            }
            break;
        }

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
        if (head.markUnreachable) MarkUnreachable(host, portCopy);
        for (const CookieEntry& c : head.cookies) StoreCookie(c);
        if (head.persistent && head.keepAliveMax == 0 && head.httpVersion < 1.1f) {
            head.keepAliveTimeout = 60;
            head.keepAliveMax = 256;
        }

        t.Yield();
        if (t.abort) return stop();
        // A length that is no number leaves the end of the body unknown.
        if (head.badLength) {
            release();
            return kFailed;
        }
        const int status = head.statusCode;
        if (headFlag || status == 304) head.contentLength = 0;
        const bool chunked = head.chunked && head.contentLength != 0;
        // The bodies of a 401 and a 302 are thrown away: nothing to ask about.
        const bool bodyKept = !head.needAuth && status != 302;

        // Only a document is offered for saving: the server's answer to a
        // failed request (a 301 or 404 without a type, say) is no file the
        // user asked for.
        if (TopLevel() && !putFlag && bodyKept && !head.errorFlag && !TypeShown(head.mediaType)) {
            localFile = t.AskSaveFileName(target.path);
            if (localFile.IsEmpty()) {
                release();
                return kFailed;
            }
        }

        // Only a file the user or the caller named may grow as long as the
        // disk allows; what the view reads whole has its bound.
        const bool bounded = localFile.IsEmpty();
        if (bounded && !chunked && head.contentLength > URLTransfer::kShownBodyLimit) {
            out.failure = kTooLarge;
            release();
            return kFailed;
        }
        FILE* file = nullptr;
        if (bounded) {
            RefString name;
            int fd = CreateTempFile((URLTransfer::CacheDirectory + "/").Text(), head.extension.Text(), &name);
            if (fd >= 0) {
                localFile = name;
                file = fdopen(fd, "wb");
                if (!file) close(fd);
            }
        } else {
            file = std::fopen(localFile.Text(), "wb");
        }
        if (!file) {
            if (!bounded) out.failure = WriteFailure(errno);
            localFile = "";
            release();
            return kFailed;
        }
        // glibc ignores the size without a buffer of our own and writes 4 KB at a time.
        std::unique_ptr<char[]> fileBuffer(new char[kFileBuffer]);
        std::setvbuf(file, fileBuffer.get(), _IOFBF, kFileBuffer);

        // Body.
        const long total = chunked ? -1 : head.contentLength;
        long remaining = total;
        long bytes = 0;
        const time_t bodyStart = URLTransfer::Now();
        time_t previousBlock = bodyStart;
        if (TopLevel()) Show(std::string("Receiving: ") + target.path.Text());
        ChunkedDecoder decoder;
        char block[kBlock];
        char decoded[kBlock];
        bool writeFailed = false;
        int writeError = 0;
        bool tooLarge = false;
        bool closedEarly = false;
        bool socketFailed = false;
        bool cut = false;  // closed without the end a TLS connection owes
        IdleLimit limit(t);
        while (!t.abort && remaining != 0 && !(chunked && (decoder.Done() || decoder.Failed()))) {
            int ready = socket->WaitWithin(kWaitRead, limit);
            // Idle: without a length, the body is what came.
            if (ready == Socket::kStopped) break;
            unsigned long want = static_cast<unsigned long>(remaining);
            int length = want < kBlock ? static_cast<int>(want) : kBlock;
            const char* received = block;
            int n = ready < 0 ? ready
                    : socket->IsSecure() ? socket->Receive(block, length)
                                         : socket->ReceiveInPlace(&received, length);
            if (n < 1) {
                // A reset is no end of the body: what came is not all of it.
                socketFailed = n < 0;
                cut = n == 0 && socket->CutShort();
                closedEarly = true;
                break;
            }
            limit.Moved();
            if (pooled) pooled->lastUse = URLTransfer::Now();
            const char* data = received;
            size_t count = static_cast<size_t>(n);
            if (chunked) {
                size_t used = 0;
                count = decoder.Feed(received, count, decoded, &used);
                data = decoded;
                // Bytes past the last chunk belong to no response we asked for.
                if (used < static_cast<size_t>(n)) closedEarly = true;
            }
            if (bounded && bytes + static_cast<long>(count) > URLTransfer::kShownBodyLimit) {
                tooLarge = true;
                break;
            }
            if (count && std::fwrite(data, 1, count, file) != count) {
                writeFailed = true;
                writeError = errno;
            }
            bytes += static_cast<long>(count);
            if (!chunked) remaining -= n;
            time_t now = URLTransfer::Now();
            if (now != previousBlock) {
                previousBlock = now;
                long elapsed = static_cast<long>(now - bodyStart);
                if (elapsed < 1) elapsed = 1;
                // 64-bit arithmetic: a 32-bit product wraps beyond 42 MB.
                long long percent = total > 0 ? static_cast<long long>(bytes) * 100 / total : 0;
                Show(std::string(target.path.Text()) + ": " + std::to_string(bytes / 1024) + "K bytes (" +
                     std::to_string(percent) + "% at " + Tenths(static_cast<double>(bytes) * 8 / elapsed * 0.001) +
                     "K bps)");
                if (!d.is16Bit) t.Yield();
            }
            if (writeFailed) break;
        }
        if (std::fclose(file) != 0 && !writeFailed) {
            writeFailed = true;
            writeError = errno;
        }
        // The connection stays taken until it is settled below: a transfer
        // started during these yields must not take it, find it closed and
        // delete it under us.
        t.Yield();
        out.bytesReceived = static_cast<int>(bytes);
        Show("Received: " + Tenths(static_cast<double>(bytes) / 1024) + "K bytes");
        LogLine(number, "RECEIVED: %ld bytes in %ld secs", bytes, static_cast<long>(URLTransfer::Now() - bodyStart));

        const bool chunkedIncomplete = chunked && !decoder.Done();
        if (tooLarge) out.failure = kTooLarge;
        else if (writeFailed && !t.abort) out.failure = WriteFailure(writeError);
        if (t.abort || socketFailed || (head.haveLength && !chunked && remaining != 0) || chunkedIncomplete ||
            writeFailed || tooLarge) {
            if (!t.abort && !socket->IsSecure()) {
                char text[64];
                std::snprintf(text, sizeof text, "ERROR: left-over bytes = %ld", chunked || !head.haveLength ? -1L : remaining);
                Show(text);
                LogLine(number, "%s", text);
            }
            unlink(localFile.Text());
            localFile = "";
            return stop();
        }

        // Keep the connection only when the end of this response is known
        // and nothing of it is left unread.
        const bool endKnown = (!chunked && remaining == 0) || (chunked && decoder.Done());
        if (head.persistent && endKnown && !closedEarly && socket->Buffered() == 0 && socket->IsConnected()) {
            if (!pooled) {
                PooledConnection* c = new PooledConnection;
                c->host = connectHost;
                c->port = connectPort;
                c->lastUse = URLTransfer::Now();
                c->keepAliveTimeout = head.keepAliveTimeout;
                c->requestsLeft = head.keepAliveMax - 1;
                c->httpVersion = head.httpVersion;
                c->inUse = 0;
                c->connectionNumber = number;
                c->socket = socket;
                URLTransfer::ConnectionPool.Append(static_cast<void*>(c));
                socket = nullptr;
            } else {
                pooled->inUse = 0;
            }
            pooled = nullptr;
        } else {
            release(false);
        }

        if (head.needAuth) {
            unlink(localFile.Text());
            localFile = "";
            // Only Basic credentials are known here; nothing else is offered.
            if (strcasecmp(scheme.Text(), "Basic") != 0) return kFailed;
            t.credentialsHost = host;
            t.credentialsPort = portCopy;
            credentials = t.AskCredentials(parameters);
            if (credentials.IsEmpty()) return kFailed;
            firstPass = false;
            continue;
        }
        if (status == 302) {
            unlink(localFile.Text());
            localFile = "";
            if (head.location.IsEmpty()) return kFailed;
            RefString combined;
            CombineURL(&combined, urlText, head.location);
            RefString newScheme, newHost, newPort, newPath;
            if (!SplitURL(combined.Text(), &newScheme, &newHost, &newPort, &newPath, nullptr)) return kFailed;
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
            return kFollow;
        }

        // Without a length or chunks only the TLS close tells the end of the
        // body from a cut: after a cut what came is shown, but not kept.
        if (cut) {
            head.noCache = 1;
            out.notice = kMayBeIncomplete;
        }
        if (!URLTransfer::CachingDisabled && !head.noCache && !headFlag) {
            if (d.is16Bit) {
                time_t fetched = URLTransfer::Now();
                tm g;
                gmtime_r(&fetched, &g);
                g.tm_isdst = 0;
                char stamp[32];
                std::snprintf(stamp, sizeof stamp, "%ld", static_cast<long>(mktime(&g)));
                t.CacheAdd(urlText, localFile, RefString(stamp), RefString("0"), head.errorFlag, head.mediaType, 0);
            } else {
                t.CacheAdd(urlText, localFile, head.lastModified, head.expires, head.errorFlag, head.mediaType, 0);
            }
        }
        if (head.errorFlag == 0 && TopLevel()) {
            out.setFinal = true;
            out.finalURL = urlText;
        }
        if (!credentials.IsEmpty()) {
            CredentialEntry* c = new CredentialEntry;
            c->url = urlText;
            c->scheme = scheme;
            c->parameters = parameters;
            c->credentials = credentials;
            URLTransfer::CredentialList.Prepend(static_cast<void*>(c));
        }
        return head.errorFlag == 0 ? kSucceeded : kFailed;
    }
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
