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
    std::string prefix;

private:
    bool Start(bool withProxy, const TlsSite* tls);
    int pid = -1;
};

int FreePort();
// Whether something accepts connections on the loopback port now.
bool Listening(int port);

}  // namespace nettest
