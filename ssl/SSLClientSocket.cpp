#include "ssl/SSLClientSocket.h"

#include "ssl/TlsRefusal.h"

#include "net/WaitLimit.h"
#include "platform/SocketLayer.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

SSL_CTX* SSLClientSocket::SharedContext = nullptr;

namespace {
// The library's defaults, without the suites nobody should still accept.
const char* const kCiphers = "DEFAULT:!EXPORT:!eNULL:!aNULL:!RC4:!DES:!3DES:!MD5";

SSL_CTX* Context() {
    if (SSLClientSocket::SharedContext) return SSLClientSocket::SharedContext;
    // The library writes with write(): a server that has gone must give an
    // error, not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    if (!ctx) return nullptr;
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    // The system's trusted certificates, or those SSL_CERT_FILE and
    // SSL_CERT_DIR name.
    SSL_CTX_set_default_verify_paths(ctx);
    SSL_CTX_set_cipher_list(ctx, kCiphers);
    // Many servers end a body by closing without a close_notify. Such a
    // close reads as the end of the connection (the transfer checks the
    // length it was promised), and CutShort tells it from a proper one.
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    SSLClientSocket::SharedContext = ctx;
    return ctx;
}

// The server closed the TCP connection without a close_notify.
bool ClosedWithoutNotify(int sslError) {
    return sslError == SSL_ERROR_SSL && ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING;
}

class Unbounded : public WaitLimit {
public:
    bool KeepWaiting() override { return true; }
};

bool IsAddress(const char* host) {
    in_addr a4;
    in6_addr a6;
    return inet_pton(AF_INET, host, &a4) == 1 || inet_pton(AF_INET6, host, &a6) == 1;
}
}  // namespace

SSLClientSocket::SSLClientSocket(int opts, char stop) : ClientSocket(opts, stop) {}

SSLClientSocket::~SSLClientSocket() { Release(); }

void SSLClientSocket::Release() {
    if (!ssl) return;
    // One try at a polite close_notify; the socket never waits for it.
    if (SSL_is_init_finished(ssl)) {
        ERR_clear_error();
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    ssl = nullptr;
    ERR_clear_error();
}

int SSLClientSocket::Close() {
    Release();
    return Socket::Close();
}

// A library result as a socket result: the count, 0 for "not yet" and for
// a close, or minus an error code.
int SSLClientSocket::Result(int rc, int* count) {
    if (rc == 1) return *count;
    // Once cut, every later call fails the same way: still the end.
    if (cut) return 0;
    int err = SSL_get_error(ssl, rc);
    if (ClosedWithoutNotify(err)) {
        cut = true;
        return 0;
    }
    switch (err) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
    case SSL_ERROR_ZERO_RETURN:
        return 0;
    case SSL_ERROR_SYSCALL:
        return -kWsaECONNRESET;
    default:
        return -kWsaECONNABORTED;
    }
}

int SSLClientSocket::Peek(char* buffer, int length) {
    if (!ssl || length <= 0) return ssl ? 0 : -kWsaENOTCONN;
    ERR_clear_error();
    size_t n = 0;
    int rc = SSL_peek_ex(ssl, buffer, static_cast<size_t>(length), &n);
    int count = static_cast<int>(n);
    return Result(rc, &count);
}

int SSLClientSocket::Receive(char* buffer, int length) {
    if (!ssl || length <= 0) return ssl ? 0 : -kWsaENOTCONN;
    ERR_clear_error();
    size_t n = 0;
    int rc = SSL_read_ex(ssl, buffer, static_cast<size_t>(length), &n);
    int count = static_cast<int>(n);
    return Result(rc, &count);
}

int SSLClientSocket::SendSome(const char* buffer, int length) {
    if (!ssl) return -kWsaENOTCONN;
    if (length <= 0) return 0;
    writeWants = kNothing;
    ERR_clear_error();
    size_t n = 0;
    int rc = SSL_write_ex(ssl, buffer, static_cast<size_t>(length), &n);
    if (rc == 1) return static_cast<int>(n);
    int err = SSL_get_error(ssl, rc);
    if (err == SSL_ERROR_WANT_WRITE) writeWants = kWantWrite;
    else if (err == SSL_ERROR_WANT_READ) writeWants = kWantRead;
    else return err == SSL_ERROR_SYSCALL ? -kWsaECONNRESET : -kWsaECONNABORTED;
    return 0;
}

