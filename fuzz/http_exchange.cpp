// Whole exchanges with a server whose answer is the fuzz input: the
// transaction must end, and leave no file but the one it returns.
#include "base/Deliverable.h"
#include "fuzz/LoopbackListener.h"
#include "fuzz/PrivateDirectory.h"
#include "net/ClientSocket.h"
#include "net/URLTransfer.h"
#include "net/WaitLimit.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {
int listener = -1;
std::string listenPort;
std::string answer;
std::vector<int> served;
std::string directory;

void Listen() {
    listener = ListenOnLoopback(&listenPort);
    directory = fuzzdir::MakePrivateDirectory();
    if (directory.empty()) abort();
}

// Connects to the listener and has the server side answer at once: the
// answer fits the socket's buffers, so nothing here waits for a reader.
class AnsweredSocket : public ClientSocket {
public:
    AnsweredSocket() : ClientSocket(0, '\n') {}
    int ConnectWithin(const char* host, const char*, WaitLimit& limit) override {
        int rc = ClientSocket::ConnectWithin(host, listenPort.c_str(), limit);
        if (rc < 0) return rc;
        int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return rc;
        send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        shutdown(fd, SHUT_WR);
        served.push_back(fd);
        return rc;
    }
};
ClientSocket* MakeAnswered() { return new AnsweredSocket; }

std::vector<std::string> Files() {
    std::vector<std::string> names;
    if (DIR* d = opendir(directory.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(directory + "/" + e->d_name);
        closedir(d);
    }
    return names;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 60000) return 0;
    if (listener < 0) Listen();
    const uint8_t flags = data[0];
    answer.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    SetDeliverable(flags & 1 ? kTarpa16S : kTarpa32);
    URLTransfer::PlainSocketFactory = MakeAnswered;
    {
        URLTransfer t;
        // The first transfer of the process resets the directory, so it is set once one exists.
        URLTransfer::CacheDirectory = directory.c_str();
        t.acceptCookies = (flags & 2) != 0;
        RefString file = "";
        int rc = t.Request("127.0.0.1", "8080", "page", file, (flags & 4) != 0, (flags & 8) != 0, (flags & 16) != 0,
                           URLTransfer::kHttp, "a=1");
        // A failure keeps the body only of an error answer, and says where.
        for (const std::string& name : Files())
            if (name != file.Text()) __builtin_trap();
        if (rc && file.IsEmpty()) __builtin_trap();
        for (const std::string& name : Files()) unlink(name.c_str());
    }  // the last transfer closes the pool
    for (int fd : served) close(fd);
    served.clear();
    void* entry;
    while (URLTransfer::CookieList.PopFront(entry)) delete static_cast<CookieEntry*>(entry);
    while (URLTransfer::CredentialList.PopFront(entry)) delete static_cast<CredentialEntry*>(entry);
    URLTransfer::ClearUnreachable();
    return 0;
}
