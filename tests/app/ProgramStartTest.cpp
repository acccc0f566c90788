// The four programs started as the user starts them, with an empty HOME.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/Profile.h"
#include "tests/app/ProgramWindows.h"
#include "tests/support/TestSupport.h"

namespace {

pid_t Start(const std::string& program, const std::string& home, const std::string& workDir,
            const std::string& argument) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    setenv("HOME", home.c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    // The font library of the toolkit keeps its caches to the end: under the
    // sanitizers that would count as a failed exit.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    if (chdir(workDir.c_str()) != 0) _exit(126);
    std::string path = testsupport::BuildPath(program);
    if (argument.empty()) execl(path.c_str(), path.c_str(), (char*)nullptr);
    else execl(path.c_str(), path.c_str(), argument.c_str(), (char*)nullptr);
    _exit(127);
}

// Polls for something another process does; the deadline only guards
// against a program that never gets there.
template <class F>
bool Eventually(F condition) {
    for (int i = 0; i < 600; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::string ProfileValue(const std::string& home, const char* key) {
    std::string text = testsupport::ReadFile(home + "/.TARPA");
    std::string needle = std::string("\n") + key + "=";
    size_t at = ("\n" + text).find(needle);
    if (at == std::string::npos) return "<absent>";
    size_t start = at + needle.size() - 1;
    size_t end = text.find('\n', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

TEST(ProgramStart, EachProgramStartsFromAnEmptyHomeAndWithAPage) {
    const char* programs[] = {"tarpa32", "tarpa32ssl", "TARPA16S", "tarpaview16"};
    for (const char* program : programs) {
        for (bool withPage : {false, true}) {
            std::string home = testsupport::MakeTempDir("home");
            std::string work = testsupport::MakeTempDir("pages");
            ASSERT_TRUE(testsupport::WriteFile(work + "/page.html",
                                               "<TITLE>A local page</TITLE><H1>Hello</H1><P>from a file"));
            pid_t pid = Start(program, home, work, withPage ? "page.html" : "");
            ASSERT_GT(pid, 0);
            ProgramWindow w;
            bool shown = Eventually([&] {
                w = FindProgramWindow(pid);
                return w.id != 0 && (!withPage || w.title.find("A local page") != std::string::npos);
            });
            EXPECT_TRUE(shown) << program << " title '" << w.title << "'";
            EXPECT_EQ(w.x, 100) << program;
            EXPECT_EQ(w.y, 100) << program;
            EXPECT_EQ(w.width, 600) << program;
            EXPECT_EQ(w.height, 500) << program;
            // The first view wrote the font defaults at start-up.
            EXPECT_EQ(ProfileValue(home, "N0"), "12") << program;
            EXPECT_EQ(ProfileValue(home, "Family"), "wxDEFAULT") << program;
            EXPECT_EQ(ProfileValue(home, "MaxRequests"),
                      std::string(program) == "tarpa32" ? "4" : "<absent>")
                << program;
            // A close that comes before the toolkit listens for it is lost,
            // so it is repeated now and then, as an impatient user would.
            int status = -1, polls = 0;
            bool ended = Eventually([&] {
                if (polls++ % 20 == 0) CloseProgramWindow(w.id);
                return waitpid(pid, &status, WNOHANG) == pid;
            });
            if (!ended) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
            EXPECT_TRUE(ended) << program << " did not end when its window closed";
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program << " status " << status;
            // Closing the window wrote its geometry.
            EXPECT_EQ(ProfileValue(home, "Left"), "100") << program;
            EXPECT_EQ(ProfileValue(home, "Top"), "100") << program;
            EXPECT_EQ(ProfileValue(home, "Width"), "600") << program;
            EXPECT_EQ(ProfileValue(home, "Height"), "500") << program;
        }
    }
}
