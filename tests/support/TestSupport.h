// Small helpers shared by every test binary.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace testsupport {
// Absolute path of a file below the source tree's tests/data.
std::string DataPath(const std::string& name);
// Absolute path of a file below the build tree (programs, generated files).
std::string BuildPath(const std::string& name);
// A fresh private directory that lives until the process ends.
std::string MakeTempDir(const char* tag = "tarpa");
// Points HOME at a fresh directory, so profile reads and writes are isolated.
std::string IsolateHome();
bool WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
// The process's resident size now and the most it has been since the last
// reset (or since it started), in bytes; -1 when the system cannot tell.
long ResidentBytes();
long PeakResidentBytes();
// Starts the peak over from the resident size now; false when not possible.
bool ResetPeakResident();
// Looks at the condition until it holds, for at most the given time (ample
// for a loaded machine running the sanitizers; it only guards against what
// never comes). Between looks the process's event loop runs when the binary
// has one (see SetPollStep), else the thread pauses a little. False when the
// condition never held: the caller fails saying what it waited for.
bool PollUntil(const std::function<bool()>& condition, int milliseconds = 30000);
// What PollUntil does between looks besides a short pause; the GUI test
// binaries run their event loop there.
void SetPollStep(std::function<void()> step);

// Moves this process (the calling thread, and every process and socket it
// makes from now on) into a network of its own with only its loopback, up:
// a server there can take a fixed port (443, say) that a test running
// beside it wants too. Empty when done, else why it cannot be (not root).
std::string PrivateNetwork();

// The lines of text that are not empty (a server's log, say).
std::vector<std::string> NonEmptyLines(const std::string& text);

// Held by a test that uses what every process on the X display shares: the
// keyboard focus (typed keys go to whichever window has it, and a raised
// window takes it), popup menus (which grab the keyboard) and the clipboard.
// The tests run as parallel processes on one server, so two such tests at
// once would type into, or copy over, each other. Waits for the other holder
// for a bounded time; Held() says whether it got the display.
class SharedDisplayLock {
public:
    SharedDisplayLock();
    ~SharedDisplayLock();
    SharedDisplayLock(const SharedDisplayLock&) = delete;
    SharedDisplayLock& operator=(const SharedDisplayLock&) = delete;
    bool Held() const { return held; }

private:
    int fd = -1;
    bool held = false;
};
}  // namespace testsupport
