// A small web site on loopback whose answers a test computes from each
// request: one request per connection, each connection on its own thread,
// every request line kept in order. An empty answer keeps the connection
// silent until the client goes (or the site is stopped).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Listens on a loopback port of the kernel's choosing and answers HTTP requests through a
// callback, so a test can serve pages and then check what was asked for. The constructor starts an
// acceptor thread, which hands each connection to a worker that reads the request, records its
// first line, calls the callback and sends the result. Workers and the test share the recorded
// lines under one mutex. Stop raises a flag that the waiting loops poll, then joins the threads.
class LoopbackSite {
public:
    // The whole request (head and body) in, the whole response out.
    using Answer = std::function<std::string(const std::string& request)>;

    explicit LoopbackSite(Answer answer) : answer(std::move(answer)) {
        listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 makes the kernel pick a free port; getsockname below reads back which one.
        a.sin_port = 0;
        ::bind(listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listenFd, 64);
        socklen_t len = sizeof a;
        ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        // Started last, because the thread uses listenFd at once.
        acceptor = std::thread([this] { Accept(); });
    }
    ~LoopbackSite() { Stop(); }
    // The threads hold this pointer, so the object must stay where it was built.
    LoopbackSite(const LoopbackSite&) = delete;
    LoopbackSite& operator=(const LoopbackSite&) = delete;

    void Stop() {
        // Later calls return here, so a test may call Stop itself before the destructor does.
        if (stopping.exchange(true)) return;
        // Once the acceptor has ended, no worker can be added behind the swap below.
        acceptor.join();
        std::vector<std::thread> all;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Joining happens outside the lock, since a worker still needs the mutex to record its
            // line.
            all.swap(workers);
        }
        for (std::thread& t : all) t.join();
        ::close(listenFd);
    }

    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port); }
    // The request lines ("GET /x HTTP/1.1"), in the order they came.
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }
    int Count(const std::string& requestLineStart) {
        int n = 0;
        // Matches by prefix: "GET /a" also counts "GET /ab", while "GET /a " with the space does
        // not.
        for (const std::string& l : Lines())
            if (l.compare(0, requestLineStart.size(), requestLineStart) == 0) ++n;
        return n;
    }
    int Total() { return static_cast<int>(Lines().size()); }

    static std::string Html(const std::string& body, const std::string& extraHeaders = "") {
        return Response("200 OK", "Content-Type: text/html\r\n" + extraHeaders, body);
    }
    // Each header passed in must end with CR LF, because Content-Length is appended straight
    // after.
    static std::string Response(const std::string& status, const std::string& headers, const std::string& body) {
        return "HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

    int port = 0;

private:
    void Accept() {
        while (!stopping) {
            pollfd p{listenFd, POLLIN, 0};
            // The 50 ms timeout lets the loop notice stopping when no client connects.
            if (::poll(&p, 1, 50) <= 0) continue;
            int fd = ::accept(listenFd, nullptr, nullptr);
            if (fd < 0) continue;
            std::lock_guard<std::mutex> lock(mutex);
            workers.emplace_back([this, fd] { Serve(fd); });
        }
    }

    // Waits for bytes up to a bound; false when the site stops, the client
    // went or nothing came.
    bool Readable(int fd) {
        // At most 200 polls of 50 ms, about ten seconds for each call.
        for (int waited = 0; waited < 10000 && !stopping; waited += 50) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) return true;
        }
        return false;
    }

    void Serve(int fd) {
        std::string request;
        char buffer[4096];
        size_t headEnd = std::string::npos;
        while (headEnd == std::string::npos && Readable(fd)) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<size_t>(n));
            headEnd = request.find("\r\n\r\n");
        }
        // A request whose head never completed is neither recorded nor answered.
        if (headEnd == std::string::npos) {
            ::close(fd);
            return;
        }
        size_t length = 0;
        size_t cl = request.find("Content-Length:");
        // 15 is the length of "Content-Length:"; strtoul skips the space after it.
        if (cl != std::string::npos && cl < headEnd) length = std::strtoul(request.c_str() + cl + 15, nullptr, 10);
        // Body bytes that came with the head already count: with headEnd 100 and length 12,
        // reading stops at 116 bytes.
        while (request.size() < headEnd + 4 + length && Readable(fd)) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<size_t>(n));
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(request.substr(0, request.find("\r\n")));
        }
        // Runs on the worker's thread, possibly alongside others, so state the callback shares
        // needs its own guard. The mutex is free by now, so the callback may call Lines or Count
        // and will find its own request there.
        std::string response = answer(request);
        if (response.empty()) {
            // Silent: until the client closes.
            while (Readable(fd))
                if (::recv(fd, buffer, sizeof buffer, 0) <= 0) break;
        } else {
            size_t sent = 0;
            while (sent < response.size()) {
                // send may take only part of the data, and MSG_NOSIGNAL turns a departed client
                // into an error instead of a SIGPIPE.
                ssize_t n = ::send(fd, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
        }
        ::close(fd);
    }

    Answer answer;
    int listenFd = -1;
    std::thread acceptor;
    std::vector<std::thread> workers;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::vector<std::string> lines;
};
