/*
 * Follows sounds and videos from the view's play calls and the media queue, through the text
 * commands they are turned into, to the window the wx backend shows. Tests compare the command log
 * for what was sent and ask the backend for what came of it. The backend, its log and the alias
 * Animation are shared by all tests, so a video left open would change what the next open does.
 * The command parser is also tested by itself, with no view.
 */
#include <wx/frame.h>

#include <string>

#include "engine/cache/DocumentCache.h"
#include "engine/media/Media.h"
#include "engine/view/wxHtmlNavigation.h"
#include "platform/MediaCommand.h"
#include "platform/wx/MediaWx.h"
#include "tests/engine/ParserFixture.h"

namespace {

// Each test starts with no video open, an empty log and the real player turned off, so videos get
// a plain placeholder window.
class MediaTest : public ParserFixture {
protected:
    void SetUp() override {
        ParserFixture::SetUp();
        dir = testsupport::MakeTempDir("media");
        ClearMediaCommandLog();
        // Other tests borrow the caches' hook; the program's own sender is this.
        CacheMediaCommand = &SendViewMediaCommand;
        backend = &TheWxMediaBackend();
        // A video left open would keep the alias in use, and the next open would reuse its window.
        // This close is logged as well, which is why the log is cleared once more below.
        SendViewMediaCommand("close Animation");
        backend->SetUsePlayer(false);
        ClearMediaCommandLog();
    }
    void TearDown() override {
        // The video window is a child of the view, so it is closed before the parser fixture tears
        // down.
        SendViewMediaCommand("close Animation");
        backend->SetUsePlayer(true);
        ParserFixture::TearDown();
    }
    std::string dir;
    WxMediaBackend* backend = nullptr;
};

TEST_F(MediaTest, VideoCommandStrings) {
    MakeView(400, 300);
    std::string file = dir + "/clip.avi";
    testsupport::WriteFile(file, "RIFF....AVI ");
    int plays = backend->PlayCount();
    // The fractions are there to show that coordinates are cut, not rounded: 10.7 becomes 10 and
    // 160.9 becomes 160.
    view->PlayVideo(0, nullptr, file.c_str(), 10.7f, 20.2f, 160.9f, 120.0f);
    // This is a reference to the live log, so it also shows commands sent later.
    const auto& log = MediaCommandLog();
    ASSERT_EQ(log.size(), 3u);
    std::string handle = std::to_string(MediaHandleOf(view));
    EXPECT_GE(handle.size(), 7u);
    EXPECT_EQ(log[0], "open " + file + " type AVIVideo alias Animation parent " + handle + " style 1073741824");
    // The blank at the end is part of the command. The parser accepts a put with or without it.
    EXPECT_EQ(log[1], "put Animation window at 10 20 160 120 ");
    EXPECT_EQ(log[2], "play Animation");
    // the placeholder is a child of the view at the rectangle
    wxWindow* video = backend->VideoWindow();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->GetParent(), view);
    EXPECT_EQ(video->GetRect(), wxRect(10, 20, 160, 120));
    EXPECT_EQ(backend->PlayCount(), plays + 1);
}

// The second open finds the alias taken and makes no window. The put and play that follow still
// act on the first window, so it moves to the new rectangle and the play count rises by two in
// all.
TEST_F(MediaTest, ASecondVideoMovesAndReplaysTheFirst) {
    MakeView(400, 300);
    std::string a = dir + "/a.avi", b = dir + "/b.avi";
    testsupport::WriteFile(a, "x");
    testsupport::WriteFile(b, "y");
    int plays = backend->PlayCount();
    view->PlayVideo(0, nullptr, a.c_str(), 0, 0, 50, 40);
    wxWindow* first = backend->VideoWindow();
    view->PlayVideo(0, nullptr, b.c_str(), 100, 60, 30, 20);
    EXPECT_EQ(backend->VideoWindow(), first) << "the alias was in use";
    EXPECT_EQ(first->GetRect(), wxRect(100, 60, 30, 20));
    EXPECT_EQ(backend->PlayCount(), plays + 2);
}

TEST_F(MediaTest, CloseDestroysTheVideoAndIsHarmlessWithoutOne) {
    MakeView(400, 300);
    std::string a = dir + "/a.avi";
    testsupport::WriteFile(a, "x");
    view->PlayVideo(0, nullptr, a.c_str(), 0, 0, 50, 40);
    // A weak reference is needed because the window is destroyed during the test, and a plain
    // pointer would be left dangling.
    wxWeakRef<wxWindow> video(backend->VideoWindow());
    ASSERT_NE(video.get(), nullptr);
    EXPECT_EQ(SendViewMediaCommand("close Animation"), 1);
    // Pending events are run first, so a destruction put off to the event loop has happened before
    // the check.
    testsupport::FlushEvents();
    EXPECT_EQ(video.get(), nullptr);
    EXPECT_FALSE(backend->HasAlias("Animation"));
    // With nothing open, the same command is refused with 0.
    EXPECT_EQ(SendViewMediaCommand("close Animation"), 0);
    // Clearing the caches sends the close too.
    ClearMediaCommandLog();
    // The close travels through the CacheMediaCommand hook set in SetUp, and it is sent even
    // though no video is open.
    view->ClearCache();
    ASSERT_FALSE(MediaCommandLog().empty());
    EXPECT_EQ(MediaCommandLog().back(), "close Animation");
}

