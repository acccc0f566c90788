/*
 * Checks the helpers that take URLs and markup attributes apart and put them together: splitting a
 * URL into five parts, resolving a reference against a base, finding the directory of a path, and
 * reading name and value pairs one at a time through a moving cursor. Most cases sit in tables,
 * with the input printed on failure. Separate tests cover long input, null outputs and a result
 * passed back in as an argument.
 */
#include "base/URLUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Parts {
    std::string scheme, host, port, path, fragment;
    bool operator==(const Parts&) const = default;
};

// Lets the test framework print the five parts when a comparison fails, with bars that make empty
// parts visible.
std::ostream& operator<<(std::ostream& os, const Parts& p) {
    return os << "[" << p.scheme << "|" << p.host << "|" << p.port << "|" << p.path << "|"
              << p.fragment << "]";
}

Parts Split(const char* text, int* result = nullptr) {
    RefString s, h, p, pa, f;
    int r = SplitURL(text, &s, &h, &p, &pa, &f);
    if (result) *result = r;
    return {s.Text(), h.Text(), p.Text(), pa.Text(), f.Text()};
}

TEST(SplitURL, Table) {
    // A colon ends a scheme when no slash, question mark or hash comes before it, so a:b/c has one
    // and x/y:z has none. The slash that ends an authority is dropped from the path, while /dir/x
    // without an authority keeps its slash. A question mark that ends the authority stays with the
    // path.
    struct Case { const char* url; Parts want; } cases[] = {
        {"http://host:8080/dir/page.htm?q=1#top", {"http", "host", "8080", "dir/page.htm?q=1", "top"}},
        {"mailto:someone", {"mailto", "", "", "someone", ""}},
        {"page.htm#a", {"", "", "", "page.htm", "a"}},
        {"/dir/x", {"", "", "", "/dir/x", ""}},
        {"a:b/c", {"a", "", "", "b/c", ""}},
        {"x/y:z", {"", "", "", "x/y:z", ""}},
        {"http://host/cgi?u=a:b", {"http", "host", "", "cgi?u=a:b", ""}},
        {"file:///c:/dir/f.htm", {"file", "", "", "c:/dir/f.htm", ""}},
        {"file:///home/u/x.html", {"file", "", "", "home/u/x.html", ""}},
        {"http://host", {"http", "host", "", "", ""}},
        {"http://host:81", {"http", "host", "81", "", ""}},
        {"http://:81/p", {"http", "", "81", "p", ""}},
        {"//other/x", {"", "other", "", "x", ""}},
        // The authority ends at a query or fragment too.
        {"http://host?u=a:b", {"http", "host", "", "?u=a:b", ""}},
        {"http://host#frag:1", {"http", "host", "", "", "frag:1"}},
        {"http://host:80?q#f", {"http", "host", "80", "?q", "f"}},
        {"?a:b", {"", "", "", "?a:b", ""}},
        {"#x:y", {"", "", "", "", "x:y"}},
    };
    for (const Case& c : cases) {
        int r = -1;
        EXPECT_EQ(c.want, Split(c.url, &r)) << c.url;
        EXPECT_EQ(1, r) << c.url;
    }
}

TEST(SplitURL, EmptyTextClearsEveryPart) {
    // The parts start out filled, so that a part left untouched by the failing call would show.
    RefString s("x"), h("x"), p("x"), pa("x"), f("x");
    EXPECT_EQ(0, SplitURL("", &s, &h, &p, &pa, &f));
    for (RefString* r : {&s, &h, &p, &pa, &f}) EXPECT_STREQ("", r->Text());
    EXPECT_EQ(0, SplitURL(nullptr, &s, &h, &p, &pa, &f));
    // A caller may pass null for each part it does not want.
    EXPECT_EQ(1, SplitURL("http://h/p", nullptr, &h, nullptr, nullptr, nullptr));
    EXPECT_STREQ("h", h.Text());
}

