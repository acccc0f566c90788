/*
 * Runs a throwaway nginx as a child process for as long as one object lives, and offers small
 * loopback socket helpers that tests can also use alone. A constructor repeats Start, which writes
 * a configuration under a fresh prefix directory, forks the server and polls until its ports
 * accept connections. The field pid carries the outcome: above 0 there is a running child to stop,
 * otherwise not. The log readers open files under the prefix, so take what they return before the
 * object goes, because the destructor ends the child and then removes the directory.
 */
#include "tests/net/NginxServer.h"

#include "tests/support/TestSupport.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nettest {

int FreePort() {
    // The port stays bound, without listening, for the life of the process:
    // the system hands it to no other socket that asks for a free port (a
    // test running beside this one), while the server it is meant for, which
    // binds with SO_REUSEADDR as every server here does, can still take it.
    // Nothing listens there until that server does.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    // Must come before bind, and on this socket as well as on the server's: Linux lets two sockets
    // bind the same address when both have the option set and neither is listening yet.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port is still 0, which asks the system to choose the port; getsockname below writes the
    // choice back into sa.
    bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    return ntohs(sa.sin_port);
}

std::string Knock(int port, const std::string& path) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(static_cast<uint16_t>(port));
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
        // HTTP/1.0 without keep-alive makes the server close after its answer, so the end of the
        // stream marks the end of the answer and no length has to be parsed.
        std::string request = "GET /" + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            // Ten seconds for each recv, not for the whole answer. When it runs out recv gives -1,
            // the loop ends, and the caller gets what had come by then.
            timeval limit{10, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            char buf[4096];
            for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, static_cast<size_t>(n));
        }
    }
    close(fd);
    return answer;
}

// A port that FreePort holds refuses the connection, since nothing listens on it, so this turns
// true only once the server is up. No request is sent, so a probe leaves no line in the access
// log, whose lines the tests count.
bool Listening(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    close(fd);
    return ok;
}

Nginx::Nginx(bool withProxy) {
    // pid starts at -1, so Start runs at least once, and a positive pid ends the loop. The
    // directory of a failed attempt goes before Start overwrites prefix; that of the last attempt
    // is left for the destructor.
    for (int attempt = 0; attempt < 5 && pid <= 0; ++attempt) {
        if (!prefix.empty()) std::filesystem::remove_all(prefix);
        if (!Start(withProxy, nullptr)) pid = -1;
    }
}

Nginx::Nginx(const TlsSite& tls) {
    for (int attempt = 0; attempt < 5 && pid <= 0; ++attempt) {
        if (!prefix.empty()) std::filesystem::remove_all(prefix);
        if (!Start(false, &tls)) pid = -1;
    }
}

