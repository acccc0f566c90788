// The exact bytes of request heads, as a scripted server receives them.
#include "base/Deliverable.h"
#include "net/ClientSocket.h"
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

using namespace nettest;

namespace {
// Stands between the agent-dependent lines and the tail of every expected head. Each of the three
// lines brings its own line end, so Head can append the tail, or the closing blank line, straight
// after it.
const char* const kAccept =
    "Accept: text/html, text/plain, image/gif, image/x-ms-bmp\r\n"
    "Accept: image/jpeg, image/pjpeg, image/png, image/xpm, audio/x-wav, application/x-msvideo\r\n"
    "Accept: application/*\r\n";

// port: what the Host line names after the host, "" for the scheme's own.
std::string Head(const std::string& requestLine, const std::string& host, const std::string& afterAgent,
                 const std::string& tail, const char* agentEnd = "WIN32)", const std::string& port = "") {
    return requestLine + "\r\nHost: " + host + (port.empty() ? "" : ":" + port) +
           "\r\nConnection: keep-alive, persist\r\nPersist: " + host +
           "\r\nKeep-Alive:\r\nUser-Agent: Tarpa/2.17 (Windows; " + agentEnd + "\r\n" + afterAgent + kAccept + tail + "\r\n";
}

// Puts the entry at the front of the static list, so the cookie added last is the first one met.
// Nothing here frees it or takes it out again: the credentials row uses the same host and expects
// no Cookie line, so it depends on the TearDown and SetUp between rows for an empty list.
void AddCookie(const char* host, const char* name, const char* value, int secure = 0) {
    CookieEntry* c = new CookieEntry;
    c->host = host;
    c->name = name;
    c->value = value;
    c->secure = secure;
    URLTransfer::CookieList.Prepend(static_cast<void*>(c));
}

// Files credentials under one full URL. The text in credentials is expected to come out unchanged
// after "Basic " in the Authorization line.
void AddCredentials(const std::string& url, const char* credentials) {
    CredentialEntry* c = new CredentialEntry;
    c->url = url.c_str();
    c->scheme = "Basic";
    c->parameters = "realm=\"r\"";
    c->credentials = credentials;
    URLTransfer::CredentialList.Prepend(static_cast<void*>(c));
}

class RequestHeadBytes : public TransferTest {};
}  // namespace

