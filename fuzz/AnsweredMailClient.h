// A mail client whose server says exactly the fuzz input: the connection
// goes to a loopback listener whose side writes the whole input at once and
// then closes its half, so the client's own socket reads parse every byte
// and every wait ends at the closed connection instead of a time-out.
#pragma once

#include "fuzz/LoopbackListener.h"
#include "net/WaitLimit.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace mailfuzz {

// Larger inputs might not fit the loopback buffers before anyone reads.
constexpr std::size_t kMaxAnswer = 60000;

// One listener for the whole run.
inline int Listener(std::string* port) {
    static std::string listenPort;
    static const int fd = ListenOnLoopback(&listenPort);
    *port = listenPort;
    return fd;
}

template <class Client>
class AnsweredMailClient : public Client {
public:
    template <class... Args>
    AnsweredMailClient(const std::uint8_t* data, std::size_t size, Args... args)
        : Client(args...), answer(reinterpret_cast<const char*>(data), size) {}
    ~AnsweredMailClient() override {
        if (served >= 0) close(served);
    }

    int ConnectWithin(const char* host, const char*, WaitLimit& limit) override {
        std::string port;
        int listener = Listener(&port);
        int rc = Client::ConnectWithin(host, port.c_str(), limit);
        if (rc < 0) return rc;
        served = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (served < 0) return rc;
        int room = 4 * static_cast<int>(kMaxAnswer);
        setsockopt(served, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
        send(served, answer.data(), answer.size(), MSG_NOSIGNAL);
        shutdown(served, SHUT_WR);
        return rc;
    }

private:
    std::string answer;
    int served = -1;
};

}  // namespace mailfuzz
