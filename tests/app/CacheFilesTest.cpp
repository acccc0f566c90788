// The cache index codec, the choice of the cache directory, and what the
// first and last views do with the files.
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "app/CacheDirectory.h"
#include "app/CacheIndex.h"
#include "tests/app/NetFixture.h"

namespace {

// Checks the cache from single index lines up to whole browser windows. The codec tests run tables
// through DecodeIndexLine and EncodeIndexLine, and the directory test hands ChooseCacheLocation a
// made-up environment through a callback. The CacheFiles tests then plant or fetch files on disk
// and watch which of them survive LookupCache, ClearCache and the deletion of views. In a
// DecodeCase, the expected entry counts only when accepted is true; a refused line is checked for
// leaving its target unchanged.
struct DecodeCase {
    const char* name;
    IndexForm form;
    std::string line;
    bool accepted;
    IndexEntry expected;
};

}  // namespace

TEST(CacheIndexCodec, LinesReadAsATable) {
    // Within a field, a blank is written as byte 0x10 followed by the character plus 0x80, so 0x20
    // becomes 0xa0; in the same way CR becomes 0x8d and LF 0x8a. The literals are split because a
    // hex escape takes every hex digit that follows: "\xa0" joined to "15" would be read as one
    // number.
    const std::string escapedDate = std::string("Tue,\x10\xa0") + "15\x10\xa0Nov\x10\xa0" + "1994";
    // A line has exactly seven fields parted by blanks: modification date, expiry, error flag,
    // type, method, file and URL. GET reads as head 0, HEAD in either case as 1. In the Numbers
    // form the times stay as text in the entry but must be numbers in range, so "none" and "-5"
    // are refused there.
    DecodeCase cases[] = {
        {"escaped date", IndexForm::Text, escapedDate + " none 0 text/html GET /c/A.htm http://h/a.html", true,
         {"Tue, 15 Nov 1994", "none", 0, "text/html", 0, "/c/A.htm", "http://h/a.html"}},
        {"CR and LF in a date", IndexForm::Text, "a\x10\x8d\x10\x8a" "b none 1 image/gif HEAD /c/B.gif http://h/b.gif",
         true, {"a\r\nb", "none", 1, "image/gif", 1, "/c/B.gif", "http://h/b.gif"}},
        {"head in lower case", IndexForm::Text, "none none 0 text/plain head /c/C.txt http://h/c", true,
         {"none", "none", 0, "text/plain", 1, "/c/C.txt", "http://h/c"}},
        {"line ended by CR LF", IndexForm::Text, "none none 0 text/html GET /c/D.htm http://h/d\r", true,
         {"none", "none", 0, "text/html", 0, "/c/D.htm", "http://h/d"}},
        {"16-bit numbers", IndexForm::Numbers, "784887151 0 0 text/html GET /c/E.htm http://h/e", true,
         {"784887151", "0", 0, "text/html", 0, "/c/E.htm", "http://h/e"}},
        {"six fields", IndexForm::Text, "none none 0 text/html GET /c/F.htm", false, {}},
        {"eight fields", IndexForm::Text, "none none 0 text/html GET /c/G.htm http://h/g extra", false, {}},
        {"flag not a number", IndexForm::Text, "none none x text/html GET /c/H.htm http://h/h", false, {}},
        {"flag with a tail", IndexForm::Text, "none none 1x text/html GET /c/H.htm http://h/h", false, {}},
        {"empty line", IndexForm::Text, "", false, {}},
        {"texts in the 16-bit form", IndexForm::Numbers, "none none 0 text/html GET /c/I.htm http://h/i", false, {}},
        {"negative time", IndexForm::Numbers, "-5 0 0 text/html GET /c/J.htm http://h/j", false, {}},
        {"time beyond range", IndexForm::Numbers, "99999999999999999999999 0 0 text/html GET /c/K http://h/k", false,
         {}},
    };
    for (const DecodeCase& c : cases) {
        IndexEntry e;
        // A marker that shows whether a refused line wrote to the entry.
        e.url = "left over";
        bool ok = DecodeIndexLine(c.line, c.form, &e);
        EXPECT_EQ(ok, c.accepted) << c.name;
        if (!ok) {
            EXPECT_EQ(e.url, "left over") << c.name << ": a refused line changes nothing";
            continue;
        }
        EXPECT_EQ(e.lastModified, c.expected.lastModified) << c.name;
        EXPECT_EQ(e.expires, c.expected.expires) << c.name;
        EXPECT_EQ(e.errorFlag, c.expected.errorFlag) << c.name;
        EXPECT_EQ(e.contentType, c.expected.contentType) << c.name;
        EXPECT_EQ(e.head, c.expected.head) << c.name;
        EXPECT_EQ(e.localFile, c.expected.localFile) << c.name;
        EXPECT_EQ(e.url, c.expected.url) << c.name;
    }
}

