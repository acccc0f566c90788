// One HTTP/1.1 exchange: cache, route, pooled or new connection, request,
// response head, body into a file, keep-alive, 401 and redirects.
#include "engine/base/Deliverable.h"
#include "engine/base/URLUtil.h"
#include "net/ChunkedDecoder.h"
#include "net/ClientSocket.h"
#include "net/RequestHead.h"
#include "net/ResponseHead.h"
#include "net/TempFile.h"
#include "net/URLTransfer.h"

#include <cstdarg>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <unistd.h>

namespace {
constexpr int kLineLength = 1024;
constexpr int kBlock = 1024;
constexpr int kIdleSeconds = 60;
constexpr int kMaxRedirects = 20;
constexpr size_t kFileBuffer = 65536;

bool Same(const RefString& a, const RefString& b) { return std::strcmp(a.Text(), b.Text()) == 0; }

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

void DeletePooled(PooledConnection* c) {
    PointerListIterator it(URLTransfer::ConnectionPool);
    void* data;
    while (it.Next(data))
        if (data == c) {
            it.RemoveCurrent();
            break;
        }
    delete c->socket;
    delete c;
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
            delete c->socket;
            delete c;
        }
    }
}

PooledConnection* FindPooled(const RefString& host, const RefString& port, bool tls) {
    for (PointerListNode* n = URLTransfer::ConnectionPool.head; n; n = n->next) {
        PooledConnection* c = static_cast<PooledConnection*>(n->data);
        if (!c->inUse && Same(c->host, host) && Same(c->port, port) && c->socket->IsSecure() == tls) return c;
    }
    return nullptr;
}

bool RecentlyUnreachable(const RefString& host, const RefString& port, time_t now) {
    for (PointerListNode* n = URLTransfer::UnreachableList.head; n; n = n->next) {
        UnreachableHost* u = static_cast<UnreachableHost*>(n->data);
        if (Same(u->host, host) && Same(u->port, port) && now - u->time < 2) return true;
    }
    return false;
}

void MarkUnreachable(const RefString& host, const RefString& port) {
    UnreachableHost* u = new UnreachableHost;
    u->host = host;
    u->port = port;
    u->time = URLTransfer::Now();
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
    bool setSecure = false;
    int secure = 0;
    bool setFinal = false;
    RefString finalURL;
};

struct Target {
    RefString host, port, path, body;
    int protocol;
    int postFlag;
};

