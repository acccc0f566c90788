/*
 * Gives tests their files and directories, memory figures, bounded waiting, a network of their own
 * and a lock on a shared display. Failures come back as values (an empty path, -1, false or a
 * reason in words), so the caller has to look at them. PollUntil and SetPollStep share one step
 * for the whole process, which runs between two looks at a condition. The temporary directories
 * are not removed here.
 */
#include "tests/support/TestSupport.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace testsupport {

std::string DataPath(const std::string& name) { return std::string(TARPA_SOURCE_DIR) + "/tests/data/" + name; }
std::string BuildPath(const std::string& name) { return std::string(TARPA_BINARY_DIR) + "/" + name; }

std::string MakeTempDir(const char* tag) {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/" + tag + "-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    // mkdtemp writes the chosen name over the X's, hence the writable copy with its own
    // terminator.
    if (!mkdtemp(buf.data())) return {};
    return std::string(buf.data());
}

std::string IsolateHome() {
    std::string home = MakeTempDir("tarpa-home");
    setenv("HOME", home.c_str(), 1);
    return home;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

namespace {
// A "Name: value kB" line of /proc/self/status, in bytes.
long StatusBytes(const char* name) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    const std::size_t n = std::strlen(name);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, name, n) == 0 && line[n] == ':') {
            // strtol skips the blanks and stops at the unit: "VmRSS:  2048 kB" gives 2048,
            // returned as 2097152 bytes.
            kb = std::strtol(line + n + 1, nullptr, 10);
            break;
        }
    std::fclose(f);
    return kb < 0 ? -1 : kb * 1024;
}
}  // namespace

long ResidentBytes() { return StatusBytes("VmRSS"); }
long PeakResidentBytes() { return StatusBytes("VmHWM"); }

bool ResetPeakResident() {
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f) return false;
    bool written = std::fputs("5", f) >= 0;
    // The text sits in the stdio buffer until fclose, so a refusal by the kernel shows only there.
    // Calling fclose first also closes the file when fputs failed.
    return std::fclose(f) == 0 && written;
}

std::vector<std::string> NonEmptyLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        if (!l.empty()) lines.push_back(l);
    return lines;
}

namespace {
std::function<void()>& PollStep() {
    static std::function<void()> step;
    return step;
}
}  // namespace

void SetPollStep(std::function<void()> step) { PollStep() = std::move(step); }

bool PollUntil(const std::function<bool()>& condition, int milliseconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        // One last look, since the step or a slow machine may have used up the time after the
        // condition was last tried.
        if (std::chrono::steady_clock::now() >= until) return condition();
        if (PollStep()) PollStep()();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::string PrivateNetwork() {
    // Only the calling thread moves to the new network, and threads it starts later follow, so
    // call this before starting servers. An empty result means success.
    if (unshare(CLONE_NEWNET) != 0) return std::string("no network of its own: ") + std::strerror(errno);
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &ifr) == 0;
    // Adds to the flags just read, since SIOCSIFFLAGS replaces the whole set. A new network's
    // loopback starts down.
    ifr.ifr_flags |= IFF_UP | IFF_RUNNING;
    up = up && ioctl(fd, SIOCSIFFLAGS, &ifr) == 0;
    // Built before close, which could change errno.
    std::string why = up ? "" : std::string("its loopback stays down: ") + std::strerror(errno);
    if (fd >= 0) close(fd);
    return why;
}

SharedDisplayLock::SharedDisplayLock() {
    // One lock file per display: test runs on other servers do not contend.
    const char* display = std::getenv("DISPLAY");
    // Display ":0" gives /tmp/tarpa-display-_0.lock.
    std::string name = "tarpa-display-";
    for (const char* c = display && *display ? display : "none"; *c; ++c)
        name += (std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
    fd = open(("/tmp/" + name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return;
    // Well inside the test's own time-out, however many such tests queue.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(200);
    // A blocking flock could not keep to the deadline. When time runs out, held stays false.
    while (!(held = flock(fd, LOCK_EX | LOCK_NB) == 0) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

SharedDisplayLock::~SharedDisplayLock() {
    if (fd >= 0) close(fd);  // closing the file lets the lock go
}

}  // namespace testsupport