// An open is obeyed only when its parent number belongs to a view and its file can be played.
TEST_F(MediaTest, ParentsAreLiveViewsOnly) {
    MakeView(400, 300);
    std::string a = dir + "/a.avi";
    testsupport::WriteFile(a, "x");
    // Three parents that must fail: a number that is no view's handle, zero, and the frame, which
    // is a real window but not a view. A and FRAME are markers filled in below, because the path
    // and handle are known only at run time.
    const char* bad[] = {"open A type AVIVideo alias Animation parent 12345 style 1073741824",
                         "open A type AVIVideo alias Animation parent 0 style 1",
                         "open A type AVIVideo alias Animation parent FRAME style 1"};
    for (const char* text : bad) {
        std::string command(text);
        // The marker is replaced together with its blanks, three characters in all, so the A in
        // AVIVideo or Animation is not touched.
        command.replace(command.find(" A "), 3, " " + a + " ");
        if (command.find("FRAME") != std::string::npos)
            command.replace(command.find("FRAME"), 5, std::to_string(MediaHandleOf(frame)));
        SendViewMediaCommand(command.c_str());
        EXPECT_EQ(backend->VideoWindow(), nullptr) << command;
    }
    // a directory or a missing file is not played
    for (std::string f : {dir, dir + "/missing.avi"}) {
        std::string command = "open " + f + " type AVIVideo alias Animation parent " +
                              std::to_string(MediaHandleOf(view)) + " style 1073741824";
        EXPECT_EQ(SendViewMediaCommand(command.c_str()), 0) << f;
        EXPECT_EQ(backend->VideoWindow(), nullptr);
    }
}

TEST_F(MediaTest, SoundIsPlayedQuietlyOrNotAtAll) {
    MakeView(400, 300);
    std::string wav = dir + "/beep.wav";
    testsupport::WriteFile(wav, "RIFF0000WAVEfmt ");
    EXPECT_EQ(view->PlaySound(wav.c_str()), 1);
    // PlaySound returns 1 even for a file that was never written and whose name has a blank. The
    // log keeps the text as sent, although the parser calls such a command invalid.
    EXPECT_EQ(view->PlaySound((dir + "/two words.wav").c_str()), 1);
    const auto& log = MediaCommandLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "play " + wav);
    EXPECT_EQ(log[1], "play " + dir + "/two words.wav");
}

// The parser asks the given function whether an alias is open. That decides what "play Animation"
// means: the open video if there is one, otherwise a file of that name.
TEST_F(MediaTest, CommandGrammar) {
    auto none = [](const std::string&) { return false; };
    auto animation = [](const std::string& a) { return a == "Animation"; };
    // The invalid texts cover a missing argument, words out of order, a negative or overflowing
    // parent, three numbers where four are needed, an exponent, and blanks or line breaks inside a
    // file name.
    struct Case {
        const char* text;
        bool aliasOpen;
        MediaCommand::Verb verb;
    } cases[] = {
        {"play /tmp/a.wav", false, MediaCommand::Verb::PlayFile},
        {"play Animation", true, MediaCommand::Verb::PlayAlias},
        {"play Animation", false, MediaCommand::Verb::PlayFile},
        {"play /tmp/two words.wav", false, MediaCommand::Verb::Invalid},
        {"play", false, MediaCommand::Verb::Invalid},
        {"open f type AVIVideo alias Animation parent 1234567 style 1073741824", false, MediaCommand::Verb::Open},
        {"open f type AVIVideo alias Animation parent -5 style 1", false, MediaCommand::Verb::Invalid},
        {"open f type AVIVideo alias Animation parent 99999999999999999999999 style 1", false,
         MediaCommand::Verb::Invalid},
        {"open f alias Animation type AVIVideo parent 1 style 1", false, MediaCommand::Verb::Invalid},
        {"put Animation window at 10 20 160 120 ", true, MediaCommand::Verb::Put},
        {"put Animation window at -10 20 160 120", true, MediaCommand::Verb::Put},
        {"put Animation window at 10 20 160", true, MediaCommand::Verb::Invalid},
        {"put Animation window at 1e3 20 160 120", true, MediaCommand::Verb::Invalid},
        {"close Animation", true, MediaCommand::Verb::Close},
        {"close", true, MediaCommand::Verb::Invalid},
        {"play /tmp/a.wav; rm -rf /", false, MediaCommand::Verb::Invalid},
        {"play /tmp/a\n.wav", false, MediaCommand::Verb::Invalid},
        {"seek Animation to start", true, MediaCommand::Verb::Invalid},
    };
    for (const Case& c : cases) {
        // The two lambdas have different types, so both arms are wrapped in std::function to give
        // the conditional one type.
        MediaCommand m = ParseMediaCommand(c.text, c.aliasOpen ? std::function<bool(const std::string&)>(animation)
                                                               : std::function<bool(const std::string&)>(none));
        EXPECT_EQ(m.verb, c.verb) << c.text;
    }
    // Position may be negative, and the sign must survive the parse.
    MediaCommand put = ParseMediaCommand("put Animation window at -10 20 160 120 ", animation);
    EXPECT_EQ(put.x, -10);
    EXPECT_EQ(put.height, 120);
    MediaCommand open =
        ParseMediaCommand("open /x/y.avi type AVIVideo alias Animation parent 1234567 style 1073741824", none);
    EXPECT_EQ(open.file, "/x/y.avi");
    EXPECT_EQ(open.parent, 1234567u);
    EXPECT_EQ(open.style, 1073741824u);
}

