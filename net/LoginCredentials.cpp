/*
 * Turns the shared login answer into base64 credentials, splits such text back into user and
 * password, and builds the dialog title. Encoding reads the globals at call time, so they must be
 * set first.
 */
#include "net/LoginCredentials.h"

#include "net/Base64Decoder.h"
#include "net/Base64Encoder.h"

#include <cstring>
#include <sstream>

RefString LoginUserId = "";
RefString LoginPassword = "";
int LoginAccepted = 0;

RefString BasicCredentials() {
    std::ostringstream stream;
    Base64Encoder encoder(stream, 0);
    RefString joined = LoginUserId + ":" + LoginPassword;
    encoder.Write(joined.Text(), joined.Length());
    encoder.Finish();
    std::string text = stream.str();
    size_t end = text.find_first_of(" \t\r\n");
    if (end != std::string::npos) text.resize(end);
    return RefString(text.c_str());
}

int DecodeCredentials(const RefString& text, RefString& user, RefString& password) {
    std::ostringstream stream;
    Base64Decoder decoder(stream);
    decoder.Write(text.Text(), text.Length());
    decoder.Finish();
    std::string plain = stream.str();
    // The length 4 keeps the NUL in the set; without it the string would stop before that
    // character.
    size_t end = plain.find_first_of(std::string(" \r\n\0", 4));
    if (end != std::string::npos) plain.resize(end);
    size_t colon = plain.find(':');
    if (colon == std::string::npos) return 0;
    // Later colons stay in the password: "ann:x:y" gives "ann" and "x:y".
    user = RefString(plain.c_str(), static_cast<unsigned>(colon));
    password = RefString(plain.c_str() + colon + 1);
    return 1;
}

RefString LoginTitle(const RefString& host, const RefString& port, const RefString& parameters) {
    RefString title = host;
    // Port "8080" on host "h" gives "h:8080"; "80" adds nothing.
    if (!port.IsEmpty() && port != "80") title += RefString(":") + port;
    if (!parameters.IsEmpty()) title += RefString(" - ") + parameters;
    return title;
}
