/*
 * Runs loopback servers whose connections follow handlers written by the test, and gives each test
 * a transfer with clean shared state. ScriptedServer accepts on one thread and starts a worker per
 * connection; the worker wraps the socket in a ServerConnection, runs the handler and then closes
 * it. A mutex guards the list of open sockets and the recorded requests, which the test's thread
 * touches too. TransferTest clears the static state of URLTransfer before and after each test,
 * while TestTransfer answers its hooks from prepared values and notes the calls.
 */
#include "tests/net/NetTestSupport.h"

#include "base/Deliverable.h"
#include "net/ClientSocket.h"
#include "tests/support/TestSupport.h"

#include <arpa/inet.h>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nettest {

namespace {
// Also true on a hang-up or socket error, which the recv or accept that follows then reports.
bool WaitReadable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, ms) > 0;
}

// Gives the index just past the first empty line, with either kind of line end: "GET / HTTP/1.0"
// is 14 characters, so with CR LF CR LF after it the result is 18.
size_t HeadEnd(const std::string& s) {
    size_t a = s.find("\n\n");
    size_t b = s.find("\r\n\r\n");
    if (a == std::string::npos && b == std::string::npos) return std::string::npos;
    if (b == std::string::npos || (a != std::string::npos && a < b)) return a + 2;
    return b + 4;
}

// The line feed in the key keeps a longer header name that ends the same way from matching. Case
// and the single space must match exactly.
size_t BodyLength(const std::string& head) {
    const char* key = "\nContent-Length: ";
    size_t at = head.find(key);
    if (at == std::string::npos) return 0;
    return std::strtoul(head.c_str() + at + std::strlen(key), nullptr, 10);
}
}  // namespace

// Bytes past the request wait in pending for the next call: with a head of 40 bytes, a
// Content-Length of 5 and 50 bytes read, 45 are returned and 5 stay.
std::string ServerConnection::ReadRequest() {
    for (;;) {
        size_t end = HeadEnd(pending);
        if (end != std::string::npos) {
            size_t total = end + BodyLength(pending.substr(0, end));
            if (pending.size() >= total) {
                std::string request = pending.substr(0, total);
                pending.erase(0, total);
                return request;
            }
        }
        if (!WaitReadable(fd, 10000)) return "";
        char buf[4096];
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return "";
        pending.append(buf, static_cast<size_t>(n));
    }
}

void ServerConnection::Send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE could
        // end the whole test program.
        ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

void ServerConnection::Close() {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Whatever still arrives is dropped, and each arrival starts the 10 seconds again. A receive error
// counts as closed.
bool ServerConnection::WaitClosed() {
    for (;;) {
        if (!WaitReadable(fd, 10000)) return false;
        char buf[256];
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return true;
    }
}

ScriptedServer::ScriptedServer(std::vector<Handler> h, int fixedPort) : handlers(std::move(h)) {
    listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(fixedPort));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A fixed port must be free again as soon as the last test's server is
    // gone, not only when its closed connections leave TIME_WAIT.
    int one = 1;
    if (fixedPort) setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    bind(listenFd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    listen(listenFd, 16);
    // With port 0 the kernel picks the port at bind, so it has to be read back.
    socklen_t len = sizeof sa;
    getsockname(listenFd, reinterpret_cast<sockaddr*>(&sa), &len);
    port = ntohs(sa.sin_port);
    // Started last, since Run uses the listening socket at once.
    thread = std::thread([this] { Run(); });
}

// Takes one connection per handler and none after the last. It returns only when all workers have
// ended, so joining this thread waits for them too.
void ScriptedServer::Run() {
    // Each connection gets its own thread: a pooled connection must not hold
    // back the next one.
    std::vector<std::thread> workers;
    for (auto& handler : handlers) {
        int fd = -1;
        while (!stopping) {
            // The short wait lets the loop notice stopping when nobody connects.
            if (!WaitReadable(listenFd, 100)) continue;
            fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) break;
        }
        if (fd < 0) break;
        ++accepted;
        {
            std::lock_guard<std::mutex> lock(mutex);
            active.push_back(fd);
            // Stop sets stopping before it takes the lock. So either it finds this socket in
            // active, or the flag is already seen here; no connection slips between.
            if (stopping) shutdown(fd, SHUT_RDWR);
        }
        workers.emplace_back([this, fd, &handler] {
            ServerConnection c(fd);
            if (handler) handler(c);
            // Unlisting and closing under one lock keeps Stop from shutting down a descriptor
            // number that the system has since given to something else.
            std::lock_guard<std::mutex> lock(mutex);
            for (int& a : active)
                if (a == fd) a = -1;
            c.Close();
            ++closed;
        });
    }
    for (auto& w : workers) w.join();
}

// Does not set stopping, so it blocks until each handler has had its connection.
void ScriptedServer::Finish() {
    if (thread.joinable()) thread.join();
}

ScriptedServer::~ScriptedServer() {
    // The accepting thread must be gone before its listening socket is closed.
    Stop();
    close(listenFd);
}

void ScriptedServer::Stop() {
    stopping = true;
    // Wakes a handler that waits for more from a client that keeps the
    // connection pooled.
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Only shuts the sockets down: the worker wakes and closes its own.
        for (int fd : active)
            if (fd >= 0) shutdown(fd, SHUT_RDWR);
    }
    if (thread.joinable()) thread.join();
}

std::vector<std::string> ScriptedServer::Requests() {
    std::lock_guard<std::mutex> lock(mutex);
    return requests;
}

void ScriptedServer::Record(const std::string& request) {
    std::lock_guard<std::mutex> lock(mutex);
    requests.push_back(request);
}

