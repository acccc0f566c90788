// Why a TLS handshake or the check of the server's certificate failed, in
// words a user can act on: "certificate expired" rather than a library code.
#pragma once

#include <string>

// verifyResult: the library's result of the certificate check (X509_V_OK
// when the check passed or never ran); sslError: SSL_get_error's answer to
// the failed handshake; libraryError: the first error the library queued
// (0 for none).
std::string TlsRefusal(long verifyResult, int sslError, unsigned long libraryError);
