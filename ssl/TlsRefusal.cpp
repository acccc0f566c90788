/*
 * Turns the numbers left by a failed handshake into one phrase for the user, trying the most
 * telling source first. A certificate verdict wins; then comes a connection that simply ended,
 * then the TLS library's reasons grouped by what they mean to a user, and last the library's own
 * text. Nothing here reads the library's error queue or keeps state, so the caller has to collect
 * the values before it clears the queue or frees the connection.
 */
#include "ssl/TlsRefusal.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

namespace {
// Expects a failed check: X509_V_OK would land in the default branch and read as a refusal.
std::string CertificateRefusal(long code) {
    switch (code) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return "certificate expired";
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return "certificate not yet valid";
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        return "self-signed certificate";
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
        return "certificate of an untrusted authority";
    case X509_V_ERR_HOSTNAME_MISMATCH:
        return "certificate for another host";
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return "certificate for another address";
    case X509_V_ERR_EE_KEY_TOO_SMALL:
    case X509_V_ERR_CA_KEY_TOO_SMALL:
        return "certificate with too weak a key";
    case X509_V_ERR_CA_MD_TOO_WEAK:
        return "certificate with too weak a signature";
    default:
        return std::string("certificate refused: ") + X509_verify_cert_error_string(code);
    }
}
}  // namespace

std::string TlsRefusal(long verifyResult, int sslError, unsigned long libraryError) {
    // This must come first. SSLClientSocket also reports a bad verdict after a completed
    // handshake, with libraryError 0, which the next test would call a closed connection.
    if (verifyResult != X509_V_OK) return CertificateRefusal(verifyResult);
    if (sslError == SSL_ERROR_SYSCALL || libraryError == 0) return "connection closed during the TLS handshake";
    // Reason numbers are unique only within one library, so they are compared with the SSL_R_
    // names only after this test.
    if (ERR_GET_LIB(libraryError) == ERR_LIB_SSL) {
        switch (ERR_GET_REASON(libraryError)) {
        case SSL_R_UNSUPPORTED_PROTOCOL:
        case SSL_R_TLSV1_ALERT_PROTOCOL_VERSION:
        case SSL_R_NO_PROTOCOLS_AVAILABLE:
            return "no TLS version in common with the server";
        case SSL_R_SSLV3_ALERT_HANDSHAKE_FAILURE:
        case SSL_R_NO_CIPHERS_AVAILABLE:
        case SSL_R_NO_SHARED_CIPHER:
        case SSL_R_TLSV1_ALERT_INSUFFICIENT_SECURITY:
            return "no cipher in common with the server";
        case SSL_R_UNEXPECTED_EOF_WHILE_READING:
            return "connection closed during the TLS handshake";
        case SSL_R_WRONG_VERSION_NUMBER:
        case SSL_R_PACKET_LENGTH_TOO_LONG:
            return "the server does not speak TLS";
        default:
            break;
        }
    }
    // The library returns null for a reason it has no text for, and a std::string must not be
    // built from null.
    const char* reason = ERR_reason_error_string(libraryError);
    return std::string("TLS handshake failed: ") + (reason ? reason : "unknown error");
}
