// tarpa32 started on an http URL of a private nginx, seen from outside: its
// window's title and pixels, the server's log and the cache directory it
// leaves behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <filesystem>
#include <sstream>

#include "tests/app/ProgramWindows.h"
#include "tests/image/ImageFixtures.h"
#include "tests/net/NginxServer.h"
#include "tests/support/TestSupport.h"

namespace {


// A 40 by 40 picture of one colour as the bytes of a file of the given type. wxImage can write a
// type only once its handler is added, and FindHandler keeps a second call from adding it again.
// Any type but PNG gets the JPEG handler.
std::string Solid(wxBitmapType type, unsigned char r, unsigned char g, unsigned char b) {
    if (!wxImage::FindHandler(type)) {
        if (type == wxBITMAP_TYPE_PNG) wxImage::AddHandler(new wxPNGHandler);
        else wxImage::AddHandler(new wxJPEGHandler);
    }
    wxImage image(40, 40);
    image.SetRGB(wxRect(0, 0, 40, 40), r, g, b);
    wxMemoryOutputStream out;
    image.SaveFile(out, type);
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// The access log has one line for each request, so its non-empty lines are the count.
int Requests(const nettest::Nginx& nginx) {
    std::istringstream in(nginx.AccessLog());
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        if (!line.empty()) ++n;
    return n;
}

class ProgramBrowse : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(nginx.Started());
        const std::string root = nginx.Root();
        ASSERT_TRUE(testsupport::WriteFile(root + "/red.gif", fixtures::SolidGif(0xFF0000, 40)));
        ASSERT_TRUE(testsupport::WriteFile(root + "/green.png", Solid(wxBITMAP_TYPE_PNG, 0, 255, 0)));
        ASSERT_TRUE(testsupport::WriteFile(root + "/blue.jpg", Solid(wxBITMAP_TYPE_JPEG, 0, 0, 255)));
        ASSERT_TRUE(testsupport::WriteFile(root + "/page.html",
                                           "<TITLE>Served page</TITLE><BODY BGCOLOR=white><H1>Hello from nginx</H1>"
                                           "<P><IMG SRC=\"red.gif\"> <IMG SRC=\"green.png\"> <IMG SRC=\"blue.jpg\">"));
        url = "http://127.0.0.1:" + std::to_string(nginx.port) + "/page.html";
        // An empty home of the test's own: the only settings the program finds there are those a
        // test writes to .TARPA, which must happen before Show starts it.
        home = testsupport::MakeTempDir("home");
        work = testsupport::MakeTempDir("work");
        cacheBase = testsupport::MakeTempDir("cachebase");
    }
    // Starts tarpa32 on the page and waits until the window shows it whole.
    ProgramWindow Show(pid_t* pid) {
        *pid = StartProgram("tarpa32", home, work, url, {{"tarpa_cache_path", cacheBase}});
        ProgramWindow w;
        WindowPixels pixels;
        // The window and pixels live outside the lambda, so after a timeout the message below
        // tells what the last try saw.
        bool shown = testsupport::PollUntil([&] {
            w = FindProgramWindow(*pid);
            if (w.id == 0 || w.title != "TARPA - Served page") return false;
            pixels = ReadWindowPixels(w.id);
            // Each picture has 40 * 40 = 1600 pixels, so the limits ask for most of each one and
            // allow for colours that are not exact.
            return pixels.Count(testsupport::IsRed) > 1200 && pixels.Count(testsupport::IsGreen) > 1200 && pixels.Count(testsupport::IsBlue) > 1000;
        });
        // An ASSERT cannot be used in a function that returns a value, so a test goes on after a
        // failure here and still closes the program.
        EXPECT_TRUE(shown) << "title '" << w.title << "' red " << pixels.Count(testsupport::IsRed) << " green "
                           << pixels.Count(testsupport::IsGreen) << " blue " << pixels.Count(testsupport::IsBlue);
        EXPECT_GT(pixels.Count(testsupport::IsDark), 100) << "the heading's text";
        return w;
    }
    // WIFEXITED is false for a program ended by a signal, so a crash while closing fails here as
    // well as a non-zero exit code.
    void Quit(pid_t pid, const ProgramWindow& w) {
        int status = CloseAndWait(pid, w.id);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    std::string Cache() const { return cacheBase + "/cache"; }

    // The fixture is built anew for each test, so each has its own server and a log that starts
    // empty.
    nettest::Nginx nginx;
    std::string url, home, work, cacheBase;
};

}  // namespace

TEST_F(ProgramBrowse, ShowsThePageWithItsPicturesAndRemovesItsCacheAtTheEnd) {
    pid_t pid;
    ProgramWindow w = Show(&pid);
    // The page and its three pictures, each asked for once.
    EXPECT_EQ(Requests(nginx), 4);
    EXPECT_TRUE(std::filesystem::is_directory(Cache()));
    Quit(pid, w);
    // Not persistent (the default): the cache directory goes with the run.
    EXPECT_FALSE(std::filesystem::exists(Cache()));
}

TEST_F(ProgramBrowse, PersistentCacheServesTheNextRun) {
    ASSERT_TRUE(testsupport::WriteFile(home + "/.TARPA", "[TARPA]\nPersistent=1\n"));
    pid_t pid;
    ProgramWindow w = Show(&pid);
    Quit(pid, w);
    // Read only after the program has ended, when the index is complete.
    std::string index = testsupport::ReadFile(Cache() + "/tarpadir.db");
    std::istringstream lines(index);
    std::string line;
    int entries = 0;
    while (std::getline(lines, line)) {
        ++entries;
        std::istringstream fields(line);
        // Fields are separated by white space, and the sixth is the path of the cached file. On a
        // line with fewer fields it stays empty and the check for a regular file fails.
        std::string f[7];
        for (std::string& field : f) fields >> field;
        EXPECT_TRUE(std::filesystem::is_regular_file(f[5])) << line;
        // Found at position 0 means that the path starts with the cache directory.
        EXPECT_EQ(f[5].rfind(Cache() + "/", 0), 0u) << line;
    }
    EXPECT_EQ(entries, 4) << index;
    // Counted between the runs. Show returns only when all three pictures are on the screen, so an
    // unchanged count means they came from the cache.
    const int before = Requests(nginx);

    // The second run shows page and pictures from the cache, asking nothing.
    w = Show(&pid);
    EXPECT_EQ(Requests(nginx), before);
    Quit(pid, w);
    EXPECT_TRUE(std::filesystem::exists(Cache() + "/tarpadir.db"));
}

TEST_F(ProgramBrowse, WithoutCachingNothingIsLeftBehind) {
    ASSERT_TRUE(testsupport::WriteFile(home + "/.TARPA", "[TARPA]\nCaching=0\n"));
    pid_t pid;
    ProgramWindow w = Show(&pid);
    Quit(pid, w);
    EXPECT_FALSE(std::filesystem::exists(Cache()));
    std::error_code ec;
    // Stricter than the check above: nothing may lie beside the cache directory either. With an
    // error code is_empty returns false instead of throwing, so a base directory that is gone
    // fails the test too.
    EXPECT_TRUE(std::filesystem::is_empty(cacheBase, ec)) << "left in " << cacheBase;
}
