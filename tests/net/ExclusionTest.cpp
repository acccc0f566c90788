/*
 * Checks, over a table of lists and hosts, which hosts bypass the proxy.
 */
#include "net/URLTransfer.h"

#include <gtest/gtest.h>

// Entries are separated by commas or spaces and ignore case. They match from the start of the
// host; a star accepts whatever remains, so "*.example.org" matches every host.
TEST(ProxyExclusion, Table) {
    struct Case {
        const char* list;
        const char* host;
        int excluded;
    } cases[] = {
        {"localhost, 127.0.0.1", "localhost", 1},
        {"localhost, 127.0.0.1", "LOCALHOST", 1},
        {"localhost, 127.0.0.1", "127.0.0.1", 1},
        {"localhost, 127.0.0.1", "example.org", 0},
        {"localhost, 127.0.0.1, *.example.org", "anything.test", 1},
        {"WWW*", "www.example.org", 1},
        {"WWW*", "shop.www.example.org", 0},
        {"10.1.*", "10.1.2.3", 1},
        {"10.1.*", "10.10.2.3", 0},
        {"a b,c", "c", 1},
        {"a b,c", "b", 1},
        {"host=ignored", "host", 1},
        {"", "localhost", 0},
        {"example.org", "example.org.evil", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(URLTransfer::IsProxyExcluded(c.list, c.host), c.excluded) << c.list << " / " << c.host;
}
