// Head lines longer than the line buffer are read whole, up to the head's
// line limit: a long session cookie or redirect works.
#include "net/CookieStore.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace nettest;
using testsupport::ReadFile;

namespace {
class LongHeadLine : public TransferTest {};
const std::string kHtml = "Content-Type: text/html\r\n";
}  // namespace

TEST_F(LongHeadLine, LongCookieAndLocationLinesAreTakenWhole) {
    const std::string cookie = "session=" + std::string(3000, 'c');
    const std::string path = "/long/" + std::string(3000, 'l');
    const std::string tooLong = "huge=" + std::string(kCookieLineLimit, 'h');
    ScriptedServer server({AnswerAll(server, {"HTTP/1.1 302 Found\r\nSet-Cookie: " + cookie +
                                                  "; Path=/\r\nSet-Cookie: " + tooLong + "\r\nLocation: " + path +
                                                  "\r\nContent-Length: 0\r\n\r\n",
                                              Response("HTTP/1.1 200 OK", kHtml, "arrived")})});
    RefString file;
    ASSERT_EQ(Get("127.0.0.1", server.Port(), "login", &file), 1);
    EXPECT_EQ(ReadFile(file.Text()), "arrived");
    t.reset();
    server.Finish();
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].rfind("GET " + path + " HTTP/1.1\r\n", 0), 0u) << requests[1].substr(0, 80);
    // The long cookie goes back; one that no Cookie line could carry is not kept.
    EXPECT_NE(requests[1].find("\r\nCookie: " + cookie + "\r\n"), std::string::npos);
    EXPECT_EQ(URLTransfer::CookieList.Count(), 1);
}
