#include "tests/ssl/TestCertificates.h"

#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <filesystem>

namespace ssltest {

namespace {
bool Run(const std::string& dir, const std::string& command) {
    std::string line = "cd '" + dir + "' && " + command + " >>openssl.log 2>&1";
    return std::system(line.c_str()) == 0;
}

const char* const kNewKey = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";

bool Make(Certificates& c) {
    c.dir = testsupport::MakeTempDir("tarpa-ca");
    const std::string& d = c.dir;
    testsupport::WriteFile(d + "/localhost.ext", "subjectAltName=DNS:localhost,IP:127.0.0.1\n");
    testsupport::WriteFile(d + "/other.ext", "subjectAltName=DNS:other.example\n");
    // "openssl ca" is the one that takes any validity period, also one in the past.
    testsupport::WriteFile(d + "/ca.cnf",
                           "[ca]\ndefault_ca=test\n[test]\ndatabase=index.txt\nnew_certs_dir=.\nserial=serial\n"
                           "default_md=sha256\npolicy=any\nunique_subject=no\n[any]\ncommonName=supplied\n");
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
                         "-addext subjectAltName=DNS:localhost,IP:127.0.0.1");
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
        tried = true;
        c.made = Make(c);
    }
    return c;
}

}  // namespace ssltest
