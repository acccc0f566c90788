// Test servers and a transfer subclass for the network tests.
#pragma once

#include "net/URLTransfer.h"
#include "tests/net/NginxServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

// One accepted connection of a ScriptedServer, seen from the server side.
class ServerConnection {
public:
    explicit ServerConnection(int fd) : fd(fd) {}
    // The next request: head up to the empty line, plus a Content-Length body.
    // "" when the client closed or nothing came within 10 seconds.
    std::string ReadRequest();
    void Send(const std::string& bytes);
    void Close();
    // True when the client closed (read gives 0) within 10 seconds.
    bool WaitClosed();
    int fd;

private:
    std::string pending;
};

// Listens on a free loopback port and hands each accepted connection to the
// next handler, in order, on its own thread.
class ScriptedServer {
public:
    using Handler = std::function<void(ServerConnection&)>;
    // fixedPort 0: a free port.
    explicit ScriptedServer(std::vector<Handler> handlers, int fixedPort = 0);
    ~ScriptedServer();

    int port = 0;
    std::string Port() const { return std::to_string(port); }
    int Accepted() const { return accepted.load(); }
    // Connections whose handler has ended and which the server has closed.
    int Closed() const { return closed.load(); }
    // Every request read through ServerConnection::ReadRequest, in order.
    std::vector<std::string> Requests();
    void Record(const std::string& request);
    // Waits until every handler has run.
    void Finish();
    // Ends the handlers that still wait, and those never reached.
    void Stop();

private:
    void Run();
    int listenFd = -1;
    std::vector<Handler> handlers;
    std::thread thread;
    std::atomic<int> accepted{0};
    std::atomic<int> closed{0};
    std::atomic<bool> stopping{false};
    std::vector<int> active;  // open connections, -1 once closed
    std::mutex mutex;
    std::vector<std::string> requests;
};

// Reads one request, records it, sends the answer and keeps the connection.
ScriptedServer::Handler Answer(ScriptedServer& server, const std::string& response);
// The same for several requests in a row on one connection.
ScriptedServer::Handler AnswerAll(ScriptedServer& server, std::vector<std::string> responses, bool closeAfter = false);

// A response with a Content-Length for body.
std::string Response(const std::string& statusLine, const std::string& headers, const std::string& body);

// Overrides every hook; records what the transfer asked and said.
class TestTransfer : public URLTransfer {
public:
    RefString AskSaveFileName(const RefString& path) override;
    RefString AskCredentials(const RefString& parameters) override;
    void ShowProgress(const char* text, int value) override;
    void CacheAdd(const RefString& url, const RefString& localFile, const RefString& lastModified,
                  const RefString& expires, int errorFlag, const RefString& contentType, int headFlag) override;
    int CacheLookup(const RefString& url, RefString& localFile, RefString& lastModified, RefString& expires,
                    int& errorFlag, RefString& contentType, int headFlag) override;
    int CacheRemove(const RefString& url) override;
    void Yield() override;

    std::vector<std::string> progress;
    std::vector<std::string> askedSave;
    std::vector<std::string> askedCredentials;
    std::vector<std::string> credentialAnswers;  // taken in order; "" when used up
    std::string saveAnswer;
    struct Added {
        std::string url, file, lastModified, expires, type;
        int error;
    };
    std::vector<Added> added;
    bool haveCached = false;
    Added cached;
    int yields = 0;
    std::function<void()> onYield;

    bool Showed(const std::string& prefix) const;
};

// A seconds clock the test moves by hand.
extern time_t fakeNow;
time_t FakeClock();

// Resets every process-wide piece of the transfer, with a private cache
// directory and the fake clock.
class TransferTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A plain GET of path from the host and port, into a temporary file.
    int Get(const std::string& host, const std::string& port, const std::string& path, RefString* file = nullptr);
    std::string dir;
    std::unique_ptr<TestTransfer> t;
};

int PoolSize();
PooledConnection* PoolEntry(int index);
// Closes the pooled connections and forgets the hosts found unreachable: what
// the transfer keeps between one test's requests and the next's.
void DropConnectionPool();
// Files left in a directory.
std::vector<std::string> FilesIn(const std::string& dir);

// Sends all of bytes on a raw socket; false once the peer has gone.
bool SendRaw(int fd, const std::string& bytes);

// The most bytes the files of a directory held at once while it ran.
class DiskWatch {
public:
    explicit DiskWatch(const std::string& d) : dir(d), thread([this] { Run(); }) {}
    ~DiskWatch() { End(); }
    long End() {
        stop = true;
        if (thread.joinable()) thread.join();
        return most;
    }

private:
    void Run();
    std::string dir;
    std::atomic<bool> stop{false};
    std::atomic<long> most{0};
    std::thread thread;
};

}  // namespace nettest