TEST(CacheIndexCodec, WritingKeepsOrSkipsEachEntry) {
    struct Case {
        const char* name;
        IndexForm form;
        IndexEntry entry;
        const char* line;  // null: skipped
    } cases[] = {
        {"blanks in the date", IndexForm::Text, {"Tue, 15 Nov", "", 1, "text/html", 1, "/c/A", "http://h/a"},
         "Tue,\x10\xa0" "15\x10\xa0Nov none 1 text/html HEAD /c/A http://h/a"},
        {"16-bit time", IndexForm::Numbers, {"784887151", "0", 0, "image/gif", 0, "/c/B", "http://h/b"},
         "784887151 0 0 image/gif GET /c/B http://h/b"},
        {"16-bit without a time", IndexForm::Numbers, {"none", "none", 0, "image/gif", 0, "/c/B", "http://h/b"},
         "0 0 0 image/gif GET /c/B http://h/b"},
        {"no local file", IndexForm::Text, {"none", "none", 0, "text/html", 0, "", "http://h/c"}, nullptr},
        {"no content type", IndexForm::Text, {"none", "none", 0, "", 0, "/c/D", "http://h/d"}, nullptr},
        {"blank in the URL", IndexForm::Text, {"none", "none", 0, "text/html", 0, "/c/E", "http://h/a b"}, nullptr},
        {"blank in the file", IndexForm::Text, {"none", "none", 0, "text/html", 0, "/c/my E", "http://h/e"}, nullptr},
        {"tab in the date", IndexForm::Text, {"Tue,\t15", "none", 0, "text/html", 0, "/c/F", "http://h/f"}, nullptr},
        {"line break in the type", IndexForm::Text, {"none", "none", 0, "text/\nhtml", 0, "/c/G", "http://h/g"},
         nullptr},
    };
    for (const Case& c : cases) {
        // The marker must still be there after a refusal, so a caller's string is not left half
        // written.
        std::string line = "untouched";
        bool ok = EncodeIndexLine(c.entry, c.form, &line);
        EXPECT_EQ(ok, c.line != nullptr) << c.name;
        EXPECT_EQ(line, c.line ? c.line : "untouched") << c.name;
        if (!ok) continue;
        IndexEntry back;
        // Whatever the encoder accepts, the decoder must take back in the same form.
        ASSERT_TRUE(DecodeIndexLine(line, c.form, &back)) << c.name;
        EXPECT_EQ(back.url, c.entry.url) << c.name;
        // The Numbers form writes "none" as "0", so the date does not always come back as it was.
        // The expiry is not compared in either form, because an empty one is written as "none".
        if (c.form == IndexForm::Text) {
            EXPECT_EQ(back.lastModified, c.entry.lastModified) << c.name;
        }
    }
}

