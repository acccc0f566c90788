// The client socket of https connections: a TCP connection run through TLS
// (OpenSSL). The server's certificate must chain to the system's trusted
// certificates (SSL_CERT_FILE and SSL_CERT_DIR name others) and name the host;
// nothing overrides a failed check. Internally the socket never blocks, so
// every wait stays bounded and a Poll sees only application data.
#pragma once

#include "net/ClientSocket.h"

#include <string>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

class SSLClientSocket : public ClientSocket {
public:
    SSLClientSocket(int options, char stopByte);
    ~SSLClientSocket() override;

    int Close() override;
    // Decrypted bytes: a count, 0 when the server closed or nothing is
    // decrypted yet, or minus an error code.
    int Peek(char* buffer, int length) override;
    int Receive(char* buffer, int length) override;
    int SendAll(const char* buffer, int length) override;
    int SendSome(const char* buffer, int length) override;
    int ReadLine(char* buffer, int length) override;
    // Ready only for decrypted data, a close or an error; waits at most its
    // time-out (without limit when seconds is negative).
    int Poll(int seconds, int microseconds) override;
    int WaitWritable(int seconds, int microseconds) override;
    // TCP connect, then the TLS handshake with the checks above; -1 when the
    // handshake or a check fails.
    int Connect(const char* host, const char* service) override;
    int ConnectWithin(const char* host, const char* service, WaitLimit& limit) override;
    bool IsSecure() const override { return true; }
    const char* Refusal() const override { return refusal.c_str(); }
    // The server closed the TCP connection without a close_notify.
    bool CutShort() const override { return cut; }

    // One context for every connection of the run.
    static SSL_CTX* SharedContext;

private:
    // Which way the last read or write had to wait.
    enum Want { kNothing, kWantRead, kWantWrite };
    int Result(int rc, int* count);
    void Release();

    SSL* ssl = nullptr;
    Want writeWants = kNothing;
    std::string refusal;
    bool cut = false;
};

// The factory the transfer uses for https.
ClientSocket* MakeSSLClientSocket();