TEST(CombineURL, Table) {
    // The base loses its fragment and everything behind its last slash, then each ../ drops one
    // more directory: a/b/ with ../x.htm gives a/x.htm. Surplus ../ steps stop at the root.
    // Backslashes become slashes, and a single letter before a colon is a drive, which makes the
    // reference absolute.
    struct Case { const char* base; const char* url; const char* want; } cases[] = {
        {"http://h/a/b/c.htm", "x.htm", "http://h/a/b/x.htm"},
        {"http://h/a/b/c.htm", "../x.htm", "http://h/a/x.htm"},
        {"http://h/a/b/c.htm", "../../x.htm", "http://h/x.htm"},
        {"http://h/a/b/c.htm", "../../../x.htm", "http://h/x.htm"},
        {"http://h/a/b/c.htm", "/x.htm", "http://h/x.htm"},
        {"http://h/a/b/c.htm", "~u/x.htm", "http://h/~u/x.htm"},
        {"http://h/a/b/c.htm", "#n", "http://h/a/b/#n"},
        {"http://h/a/b/c.htm", "ftp://o/x", "ftp://o/x"},
        {"http://h/a/b/c.htm#old", "x.htm#new", "http://h/a/b/x.htm#new"},
        {"http://h/a/b/c.htm#old", "x.htm", "http://h/a/b/x.htm"},
        {"http://h:81/index.htm", "x.htm", "http://h:81/x.htm"},
        {"", "c:\\dir\\x.htm", "c:/dir/x.htm"},
        {"http://h/a/b.htm", "c:\\dir\\x.htm", "c:/dir/x.htm"},
        {"http://h/a/b.htm", "sub\\y.htm", "http://h/a/sub/y.htm"},
        {"http://h/a/b.htm", "", ""},
        {"", "rel.htm", "rel.htm"},
        {"file:///home/u/x.html", "y.html", "file:///home/u/y.html"},
        {"file:///home/u/x.html", "../z/y.html", "file:///home/z/y.html"},
        {"file:///c:/dir/f.htm", "g.htm", "file:///c:/dir/g.htm"},
        {"mailto:me@h", "x", "mailto:/x"},
        // A network-path reference takes only the base's scheme.
        {"https://h/a/b.htm", "//other/x.htm", "https://other/x.htm"},
        {"http://h/a/b.htm", "//other:8080/p?q#f", "http://other:8080/p?q#f"},
        {"http://h/a/b.htm", "\\\\other\\x", "http://other/x"},
        {"http://h/a/b/c.htm", "?q=1", "http://h/a/b/?q=1"},
    };
    for (const Case& c : cases) {
        // Old contents must be replaced even when the answer is empty, as it is for an empty
        // reference.
        RefString result("stale");
        RefString r = CombineURL(&result, RefString(c.base), RefString(c.url));
        EXPECT_STREQ(c.want, result.Text()) << c.base << " + " << c.url;
        EXPECT_STREQ(c.want, r.Text()) << c.base << " + " << c.url;
    }
}

TEST(CombineURL, LongPathsAreNotTruncated) {
    std::string dir(3000, 'd');
    std::string base = "http://h/" + dir + "/page.htm";
    // The output argument may be null; the result is then had from the return value alone.
    RefString r = CombineURL(nullptr, RefString(base.c_str()), RefString("x.htm"));
    EXPECT_EQ("http://h/" + dir + "/x.htm", std::string(r.Text()));
}

TEST(DirectoryOf, Table) {
    // The cut is at the last slash or backslash. Without one, a drive letter gives its current
    // directory, so c:f becomes c:., but a digit is no drive. Null means that the path has no
    // directory part, whereas /top gives an empty text.
    struct Case { const char* path; const char* want; } cases[] = {
        {"a/b\\c", "a/b"}, {"c:f", "c:."}, {"f", nullptr}, {"", nullptr}, {nullptr, nullptr},
        {"/top", ""}, {"a/b/", "a/b"}, {"1:x", nullptr}, {"dir/c:f", "dir"},
    };
    for (const Case& c : cases) {
        const char* got = DirectoryOf(c.path);
        if (!c.want) {
            EXPECT_EQ(nullptr, got) << (c.path ? c.path : "null");
        } else {
            ASSERT_NE(nullptr, got) << c.path;
            EXPECT_STREQ(c.want, got) << c.path;
        }
    }
}