// Layout only queues the sound; no tick runs, so the entry can still be looked at.
TEST_F(MediaTest, BackgroundSoundIsQueuedOnce) {
    Layout("<BGSOUND SRC=\"tune.wav\" LOOP=INFINITE><BGSOUND SRC=\"tune.wav\">text");
    ASSERT_EQ(view->mediaQueue.Count(), 1);
    // The entry carries just one of the three URLs, which is how the loader can tell a sound from
    // an image or a video.
    PendingLoad* load = static_cast<PendingLoad*>(view->mediaQueue.head->data);
    EXPECT_EQ(load->soundURL, "tune.wav");
    EXPECT_TRUE(load->imageURL.IsEmpty());
    EXPECT_TRUE(load->videoURL.IsEmpty());
    EXPECT_EQ(load->width, 0);
    EXPECT_EQ(view->bgSoundURL, "tune.wav");
    EXPECT_EQ(view->bgSoundLoop, -1) << "the second tag has no LOOP and leaves the value";
    // A second parse of the same page (printing, a repaint) queues nothing.
    FixedMetricSurface printer(600, 800, 24, true);
    // The queued entry is still waiting, so parsing the same tags for a printer must find it and
    // not add a second.
    view->ParseHtml(&printer);
    EXPECT_EQ(view->mediaQueue.Count(), 1);
}

TEST_F(MediaTest, BackgroundSoundLoopCount) {
    Layout("<BGSOUND SRC=a.wav LOOP=INFINITE>");
    EXPECT_EQ(view->bgSoundLoop, -1);
    // A new view is made for the second layout, so the -1 from the first can't carry over into it.
    DestroyView();
    Layout("<BGSOUND SRC=a.wav LOOP=3>");
    EXPECT_EQ(view->bgSoundLoop, 3);
}

TEST_F(MediaTest, LoaderPlaysQueuedSoundsAndVideos) {
    MakeView(400, 300);
    std::string wav = dir + "/s.wav", avi = dir + "/v.avi";
    testsupport::WriteFile(wav, "RIFF");
    testsupport::WriteFile(avi, "RIFF");
    PendingLoad* sound = new PendingLoad;
    sound->soundURL = PathToFileURL(wav).c_str();
    view->mediaQueue.Append(sound);
    PendingLoad* video = new PendingLoad;
    video->videoURL = PathToFileURL(avi).c_str();
    video->x = 5;
    video->y = 6;
    video->width = 70;
    video->height = 80;
    view->mediaQueue.Append(video);
    // Two ticks for two entries, in queue order: the sound gives one command, the video gives
    // open, put and play, four in all.
    view->loaderTimer.Notify();
    view->loaderTimer.Notify();
    const auto& log = MediaCommandLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "play " + wav);
    // Only the start is compared, since the parent handle that follows differs from run to run. A
    // result of 0 means the text begins with it.
    EXPECT_EQ(log[1].rfind("open " + avi + " type AVIVideo alias Animation parent ", 0), 0u);
    EXPECT_EQ(log[2], "put Animation window at 5 6 70 80 ");
    EXPECT_NE(backend->VideoWindow(), nullptr);
}

}  // namespace

namespace {
// Runs with the real player allowed. The expected kind of window depends on TARPA_HAVE_WXMEDIA, so
// the test holds in builds with and without it.
TEST_F(MediaTest, ThePlayerStandsInWhereTheToolkitHasOne) {
    MakeView(400, 300);
    backend->SetUsePlayer(true);
    std::string a = dir + "/not-really.avi";
    testsupport::WriteFile(a, "RIFF0000AVI LIST");
    view->PlayVideo(0, nullptr, a.c_str(), 1, 2, 30, 40);
    wxWindow* video = backend->VideoWindow();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->GetParent(), view);
    EXPECT_EQ(backend->VideoIsPlayer(), TARPA_HAVE_WXMEDIA != 0);
    // Lets the player react to a file that is no real video; the alias must still be open
    // afterwards for the close to return 1.
    testsupport::FlushEvents();
    EXPECT_EQ(SendViewMediaCommand("close Animation"), 1);
    EXPECT_EQ(backend->VideoWindow(), nullptr);
}
}  // namespace
