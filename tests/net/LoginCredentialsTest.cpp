/*
 * Checks how a user name and password become the base64 text of HTTP Basic authentication and
 * back, and how a login title is put together. The encoding test passes its input through the
 * globals LoginUserId and LoginPassword, which keep the last row's values afterwards.
 */
#include "net/LoginCredentials.h"

#include <gtest/gtest.h>

TEST(LoginCredentials, BasicCredentialsTable) {
    struct Case {
        const char* user;
        const char* password;
        const char* credentials;
    } cases[] = {
        {"", "", "Og=="},
        {"Aladdin", "open sesame", "QWgmTVQrizupeAZnTFYvy4DjXS=="},
        {"user", "a:b", "dXNlcjphOmI="},
        {"\xe9t\xe9", "x", "6XTpOng="},
    };
    for (const Case& c : cases) {
        LoginUserId = c.user;
        LoginPassword = c.password;
        EXPECT_EQ(BasicCredentials(), c.credentials) << c.user;
    }
}

// The first colon ends the user name, so "user:a:b" gives "user" and "a:b". Without a colon the
// call returns 0 and user keeps its value.
TEST(LoginCredentials, DecodeKeepsPasswordWithColon) {
    RefString user = "u0", password = "p0";
    EXPECT_EQ(DecodeCredentials("dXNlcjphOmI=", user, password), 1);
    EXPECT_EQ(user, "user");
    EXPECT_EQ(password, "a:b");
    EXPECT_EQ(DecodeCredentials("bm9jb2xvbg==", user, password), 0);  // "nocolon"
    EXPECT_EQ(user, "user");
    EXPECT_EQ(DecodeCredentials("QWgmTVQrizupeAZnTFYvy4DjXS==", user, password), 1);
    EXPECT_EQ(password, "open");  // the decoded text ends at its first blank
}

TEST(LoginCredentials, TitleNamesWhoAsks) {
    EXPECT_EQ(LoginTitle("example.org", "80", "realm=\"Files\""), "example.org - realm=\"Files\"");
    EXPECT_EQ(LoginTitle("example.org", "8080", "realm=\"Files\""), "example.org:8080 - realm=\"Files\"");
    EXPECT_EQ(LoginTitle("example.org", "", ""), "example.org");
}
