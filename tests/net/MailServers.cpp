/*
 * Runs real mail servers as child processes for the mail tests: Dovecot, which hands out given
 * messages over POP3, and a Python sink, which stores the mail sent to it as files. Both
 * constructors take a new directory and a free port, spawn the server and wait until it listens.
 * They try up to five times, since another process can take the port before the server binds it. A
 * pid above zero means a running server, and the destructors stop it before they remove its
 * directory. The helpers run a program to its end and use one to take a message apart into its
 * MIME parts.
 */
#include "tests/net/MailServers.h"

#include "tests/net/NginxServer.h"
#include "tests/support/TestSupport.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mailtest {

namespace fs = std::filesystem;

namespace {
// Starts a server in the background with its output in log; the child dies
// with the test, even when the test itself is killed.
int Spawn(const std::vector<std::string>& args, const std::string& log) {
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        int in = open("/dev/null", O_RDONLY);
        if (in >= 0) dup2(in, 0);
        // The pointers lead into args, which outlives the exec, and the list has to end with a
        // null pointer. execv does not search PATH, so the first argument must be a full path.
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if the exec failed. _exit skips the exit handlers and buffered output that
        // the child copied from the test, and AwaitStart then sees the child end.
        _exit(127);
    }
    return child;
}

// Up to a minute until ready() holds, unless the server gives up first: a
// loaded machine can take many seconds to start an interpreter.
template <class Ready>
bool AwaitStart(int& pid, Ready ready) {
    bool gone = false;
    bool started = testsupport::PollUntil(
        [&] {
            int status;
            // This also reaps the child. Its number may then be given to another process, so pid
            // is set to -1 below and Stop will not signal a stranger.
            if (waitpid(pid, &status, WNOHANG) == pid) gone = true;
            return gone || ready();
        },
        60000);
    if (gone) pid = -1;
    // After a timeout pid keeps its value, because the server is still running and the caller has
    // to stop it.
    return started && !gone;
}

// Asks with SIGTERM, waits up to 5 seconds, then kills. Each way out reaps the child and sets pid
// to -1, so a second call does nothing.
void Stop(int& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status;
    if (testsupport::PollUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 5000)) {
        pid = -1;
        return;
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    pid = -1;
}

void ChownTree(const std::string& root, uid_t uid, gid_t gid) {
    // The iterator below visits only what lies inside root, so root itself is changed first.
    if (chown(root.c_str(), uid, gid) != 0) return;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (chown(e.path().c_str(), uid, gid) != 0) return;
}
}  // namespace

