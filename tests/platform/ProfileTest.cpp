/*
 * Checks reading and writing of an INI-style settings file in the home directory, through string
 * and integer calls that take a section and a key. Tests that touch the file call IsolateHome
 * first, so they start without a profile; many then plant exact bytes and compare the whole file
 * after a write. Together they fix what a write may change: the addressed line or a new one, while
 * other lines, line ends, spelling, links and keys from other writers stay.
 */
#include "platform/Profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <string>

#include "tests/support/TestSupport.h"

using testsupport::IsolateHome;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {
std::string Profile() { return ReadFile(ProfilePath()); }
}  // namespace

TEST(Profile, PathIsDotTarpaInHome) {
    std::string home = IsolateHome();
    // The slash is added only where the home path lacks one.
    EXPECT_EQ(ProfilePath(), home + (home.back() == '/' ? "" : "/") + ".TARPA");
}

TEST(Profile, MissingFileReadsAbsent) {
    IsolateHome();
    std::string s = "keep";
    int n = 7;
    // A failed read leaves the caller's variable alone, so a default set beforehand survives.
    EXPECT_FALSE(ProfileGetString("TARPA", "Home", &s));
    EXPECT_FALSE(ProfileGetInt("TARPA", "N0", &n));
    EXPECT_EQ(s, "keep");
    EXPECT_EQ(n, 7);
}

