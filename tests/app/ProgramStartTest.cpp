// The four programs started as the user starts them, with an empty HOME.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/Profile.h"
#include "tests/app/ProgramWindows.h"
#include "tests/support/TestSupport.h"

namespace {

// Looks a key up in the profile text under home. The newline put before both text and needle ties
// the match to the start of a line, so Left= inside another key is not taken and a key on the very
// first line is still found. A missing key gives "<absent>", which a test can tell from a key with
// an empty value.
std::string ProfileValue(const std::string& home, const char* key) {
    std::string text = testsupport::ReadFile(home + "/.TARPA");
    std::string needle = std::string("\n") + key + "=";
    size_t at = ("\n" + text).find(needle);
    if (at == std::string::npos) return "<absent>";
    // The match position counts the added newline, hence the -1. With the text "N0=12" the needle
    // has 4 characters and is found at 0, so the value starts at 3 and reads "12".
    size_t start = at + needle.size() - 1;
    size_t end = text.find('\n', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

TEST(ProgramStart, EachProgramStartsFromAnEmptyHomeAndWithAPage) {
    const char* programs[] = {"tarpa32", "tarpa32ssl", "TARPA16S", "tarpaview16"};
    for (const char* program : programs) {
        for (bool withPage : {false, true}) {
            // A new HOME each round, so the values checked below can only come from this run and
            // not from the program before it.
            std::string home = testsupport::MakeTempDir("home");
            std::string work = testsupport::MakeTempDir("pages");
            ASSERT_TRUE(testsupport::WriteFile(work + "/page.html",
                                               "<TITLE>A local page</TITLE><H1>Hello</H1><P>from a file"));
            // The bare file name is enough, since StartProgram makes the work directory the
            // current one.
            pid_t pid = StartProgram(program, home, work, withPage ? "page.html" : "");
            ASSERT_GT(pid, 0);
            ProgramWindow w;
            // The window can be up before its page is loaded, so with a page the wait goes on
            // until the title shows it. Each poll replaces w, so the geometry below belongs to the
            // last look.
            bool shown = testsupport::PollUntil([&] {
                w = FindProgramWindow(pid);
                return w.id != 0 && (!withPage || w.title.find("A local page") != std::string::npos);
            });
            // A failure here does not leave the test: the process must still be closed and reaped
            // below.
            EXPECT_TRUE(shown) << program << " title '" << w.title << "'";
            EXPECT_EQ(w.x, 100) << program;
            EXPECT_EQ(w.y, 100) << program;
            EXPECT_EQ(w.width, 600) << program;
            EXPECT_EQ(w.height, 500) << program;
            // The first view wrote the font defaults at start-up.
            EXPECT_EQ(ProfileValue(home, "N0"), "12") << program;
            EXPECT_EQ(ProfileValue(home, "Family"), "wxDEFAULT") << program;
            // Of these programs only tarpa32 is expected to have written this key by now; for the
            // others it must be missing, not merely different.
            EXPECT_EQ(ProfileValue(home, "MaxRequests"),
                      std::string(program) == "tarpa32" ? "4" : "<absent>")
                << program;
            int status = CloseAndWait(pid, w.id);
            EXPECT_NE(status, -1) << program << " did not end when its window closed";
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program << " status " << status;
            // Closing the window wrote its geometry.
            EXPECT_EQ(ProfileValue(home, "Left"), "100") << program;
            // Read after CloseAndWait has returned, because the process has to have ended before
            // its last write to the profile can be counted on.
            EXPECT_EQ(ProfileValue(home, "Top"), "100") << program;
            EXPECT_EQ(ProfileValue(home, "Width"), "600") << program;
            EXPECT_EQ(ProfileValue(home, "Height"), "500") << program;
        }
    }
}
