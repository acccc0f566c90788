// Which cookies the store keeps, and what the Cookie line then carries.
#include "net/CookieStore.h"
#include "net/RequestHead.h"
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

using namespace nettest;

namespace {
// Takes its set-up and clean-up from TransferTest; the table tests also call both by hand to start
// afresh.
class Cookies : public TransferTest {};

struct Set {
    std::string host, name, value, path;
};

void Store(const Set& s) {
    CookieEntry c;
    c.host = s.host.c_str();
    c.name = s.name.c_str();
    c.value = s.value.c_str();
    c.path = s.path.c_str();
    StoreCookie(c);
}

// name=value of every stored cookie, newest first.
std::vector<std::string> Stored() {
    std::vector<std::string> all;
    // The list is walked from its head, where the tests expect the cookie stored last.
    for (PointerListNode* n = URLTransfer::CookieList.head; n; n = n->next) {
        const CookieEntry* c = static_cast<const CookieEntry*>(n->data);
        all.push_back(std::string(c->host.Text()) + " " + c->name.Text() + "=" + c->value.Text());
    }
    return all;
}

// Composes a whole request head for the host and cuts out its Cookie line, with the closing line
// end but without the one before it. Returns an empty string if the head has no such line.
std::string CookieLine(const char* host) {
    RequestHeadInput in;
    in.host = host;
    in.path = "";
    std::string head = ComposeRequestHead(in);
    size_t at = head.find("\r\nCookie: ");
    if (at == std::string::npos) return "";
    return head.substr(at + 2, head.find('\n', at + 2) - at - 1);
}
}  // namespace

// A cookie is replaced when host, name and path all match exactly, upper and lower case being
// different. The replacement moves to the front: after a, b, a the order is a, b.
TEST_F(Cookies, ReplacedByHostNameAndPath) {
    struct Case {
        const char* what;
        std::vector<Set> sets;
        std::vector<std::string> kept;
    } cases[] = {
        {"same host, name and path", {{"h", "a", "1", "/"}, {"h", "a", "2", "/"}}, {"h a=2"}},
        {"same without a path", {{"h", "a", "1", ""}, {"h", "b", "x", ""}, {"h", "a", "2", ""}}, {"h a=2", "h b=x"}},
        {"another path", {{"h", "a", "1", "/x"}, {"h", "a", "2", "/"}}, {"h a=2", "h a=1"}},
        {"another host", {{"h", "a", "1", "/"}, {"H", "a", "2", "/"}}, {"H a=2", "h a=1"}},
        {"another name", {{"h", "a", "1", "/"}, {"h", "A", "2", "/"}}, {"h A=2", "h a=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row needs an empty store, or cookies from the row before would appear in the
        // result.
        TearDown();
        SetUp();
        for (const Set& s : c.sets) Store(s);
        EXPECT_EQ(Stored(), c.kept);
    }
}

TEST_F(Cookies, BoundedPerHostAndInAllOldestDropped) {
    // Ten more than the limit, so c0 to c9 must go and c10 is the oldest left.
    for (int i = 0; i < kCookiesPerHost + 10; ++i) Store({"one", "c" + std::to_string(i), "v", "/"});
    auto kept = Stored();
    ASSERT_EQ(kept.size(), size_t(kCookiesPerHost));
    EXPECT_EQ(kept.front(), "one c" + std::to_string(kCookiesPerHost + 9) + "=v");
    EXPECT_EQ(kept.back(), "one c10=v");

    TearDown();
    SetUp();
    // With 20 cookies for each host, ten extra hosts put the store 200 over its total. The oldest
    // 200 are those of host0 to host9, so host10 c0 is the last one kept. This counts on a
    // per-host limit of at least 20 and a total divisible by 20.
    const int hosts = kCookiesInAll / 20 + 10;
    for (int h = 0; h < hosts; ++h)
        for (int i = 0; i < 20; ++i) Store({"host" + std::to_string(h), "c" + std::to_string(i), "v", "/"});
    kept = Stored();
    ASSERT_EQ(kept.size(), size_t(kCookiesInAll));
    EXPECT_EQ(kept.front(), "host" + std::to_string(hosts - 1) + " c19=v");
    EXPECT_EQ(kept.back(), "host10 c0=v");
}

TEST_F(Cookies, CookieLineFitsTheRequestBufferNewestFirst) {
    std::string big(1000, 'v');
    for (int i = 0; i < 10; ++i) Store({"h", "c" + std::to_string(i), big, "/"});
    Store({"h", "small", "s", "/"});
    std::string line = CookieLine("h");
    // The line measured includes "Cookie: " and the line end. With the small cookie and four big
    // ones it has 8 + 7 + 4 * 1005 + 2 = 4037 bytes; a fifth would make 5042.
    EXPECT_LE(line.size(), size_t(kCookieLineLimit));
    // Four of the big ones fit beside the small one; older ones are left out.
    std::string expected = "Cookie: small=s; c9=" + big + "; c8=" + big + "; c7=" + big + "; c6=" + big + "\r\n";
    EXPECT_EQ(line, expected);
    EXPECT_NE(line.find("c9="), std::string::npos);
    EXPECT_EQ(line.find("c0="), std::string::npos);
}