TEST(Profile, ReadRulesTable) {
    IsolateHome();
    std::string longText(1500, 'x');
    WriteFile(ProfilePath(),
              "; settings\n"
              "[TARPA]\n"
              "Empty=\n"
              "Blanks=   \n"
              "Lead= 12abc\n"
              "Neg=-3\n"
              "Plus=+41x\n"
              "Letters=abc\n"
              "SignOnly=-\n"
              "Huge=99999999999999\n"
              "NegHuge=-99999999999999\n"
              "Spaced  =  some text  \n"
              "Long=" + longText + "\n"
              "Dup=first\n"
              "Dup=second\n"
              "Latin=caf\xe9\n"
              "Windows=yes\r\n"
              "[Other]\n"
              "Neg=5\n");
    struct Case {
        const char* key;
        bool textPresent;
        const char* text;  // null: not checked here
        // Presence and value are separate: "Letters" has text but no leading digits, so it is
        // present with 0, whereas an empty or blank value is absent for both calls. Numbers beyond
        // int stop at its limits, so 99999999999999 reads as 2147483647. Of two equal keys the
        // first wins, and "Neg" comes from [TARPA], not the 5 in [Other].
        bool intPresent;
        int number;
    } cases[] = {
        {"Empty", false, nullptr, false, 0},
        {"Blanks", false, nullptr, false, 0},
        {"Lead", true, "12abc", true, 12},
        {"Neg", true, "-3", true, -3},
        {"Plus", true, "+41x", true, 41},
        {"Letters", true, "abc", true, 0},
        {"SignOnly", true, "-", true, 0},
        {"Huge", true, "99999999999999", true, 2147483647},
        {"NegHuge", true, "-99999999999999", true, -2147483647 - 1},
        {"Spaced", true, "some text", true, 0},
        {"Dup", true, "first", true, 0},
        {"Latin", true, "caf\xe9", true, 0},
        {"Windows", true, "yes", true, 0},
        {"Absent", false, nullptr, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::string s = "unchanged";
        int n = -12345;
        EXPECT_EQ(ProfileGetString("TARPA", c.key, &s), c.textPresent);
        if (c.textPresent)
            EXPECT_EQ(s, c.text);
        else
            EXPECT_EQ(s, "unchanged");
        EXPECT_EQ(ProfileGetInt("TARPA", c.key, &n), c.intPresent);
        EXPECT_EQ(n, c.intPresent ? c.number : -12345);
    }
    std::string s;
    ASSERT_TRUE(ProfileGetString("TARPA", "Long", &s));
    // Text is cut at 999 characters on reading, so the 1500 written come back shorter.
    EXPECT_EQ(s, std::string(999, 'x'));
}

TEST(Profile, ParseIntIsAtoi) {
    struct {
        const char* text;
        // Parsing skips leading blanks, takes one optional sign and stops at the first non-digit:
        // "12 34" gives 12, "0x1F" gives 0, and "+-1" gives 0 because the second sign is no digit.
        int value;
    } cases[] = {{"", 0}, {"  \t 7", 7}, {"-0", 0}, {"12 34", 12}, {"--1", 0}, {"+-1", 0}, {"0x1F", 0}, {"007", 7}};
    for (auto& c : cases) EXPECT_EQ(ProfileParseInt(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(ProfileParseInt(nullptr), 0);
}

TEST(Profile, NamesIgnoreCase) {
    IsolateHome();
    WriteFile(ProfilePath(), "[tarpa]\nfamily=wxSWISS\n");
    std::string s;
    ASSERT_TRUE(ProfileGetString("TARPA", "Family", &s));
    EXPECT_EQ(s, "wxSWISS");
    ASSERT_TRUE(ProfileWriteString("Tarpa", "FAMILY", "wxROMAN"));
    // The existing spelling of section and key stays.
    EXPECT_EQ(Profile(), "[tarpa]\nfamily=wxROMAN\n");
    ASSERT_TRUE(ProfileGetString("TaRpA", "fAmIlY", &s));
    EXPECT_EQ(s, "wxROMAN");
}

TEST(Profile, WriteCreatesFileAndSection) {
    IsolateHome();
    ASSERT_TRUE(ProfileWriteInt("TARPA", "Left", -20));
    ASSERT_TRUE(ProfileWriteString("TARPA", "Home", "http://example.org/\xe9"));
    ASSERT_TRUE(ProfileWriteString("TARPA", "Empty", ""));
    EXPECT_EQ(Profile(), "[TARPA]\nLeft=-20\nHome=http://example.org/\xe9\nEmpty=\n");
    int n = 0;
    ASSERT_TRUE(ProfileGetInt("TARPA", "Left", &n));
    EXPECT_EQ(n, -20);
    std::string s = "x";
    // Stored as "Empty=", yet it reads back as absent.
    EXPECT_FALSE(ProfileGetString("TARPA", "Empty", &s));
    EXPECT_EQ(s, "x");
}

TEST(Profile, WritePreservesOtherSectionsAndLines) {
    IsolateHome();
    WriteFile(ProfilePath(),
              "; comment\n[Other]\nLeft=1\n\n[TARPA]\nTop=5\nWidth=7\n\n[Third]\nx=y");
    ASSERT_TRUE(ProfileWriteInt("TARPA", "Width", 640));
    ASSERT_TRUE(ProfileWriteInt("TARPA", "Height", 480));
    ASSERT_TRUE(ProfileWriteString("Third", "z", "w"));
    ASSERT_TRUE(ProfileWriteString("New", "k", "v"));
    // Width is replaced where it stands. Height joins the end of its section, ahead of the blank
    // line before [Third]. The last line had no newline, so one is supplied before z=w, and the
    // new section follows after a blank line.
    EXPECT_EQ(Profile(),
              "; comment\n[Other]\nLeft=1\n\n[TARPA]\nTop=5\nWidth=640\nHeight=480\n\n[Third]\nx=y\nz=w\n"
              "\n[New]\nk=v\n");
    int n = 0;
    ASSERT_TRUE(ProfileGetInt("Other", "Left", &n));
    EXPECT_EQ(n, 1);
}

TEST(Profile, WriteKeepsWindowsLineEnds) {
    IsolateHome();
    WriteFile(ProfilePath(), "[TARPA]\r\nTop=5\r\n");
    ASSERT_TRUE(ProfileWriteInt("TARPA", "Top", 6));
    ASSERT_TRUE(ProfileWriteInt("TARPA", "Left", 3));
    EXPECT_EQ(Profile(), "[TARPA]\r\nTop=6\r\nLeft=3\r\n");
}

TEST(Profile, RefusesNamesThatWouldBreakTheFile) {
    IsolateHome();
    // Written as they are, such names would read back differently: '=' would end the key early, a
    // newline would start another line, and ';' would make a comment.
    const char* bad[] = {"", "a=b", "[x", "y]", "a\nb", ";c"};
    for (const char* name : bad) {
        EXPECT_FALSE(ProfileWriteString("TARPA", name, "v")) << name;
        EXPECT_FALSE(ProfileWriteString(name, "k", "v")) << name;
    }
    // A line break in a value cannot smuggle in another key.
    ASSERT_TRUE(ProfileWriteString("TARPA", "Home", "a\nLeft=9"));
    std::string s;
    EXPECT_FALSE(ProfileGetString("TARPA", "Left", &s));
    ASSERT_TRUE(ProfileGetString("TARPA", "Home", &s));
    EXPECT_EQ(s, "a Left=9");
}

TEST(Profile, WriterKeepsKeysAnotherProgramAddedMeanwhile) {
    IsolateHome();
    ASSERT_TRUE(ProfileWriteInt("TARPA", "Left", 1));
    // Another program rewrites the file between our writes.
    WriteFile(ProfilePath(), Profile() + "Cookies=0\n");
    // Passes only if a write starts from the file's present content, not from what the earlier
    // write left.
    ASSERT_TRUE(ProfileWriteInt("TARPA", "Top", 2));
    int n = -1;
    EXPECT_TRUE(ProfileGetInt("TARPA", "Cookies", &n));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(ProfileGetInt("TARPA", "Left", &n));
    EXPECT_EQ(n, 1);
}

// Two processes race on one file; without exclusion between them, one rewrite could drop keys the
// other had just added. Each adds 40 keys, prefixed A or B, and the parent then looks for all 80.
TEST(Profile, TwoProcessesWritingTogetherKeepEveryKey) {
    IsolateHome();
    const int kKeys = 40;
    pid_t children[2];
    for (int w = 0; w < 2; ++w) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int i = 0; i < kKeys; ++i) {
                std::string key = (w ? "B" : "A") + std::to_string(i);
                ok = ProfileWriteInt("TARPA", key.c_str(), i) && ok;
            }
            // _exit keeps the child from returning into the test runner or running inherited exit
            // handlers. The status carries the result, since expectations failing in the child
            // would not reach the parent.
            _exit(ok ? 0 : 1);
        }
        children[w] = pid;
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < kKeys; ++i) {
            std::string key = (w ? "B" : "A") + std::to_string(i);
            int n = -1;
            EXPECT_TRUE(ProfileGetInt("TARPA", key.c_str(), &n)) << key;
            EXPECT_EQ(n, i) << key;
        }
}