// Waits for the program and returns its exit code, 127 if it could not be started, or -1 if the
// fork failed or a signal ended it. Unlike Spawn it searches PATH.
int RunProgram(const std::vector<std::string>& args) {
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string BodyOf(const std::string& message) {
    size_t at = message.find("\r\n\r\n");
    // The body starts after the first blank line: in "A: b\r\n\r\nhi" that is found at 4, so the
    // body starts at 8. A message without a blank line gives an empty string.
    return at == std::string::npos ? "" : message.substr(at + 4);
}

// A Python script does the parsing, so the result does not depend on the code under test. It
// writes one .bin file for each part and a list with a line for each. If the script fails, the
// result is empty.
std::vector<Part> MimeParts(const std::string& message) {
    std::string tmp = testsupport::MakeTempDir("tarpa-mime");
    testsupport::WriteFile(tmp + "/mail.eml", message);
    std::vector<Part> parts;
    if (RunProgram({"/usr/bin/python3", std::string(TARPA_SOURCE_DIR) + "/tests/net/mime_parts.py", tmp + "/mail.eml",
                    tmp}) == 0) {
        std::string list = testsupport::ReadFile(tmp + "/parts");
        for (size_t at = 0; at < list.size();) {
            size_t end = list.find('\n', at);
            std::string line = list.substr(at, end - at);
            at = end + 1;
            std::vector<std::string> f;
            // Splits at tabs and keeps empty fields, so "1\ta\t\t" still gives four. The first
            // field names the .bin file that holds the content.
            for (size_t s = 0;;) {
                size_t t = line.find('\t', s);
                f.push_back(line.substr(s, t == std::string::npos ? std::string::npos : t - s));
                if (t == std::string::npos) break;
                s = t + 1;
            }
            if (f.size() == 4) parts.push_back({f[1], f[2], f[3], testsupport::ReadFile(tmp + "/" + f[0] + ".bin")});
        }
    }
    fs::remove_all(tmp);
    return parts;
}

Dovecot::Dovecot(const std::string& user, const std::string& password, const std::vector<std::string>& messages) {
    for (int attempt = 0; attempt < 5 && pid <= 0; ++attempt) {
        // Only the directory of an earlier attempt is removed. That of the last one stays even
        // after a failure, so Log() can still tell why.
        if (!dir.empty()) fs::remove_all(dir);
        if (!Start(user, password, messages)) Stop(pid);
    }
}

bool Dovecot::Start(const std::string& user, const std::string& password, const std::vector<std::string>& messages) {
    dir = testsupport::MakeTempDir("tarpa-dovecot");
    // The login and auth processes run as dovecot's own users: they must
    // be able to pass through the directory.
    chmod(dir.c_str(), 0711);
    port = nettest::FreePort();
    std::string home = dir + "/home/" + user;
    for (const char* sub : {"/run", "/state"}) fs::create_directories(dir + sub);
    // A Maildir consists of these three directories. The messages go into cur, where mail already
    // seen by a client is kept.
    for (const char* sub : {"/Maildir/cur", "/Maildir/new", "/Maildir/tmp"}) fs::create_directories(home + sub);
    // Names in time order, so the mailbox keeps the order given.
    for (size_t i = 0; i < messages.size(); ++i)
        testsupport::WriteFile(home + "/Maildir/cur/" + std::to_string(1000000000 + i) + ".M" + std::to_string(i) +
                                   "P1.tarpa:2,S",
                               messages[i]);
    testsupport::WriteFile(dir + "/passwd", user + ":{PLAIN}" + password + "::::::\n");
    // The auth process runs as another user and has to read this file.
    chmod((dir + "/passwd").c_str(), 0644);

    uid_t uid = getuid();
    gid_t gid = getgid();
    std::string processUsers;
    if (geteuid() == 0) {
        // Dovecot never serves mail as root: the mailbox belongs to its user.
        const passwd* pw = getpwnam("dovecot");
        if (!pw) return false;
        uid = pw->pw_uid;
        gid = pw->pw_gid;
        ChownTree(dir + "/home", uid, gid);
    } else {
        // Without root Dovecot cannot switch to its own users, so its internal and login processes
        // are told to run as the current one.
        const passwd* pw = getpwuid(uid);
        if (!pw) return false;
        processUsers = std::string("default_internal_user = ") + pw->pw_name + "\ndefault_login_user = " +
                       pw->pw_name + "\n";
    }
    // The %u in the home path becomes the login name, so it leads to the directory made above for
    // user. Both it and the password file lie under dir, which keeps the system's own mail setup
    // out of the test.
    std::string conf = "base_dir = " + dir + "/run\nstate_dir = " + dir + "/state\nlog_path = " + dir +
                       "/dovecot.log\nprotocols = pop3\nlisten = 127.0.0.1\nssl = no\n"
                       // Plain-text login is for this loopback listener only.
                       "disable_plaintext_auth = no\nauth_mechanisms = plain\nauth_failure_delay = 0\n"
                       "first_valid_uid = 1\n" +
                       processUsers +
                       "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u " + dir +
                       "/passwd\n}\nuserdb {\n  driver = static\n  args = uid=" + std::to_string(uid) +
                       " gid=" + std::to_string(gid) + " home=" + dir +
                       "/home/%u\n}\nmail_location = maildir:~/Maildir\n"
                       "service pop3-login {\n  inet_listener pop3 {\n    address = 127.0.0.1\n    port = " +
                       std::to_string(port) + "\n  }\n}\nservice anvil {\n  chroot =\n}\n";
    testsupport::WriteFile(dir + "/dovecot.conf", conf);
    // With -F the server stays in the foreground, so pid is the server itself and Stop reaches it.
    pid = Spawn({"/usr/sbin/dovecot", "-F", "-c", dir + "/dovecot.conf"}, dir + "/stderr.log");
    if (pid <= 0) return false;
    return AwaitStart(pid, [this] { return nettest::Listening(port); });
}

Dovecot::~Dovecot() {
    Stop(pid);
    if (!dir.empty()) fs::remove_all(dir);
}

std::string Dovecot::Log() const {
    // The second file holds what Spawn caught from the standard output and error, such as
    // complaints made before the log was opened.
    return testsupport::ReadFile(dir + "/dovecot.log") + testsupport::ReadFile(dir + "/stderr.log");
}

SmtpSink::SmtpSink() {
    for (int attempt = 0; attempt < 5 && pid <= 0; ++attempt) {
        if (!dir.empty()) fs::remove_all(dir);
        dir = testsupport::MakeTempDir("tarpa-smtp");
        port = nettest::FreePort();
        fs::create_directories(dir + "/mail");
        // Debian's own interpreter: that is where python3-aiosmtpd lives.
        pid = Spawn({"/usr/bin/python3", std::string(TARPA_SOURCE_DIR) + "/tests/net/smtp_sink.py",
                     std::to_string(port), dir + "/mail"},
                    dir + "/sink.log");
        // The ready file and the listening port must both be there: another process might be
        // listening on the port.
        if (pid > 0 && !AwaitStart(pid, [this] { return fs::exists(dir + "/mail/ready") && nettest::Listening(port); }))
            Stop(pid);
    }
}

SmtpSink::~SmtpSink() {
    Stop(pid);
    if (!dir.empty()) fs::remove_all(dir);
}

std::vector<std::string> SmtpSink::Messages() const {
    std::vector<std::string> out;
    // The files are numbered from 0001 without gaps, so the first missing number ends the list.
    for (int i = 1;; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/mail/%04d.eml", i);
        if (!fs::exists(dir + name)) break;
        out.push_back(testsupport::ReadFile(dir + name));
    }
    return out;
}

std::string SmtpSink::Envelope(size_t i) const {
    char name[32];
    // Here i counts from 0 like the result of Messages(), while the files count from 1:
    // Envelope(0) reads 0001.env, which belongs to the first message.
    std::snprintf(name, sizeof name, "/mail/%04zu.env", i + 1);
    return testsupport::ReadFile(dir + name);
}

// Gives up after a minute and returns false. More messages than asked for also count as success.
bool SmtpSink::WaitFor(size_t count) const {
    return testsupport::PollUntil([&] { return Messages().size() >= count; }, 60000);
}

}  // namespace mailtest