TEST(CacheIndexCodec, LinesOfAnyLengthAndFilesReplacedWhole) {
    std::string dir = testsupport::MakeTempDir("index");
    // The URL is 5009 characters long, so a reader with a small fixed line buffer would cut it or
    // split it in two.
    std::string longURL = "http://h/" + std::string(5000, 'x');
    // Covers an empty line in the middle and a last line without a line end; both count, which
    // makes four.
    ASSERT_TRUE(ReplaceFileAtomically(dir + "/f", "first\n\nnone none 0 t GET /c/A " + longURL + "\nlast"));
    std::vector<std::string> lines = ReadTextLines(dir + "/f");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[3], "last");
    IndexEntry e;
    ASSERT_TRUE(DecodeIndexLine(lines[2], IndexForm::Text, &e));
    EXPECT_EQ(e.url, longURL);
    // Only the renamed file is there: no temporary one beside it.
    ASSERT_TRUE(ReplaceFileAtomically(dir + "/f", "second\n"));
    // The new text is much shorter than the old, so anything left over from the first file would
    // show here.
    EXPECT_EQ(testsupport::ReadFile(dir + "/f"), "second\n");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
    // A file that does not exist reads as no lines, the same as an empty one.
    EXPECT_TRUE(ReadTextLines(dir + "/missing").empty());
}

