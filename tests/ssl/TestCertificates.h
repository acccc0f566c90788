// A test certificate authority and the server certificates the TLS tests
// need, made once per test process with the openssl command. SSL_CERT_FILE
// names the authority, so the TLS socket trusts it and nothing else.
#pragma once

#include <string>

namespace ssltest {

struct Certificates {
    bool made = false;
    std::string dir;
    std::string authority;  // ca.pem
    // Each a certificate and its key, all for "localhost" and 127.0.0.1
    // unless the name says otherwise.
    std::string good, goodKey;
    std::string otherHost, otherHostKey;  // for other.example only
    std::string expired, expiredKey;      // signed by the authority, ran out in 2020
    std::string selfSigned, selfSignedKey;  // not signed by the authority
    // Signed by an intermediate that the authority signed: the certificate
    // followed by the intermediate, the certificate alone, and its key.
    std::string chained, leafOnly, leafKey;
    std::string weakKey, weakKeyKey;  // a 1024-bit RSA key, signed by the authority
};

const Certificates& TestCertificates();

}  // namespace ssltest
