/*
 * Checks how a document cache stores, replaces, finds and drops its records, and above all which
 * files on disk disappear with them. The file tests build a directory tree with Dirs, point the
 * cache at one branch through SetDirectory, and look at the disk after a Remove, a Clear or a
 * second Add. Look turns the results of a Lookup into plain strings for comparison. The tests of
 * ClearAllCaches work on process-wide caches and a global command hook, so they empty or reset
 * these around the call.
 */
#include "engine/cache/DocumentCache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The two directories are siblings under one root, so tests can reach one from the other with
// "..". Members are initialised in the order they are declared, so root has to stay first.
struct Dirs {
    std::string root = testsupport::MakeTempDir("cache");
    std::string cache = root + "/cache";
    std::string outside = root + "/saved";
    Dirs() {
        fs::create_directories(cache);
        fs::create_directories(outside);
    }
    // Returns the path so that a call can stand inside a table row or an argument. A failed write
    // is reported, but the path is still returned.
    std::string Make(const std::string& path) {
        EXPECT_TRUE(testsupport::WriteFile(path, "body"));
        return path;
    }
};

// Look fills this by position, so the order here must match its return statement. Lookup itself
// takes the error flag before the content type.
struct Fields {
    std::string localFile, lastModified, expires, contentType;
    int errorFlag;
};

Fields Look(const DocumentCache& c, const char* url, int head = 0, int* found = nullptr) {
    // The "x" and -1 are preset so that a value Lookup never wrote can be told from an empty one
    // it delivered.
    RefString lf("x"), lm("x"), ex("x"), ct("x");
    int err = -1;
    int r = c.Lookup(url, &lf, &lm, &ex, &err, &ct, head);
    if (found) *found = r;
    return {lf.Text(), lm.Text(), ex.Text(), ct.Text(), err};
}

TEST(DocumentCache, AddTwiceKeepsTheSecondFields) {
    DocumentCache c;
    c.Add("http://h/a", "", "Mon", "Tue", 1, "text/html", 0);
    // The flag goes from 1 back to 0 and every text changes, so keeping or merging any of the
    // first values would show.
    c.Add("http://h/a", "", "Wed", "Thu", 0, "image/gif", 0);
    EXPECT_EQ(1, c.Count());
    int found = 0;
    Fields f = Look(c, "http://h/a", 0, &found);
    EXPECT_EQ(1, found);
    EXPECT_EQ("Wed", f.lastModified);
    EXPECT_EQ("Thu", f.expires);
    EXPECT_EQ("image/gif", f.contentType);
    EXPECT_EQ(0, f.errorFlag);
}

