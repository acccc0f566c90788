// Pages from Debian's lighttpd, a server that holds requests to the letter
// of HTTP: a head whose lines do not end in CR LF gets 400 Bad Request.
#include "tests/net/NetTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

using namespace nettest;

namespace {

// A private lighttpd on a free loopback port, with its own directory that
// goes with it.
class Lighttpd {
public:
    Lighttpd() {
        prefix = testsupport::MakeTempDir("tarpa-lighttpd");
        std::filesystem::create_directories(prefix + "/html");
        port = FreePort();
        testsupport::WriteFile(prefix + "/lighttpd.conf",
                               "server.document-root = \"" + prefix + "/html\"\n"
                               "server.bind = \"127.0.0.1\"\nserver.port = " + std::to_string(port) +
                               "\nserver.errorlog = \"" + prefix + "/error.log\"\n"
                               "mimetype.assign = (\".html\" => \"text/html\")\n");
        pid_t child = fork();
        if (child < 0) return;
        if (child == 0) {
            // Dies with the test, even when the test itself is killed.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            execl("/usr/sbin/lighttpd", "lighttpd", "-D", "-f", (prefix + "/lighttpd.conf").c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        pid = child;
        bool gone = false;
        testsupport::PollUntil(
            [&] {
                int status;
                if (waitpid(pid, &status, WNOHANG) == pid) gone = true;
                return gone || Listening(port);
            },
            60000);
        if (gone) pid = -1;
    }
    ~Lighttpd() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status;
            waitpid(pid, &status, 0);
        }
        std::filesystem::remove_all(prefix);
    }
    bool Started() const { return pid > 0 && Listening(port); }
    std::string Root() const { return prefix + "/html"; }
    int port = 0;

private:
    std::string prefix;
    pid_t pid = -1;
};

}  // namespace

TEST_F(TransferTest, LighttpdServesPagesOnAKeptConnection) {
    Lighttpd server;
    ASSERT_TRUE(server.Started());
    ASSERT_TRUE(testsupport::WriteFile(server.Root() + "/a.html", "<P>first"));
    ASSERT_TRUE(testsupport::WriteFile(server.Root() + "/b.html", "<P>second"));
    const std::string port = std::to_string(server.port);
    const int connectionsBefore = URLTransfer::ConnectionCount;
    RefString file;
    ASSERT_EQ(Get("127.0.0.1", port, "a.html", &file), 1);
    EXPECT_EQ(t->statusCode, 200);
    EXPECT_EQ(testsupport::ReadFile(file.Text()), "<P>first");
    EXPECT_EQ(PoolSize(), 1);
    ASSERT_EQ(Get("127.0.0.1", port, "b.html", &file), 1);
    EXPECT_EQ(t->statusCode, 200);
    EXPECT_EQ(testsupport::ReadFile(file.Text()), "<P>second");
    EXPECT_EQ(URLTransfer::ConnectionCount - connectionsBefore, 1);
}