enum { kFailed = 0, kSucceeded = 1, kFollow = 2 };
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
        // The 16-bit builds wait in single long polls and let the user
        // interface run after each text instead.
        if (d.is16Bit) t.Yield();
    }

    void ClearAbort() {
        if (outermost) t.abort = 0;
    }

    // False when the wait should end: an abort, or no data for kIdleSeconds.
    // The 16-bit builds block in one long poll; the others poll in short
    // steps and let the user interface run in between.
    bool AwaitData(ClientSocket* socket, int wait, time_t& lastData) {
        if (d.is16Bit) {
            if (socket->Poll(kIdleSeconds, 0) <= 0) return false;
        } else {
            for (;;) {
                int ready = socket->Poll(wait, 0);
                if (URLTransfer::Now() - lastData > kIdleSeconds) return false;
                if (ready > 0) break;
                t.Yield();
                if (t.abort) return false;
            }
        }
        lastData = URLTransfer::Now();
        return true;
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

    if (TopLevel()) {
        out.setSecure = true;
        out.secure = tls ? 1 : 0;
    }

    // Passes of one address differ only in the credentials they send.
    RefString scheme = "", parameters = "", credentials = "";
    bool firstPass = true;
    for (;;) {
        if (!URLTransfer::CachingDisabled && !target.postFlag && !putFlag) {
            int errorFlag = 0;
            RefString lf = localFile, lm = out.lastModified, ex = out.expires, ct = out.contentType;
            if (t.CacheLookup(urlText, lf, lm, ex, errorFlag, ct, headFlag)) {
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

        PooledConnection* pooled = nullptr;
        ClientSocket* socket = nullptr;
        int number = 0;
        bool forceNew = false;
        int wait = 1;
        ResponseHead head(putFlag != 0);

        auto release = [&]() {
            if (pooled) DeletePooled(pooled);
            else delete socket;
            pooled = nullptr;
            socket = nullptr;
        };

        for (;;) {  // at most one retry, on a new connection
            pooled = forceNew ? nullptr : FindPooled(connectHost, connectPort, tls);
            if (pooled) {
                pooled->inUse = 1;
                pooled->requestsLeft -= 1;
                pooled->lastUse = URLTransfer::Now();
                socket = pooled->socket;
                number = pooled->connectionNumber;
            } else {
                if (RecentlyUnreachable(host, portCopy, URLTransfer::Now())) return kFailed;
                number = ++URLTransfer::ConnectionCount;
                if (TopLevel()) {
                    if (proxied)
                        Show(std::string("Connecting (via proxy ... ") + connectHost.Text() + ":" + connectPort.Text() +
                             " ) to " + host.Text());
                    else
                        Show(std::string("Connecting ... ") + host.Text() + ":" + portCopy.Text() + " ");
                }
                LogLine(number, "CONNECT: %s, Port: %s", connectHost.Text(), connectPort.Text());
                socket = tls ? URLTransfer::SecureSocketFactory() : new ClientSocket(0, '\n');
                if (!socket || socket->Connect(connectHost.Text(), connectPort.Text()) < 0) {
                    MarkUnreachable(host, portCopy);
                    Show(std::string("Unreachable: ") + host.Text());
                    LogLine(0, "Unreachable: %s", host.Text());
                    delete socket;
                    return kFailed;
                }
                t.Yield();
            }

            if (TopLevel()) Show(std::string("Requesting: ") + urlText.Text());
            LogLine(number, "Requesting: %s", urlText.Text());

            RequestHeadInput in;
            in.method = target.postFlag ? "POST" : headFlag ? "HEAD" : putFlag ? "PUT" : "GET";
            in.proxied = proxied;
            in.urlText = urlText;
            in.path = sendPath;
            in.host = host;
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

            bool sent = socket->SendAll(request.data(), static_cast<int>(request.size())) >= 0;
            if (sent && (target.postFlag || putFlag)) {
                const char* b = target.body.Text();
                int left = target.body.Length();
                while (sent && left > 0) {
                    int n = left < kBlock ? left : kBlock;
                    sent = socket->SendAll(b, n) >= 0;
                    b += n;
                    left -= n;
                }
            }
            if (!sent) {
                bool retry = pooled && !forceNew;
                release();
                if (!retry) return kFailed;
                forceNew = true;
                continue;
            }

            // Response head.
            head = ResponseHead(putFlag != 0);
            ResponseHeadContext context;
            context.proxied = proxied;
            context.acceptCookies = t.acceptCookies && d.cookies;
            context.topLevel = TopLevel();
            context.requestHost = host;
            wait = socket->IsSecure() ? kIdleSeconds : 1;
            char* line = URLTransfer::RequestBuffer;
            time_t lastLine = URLTransfer::Now();
            while (!t.abort && AwaitData(socket, wait, lastLine)) {
                int n = socket->ReadLine(line, kLineLength);
                if (n == kLineLength && line[n - 1] != '\n') {
                    // Too long for the buffer: drop the rest of it, so that it
                    // is never read as a line of its own.
                    do n = socket->ReadLine(line, kLineLength);
                    while (n == kLineLength && line[n - 1] != '\n');
                    if (n <= 0) break;
                    continue;
                }
                if (n < 3) break;
                line[n] = '\0';
                if (strncasecmp(line, "Set-Cookie:", 11) == 0) LogLine(number, "GOT: Set-Cookie: (not logged)");
                else LogLine(number, "GOT: %s", line);
                ApplyResponseLine(head, line, context);
                if (d.is16Bit) t.Yield();
            }
            if (!head.haveStatus && !t.abort) {
                // A pooled connection the server closed meanwhile: once more
                // on a fresh one.
                bool retry = pooled && !forceNew;
                release();
                if (!retry) return kFailed;
                forceNew = true;
                continue;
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
        for (const CookieEntry& c : head.cookies) URLTransfer::CookieList.Prepend(static_cast<void*>(new CookieEntry(c)));
        if (head.persistent && head.keepAliveMax == 0 && head.httpVersion < 1.1f) {
            head.keepAliveTimeout = 60;
            head.keepAliveMax = 256;
        }

        t.Yield();
        if (t.abort) {
            release();
            ClearAbort();
            return kFailed;
        }
        // A length that is no number leaves the end of the body unknown.
        if (head.badLength) {
            release();
            return kFailed;
        }
        const int status = head.statusCode;
        if (headFlag || status == 304 || (status >= 100 && status <= 199)) head.contentLength = 0;
        const bool chunked = head.chunked && head.contentLength != 0;

        if (TopLevel() && !putFlag && !TypeShown(head.mediaType)) {
            localFile = t.AskSaveFileName(target.path);
            if (localFile.IsEmpty()) {
                release();
                return kFailed;
            }
        }

        FILE* file = nullptr;
        if (localFile.IsEmpty()) {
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
        time_t lastData = URLTransfer::Now();
        ChunkedDecoder decoder;
        char block[kBlock];
        char decoded[kBlock];
        bool writeFailed = false;
        bool closedEarly = false;
        while (!t.abort && remaining != 0 && !(chunked && (decoder.Done() || decoder.Failed())) &&
               AwaitData(socket, wait, lastData)) {
            unsigned long want = static_cast<unsigned long>(remaining);
            int length = want < kBlock ? static_cast<int>(want) : kBlock;
            const char* received = block;
            int n = socket->IsSecure() ? socket->Receive(block, length) : socket->ReceiveInPlace(&received, length);
            if (n < 1) {
                closedEarly = true;
                break;
            }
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
            if (count && std::fwrite(data, 1, count, file) != count) writeFailed = true;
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
        if (std::fclose(file) != 0) writeFailed = true;
        t.Yield();
        out.bytesReceived = static_cast<int>(bytes);
        if (pooled) pooled->inUse = 0;
        Show("Received: " + Tenths(static_cast<double>(bytes) / 1024) + "K bytes");
        LogLine(number, "RECEIVED: %ld bytes in %ld secs", bytes, static_cast<long>(URLTransfer::Now() - bodyStart));

        const bool chunkedIncomplete = chunked && !decoder.Done();
        if (t.abort || (head.haveLength && !chunked && remaining != 0) || chunkedIncomplete || writeFailed) {
            if (!t.abort && !socket->IsSecure()) {
                char text[64];
                std::snprintf(text, sizeof text, "ERROR: left-over bytes = %ld", chunked ? -1L : remaining);
                Show(text);
                LogLine(number, "%s", text);
            }
            unlink(localFile.Text());
            localFile = "";
            release();
            ClearAbort();
            return kFailed;
        }

        // Keep the connection only when the end of this response is known
        // and nothing of it is left unread.
        // After an interim 1xx answer the real one may still be on its way.
        const bool interim = status >= 100 && status <= 199;
        const bool endKnown = !interim && ((!chunked && remaining == 0) || (chunked && decoder.Done()));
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
            }
            pooled = nullptr;
        } else {
            release();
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
    if (out.setServer) serverText = out.serverText;
    if (out.setSecure) secure = out.secure;
    if (out.setFinal) finalURL = finalURLCopy = out.finalURL;
    return result;
}