TEST(DocumentCache, LookupIgnoresHead) {
    DocumentCache c;
    c.Add("http://h/zero", "", "", "", 0, "", 0);
    c.Add("http://h/one", "", "", "", 0, "", 1);
    // Both stored head values are asked for with both head arguments, and all four combinations
    // must hit.
    for (const char* url : {"http://h/zero", "http://h/one"})
        for (int head : {0, 1}) {
            int found = 0;
            Look(c, url, head, &found);
            EXPECT_EQ(1, found) << url << " head " << head;
        }
    int found = 1;
    Fields f = Look(c, "http://h/absent", 0, &found);
    EXPECT_EQ(0, found);
    EXPECT_EQ("x", f.localFile);  // nothing delivered
    // The outputs may be null when a caller only wants to know whether the entry exists.
    EXPECT_EQ(1, c.Lookup("http://h/one", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
}

TEST(DocumentCache, KeysCompareByText) {
    DocumentCache c;
    std::string url = "http://h/page.htm";
    c.Add(RefString(url.c_str()), "", "", "", 0, "", 0);
    // The key is built a second time from the same characters, so a match cannot depend on both
    // sides sharing one string object. The next check shows that case counts, even in the scheme.
    EXPECT_EQ(1, c.Lookup(RefString(url.c_str()), nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(0, c.Lookup("HTTP://h/page.htm", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
}

TEST(DocumentCache, RemoveVisitedEntryDeletesNothing) {
    Dirs d;
    DocumentCache c;
    c.SetDirectory(d.cache.c_str());
    // A bystander file in the cache directory: removing an entry without a local file must not
    // touch it.
    std::string kept = d.Make(d.cache + "/other.tmp");
    c.Add("file:///x.html", "", "", "", 0, "", 0);
    EXPECT_EQ(1, c.Remove("file:///x.html"));
    EXPECT_EQ(0, c.Count());
    EXPECT_EQ(0, c.Remove("file:///x.html"));
    EXPECT_TRUE(fs::exists(kept));
}

// Which files Remove deletes: only those inside the cache directory.
TEST(DocumentCache, RemoveDeletesOnlyFilesInsideTheCacheDirectory) {
    Dirs d;
    fs::create_directories(d.cache + "/sub");
    // A path through this link begins with the cache directory but ends up outside it, so
    // comparing the text of paths is not enough.
    fs::create_directory_symlink(d.outside, d.cache + "/escape");
    std::string target = d.Make(d.outside + "/target.htm");
    fs::create_symlink(target, d.cache + "/link.htm");
    std::string relativeInside = "rel.tmp";
    // Some rows create the file under its real name and then swap the front of the path for
    // another route: root/saved/dots.htm becomes root/cache/../saved/dots.htm. The row for /sub
    // follows the one that deletes sub/b.tmp, so the directory is already empty and survives only
    // because directories are spared.
    struct Case { std::string file; bool deleted; std::string check; } cases[] = {
        {d.Make(d.cache + "/a.tmp"), true, ""},
        {d.Make(d.cache + "/sub/b.tmp"), true, ""},
        {d.Make(d.outside + "/saved.htm"), false, ""},
        {d.Make(d.outside + "/dots.htm").replace(0, d.outside.size(), d.cache + "/../saved"), false, ""},
        {d.Make(d.outside + "/via.htm").replace(0, d.outside.size(), d.cache + "/escape"), false, ""},
        // The link goes, what it points at stays.
        {d.cache + "/link.htm", true, target},
        {d.cache + "/sub", false, ""},
        {d.cache, false, ""},
        {d.root + "/cache-sibling.tmp", false, ""},
    };
    // That row holds only a name, so its file is made here; the index must follow if rows move.
    // The name starts with the same characters as the cache directory, which a bare prefix test
    // would accept.
    d.Make(cases[8].file);
    DocumentCache c;
    c.SetDirectory(d.cache.c_str());
    for (const Case& k : cases) {
        c.Add("http://h/x", k.file.c_str(), "", "", 0, "", 0);
        ASSERT_EQ(1, c.Remove("http://h/x"));
        EXPECT_EQ(0, c.Count());
        // symlink_status looks at the link itself, where a plain exists would follow it to the
        // target and report link.htm as still there.
        EXPECT_EQ(!k.deleted, fs::exists(fs::symlink_status(k.file))) << k.file;
        if (!k.check.empty()) {
            EXPECT_TRUE(fs::exists(k.check));
        }
    }
    // A relative name is resolved against the working directory.
    std::string cwd = fs::current_path();
    // The working directory belongs to the whole process, so it is changed only around this case
    // and put back at the end.
    fs::current_path(d.cache);
    d.Make(d.cache + "/" + relativeInside);
    c.Add("http://h/r", relativeInside.c_str(), "", "", 0, "", 0);
    EXPECT_EQ(1, c.Remove("http://h/r"));
    EXPECT_FALSE(fs::exists(d.cache + "/" + relativeInside));
    fs::current_path(cwd);
}

TEST(DocumentCache, WithoutDirectoryNoFileIsDeleted) {
    Dirs d;
    // SetDirectory is not called, so no file counts as inside, although this one lies in a
    // directory named cache.
    DocumentCache c;
    std::string f = d.Make(d.cache + "/a.tmp");
    c.Add("http://h/a", f.c_str(), "", "", 0, "", 0);
    EXPECT_EQ(1, c.Remove("http://h/a"));
    EXPECT_TRUE(fs::exists(f));
}

TEST(DocumentCache, ReAddingWithAnotherFileDeletesTheOldOneInside) {
    Dirs d;
    DocumentCache c;
    c.SetDirectory(d.cache.c_str());
    std::string first = d.Make(d.cache + "/1.tmp");
    std::string second = d.Make(d.cache + "/2.tmp");
    std::string saved = d.Make(d.outside + "/page.htm");
    c.Add("http://h/a", first.c_str(), "", "", 0, "", 0);
    c.Add("http://h/a", first.c_str(), "", "", 0, "", 0);  // same file: kept
    EXPECT_TRUE(fs::exists(first));
    // Another spelling of the file already stored. If Add compared names only, it would delete the
    // very file the new record points to.
    std::string sameByOtherName = d.cache + "/../cache/1.tmp";
    c.Add("http://h/a", sameByOtherName.c_str(), "", "", 0, "", 0);
    EXPECT_TRUE(fs::exists(first));
    c.Add("http://h/a", second.c_str(), "", "", 0, "", 0);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(fs::exists(second));
    EXPECT_EQ(second, Look(c, "http://h/a").localFile);
    c.Add("http://h/b", saved.c_str(), "", "", 0, "", 0);
    c.Add("http://h/b", second.c_str(), "", "", 0, "", 0);
    EXPECT_TRUE(fs::exists(saved));  // outside: forgotten, not deleted
    c.Add("http://h/b", "", "", "", 0, "", 0);
    EXPECT_FALSE(fs::exists(second));
    EXPECT_EQ(2, c.Count());
}

TEST(DocumentCache, ClearDeletesInsideFilesAndForgetsTheRest) {
    Dirs d;
    DocumentCache c;
    c.SetDirectory(d.cache.c_str());
    std::string inside = d.Make(d.cache + "/in.tmp");
    std::string outside = d.Make(d.outside + "/out.htm");
    c.Add("http://h/in", inside.c_str(), "", "", 0, "", 0);
    c.Add("http://h/out", outside.c_str(), "", "", 0, "", 0);
    c.Add("file:///visited.htm", "", "", "", 0, "", 0);
    PointerList list;
    c.List(list);
    EXPECT_EQ(3, list.Count());
    c.Clear();
    EXPECT_EQ(0, c.Count());
    EXPECT_FALSE(fs::exists(inside));
    EXPECT_TRUE(fs::exists(outside));
    // A new list is needed, because the first one still holds the three pointers it was given
    // before Clear.
    PointerList after;
    c.List(after);
    EXPECT_EQ(0, after.Count());
    EXPECT_EQ(0, c.Lookup("http://h/in", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
}

TEST(DocumentCache, FreeEntriesKeepsTheFiles) {
    Dirs d;
    DocumentCache c;
    c.SetDirectory(d.cache.c_str());
    std::string inside = d.Make(d.cache + "/in.tmp");
    c.Add("http://h/in", inside.c_str(), "", "", 0, "", 0);
    // The setup is one in which Clear would delete the file, so its survival marks the difference
    // between the two calls.
    c.FreeEntries();
    EXPECT_EQ(0, c.Count());
    EXPECT_TRUE(fs::exists(inside));
}

TEST(DocumentCache, ListHandsOutTheStoredRecords) {
    DocumentCache c;
    c.Add("http://h/a", "/f", "lm", "ex", 1, "text/plain", 1);
    PointerList list;
    c.List(list);
    void* data;
    // ASSERT ends the test on an empty list, before the unset data pointer could be used.
    ASSERT_EQ(1, list.PopFront(data));
    CacheEntry* e = static_cast<CacheEntry*>(data);
    EXPECT_STREQ("http://h/a", e->url.Text());
    EXPECT_STREQ("/f", e->localFile.Text());
    EXPECT_STREQ("lm", e->lastModified.Text());
    EXPECT_STREQ("ex", e->expires.Text());
    EXPECT_STREQ("text/plain", e->contentType.Text());
    EXPECT_EQ(1, e->errorFlag);
    EXPECT_EQ(1, e->head);
}

// RecordCommand has no object to write to, so the commands go into this global, which each test
// empties before installing the hook.
std::vector<std::string> sentCommands;
int RecordCommand(const char* command) {
    sentCommands.push_back(command);
    return 0;
}

TEST(ClearAllCaches, EmptyCachesOnlyCloseTheVideo) {
    // Earlier tests may have left entries in the shared caches, and this test needs both empty.
    SharedDocumentCache().Clear();
    ClearImageCache();
    sentCommands.clear();
    CacheMediaCommand = RecordCommand;
    ClearAllCaches();
    CacheMediaCommand = nullptr;
    EXPECT_EQ(std::vector<std::string>{"close Animation"}, sentCommands);
    EXPECT_EQ(0, SharedDocumentCache().Count());
    EXPECT_EQ(0, ImageCache.Count());
}

TEST(ClearAllCaches, EmptiesBothCaches) {
    Dirs d;
    SharedDocumentCache().SetDirectory(d.cache.c_str());
    std::string f = d.Make(d.cache + "/doc.tmp");
    SharedDocumentCache().Add("http://h/doc", f.c_str(), "", "", 0, "", 0);
    // Adds img0, img1 and img2. With the document that makes four entries, yet a single command is
    // expected below.
    for (int i = 0; i < 3; ++i)
        ImageCache.Append(new ImageCacheEntry{RefString("img") + static_cast<char>('0' + i), new Image, 1, 1});
    sentCommands.clear();
    CacheMediaCommand = RecordCommand;
    ClearAllCaches();
    CacheMediaCommand = nullptr;
    EXPECT_EQ(1u, sentCommands.size());
    EXPECT_EQ(0, ImageCache.Count());
    EXPECT_EQ(0, SharedDocumentCache().Count());
    EXPECT_FALSE(fs::exists(f));
    // The shared cache outlives this test, so it must not keep pointing at the temporary
    // directory.
    SharedDocumentCache().SetDirectory("");
}

}  // namespace