TEST(Profile, NumbersIgnoreTheCLocale) {
    IsolateHome();
    // A locale with a grouping character would put one into printf output.
    const char* had = setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned.
    std::string saved = had ? had : "C";
    setlocale(LC_ALL, "de_DE.UTF-8");
    ASSERT_TRUE(ProfileWriteInt("TARPA", "Big", 1234567));
    int n = 0;
    EXPECT_TRUE(ProfileGetInt("TARPA", "Big", &n));
    setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(n, 1234567);
    EXPECT_EQ(Profile(), "[TARPA]\nBig=1234567\n");
}

TEST(Profile, SymlinkedProfileKeepsTheLink) {
    std::string home = IsolateHome();
    std::string real = testsupport::MakeTempDir("tarpa-prof") + "/real.ini";
    WriteFile(real, "[TARPA]\nTop=1\n");
    ASSERT_EQ(symlink(real.c_str(), ProfilePath().c_str()), 0);
    ASSERT_TRUE(ProfileWriteInt("TARPA", "Top", 2));
    char buf[4096];
    // readlink succeeds only on a symbolic link, so a write that put a plain file in its place
    // fails here.
    EXPECT_GT(readlink(ProfilePath().c_str(), buf, sizeof buf), 0);
    EXPECT_EQ(ReadFile(real), "[TARPA]\nTop=2\n");
}

TEST(Profile, UnreadableProfileIsNotReplaced) {
    IsolateHome();
    // A directory in the profile's place cannot be read, even by root.
    ASSERT_EQ(mkdir(ProfilePath().c_str(), 0755), 0);
    WriteFile(ProfilePath() + "/inside", "keep");
    EXPECT_FALSE(ProfileWriteInt("TARPA", "Left", 2));
    std::string s;
    EXPECT_FALSE(ProfileGetString("TARPA", "Left", &s));
    EXPECT_EQ(ReadFile(ProfilePath() + "/inside"), "keep");
}