ScriptedServer::Handler Answer(ScriptedServer& server, const std::string& response) {
    return AnswerAll(server, {response});
}

ScriptedServer::Handler AnswerAll(ScriptedServer& server, std::vector<std::string> responses, bool closeAfter) {
    return [&server, responses, closeAfter](ServerConnection& c) {
        for (const std::string& r : responses) {
            std::string request = c.ReadRequest();
            if (request.empty()) return;
            // Recorded before the answer goes out, so a test that has the response also finds the
            // request.
            server.Record(request);
            c.Send(r);
        }
        // The worker closes the connection as soon as the handler returns, so waiting here is what
        // keeps it open for reuse.
        if (!closeAfter) c.WaitClosed();
    };
}

// Each line in headers must bring its own CR LF, as Content-Length follows directly.
std::string Response(const std::string& statusLine, const std::string& headers, const std::string& body) {
    return statusLine + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

RefString TestTransfer::AskSaveFileName(const RefString& path) {
    askedSave.push_back(path.Text());
    return RefString(saveAnswer.c_str());
}

RefString TestTransfer::AskCredentials(const RefString& parameters) {
    askedCredentials.push_back(parameters.Text());
    // The question just noted gives the index: the first one takes answer 0.
    size_t i = askedCredentials.size() - 1;
    return RefString(i < credentialAnswers.size() ? credentialAnswers[i].c_str() : "");
}

void TestTransfer::ShowProgress(const char* text, int) { progress.push_back(text); }

void TestTransfer::CacheAdd(const RefString& url, const RefString& localFile, const RefString& lastModified,
                            const RefString& expires, int errorFlag, const RefString& contentType, int) {
    added.push_back({url.Text(), localFile.Text(), lastModified.Text(), expires.Text(), contentType.Text(), errorFlag});
}

// Knows a single entry, matched by its exact URL; on a miss the output arguments stay untouched.
int TestTransfer::CacheLookup(const RefString& url, RefString& localFile, RefString& lastModified,
                              RefString& expires, int& errorFlag, RefString& contentType, int) {
    if (!haveCached || cached.url != url.Text()) return 0;
    localFile = cached.file.c_str();
    lastModified = cached.lastModified.c_str();
    expires = cached.expires.c_str();
    contentType = cached.type.c_str();
    errorFlag = cached.error;
    return 1;
}

int TestTransfer::CacheRemove(const RefString&) { return 1; }

void TestTransfer::Yield() {
    ++yields;
    if (onYield) onYield();
}

bool TestTransfer::Showed(const std::string& prefix) const {
    for (const std::string& p : progress)
        if (p.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

time_t fakeNow = 1000000000;
time_t FakeClock() { return fakeNow; }

void DropConnectionPool() {
    void* data;
    while (URLTransfer::ConnectionPool.PopFront(data)) {
        // The list holds untyped pointers, and the socket is reachable only through its entry, so
        // it is deleted first.
        PooledConnection* c = static_cast<PooledConnection*>(data);
        delete c->socket;
        delete c;
    }
    URLTransfer::ClearUnreachable();
}

namespace {
void ClearShared() {
    DropConnectionPool();
    void* data;
    while (URLTransfer::CredentialList.PopFront(data)) delete static_cast<CredentialEntry*>(data);
    while (URLTransfer::CookieList.PopFront(data)) delete static_cast<CookieEntry*>(data);
}
}  // namespace

void TransferTest::SetUp() {
    SetDeliverable(kTarpa32);
    ClearShared();
    fakeNow = 1000000000;
    URLTransfer::Clock = FakeClock;
    URLTransfer::SetProxy("", "", 0, "");
    URLTransfer::CachingDisabled = 1;
    URLTransfer::SecureSocketFactory = nullptr;
    URLTransfer::PlainSocketFactory = nullptr;
    dir = testsupport::MakeTempDir("tarpa-net");
    t = std::make_unique<TestTransfer>();
    URLTransfer::CacheDirectory = dir.c_str();
}

// file receives the local name even when the request fails.
int TransferTest::Get(const std::string& host, const std::string& port, const std::string& path, RefString* file) {
    RefString local = "";
    int rc = t->Request(host.c_str(), port.c_str(), path.c_str(), local, 0, 0, 0, URLTransfer::kHttp, "");
    if (file) *file = local;
    return rc;
}

void TransferTest::TearDown() {
    // The transfer goes before the shared lists are emptied.
    t.reset();
    ClearShared();
    URLTransfer::CloseLog();
    URLTransfer::SecureSocketFactory = nullptr;
    URLTransfer::PlainSocketFactory = nullptr;
    SetDeliverable(kTarpa32);
    if (!dir.empty()) std::filesystem::remove_all(dir);
}

int PoolSize() { return URLTransfer::ConnectionPool.Count(); }

// Counts from 0 and gives null past the end; the pool still owns the entry.
PooledConnection* PoolEntry(int index) {
    PointerListNode* n = URLTransfer::ConnectionPool.head;
    for (int i = 0; n && i < index; ++i) n = n->next;
    return n ? static_cast<PooledConnection*>(n->data) : nullptr;
}

// Names come in no particular order.
std::vector<std::string> FilesIn(const std::string& d) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(d)) names.push_back(e.path().filename().string());
    return names;
}

bool SendRaw(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Samples about once a millisecond, so a shorter peak can be missed. The error codes let a file
// vanish between listing and measuring; it is then left out of the sum.
void DiskWatch::Run() {
    while (!stop) {
        long total = 0;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
            std::error_code sizeError;
            auto size = std::filesystem::file_size(e.path(), sizeError);
            if (!sizeError) total += static_cast<long>(size);
        }
        if (total > most) most = total;
        usleep(1000);
    }
}

}  // namespace nettest
