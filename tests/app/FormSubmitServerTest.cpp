// A form of every control kind submitted by the main window to a scripted
// server on loopback: the request carries the exact query, by GET in the
// request line and by POST as the body.
#include "tests/app/NetFixture.h"
#include "tests/engine/FormActions.h"
#include "tests/engine/FormPages.h"

namespace {

std::string Html(const std::string& body) {
    return nettest::Response("HTTP/1.1 200 OK", "Content-Type: text/html\r\n", body);
}

// A request's head (each line without its CR LF) and its body, exact.
struct Request {
    std::vector<std::string> head;
    std::string body;
};

Request Parse(const std::string& bytes) {
    Request r;
    size_t at = 0;
    for (;;) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) break;
        std::string line = bytes.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        at = end + 1;
        if (line.empty()) break;
        r.head.push_back(line);
    }
    r.body = bytes.substr(at);
    return r;
}

bool Has(const Request& r, const std::string& line) {
    for (const std::string& l : r.head)
        if (l == line) return true;
    return false;
}

}  // namespace

class FormSubmitServer : public NetFixture {
protected:
    // Loads the form, fills it in and presses "go"; the server's requests.
    std::vector<std::string> Submit(const std::string& method, const std::string& action) {
        std::string form = EveryKindForm(action, method);
        std::string thanks = "<P>thanks";
        nettest::ScriptedServer server({nettest::AnswerAll(server, {Html(form), Html(thanks)}),
                                        nettest::AnswerAll(server, {Html(thanks)})});
        BrowserFrame* f = StartBrowser({});
        wxHtml* v = f->view;
        v->LoadURL(("http://127.0.0.1:" + server.Port() + "/form.html").c_str(), 0, 0, 0);
        EXPECT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
        formtest::Type(formtest::Find(v, FormControlKind::Text, "t"), kTypedText);
        std::string upload = dir + "/upload.txt";
        testsupport::WriteFile(upload, kUploadContent);
        formtest::Type(formtest::Find(v, FormControlKind::FileText, "f"), upload);
        formtest::Press(formtest::Find(v, FormControlKind::Submit, "go"));
        // The page the submission brings replaces the form and its buttons.
        EXPECT_TRUE(testsupport::PollUntil([&] { return server.Requests().size() >= 2 && Settled(f) && v->pageControls.empty(); }));
        EXPECT_EQ(Str(RefString(v->documentText)), thanks);
        std::vector<std::string> requests = server.Requests();
        server.Stop();
        delete f;
        return requests;
    }
};

TEST_F(FormSubmitServer, GetPutsTheExactQueryInTheRequestLine) {
    std::vector<std::string> r = Submit("GET", "/s");
    ASSERT_GE(r.size(), 2u);
    Request get = Parse(r[1]);
    ASSERT_FALSE(get.head.empty());
    EXPECT_EQ(get.head[0], std::string("GET /s?") + kGoQuery + " HTTP/1.1");
    EXPECT_EQ(get.body, "");
}

TEST_F(FormSubmitServer, PostSendsTheExactQueryAsAFormBody) {
    std::vector<std::string> r = Submit("post", "/p");
    ASSERT_GE(r.size(), 2u);
    Request post = Parse(r[1]);
    ASSERT_FALSE(post.head.empty());
    EXPECT_EQ(post.head[0], "POST /p HTTP/1.1");
    EXPECT_TRUE(Has(post, "Content-Type: application/x-www-form-urlencoded")) << r[1];
    EXPECT_TRUE(Has(post, "Content-Length: " + std::to_string(std::string(kGoQuery).size()))) << r[1];
    EXPECT_EQ(post.body, kGoQuery);
}

TEST_F(FormSubmitServer, AnHttpsActionWithoutTlsSendsNothingAndKeepsTheForm) {
    nettest::ScriptedServer secure({[](nettest::ServerConnection& c) { c.ReadRequest(); }});
    std::string page = dir + "/form.html";
    testsupport::WriteFile(page, "<FORM ACTION=\"https://127.0.0.1:" + secure.Port() +
                                     "/s\" METHOD=POST><INPUT NAME=q VALUE=x><INPUT TYPE=SUBMIT NAME=go></FORM>");
    BrowserFrame* f = StartBrowser({});
    wxHtml* v = f->view;
    v->LoadURL(("file://" + page).c_str(), 0, 0, 0);
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
    formtest::Press(formtest::Find(v, FormControlKind::Submit, "go"));
    EXPECT_TRUE(testsupport::PollUntil([&] { return !v->HasDeferredOperation() && Settled(f); }));
    testsupport::FlushEvents();
    // The form stays and can be sent again; nothing reached the server.
    EXPECT_NE(formtest::Find(v, FormControlKind::Submit, "go"), nullptr);
    EXPECT_TRUE(v->postData.IsEmpty());
    EXPECT_EQ(secure.Accepted(), 0);
    secure.Stop();
    delete f;
}
