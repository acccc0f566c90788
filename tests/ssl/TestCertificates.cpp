/*
 * Builds a small certificate authority and the server certificates under it by running openssl
 * commands in a temporary directory. The commands form one chain in which later ones use the keys,
 * requests and certificates of earlier ones, so their order matters and the first failure ends it.
 * TestCertificates does this on its first call and hands the same result to every caller, who must
 * check made before using a path. That first call must come before OpenSSL loads its default
 * authorities, because success also changes the environment it reads them from.
 */
#include "tests/ssl/TestCertificates.h"

#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <filesystem>

namespace ssltest {

namespace {
// Each command gets a shell of its own, so the cd makes relative file names work without moving
// the test process. What openssl prints collects in openssl.log in that directory, the place to
// look when made is false.
bool Run(const std::string& dir, const std::string& command) {
    std::string line = "cd '" + dir + "' && " + command + " >>openssl.log 2>&1";
    return std::system(line.c_str()) == 0;
}

// With -nodes the private keys are stored unencrypted, so neither openssl nor the server stops to
// ask for a passphrase.
const char* const kNewKey = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";

bool Make(Certificates& c) {
    c.dir = testsupport::MakeTempDir("tarpa-ca");
    const std::string& d = c.dir;
    // Names are matched against this extension, and an address needs an IP entry of its own: a DNS
    // entry for localhost does not cover 127.0.0.1.
    testsupport::WriteFile(d + "/localhost.ext", "subjectAltName=DNS:localhost,IP:127.0.0.1\n");
    testsupport::WriteFile(d + "/other.ext", "subjectAltName=DNS:other.example\n");
    // CA:TRUE lets the intermediate sign certificates, and pathlen:0 limits it to end
    // certificates, with no further authority below it.
    testsupport::WriteFile(d + "/intermediate.ext", "basicConstraints=critical,CA:TRUE,pathlen:0\n"
                                                    "keyUsage=critical,keyCertSign,cRLSign\n");
    // "openssl ca" is the one that takes any validity period, also one in the past.
    testsupport::WriteFile(d + "/ca.cnf",
                           "[ca]\ndefault_ca=test\n[test]\ndatabase=index.txt\nnew_certs_dir=.\nserial=serial\n"
                           "default_md=sha256\npolicy=any\nunique_subject=no\n[any]\ncommonName=supplied\n");
    // "openssl ca" needs its database and serial file to exist before its first run; the database
    // may be empty.
    testsupport::WriteFile(d + "/index.txt", "");
    testsupport::WriteFile(d + "/serial", "1000\n");
    std::string req = std::string("openssl req ") + kNewKey;
    bool ok = Run(d, "openssl req -x509 " + std::string(kNewKey) +
                         " -keyout ca.key -out ca.pem -days 3 -subj '/CN=Tarpa Test Authority'") &&
              Run(d, req + " -keyout good.key -out good.csr -subj /CN=localhost") &&
              Run(d, "openssl x509 -req -in good.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 "
                     "-extfile localhost.ext -out good.pem") &&
              Run(d, req + " -keyout other.key -out other.csr -subj /CN=other.example") &&
              Run(d, "openssl x509 -req -in other.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 "
                     "-extfile other.ext -out other.pem") &&
              Run(d, req + " -keyout expired.key -out expired.csr -subj /CN=localhost") &&
              Run(d, "openssl ca -batch -notext -config ca.cnf -cert ca.pem -keyfile ca.key -in expired.csr "
                     "-startdate 20200101000000Z -enddate 20200201000000Z -extfile localhost.ext -out expired.pem") &&
              Run(d, "openssl req -x509 " + std::string(kNewKey) +
                         " -keyout self.key -out self.pem -days 2 -subj /CN=localhost "
                         "-addext subjectAltName=DNS:localhost,IP:127.0.0.1") &&
              // An intermediate authority and a certificate it signed; the
              // server must send both.
              Run(d, req + " -keyout intermediate.key -out intermediate.csr -subj '/CN=Tarpa Test Intermediate'") &&
              Run(d, "openssl x509 -req -in intermediate.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 "
                     "-extfile intermediate.ext -out intermediate.pem") &&
              Run(d, req + " -keyout leaf.key -out leaf.csr -subj /CN=localhost") &&
              Run(d, "openssl x509 -req -in leaf.csr -CA intermediate.pem -CAkey intermediate.key -CAcreateserial "
                     "-days 2 -extfile localhost.ext -out leaf.pem") &&
              testsupport::WriteFile(d + "/chain.pem", testsupport::ReadFile(d + "/leaf.pem") +
                                                           testsupport::ReadFile(d + "/intermediate.pem")) &&
              Run(d, "openssl req -newkey rsa:1024 -nodes -keyout weak.key -out weak.csr -subj /CN=localhost") &&
              Run(d, "openssl x509 -req -in weak.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 "
                     "-extfile localhost.ext -out weak.pem");
    // On failure the environment stays as it was, and of the paths only dir is set.
    if (!ok) return false;
    c.authority = d + "/ca.pem";
    c.good = d + "/good.pem";
    c.goodKey = d + "/good.key";
    c.otherHost = d + "/other.pem";
    c.otherHostKey = d + "/other.key";
    c.expired = d + "/expired.pem";
    c.expiredKey = d + "/expired.key";
    c.selfSigned = d + "/self.pem";
    c.selfSignedKey = d + "/self.key";
    // The leaf comes first in this file and its issuer second, the order in which a server has to
    // present them. Both entries go with leafKey.
    c.chained = d + "/chain.pem";
    c.leafOnly = d + "/leaf.pem";
    c.leafKey = d + "/leaf.key";
    c.weakKey = d + "/weak.pem";
    c.weakKeyKey = d + "/weak.key";
    // The 1 replaces a value the user may have set, which would otherwise decide whom the tests
    // trust.
    setenv("SSL_CERT_FILE", c.authority.c_str(), 1);
    // An empty directory: the system's own authorities stay out.
    std::filesystem::create_directories(d + "/no-authorities");
    setenv("SSL_CERT_DIR", (d + "/no-authorities").c_str(), 1);
    return true;
}
}  // namespace

const Certificates& TestCertificates() {
    static Certificates c;
    static bool tried = false;
    if (!tried) {
        // Set before the attempt, so a failure is not repeated: later tests get made as false at
        // once.
        tried = true;
        c.made = Make(c);
    }
    return c;
}

}  // namespace ssltest
