/*
 * Checks the decisions taken around startup and the toolbar as plain functions, without opening a
 * window. Most tests run a table of inputs and expected results through one function and name the
 * failing row in the message. Profile values reach the startup decision through a reader function,
 * so a map can stand for the stored profile. The button and throbber tests differ in that they
 * carry state from one call to the next, so the order of their rows matters.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>

#include "app/StartupRules.h"
#include "base/Deliverable.h"
#include "tests/support/TestSupport.h"

namespace {
// The map is captured by value, so the reader outlives the argument. A missing key reads as an
// empty string, which makes an absent setting and an empty one the same to the code under test.
ProfileTextReader From(std::map<std::string, std::string> values) {
    return [values](const char* key) {
        auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    };
}
}  // namespace

TEST(StartupRules, DecisionsFromProfileValues) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> profile;
        const Deliverable* program;
        StartupSettings want;
    };
    // Arguments follow the order of the assignments below: geometry, proxy, caching, then cookies.
    // Neighbouring ints are easy to swap without a compiler error.
    auto S = [](int l, int t, int w, int h, bool apply, const char* srv, const char* port, const char* excl, int en,
                int caching, int persistent, bool applyCookies, int cookies) {
        StartupSettings s;
        s.left = l; s.top = t; s.width = w; s.height = h;
        s.applyProxy = apply; s.proxyServer = srv; s.proxyPort = port; s.proxyExclude = excl; s.proxiesEnabled = en;
        s.caching = caching; s.persistent = persistent; s.applyCookies = applyCookies; s.cookies = cookies;
        return s;
    };
    // Expected where server and port are both given but the exclusion is missing or empty. With
    // only one of the two, the whole proxy group is dropped, and even Proxies=1 yields 0.
    const char* kExcl = "localhost, 127.0.0.1";
    // Numbers are read from the front and stop at the first other character: " 7" gives 7, "480px"
    // gives 480, and "abc" gives 0 rather than the default. That is also why Caching=yes means 0.
    // Only a missing or empty value takes the default, such as 600 for the width.
    Case cases[] = {
        {"no profile", {}, &kTarpa32, S(100, 100, 600, 500, true, "", "", "", 0, 1, 0, true, 1)},
        {"geometry", {{"Left", "5"}, {"Top", " 7"}, {"Width", "+640"}, {"Height", "480px"}}, &kTarpa32,
         S(5, 7, 640, 480, true, "", "", "", 0, 1, 0, true, 1)},
        {"negative and junk", {{"Left", "-20"}, {"Top", "abc"}}, &kTarpa32,
         S(-20, 0, 600, 500, true, "", "", "", 0, 1, 0, true, 1)},
        {"empty values are missing", {{"Left", ""}, {"Caching", ""}, {"ProxyExclude", ""}}, &kTarpa32,
         S(100, 100, 600, 500, true, "", "", "", 0, 1, 0, true, 1)},
        {"letters turn caching off", {{"Caching", "yes"}}, &kTarpa32,
         S(100, 100, 600, 500, true, "", "", "", 0, 0, 0, true, 1)},
        {"full proxy", {{"ProxyServer", "proxy"}, {"ProxyPort", "3128"}, {"Proxies", "1"}, {"ProxyExclude", "a b"}},
         &kTarpa32, S(100, 100, 600, 500, true, "proxy", "3128", "a b", 1, 1, 0, true, 1)},
        {"proxy with default exclusion", {{"ProxyServer", "proxy"}, {"ProxyPort", "3128"}}, &kTarpa32,
         S(100, 100, 600, 500, true, "proxy", "3128", kExcl, 0, 1, 0, true, 1)},
        {"proxy exclusion present but empty", {{"ProxyServer", "p"}, {"ProxyPort", "1"}, {"ProxyExclude", ""}},
         &kTarpa32, S(100, 100, 600, 500, true, "p", "1", kExcl, 0, 1, 0, true, 1)},
        {"server without port", {{"ProxyServer", "proxy"}, {"Proxies", "1"}, {"ProxyExclude", "x"}}, &kTarpa32,
         S(100, 100, 600, 500, true, "", "", "", 0, 1, 0, true, 1)},
        {"port without server", {{"ProxyPort", "8080"}, {"Proxies", "1"}}, &kTarpa32,
         S(100, 100, 600, 500, true, "", "", "", 0, 1, 0, true, 1)},
        {"caching and cookies", {{"Caching", "0"}, {"Persistent", "1"}, {"Cookies", "0"}}, &kTarpa32Ssl,
         S(100, 100, 600, 500, true, "", "", "", 0, 0, 1, true, 0)},
        {"16-bit: no cookie setting", {{"Cookies", "0"}}, &kTarpa16S,
         S(100, 100, 600, 500, true, "", "", "", 0, 1, 0, false, 1)},
        {"viewer applies no proxy", {{"ProxyServer", "p"}, {"ProxyPort", "1"}, {"Cookies", "0"}}, &kTarpaView16,
         S(100, 100, 600, 500, false, "p", "1", kExcl, 0, 1, 0, false, 1)},
    };
    for (const Case& c : cases) {
        StartupSettings got = DecideStartup(From(c.profile), *c.program);
        const StartupSettings& w = c.want;
        EXPECT_EQ(got.left, w.left) << c.what;
        EXPECT_EQ(got.top, w.top) << c.what;
        EXPECT_EQ(got.width, w.width) << c.what;
        EXPECT_EQ(got.height, w.height) << c.what;
        EXPECT_EQ(got.applyProxy, w.applyProxy) << c.what;
        EXPECT_EQ(got.proxyServer, w.proxyServer) << c.what;
        EXPECT_EQ(got.proxyPort, w.proxyPort) << c.what;
        EXPECT_EQ(got.proxyExclude, w.proxyExclude) << c.what;
        EXPECT_EQ(got.proxiesEnabled, w.proxiesEnabled) << c.what;
        EXPECT_EQ(got.caching, w.caching) << c.what;
        EXPECT_EQ(got.persistent, w.persistent) << c.what;
        EXPECT_EQ(got.applyCookies, w.applyCookies) << c.what;
        EXPECT_EQ(got.cookies, w.cookies) << c.what;
    }
}

TEST(StartupRules, FirstURL) {
    std::string dir = testsupport::MakeTempDir("first");
    ASSERT_TRUE(testsupport::WriteFile(dir + "/page.html", "<P>x"));
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    // The relative names in the table are looked up from the current directory, so the test moves
    // to where page.html lies and goes back at the end.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // One argument wins over the home page, while two are ignored and home is used. An existing
    // file becomes an absolute file URL, with any leading "./" gone; whatever is not a file is
    // passed on as typed.
    struct Case {
        std::vector<std::string> args;
        std::string home, want;
    } cases[] = {
        {{}, "", ""},
        {{}, "http://home/", "http://home/"},
        {{"http://x/"}, "http://home/", "http://x/"},
        {{"a", "b"}, "http://home/", "http://home/"},
        {{"page.html"}, "", "file://" + dir + "/page.html"},
        {{"./page.html"}, "", "file://" + dir + "/page.html"},
        {{dir + "/page.html"}, "", "file://" + dir + "/page.html"},
        {{"missing.html"}, "", "missing.html"},
        {{"."}, "", "."},  // a directory is no page
        {{"file:///etc/hosts"}, "", "file:///etc/hosts"},
        {{"host.example/x"}, "", "host.example/x"},
    };
    for (const Case& c : cases) EXPECT_EQ(FirstURLToLoad(c.args, c.home), c.want) << (c.args.empty() ? "" : c.args[0]);
    ASSERT_EQ(chdir(cwd), 0);
}

TEST(StartupRules, URLFieldNormalisation) {
    struct Case {
        const char* typed;
        const char* loaded;
    } cases[] = {{"", "http://"},
                 {"www.example.org/x", "http://www.example.org/x"},
                 {"http://a/", "http://a/"},
                 {"ftp://o/x", "ftp://o/x"},
                 {"file:///tmp/x.html", "file:///tmp/x.html"},
                 {"see http://x", "see http://x"},
                 {"file:/tmp/x", "http://file:/tmp/x"},
                 {"mailto:a@b", "http://mailto:a@b"}};
    for (const Case& c : cases) EXPECT_EQ(NormaliseFieldURL(c.typed), c.loaded) << c.typed;
}

TEST(StartupRules, CompileAndVerifyButtonStates) {
    struct Step {
        ProjectButton button;
        bool runs;
        // home back print reload compile verify field stop
        bool state[8];
        const char* compileLabel;
        const char* verifyLabel;
    };
    // The order must match the comment on Step::state, since the two lists are compared by
    // position.
    auto Flags = [](const ToolbarState& s) {
        return std::vector<bool>{s.home, s.back, s.print, s.reload, s.compile, s.verify, s.urlField, s.stop};
    };
    // The steps share one ToolbarState. The first press runs and leaves only that button on,
    // labelled Done; the next press of it runs nothing, but turns the other buttons on again and
    // restores the label. Compile starts without blanks and gets them only on its own reset, in
    // the fourth step.
    Step steps[] = {
        {ProjectButton::Verify, true, {0, 0, 0, 0, 0, 1, 0, 0}, "Compile", "  Done  "},
        {ProjectButton::Verify, false, {1, 1, 1, 1, 1, 1, 1, 0}, "Compile", " Verify "},
        {ProjectButton::Compile, true, {0, 0, 0, 0, 1, 0, 0, 0}, "  Done  ", " Verify "},
        {ProjectButton::Compile, false, {1, 1, 1, 1, 1, 1, 1, 0}, " Compile ", " Verify "},
        {ProjectButton::Compile, true, {0, 0, 0, 0, 1, 0, 0, 0}, "  Done  ", " Verify "},
    };
    ToolbarState s;
    EXPECT_FALSE(s.compile);
    EXPECT_FALSE(s.stop);
    int i = 0;
    for (const Step& step : steps) {
        bool runs = BeginProjectButton(s, step.button);
        EXPECT_EQ(runs, step.runs) << i;
        // EndProjectButton belongs only to a press that runs. Between the two calls Stop alone is
        // on.
        if (runs) {
            EXPECT_TRUE(s.stop) << "Stop is on while it runs " << i;
            EXPECT_FALSE(s.home || s.back || s.print || s.reload || s.compile || s.verify || s.urlField) << i;
            EndProjectButton(s, step.button);
        }
        EXPECT_EQ(Flags(s), std::vector<bool>(step.state, step.state + 8)) << i;
        EXPECT_EQ(s.compileLabel, step.compileLabel) << i;
        EXPECT_EQ(s.verifyLabel, step.verifyLabel) << i;
        ++i;
    }
    // Case does not matter but the blanks do: two on each side are needed, so " Done " is not a
    // done label.
    struct LabelCase {
        const char* label;
        bool done;
    } labels[] = {{"  Done  ", true}, {"  DONE  ", true}, {"  done  ", true}, {"Done", false}, {" Done ", false},
                  {"Compile", false}, {"", false}};
    for (const LabelCase& c : labels) EXPECT_EQ(IsDoneLabel(c.label), c.done) << "'" << c.label << "'";
}

TEST(StartupRules, ThrobberColourSequence) {
    // The counter is shared state that other calls may have moved, so the sequence is started from
    // a known place.
    ThrobberCounterRef() = 0;
    const char* want[] = {"black", "yellow", "gray",  "white", "maroon", "red",  "purple", "fuchsia",
                          "green", "lime",   "olive", "yellow", "navy",  "blue", "teal",   "aqua"};
    // Three rounds make 48 calls, which shows that the sequence wraps after its 16 colours.
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 16; ++i) EXPECT_STREQ(NextThrobberColour(), want[i]) << round << ":" << i;
    for (const char* c : ThrobberColours) EXPECT_STRNE(c, "silver");
    // The counter is the index of the next colour, used before it moves on: 7 gives want[7],
    // fuchsia.
    ThrobberCounterRef() = 7;
    EXPECT_STREQ(NextThrobberColour(), "fuchsia");
}