TEST(CacheDirectoryChoice, EnvironmentOrderAndRefusedDirectories) {
    std::string root = testsupport::MakeTempDir("choice");
    std::map<std::string, std::string> env;
    // The map is captured by reference, so each change to env below is seen by the next call. An
    // absent name gives null, as getenv does; a name set to nothing gives an empty string.
    auto reader = [&env](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    env["HOME"] = root + "/home";
    env["TMP"] = root + "/tmp-upper";
    env["temp"] = root + "/temp";
    env["tarpa_cache_path"] = "";
    // An empty tarpa_cache_path counts as not set. Of the rest, temp wins over TMP and HOME.
    CacheLocation where = ChooseCacheLocation(reader, root + "/work");
    EXPECT_EQ(where.base, root + "/temp");
    EXPECT_EQ(where.cache, root + "/temp/cache");
    struct stat st;
    // lstat looks at the entry itself and would not follow a link. The mask 0777 drops the file
    // type bits, leaving the permissions: owner only.
    ASSERT_EQ(lstat(where.cache.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The trailing slash must not be doubled in the result.
    env["tarpa_cache_path"] = root + "/chosen/";
    EXPECT_EQ(ChooseCacheLocation(reader, root + "/work").cache, root + "/chosen/cache");

    // A cache directory that is a link is someone else's choice of place.
    std::filesystem::create_directories(root + "/linked");
    std::filesystem::create_directories(root + "/elsewhere");
    std::filesystem::create_directory_symlink(root + "/elsewhere", root + "/linked/cache");
    env["tarpa_cache_path"] = root + "/linked";
    // The variables temp and TMP are still set, yet a refused directory does not fall back to
    // them. The choice goes straight to the per-user directory, under HOME or, when that is an
    // absolute path, under XDG_CACHE_HOME.
    EXPECT_EQ(ChooseCacheLocation(reader, root + "/work").cache, root + "/home/.cache/tarpa/cache");
    env["XDG_CACHE_HOME"] = root + "/xdg";
    EXPECT_EQ(ChooseCacheLocation(reader, root + "/work").cache, root + "/xdg/tarpa/cache");
    env["XDG_CACHE_HOME"] = "relative";  // ignored
    EXPECT_EQ(ChooseCacheLocation(reader, root + "/work").cache, root + "/home/.cache/tarpa/cache");

    // Nothing set at all: the per-user directory; without a home the working one.
    env.clear();
    // A fresh home, so the result cannot be confused with the directory chosen earlier.
    env["HOME"] = root + "/home2";
    EXPECT_EQ(ChooseCacheLocation(reader, root + "/work").cache, root + "/home2/.cache/tarpa/cache");

    if (geteuid() == 0) {
        // Owned by another user (only root can make one to try this with).
        std::filesystem::create_directories(root + "/foreign/cache");
        ASSERT_EQ(chown((root + "/foreign/cache").c_str(), 65534, 65534), 0);
        env["tarpa_cache_path"] = root + "/foreign";
        EXPECT_EQ(ChooseCacheLocation(reader, root + "/work").cache, root + "/home2/.cache/tarpa/cache");
    }
    // A directory of ours that others could write into is made private.
    std::filesystem::create_directories(root + "/open/cache");
    // The mode is set in a separate step because the umask would take bits away from a newly
    // created directory.
    chmod((root + "/open/cache").c_str(), 0777);
    env["tarpa_cache_path"] = root + "/open";
    EXPECT_EQ(ChooseCacheLocation(reader, root + "/work").cache, root + "/open/cache");
    ASSERT_EQ(lstat((root + "/open/cache").c_str(), &st), 0);
    // Unlike the link and the foreign directory, this one is kept, with its mode tightened from
    // 0777 to 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

class CacheFiles : public NetFixture {
protected:
    std::string CacheDir() const { return cacheBase + "/cache"; }
};

TEST_F(CacheFiles, PlantedEntriesOutsideTheCacheAreNeitherLoadedNorDeleted) {
    std::string victimDir = testsupport::MakeTempDir("victim");
    std::string victim = victimDir + "/precious.txt";
    ASSERT_TRUE(testsupport::WriteFile(victim, "keep me"));
    std::filesystem::create_directories(CacheDir());
    std::string inside = CacheDir() + "/0000ABCD.htm";
    ASSERT_TRUE(testsupport::WriteFile(inside, "<P>cached"));
    // The index must be in place before the window starts, as that is when it is read. The first
    // entry names a file elsewhere. The second begins with the cache directory but climbs out
    // again: cache/../cache/../x/precious ends up beside the cache, so comparing the start of the
    // path would not be enough. The last names a file that does not exist.
    ASSERT_TRUE(testsupport::WriteFile(
        CacheDir() + "/tarpadir.db",
        "none none 0 text/html GET " + victim + " http://h/victim.html\n" +
            "none none 0 text/html GET " + CacheDir() + "/../cache/../" + "x/precious http://h/dots.html\n" +
            "none none 0 text/html GET " + inside + " http://h/inside.html\n" +
            "none none 0 text/html GET " + CacheDir() + "/missing.htm http://h/missing.html\n"));
    BrowserFrame* f = StartBrowser({});
    wxHtml* v = f->view;
    RefString file;
    EXPECT_EQ(v->LookupCache("http://h/victim.html", &file, nullptr, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(v->LookupCache("http://h/dots.html", &file, nullptr, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(v->LookupCache("http://h/missing.html", &file, nullptr, nullptr, nullptr, nullptr, 0), 0);
    // This hit gives the three misses above their meaning: it shows that the index was read and
    // that good entries are still served.
    ASSERT_EQ(v->LookupCache("http://h/inside.html", &file, nullptr, nullptr, nullptr, nullptr, 0), 1);
    EXPECT_EQ(Str(file), inside);
    // Clearing the cache and deleting the last view both remove files, so the victim is checked
    // after both.
    v->ClearCache();
    delete f;
    EXPECT_EQ(testsupport::ReadFile(victim), "keep me");
    EXPECT_FALSE(std::filesystem::exists(inside));
    EXPECT_FALSE(std::filesystem::exists(CacheDir())) << "not persistent: the directory goes";
}

TEST_F(CacheFiles, PersistentCacheKeepsItsFilesAndIndexThroughTheLastView) {
    nettest::Nginx nginx;
    ASSERT_TRUE(nginx.Started());
    ASSERT_TRUE(testsupport::WriteFile(nginx.Root() + "/kept.html", "<P>kept"));
    // The setting is written before the window starts. Without it, the cache directory would go
    // with the last view, as in the test above.
    ProfileWriteInt("TARPA", "Persistent", 1);
    const std::string url = "http://127.0.0.1:" + std::to_string(nginx.port) + "/kept.html";
    BrowserFrame* f = StartBrowser({url});
    ASSERT_TRUE(testsupport::PollUntil([&] { return Settled(f); }));
    RefString file;
    // The path is kept in file because the checks after the views have gone still need it.
    ASSERT_EQ(f->view->LookupCache(url.c_str(), &file, nullptr, nullptr, nullptr, nullptr, 0), 1);
    // A second window's view goes without touching the cache.
    f->OnMenuCommand(kCmdNewBrowser);
    testsupport::FlushEvents();
    BrowserFrame* second = OnlyOtherFrame(f);
    ASSERT_NE(second, nullptr);
    delete second;
    EXPECT_TRUE(std::filesystem::exists(file.Text()));
    // A null file pointer asks only whether the entry is there.
    EXPECT_EQ(f->view->LookupCache(url.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, 0), 1);
    delete f;
    EXPECT_EQ(testsupport::ReadFile(file.Text()), "<P>kept");
    std::vector<std::string> lines = ReadTextLines(CacheDir() + "/tarpadir.db");
    // Exactly one line: the page that was fetched, with the opening and closing of the second
    // window adding nothing.
    ASSERT_EQ(lines.size(), 1u);
    // The blanks on both sides of the path tie the match to whole neighbouring fields, file and
    // then URL.
    EXPECT_NE(lines[0].find(" " + std::string(file.Text()) + " " + url), std::string::npos);

    // The next start reads the index again.
    f = StartBrowser({});
    // This window was given no page to load, so the hit can only come from the saved index.
    EXPECT_EQ(f->view->LookupCache(url.c_str(), &file, nullptr, nullptr, nullptr, nullptr, 0), 1);
}

TEST_F(CacheFiles, ReplyOfAnUnknownTypeIsSavedWhereTheUserSays) {
    nettest::Nginx nginx;
    ASSERT_TRUE(nginx.Started());
    ASSERT_TRUE(testsupport::WriteFile(nginx.Root() + "/report.zip", "PK not really"));
    std::string saveDir = testsupport::MakeTempDir("saved");
    std::vector<std::string> proposed;
    // Answers in place of the user: it notes the proposed name and returns a path in the test's
    // own directory.
    BrowserView::saveFileSelector = [&](const std::string& name) {
        proposed.push_back(name);
        return saveDir + "/" + name;
    };
    BrowserFrame* f = StartBrowser({});
    testsupport::FlushEvents();
    // Noted before the load, so that a page shown by mistake would appear as a changed number.
    int generation = f->view->pageGeneration;
    f->view->LoadURL(("http://127.0.0.1:" + std::to_string(nginx.port) + "/report.zip?x=1").c_str(), 0, 0, 0);
    testsupport::FlushEvents();
    // One name means the user was asked once, and the query "?x=1" is not part of the proposal.
    EXPECT_EQ(proposed, std::vector<std::string>{"report.zip"});
    EXPECT_EQ(testsupport::ReadFile(saveDir + "/report.zip"), "PK not really");
    // Nothing new was shown: the throbber and Stop end all the same.
    EXPECT_EQ(f->view->pageGeneration, generation);
    EXPECT_FALSE(f->throbber.IsRunning());
    EXPECT_FALSE(f->stopButton->IsEnabled());
    // Deleted by the user and asked for again: fetched and saved once more,
    // not found in the cache under a name that holds nothing.
    std::filesystem::remove(saveDir + "/report.zip");
    f->view->LoadURL(("http://127.0.0.1:" + std::to_string(nginx.port) + "/report.zip?x=1").c_str(), 0, 0, 0);
    testsupport::FlushEvents();
    // A second question shows that the repeated load went the whole way again; the file read next
    // could not exist otherwise, since it had been removed.
    EXPECT_EQ(proposed, (std::vector<std::string>{"report.zip", "report.zip"}));
    EXPECT_EQ(testsupport::ReadFile(saveDir + "/report.zip"), "PK not really");
    // The user's file is not the cache's to delete.
    f->view->ClearCache();
    delete f;
    // Read after both ClearCache and the end of the view, the two points at which cache files are
    // deleted.
    EXPECT_EQ(testsupport::ReadFile(saveDir + "/report.zip"), "PK not really");
}

TEST(SaveNameProposal, LastSegmentWithoutTheQuery) {
    // The query and the fragment are cut off and the part after the last slash is kept. An address
    // ending in a slash has nothing there, so "a/b/" gives an empty name rather than "b".
    EXPECT_EQ(BrowserView::ProposedSaveName("dir/report.zip?x=1&y=2"), "report.zip");
    EXPECT_EQ(BrowserView::ProposedSaveName("report.doc"), "report.doc");
    EXPECT_EQ(BrowserView::ProposedSaveName("a/b/"), "");
    EXPECT_EQ(BrowserView::ProposedSaveName("a/b.pdf#page=2"), "b.pdf");
    EXPECT_EQ(BrowserView::ProposedSaveName(""), "");
}
