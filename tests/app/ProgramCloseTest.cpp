// tarpa32 closed while its window waits for a server that is slow to answer:
// the window goes at once and the program ends once the wait has, with no
// further event to wake it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <string>

#include "tests/app/ProgramWindows.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(ProgramClose, ClosingTheWindowDuringASlowFetchEndsTheProgram) {
    std::atomic<bool> asked{false};
    nettest::ScriptedServer slow({[&asked](nettest::ServerConnection& c) {
        if (c.ReadRequest().empty()) return;
        c.Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n<P>the start");
        asked = true;
        c.WaitClosed();
    }});
    std::string home = testsupport::MakeTempDir("home"), work = testsupport::MakeTempDir("work");
    pid_t pid = StartProgram("tarpa32", home, work, "http://127.0.0.1:" + slow.Port() + "/slow.html");
    ProgramWindow w;
    ASSERT_TRUE(testsupport::PollUntil([&] {
        w = FindProgramWindow(pid);
        return w.id != 0 && asked;
    }));
    // One close only: a second would itself wake the program.
    ASSERT_TRUE(CloseProgramWindow(w.id));
    int status = -1;
    bool ended = testsupport::PollUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(ended) << "the program stayed without a window";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    slow.Stop();
}

}  // namespace