int SSLClientSocket::WaitWritable(int seconds, int microseconds) {
    // A write may have to read first (a key update of the server's).
    if (writeWants == kWantRead) return Wait(seconds, microseconds, kWaitRead);
    return Socket::WaitWritable(seconds, microseconds);
}

int SSLClientSocket::SendAll(const char* buffer, int length) {
    int sent = 0;
    while (sent < length) {
        int n = SendSome(buffer + sent, length - sent);
        if (n < 0) return n;
        sent += n;
        if (n == 0 && WaitWritable(-1, 0) < 0) return -kWsaENOTSOCK;
    }
    return sent;
}

int SSLClientSocket::ReadLine(char* buffer, int length) {
    int stored = 0;
    while (stored < length) {
        if (Poll(-1, 0) < 0) return -1;
        char c;
        int n = Receive(&c, 1);
        if (n < 0) return -1;
        if (n == 0) return 0;
        buffer[stored++] = c;
        if (c == stopByte) break;
    }
    return stored;
}

int SSLClientSocket::Poll(int seconds, int microseconds) {
    if (!ssl || !connected || handle == -1) return 0;
    if (SSL_pending(ssl) > 0) return 1;
    using Clock = std::chrono::steady_clock;
    const int total = WaitMilliseconds(seconds, microseconds);
    const Clock::time_point start = Clock::now();
    // Bytes the library has read but not yet decrypted are invisible to the
    // socket wait: look at them first.
    bool lookFirst = SSL_has_pending(ssl);
    for (;;) {
        if (!lookFirst) {
            int left = total;
            if (total >= 0) {
                long long spent =
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
                left = spent >= total ? 0 : total - static_cast<int>(spent);
            }
            int ready = SockWait(handle, left, kWaitRead | kWaitException);
            if (ready <= 0) return ready;
        }
        lookFirst = false;
        char c;
        size_t n = 0;
        ERR_clear_error();
        int rc = SSL_peek_ex(ssl, &c, 1, &n);
        if (rc == 1) return 1;
        // A record without data for the reader (a session ticket) or only part
        // of one: nothing to read yet, so wait out the rest of the time.
        int err = SSL_get_error(ssl, rc);
        if (err == SSL_ERROR_WANT_READ) continue;
        // A close or an error: the next read reports it. The library says
        // only this once that the close came without a close_notify.
        if (ClosedWithoutNotify(err)) cut = true;
        return 1;
    }
}

int SSLClientSocket::Connect(const char* hostText, const char* serviceText) {
    Unbounded limit;
    return ConnectWithin(hostText, serviceText, limit);
}

int SSLClientSocket::ConnectWithin(const char* hostText, const char* serviceText, WaitLimit& limit) {
    Release();
    refusal.clear();
    cut = false;
    int rc = ClientSocket::ConnectWithin(hostText, serviceText, limit);
    if (rc < 0) return rc;
    auto failed = [this] {
        // The connection is no channel to talk on; it closes with Close.
        connected = 0;
        return -1;
    };
    SSL_CTX* ctx = Context();
    if (!ctx || SockSetNonBlocking(handle, true) != 0) return failed();
    ssl = SSL_new(ctx);
    if (!ssl || SSL_set_fd(ssl, handle) != 1) return failed();
    if (IsAddress(hostText)) {
        // Names only for SNI; an address is checked against the certificate's.
        if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), hostText) != 1) return failed();
    } else if (SSL_set1_host(ssl, hostText) != 1 || SSL_set_tlsext_host_name(ssl, hostText) != 1) {
        return failed();
    }
    for (;;) {
        ERR_clear_error();
        int r = SSL_connect(ssl);
        if (r == 1) break;
        int err = SSL_get_error(ssl, r);
        int flags = err == SSL_ERROR_WANT_READ ? kWaitRead : err == SSL_ERROR_WANT_WRITE ? kWaitWrite : 0;
        // The handshake or a check of the certificate failed.
        if (!flags) {
            refusal = TlsRefusal(SSL_get_verify_result(ssl), err, ERR_peek_error());
            return failed();
        }
        int ready = SockWait(handle, limit.stepMilliseconds, flags);
        if (ready < 0) return failed();
        if (ready > 0) {
            limit.Moved();
            continue;
        }
        if (!limit.KeepWaiting()) {
            connected = 0;
            return kStopped;
        }
    }
    if (long verified = SSL_get_verify_result(ssl); verified != X509_V_OK) {
        refusal = TlsRefusal(verified, SSL_ERROR_NONE, 0);
        return failed();
    }
    return handle;
}

ClientSocket* MakeSSLClientSocket() { return new SSLClientSocket(0, '\n'); }
