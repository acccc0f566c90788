// Two copies of tarpa32 started by the same user (one HOME, so one cache
// directory): the one that quits first leaves the other's files, index
// entries and directory alone, and the other goes on loading pages.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/app/LoopbackSite.h"
#include "tests/app/ProgramWindows.h"
#include "tests/support/TestSupport.h"

namespace {


std::string Path(const std::string& request) {
    size_t a = request.find(' ');
    size_t b = request.find(' ', a + 1);
    return request.substr(a + 1, b - a - 1);
}

// The cache files whose text holds the marker.
std::vector<std::string> FilesHolding(const std::string& directory, const std::string& marker) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(directory, ec))
        if (e.is_regular_file() && testsupport::ReadFile(e.path().string()).find(marker) != std::string::npos)
            found.push_back(e.path().string());
    return found;
}

// The URLs the index names, each with its file there.
std::vector<std::string> IndexedURLs(const std::string& directory) {
    std::vector<std::string> urls;
    std::istringstream lines(testsupport::ReadFile(directory + "/tarpadir.db"));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string f[7];
        for (std::string& field : f) fields >> field;
        if (std::filesystem::is_regular_file(f[5])) urls.push_back(f[6]);
    }
    return urls;
}

bool Has(const std::vector<std::string>& list, const std::string& item) {
    for (const std::string& s : list)
        if (s == item) return true;
    return false;
}

}  // namespace

TEST(ProgramSharedCache, TheCopyThatStaysKeepsItsCacheAndLoadsPages) {
    std::atomic<bool> release{false};
    LoopbackSite site([&](const std::string& r) {
        std::string p = Path(r);
        if (p == "/a.html") return LoopbackSite::Html("<TITLE>A</TITLE><BODY BGCOLOR=white><P>copy a");
        if (p == "/b.html")
            return LoopbackSite::Html("<TITLE>B</TITLE><FRAMESET ROWS=\"*\"><FRAME SRC=\"late.html\"></FRAMESET>");
        // The frame of B comes once the test lets it, after the other copy
        // has gone.
        for (int waited = 0; waited < 60000 && !release; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return LoopbackSite::Html("<BODY BGCOLOR=lime><P>late page " + p);
    });
    struct Case {
        const char* what;
        bool kept;         // Persistent=1
        bool framesetFirst;  // B shows a frameset (its file in the cache) while its frame is on the way
    } cases[] = {
        {"cache not kept, B has a page", false, true},
        {"cache kept, B has a page", true, true},
        // B has nothing in the directory yet: A must still leave it there.
        {"cache not kept, B's first page on its way", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        release = false;
        const std::string home = testsupport::MakeTempDir("home");
        const std::string work = testsupport::MakeTempDir("work");
        const bool kept = c.kept;
        if (kept) {
            ASSERT_TRUE(testsupport::WriteFile(home + "/.TARPA", "[TARPA]\nPersistent=1\n"));
        }
        const std::string cache = home + "/.cache/tarpa/cache";
        // Only HOME decides where the cache is, as for a user's two copies.
        const std::vector<std::pair<std::string, std::string>> env = {
            {"tarpa_cache_path", ""}, {"temp", ""}, {"TEMP", ""}, {"tmp", ""}, {"TMP", ""}, {"XDG_CACHE_HOME", ""}};
        const int lateBefore = site.Count("GET /late.html");

        pid_t b = StartProgram("tarpa32", home, work, site.Base() + (c.framesetFirst ? "/b.html" : "/late.html"), env);
        ProgramWindow wb;
        ASSERT_TRUE(testsupport::PollUntil([&] {
            wb = FindProgramWindow(b);
            return wb.id != 0 && (!c.framesetFirst || wb.title == "TARPA - B") &&
                   site.Count("GET /late.html") > lateBefore;
        })) << "B shows '" << wb.title << "'";
        std::vector<std::string> bFiles = FilesHolding(cache, "FRAMESET");
        ASSERT_EQ(bFiles.size(), c.framesetFirst ? 1u : 0u);

        {
            pid_t a = StartProgram("tarpa32", home, work, site.Base() + "/a.html", env);
            ProgramWindow wa;
            ASSERT_TRUE(testsupport::PollUntil([&] {
                wa = FindProgramWindow(a);
                return wa.id != 0 && wa.title == "TARPA - A";
            })) << "A shows '" << wa.title << "'";
            ASSERT_EQ(FilesHolding(cache, "copy a").size(), 1u);
            int status = CloseAndWait(a, wa.id);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
            // A took its own file (unless kept for the next run) and
            // nothing of B's.
            EXPECT_EQ(FilesHolding(cache, "copy a").size(), kept ? 1u : 0u);
            for (const std::string& file : bFiles)
                EXPECT_TRUE(std::filesystem::is_regular_file(file)) << "B's page went with A";
            EXPECT_TRUE(std::filesystem::is_directory(cache)) << "the directory went with A";
            if (kept) {
                std::vector<std::string> urls = IndexedURLs(cache);
                EXPECT_TRUE(Has(urls, site.Base() + "/b.html")) << "A wrote its own view of the index only";
                EXPECT_TRUE(Has(urls, site.Base() + "/a.html"));
            }
        }

        // B goes on: its frame's page comes now, into the cache directory.
        release = true;
        WindowPixels pixels;
        EXPECT_TRUE(testsupport::PollUntil([&] {
            pixels = ReadWindowPixels(wb.id);
            return pixels.Count(testsupport::IsGreen) > 5000;
        })) << "B shows no late page: lime " << pixels.Count(testsupport::IsGreen);
        EXPECT_EQ(FilesHolding(cache, "late page").size(), 1u);
        int status = CloseAndWait(b, wb.id);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        if (kept) {
            // The index holds what both copies fetched.
            std::vector<std::string> urls = IndexedURLs(cache);
            EXPECT_TRUE(Has(urls, site.Base() + "/a.html"));
            EXPECT_TRUE(Has(urls, site.Base() + "/b.html"));
            EXPECT_TRUE(Has(urls, site.Base() + "/late.html"));
            EXPECT_EQ(urls.size(), 3u);
        } else {
            EXPECT_FALSE(std::filesystem::exists(cache)) << "the last copy ends the cache";
        }
    }
    site.Stop();
}