TEST(DirectoryOf, LongPathAndItsOwnResult) {
    std::string path(5000, 'p');
    path += "/leaf";
    const char* d = DirectoryOf(path.c_str());
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(std::string(5000, 'p'), std::string(d));
    std::string twice = std::string("a/b/c");
    const char* first = DirectoryOf(twice.c_str());
    // The argument is the pointer the previous call returned, and it may lie in the storage the
    // function writes its answer to. The path goes from a/b/c to a/b and then to a.
    EXPECT_STREQ("a", DirectoryOf(first));
}

using Items = std::vector<std::pair<std::string, std::string>>;

Items ReadAll(const char* text) {
    Items out;
    const char* cursor = text;
    RefString n, v;
    // The guard ends the loop if the cursor should stop advancing, so a failure shows up as wrong
    // items instead of a hang.
    for (int guard = 0; guard < 100 && ReadAttribute(&cursor, &n, &v); ++guard)
        out.emplace_back(n.Text(), v.Text());
    // The call that reports the end must also clear both outputs, or the last pair would still be
    // there.
    EXPECT_STREQ("", n.Text());
    EXPECT_STREQ("", v.Text());
    return out;
}

TEST(ReadAttribute, Table) {
    // An unquoted value runs up to the next blank, so a comma inside belongs to it: x=1,y=2 is one
    // item. After a name or a quoted value a comma separates. A quoted value ends at the same kind
    // of quote that opened it, or at the end of the text, and an apostrophe inside an unquoted
    // value is plain text.
    struct Case { const char* text; Items want; } cases[] = {
        {"SRC=\"a b.gif\" ALT=x ISMAP", {{"SRC", "a b.gif"}, {"ALT", "x"}, {"ISMAP", ""}}},
        {"localhost, 127.0.0.1", {{"localhost", ""}, {"127.0.0.1", ""}}},
        {"", {}},
        {"   ", {}},
        {"a = b", {{"a", "b"}}},
        {"a==b", {{"a", "b"}}},
        {"a=", {{"a", ""}}},
        {"a= ", {{"a", ""}}},
        {"x=1,y=2", {{"x", "1,y=2"}}},
        {"x=\"1\",y=2", {{"x", "1"}, {"y", "2"}}},
        {"q=\"unterminated", {{"q", "unterminated"}}},
        {"e=\"\" f", {{"e", ""}, {"f", ""}}},
        {"=v", {{"", "v"}}},
        {",,", {{"", ""}}},
        {"charset=iso-8859-1", {{"charset", "iso-8859-1"}}},
        {"a , = b", {{"a", "b"}}},
        // Values quoted with apostrophes, as generated documentation writes links.
        {"href='#index-ffi_005fstatus' class=x", {{"href", "#index-ffi_005fstatus"}, {"class", "x"}}},
        {"alt='a \"b\" c' n", {{"alt", "a \"b\" c"}, {"n", ""}}},
        {"t=\"it's\"", {{"t", "it's"}}},
        {"v=don't", {{"v", "don't"}}},
        {"q='unterminated", {{"q", "unterminated"}}},
        {"e='' f", {{"e", ""}, {"f", ""}}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, ReadAll(c.text)) << c.text;
}

TEST(ReadAttribute, MutableCursorAdvances) {
    char text[] = "A=1 B";
    // A char** does not convert to const char**, so the function has to accept this cursor type in
    // its own right.
    char* cursor = text;
    RefString n, v;
    EXPECT_EQ(1, ReadAttribute(&cursor, &n, &v));
    // Position 4 is the B: the blank behind the value has been passed as well.
    EXPECT_EQ(text + 4, cursor);
    EXPECT_EQ(1, ReadAttribute(&cursor, &n, &v));
    EXPECT_STREQ("B", n.Text());
    EXPECT_EQ(0, ReadAttribute(&cursor, &n, &v));
}

}  // namespace