// Each row makes one transfer to a scripted server of its own and compares the whole request with
// the expected text. setup and expected are functions that take the port, because the port is
// known only once the row's server exists.
TEST_F(RequestHeadBytes, Table) {
    struct Case {
        const char* what;
        bool proxied;
        const char* host;  // "" = the server's own address
        std::string port;  // "@" = the server's port
        const char* path;
        int post, head, put;
        const char* body;
        std::function<void(const std::string& serverPort)> setup;
        std::function<std::string(const std::string& serverPort)> expected;
    };
    // The 16-bit row captures this pointer by reference and redirects it from its setup, so it is
    // declared before the rows and set back at the start of each round.
    const Deliverable* deliverable = &kTarpa32;
    std::vector<Case> cases = {
        {"direct GET, path without '/'", false, "", "@", "dir/page.html", 0, 0, 0, "", nullptr,
         [](const std::string& p) { return Head("GET /dir/page.html HTTP/1.1", "127.0.0.1", "", "", "WIN32)", p); }},
        {"direct HEAD, path with '/'", false, "", "@", "/x.gif", 0, 1, 0, "", nullptr,
         [](const std::string& p) { return Head("HEAD /x.gif HTTP/1.1", "127.0.0.1", "", "", "WIN32)", p); }},
        {"direct GET, empty path", false, "", "@", "", 0, 0, 0, "", nullptr,
         [](const std::string& p) { return Head("GET / HTTP/1.1", "127.0.0.1", "", "", "WIN32)", p); }},
        {"blanks in the path", false, "", "@", "a b/c d.html", 0, 0, 0, "", nullptr,
         [](const std::string& p) {
             // Each blank becomes %20, while the slash between the two path parts stays as it is.
             return Head("GET /a%20b/c%20d.html HTTP/1.1", "127.0.0.1", "", "", "WIN32)", p);
         }},
        {"proxied GET, port 80 left out", true, "www.example.invalid", "80", "a.html", 0, 0, 0, "", nullptr,
         [](const std::string&) {
             // A proxy needs the absolute URL in the request line. Port 80 is the default of the
             // scheme, so it shows up neither there nor in the Host line.
             return Head("GET http://www.example.invalid/a.html HTTP/1.1", "www.example.invalid", "", "");
         }},
        {"proxied GET, empty port", true, "www.example.invalid", "", "a.html", 0, 0, 0, "", nullptr,
         [](const std::string&) {
             return Head("GET http://www.example.invalid/a.html HTTP/1.1", "www.example.invalid", "", "");
         }},
        {"proxied GET, other port in the URL and the Host line", true, "www.example.invalid", "8080", "a.html", 0, 0,
         0, "", nullptr,
         [](const std::string&) {
             // A port other than the default has to appear twice, in the URL and in the Host line.
             return Head("GET http://www.example.invalid:8080/a.html HTTP/1.1", "www.example.invalid", "", "",
                         "WIN32)", "8080");
         }},
        {"direct POST", false, "", "@", "cgi/form", 1, 0, 0, "a=1&b=two", nullptr,
         [](const std::string& p) {
             // "a=1&b=two" is 9 bytes, hence the length. The body follows the blank line with no
             // line end of its own.
             return Head("POST /cgi/form HTTP/1.1", "127.0.0.1", "",
                         "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 9\r\n", "WIN32)", p) +
                    "a=1&b=two";
         }},
        {"proxied POST", true, "www.example.invalid", "", "f", 1, 0, 0, "q=x", nullptr,
         [](const std::string&) {
             return Head("POST http://www.example.invalid/f HTTP/1.1", "www.example.invalid", "",
                         "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 3\r\n") +
                    "q=x";
         }},
        {"PUT", false, "", "@", "pub/index.html", 0, 0, 1, "<P>hi", nullptr,
         [](const std::string& p) {
             // PUT shares the length rule with POST ("<P>hi" is 5 bytes) but is labelled text/html
             // instead of as a form.
             return Head("PUT /pub/index.html HTTP/1.1", "127.0.0.1", "",
                         "Content-Type: text/html\r\nContent-Length: 5\r\n", "WIN32)", p) +
                    "<P>hi";
         }},
        {"cookies of the host, newest first", false, "", "@", "c", 0, 0, 0, "",
         [](const std::string&) {
             // Four entries go in and two come out. AddCookie prepends, so "new" is met before
             // "old"; the entry for other.host belongs to another host and is left out.
             AddCookie("127.0.0.1", "old", "1");
             AddCookie("other.host", "x", "y");
             AddCookie("127.0.0.1", "new", "2");
             AddCookie("127.0.0.1", "secret", "s", 1);  // Secure: never over plain HTTP
         },
         [](const std::string& p) {
             return Head("GET /c HTTP/1.1", "127.0.0.1", "Cookie: new=2; old=1\r\n", "", "WIN32)", p);
         }},
        {"remembered credentials", false, "", "@", "private/p.html", 0, 0, 0, "",
         [](const std::string& port) {
             // Both pages lie in the same directory of the same server, yet the header must carry
             // the text stored for /private/p.html itself.
             AddCredentials("http://127.0.0.1:" + port + "/private/other.html", "b3RoZXI6eA==");
             AddCredentials("http://127.0.0.1:" + port + "/private/p.html", "dXNlcjpwdw==");
         },
         [](const std::string& p) {
             return Head("GET /private/p.html HTTP/1.1", "127.0.0.1", "Authorization: Basic dXNlcjpwdw==\r\n", "",
                         "WIN32)", p);
         }},
        {"16-bit build: WIN16) and no cookies", false, "", "@", "p", 0, 0, 0, "",
         [&deliverable](const std::string&) {
             // The cookie matches the requested host, so its absence from the head can only come
             // from the chosen deliverable.
             AddCookie("127.0.0.1", "a", "1");
             deliverable = &kTarpa16S;
         },
         [](const std::string& p) { return Head("GET /p HTTP/1.1", "127.0.0.1", "", "", "WIN16)", p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // googletest has already run SetUp once before the body, so each round first tears that
        // state down and then builds a new one. The final state is torn down by googletest as
        // usual.
        TearDown();
        SetUp();
        deliverable = &kTarpa32;
        ScriptedServer server({Answer(server, Response("HTTP/1.1 200 OK", "Content-Type: text/html\r\n", "ok"))});
        // Runs after the server is up, because it needs the port, and before SetDeliverable,
        // because the 16-bit row changes the pointer that is read there.
        if (c.setup) c.setup(server.Port());
        SetDeliverable(*deliverable);
        if (c.proxied) URLTransfer::SetProxy("127.0.0.1", server.Port().c_str(), 1, "");
        std::string port = c.port == "@" ? server.Port() : c.port;
        std::string host = *c.host ? c.host : "127.0.0.1";
        RefString file = "";
        int rc = t->Transact(host.c_str(), port.c_str(), c.path, file, 0, c.post, c.head, URLTransfer::kHttp, c.put,
                             c.body);
        EXPECT_EQ(rc, 1);
        t.reset();  // closes the pooled connection, so the server's handler ends
        server.Finish();
        auto requests = server.Requests();
        // Fatal, since the comparison below would otherwise index an empty list.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0], c.expected(server.Port()));
    }
}

namespace {
// A plain connection that notes the length of every send it is asked for.
std::vector<int> sendLengths;
// Notes the length asked for before passing the call on, so the list shows how the sender cut its
// data and not how much the connection took.
class RecordingSocket : public ClientSocket {
public:
    RecordingSocket() : ClientSocket(0, '\n') {}
    int SendSome(const char* buffer, int length) override {
        sendLengths.push_back(length);
        return ClientSocket::SendSome(buffer, length);
    }
};
// A plain function, so that its address can be stored in PlainSocketFactory.
ClientSocket* MakeRecording() { return new RecordingSocket; }
}  // namespace

TEST_F(RequestHeadBytes, PostBodyGoesOutInBlocksOf1024) {
    std::string body(2500, 'x');
    // 1024 is no multiple of 26, so the three blocks start with different letters: 'a', then 'k'
    // (1024 % 26 = 10), then 'u' (2048 % 26 = 20). A swapped or repeated block would therefore
    // change the body.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
    ScriptedServer server({Answer(server, Response("HTTP/1.1 200 OK", "Content-Type: text/html\r\n", "ok"))});
    sendLengths.clear();
    // Must be set before the request creates its connection. It is static, so it is put back to
    // null afterwards, or later tests would record too.
    URLTransfer::PlainSocketFactory = MakeRecording;
    RefString file = "";
    EXPECT_EQ(t->Request("127.0.0.1", server.Port().c_str(), "f", file, 0, 1, 0, 1, body.c_str()), 1);
    URLTransfer::PlainSocketFactory = nullptr;
    t.reset();
    server.Finish();
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].substr(requests[0].size() - 2500), body);
    EXPECT_NE(requests[0].find("Content-Length: 2500\r\n"), std::string::npos);
    // The head, then the body in its three pieces (a loopback peer that
    // reads takes each piece whole).
    ASSERT_EQ(sendLengths.size(), 4u);
    // The head has to leave in a single send: its length is that of the whole request less the
    // 2500 bytes of body.
    EXPECT_EQ(sendLengths[0], static_cast<int>(requests[0].size() - 2500));
    // 2500 = 1024 + 1024 + 452.
    EXPECT_EQ(std::vector<int>(sendLengths.begin() + 1, sendLengths.end()), (std::vector<int>{1024, 1024, 452}));
}