bool Nginx::Start(bool withProxy, const TlsSite* tls) {
    prefix = testsupport::MakeTempDir("tarpa-nginx");
    // A port fixed in the TlsSite is the same on every attempt; otherwise each attempt takes a new
    // one.
    port = tls && tls->port ? tls->port : FreePort();
    proxyPort = withProxy ? FreePort() : 0;
    // Knock speaks plain http, so a TLS site needs a second listener for it.
    markPort = tls ? FreePort() : port;
    std::filesystem::create_directories(prefix + "/html");
    std::filesystem::create_directories(prefix + "/tmp");
    std::string p = prefix;
    // Without daemon and master process the forked child itself serves, so pid is the process to
    // signal and to wait for. An access_log inside a location replaces those of its server:
    // requests under /session/ show up in session.log but not in access.log or host.log.
    std::string conf = "daemon off;\nmaster_process off;\nworker_processes 1;\npid " + p +
                       "/nginx.pid;\nerror_log " + p +
                       "/error.log warn;\nevents { worker_connections 256; }\nhttp {\n"
                       "  log_format conn '$connection $connection_requests \"$request\" $status';\n"
                       "  log_format cookie '$status \"$http_cookie\"';\n"
                       "  log_format host '$http_host \"$request\" $status';\n"
                       "  client_body_temp_path " + p + "/tmp/body;\n  proxy_temp_path " + p + "/tmp/proxy;\n"
                       "  fastcgi_temp_path " + p + "/tmp/fcgi;\n  uwsgi_temp_path " + p + "/tmp/uwsgi;\n"
                       "  scgi_temp_path " + p + "/tmp/scgi;\n"
                       "  types { text/html html; text/plain txt; image/gif gif; image/png png; image/jpeg jpg; application/zip zip; }\n"
                       "  default_type application/octet-stream;\n  sendfile on;\n"
                       "  keepalive_requests 10000;\n  keepalive_timeout 60;\n"
                       "  server {\n    listen 127.0.0.1:" + std::to_string(port) + (tls ? " ssl" : "") +
                       ";\n" + (tls ? "    listen 127.0.0.1:" + std::to_string(markPort) + ";\n" : std::string()) +
                       "    root " + p + "/html;\n" +
                       (tls ? "    ssl_certificate " + tls->certificate + ";\n    ssl_certificate_key " + tls->key +
                                  ";\n    ssl_protocols " + tls->protocols + ";\n    ssl_ciphers \"" + tls->ciphers +
                                  "\";\n"
                            : std::string()) +
                       "    access_log " + p + "/access.log conn;\n"
                       "    access_log " + p + "/host.log host;\n"
                       // A redirect built from the Host line, as many servers build theirs.
                       "    location /host/ { return 302 http://$http_host/a.html; }\n"
                       "    location / { dav_methods PUT; create_full_put_path on; dav_access user:rw; }\n"
                       // A slow site: 20 KB a second, the way a loaded server or a thin line sends.
                       "    location /slow/ { limit_rate 20k; }\n"
                       // A site that hands out a new session cookie with every answer.
                       "    location /session/ { add_header Set-Cookie \"session=$request_id; Path=/\";\n"
                       "      access_log " + p + "/session.log cookie; }\n  }\n";
    // The proxy passes requests to the first server, so one proxied request gives a line in
    // proxy.log, one in access.log and two in host.log, one from each server.
    if (withProxy)
        conf += "  server {\n    listen 127.0.0.1:" + std::to_string(proxyPort) + ";\n    access_log " + p +
                "/proxy.log conn;\n    access_log " + p + "/host.log host;\n" +
                "    location / { proxy_pass http://127.0.0.1:" + std::to_string(port) +
                "; proxy_http_version 1.1; proxy_set_header Connection \"\"; }\n  }\n";
    conf += "}\n";
    testsupport::WriteFile(p + "/nginx.conf", conf);

    // The parent-death signal set in the child follows the thread that forks, so the thread that
    // builds an Nginx must live as long as the server is needed.
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // Dies with the test, even when the test itself is killed.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        int out = open((p + "/stderr.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        execl("/usr/sbin/nginx", "nginx", "-p", p.c_str(), "-e", (p + "/error.log").c_str(), "-c",
              (p + "/nginx.conf").c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process; Start then sees the child as gone.
        _exit(127);
    }
    pid = child;
    // Up to a minute for the listeners (a loaded machine is slow to start
    // it), unless nginx gives up first.
    bool gone = false;
    bool listening = testsupport::PollUntil(
        [&] {
            int status;
            // This reaps the child, so the system may reuse its number afterwards. The test on
            // gone keeps a port answered by some other process from passing for this server when
            // nginx could not bind and quit.
            if (waitpid(pid, &status, WNOHANG) == pid) gone = true;
            return gone || (Listening(port) && Listening(markPort) && (!withProxy || Listening(proxyPort)));
        },
        60000);
    // Already reaped: the destructor must not signal this number.
    if (gone) pid = -1;
    return listening && !gone;
}

Nginx::~Nginx() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status;
        // Up to five seconds for an orderly end. Setting pid to -1 skips the SIGKILL stage, whose
        // waitpid blocks until the child has ended.
        if (testsupport::PollUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 5000)) pid = -1;
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    if (!prefix.empty()) std::filesystem::remove_all(prefix);
}

std::string Nginx::AccessLog() const { return testsupport::ReadFile(prefix + "/access.log"); }
std::string Nginx::AccessLogBeforeMark(const std::string& mark) const {
    Knock(markPort, mark);
    std::string log;
    // The quote in front and the space behind match the whole path: the mark "mark" is not found
    // in a request for /marker.
    const std::string line = "\"GET /" + mark + " ";
    size_t at = std::string::npos;
    bool logged = testsupport::PollUntil([&] {
        log = AccessLog();
        // Finds the first such line, so give each call on the same server its own mark.
        at = log.find(line);
        return at != std::string::npos;
    });
    if (!logged) return "<the request for /" + mark + " never reached the log>";
    // Back to the start of the mark's line.
    size_t start = log.rfind('\n', at);
    // With the previous line's newline at offset 25, the first 26 characters are returned, newline
    // included. When the mark's line is the first in the log there is no newline before it, and
    // the result is empty.
    return log.substr(0, start == std::string::npos ? 0 : start + 1);
}

std::string Nginx::HostLog() const { return testsupport::ReadFile(prefix + "/host.log"); }
std::string Nginx::ProxyLog() const { return testsupport::ReadFile(prefix + "/proxy.log"); }
std::string Nginx::SessionLog() const { return testsupport::ReadFile(prefix + "/session.log"); }

}  // namespace nettest
