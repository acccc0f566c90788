// A private nginx on loopback, shared by the network tests and the transfer
// benchmark; needs no test framework.
#pragma once

#include <string>

namespace nettest {

// A private nginx on a free loopback port, with its own prefix directory that
// goes with it.
// The server speaks TLS with this certificate and these protocols.
struct TlsSite {
    std::string certificate;  // PEM files
    std::string key;
    std::string protocols = "TLSv1.2 TLSv1.3";
    std::string ciphers = "HIGH:!aNULL";
    int port = 0;  // 0: a free port; else this one (443 needs root)
};

class Nginx {
public:
    // withProxy: a second server on proxyPort that passes every request on
    // to the first one.
    explicit Nginx(bool withProxy = false);
    explicit Nginx(const TlsSite& tls);
    ~Nginx();
    bool Started() const { return pid > 0; }
    std::string Root() const { return prefix + "/html"; }
    std::string AccessLog() const;
    // What the access log held before a request for /mark that comes now
    // (over plain http, also on a TLS server): the log once everything asked
    // of the server before this call has been logged. Proves that something
    // never reached the server without waiting out a time.
    std::string AccessLogBeforeMark(const std::string& mark = "mark") const;
    std::string ProxyLog() const;
    // Both servers' requests with the Host line they came with:
    // '$http_host "$request" $status'. Under /host/ every answer is a 302
    // to a.html at the host and port that the Host line names.
    std::string HostLog() const;
    // Under /slow/ answers come at 20 KB a second.
    // Under /session/ every answer sets the cookie "session"; this log has
    // each request's status and Cookie header.
    std::string SessionLog() const;
    int port = 0;
    int proxyPort = 0;
    int markPort = 0;  // a plain http listener of the same site (port itself without TLS)
    std::string prefix;

private:
    bool Start(bool withProxy, const TlsSite* tls);
    int pid = -1;
};

// A loopback port no other socket of the machine gets while this process
// runs, free for a server that binds it with SO_REUSEADDR.
int FreePort();
// Sends "GET /path" over plain http to the loopback port; the whole answer,
// empty when nothing answered.
std::string Knock(int port, const std::string& path);
// Whether something accepts connections on the loopback port now.
bool Listening(int port);

}  // namespace nettest
