/*
 * Drives top-level loads, inline loads, drops, saving and reloading on a real view with files in a
 * temporary directory. The network is played by the view's fetchResult, fetchFile and fetchHook,
 * while status texts, mail requests, fetches and messages are recorded for the checks. A typical
 * test loads a known page, makes the call in question, and then compares URL, text, plainText,
 * history or pageGeneration with what was there before. Rows of a table often share one view, so
 * records and flags that would carry over are reset before the call that is checked.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "engine/elements/PageElement.h"
#include "engine/links/LinkArea.h"
#include "platform/MediaCommand.h"
#include "engine/view/HistoryEntry.h"
#include "engine/view/wxHtmlNavigation.h"
#include "tests/engine/LoadFixture.h"

class Load : public LoadFixture {};

TEST_F(Load, TopLevelDispatch) {
    MakeView();
    std::string start = Page("start.html", "<P>start");
    std::string page = Page("page.htm", "<P>page");
    std::string doc = Page("letter.doc", "x");
    std::string gif = Page("pic.gif", "GIF89a");
    std::string txt = Page("notes.txt", "a < b & c");
    mkdir((dir + "/subdir").c_str(), 0700);
    // A result of 1 does not mean that a page was shown: news, mailto, javascript and the .doc
    // file are handled and give 1, yet the start page stays. That is why result and replaced are
    // separate columns.
    struct Case {
        std::string url;
        int result;
        bool replaced;      // a new page is shown
        std::string current;  // currentURL afterwards
        std::string status;   // last status text, "" for no check
    } cases[] = {
        {URL(page), 1, true, URL(page), "Done."},
        {URL(page) + "#x", 1, true, URL(page) + "#x", "Done."},
        {"news:comp.misc", 1, false, URL(start), "Unimplemented resource-type: news"},
        {"mailto:someone", 1, false, URL(start), ""},
        {"javascript:void(0)", 1, false, URL(start), ""},
        {URL(doc), 1, false, URL(start), "Unimplemented type: " + doc},
        {URL(dir + "/missing.html"), 0, false, URL(start), "Cannot open: " + URL(dir + "/missing.html")},
        {"missing.html", 0, false, URL(start), "Cannot open: " + URL(dir + "/missing.html")},
        {URL(dir + "/subdir"), 0, false, URL(start), "Cannot open: " + URL(dir + "/subdir")},  // not read
        {"file:///", 0, false, URL(start), "Cannot open: file:///"},
        {"file://otherhost/tmp/x.html", 0, false, URL(start), "Cannot open: file://otherhost/tmp/x.html"},
        {"http://nowhere.invalid/x.html", 0, false, URL(start), "Cannot open: http://nowhere.invalid/x.html"},
        {URL(gif), 1, true, URL(gif), "Done."},
        {URL(txt), 1, true, URL(txt), "Done."},
        {"about:", 1, true, "", "Done."},
    };
    for (const Case& c : cases) {
        // Every row starts from the same page, which gives the relative "missing.html" a base in
        // dir and gives a load that shows nothing a known page to stay on.
        ASSERT_EQ(view->LoadURL(URL(start).c_str(), 0, 0, 0), 1);
        // Taken after the start page has loaded, so that the differences below belong to the row's
        // own load.
        int entries = view->history.Count();
        int generation = view->pageGeneration;
        view->status.clear();
        EXPECT_EQ(view->LoadURL(c.url.c_str(), 0, 0, 0), c.result) << c.url;
        // The generation changes when a page is replaced, so this works without looking at the
        // text.
        EXPECT_EQ(view->pageGeneration != generation, c.replaced) << c.url;
        EXPECT_EQ(std::string(view->currentURL.Text()), c.current) << c.url;
        // A load that showed nothing takes its history entry back.
        EXPECT_EQ(view->history.Count(), entries + (c.replaced ? 1 : 0)) << c.url;
        if (!c.status.empty()) {
            EXPECT_EQ(view->LastStatus(), c.status) << c.url;
        }
        if (!c.replaced) {
            EXPECT_STREQ(view->documentText, "<P>start") << c.url;
        }
    }
    // These lists collect over the whole table: one mailto row and one .doc row leave one entry
    // each. The unknown entry joins the URL and the local path with a bar.
    EXPECT_EQ(view->mail, std::vector<std::string>{"someone"});
    EXPECT_EQ(view->unknown, std::vector<std::string>{URL(doc) + "|" + doc});
}

TEST_F(Load, LocalPageBecomesCurrentAndBaseAndIsRead) {
    MakeView();
    std::string big;
    // Comes to 37890 bytes: 9 fixed bytes per line plus 1 to 4 digits. The two high bytes are not
    // valid UTF-8 and must reach documentText unchanged.
    for (int i = 0; i < 3000; ++i) big += "line \xe9\xfc " + std::to_string(i) + "\n";  // > 1024 and Latin-1 bytes
    std::string path = Page("big.txt", big);
    // The path begins with a slash, so this makes the three-slash form, and currentURL must keep
    // it exactly as given.
    ASSERT_EQ(view->LoadURL(("file://" + path).c_str(), 0, 0, 0), 1);
    EXPECT_EQ(std::string(view->currentURL.Text()), "file://" + path);
    EXPECT_EQ(std::string(view->baseURL.Text()), "file://" + path);
    ASSERT_NE(view->documentText, nullptr);
    EXPECT_EQ(std::string(view->documentText), big);
    EXPECT_EQ(view->plainText, 1);
    EXPECT_EQ(view->pageLoaded.back(), "file://" + path);
    // A relative link resolves against the page.
    Page("rel.html", "<P>rel");
    // The base is big.txt, so its last component is replaced and the result lies in the same
    // directory. plainText must fall back to 0, as the flag follows the file now loaded.
    ASSERT_EQ(view->LoadURL("rel.html", 0, 0, 0), 1);
    EXPECT_EQ(std::string(view->currentURL.Text()), "file://" + dir + "/rel.html");
    EXPECT_EQ(view->plainText, 0);
}

TEST_F(Load, InlineLoadsDispatchOnlyFetchableSchemes) {
    MakeView();
    std::string page = Page("p.html", "<P>p");
    ASSERT_EQ(view->LoadURL(URL(page).c_str(), 0, 0, 0), 1);
    // The faked fetch succeeds and reports this name. Neither it nor the img files are created
    // here: an inline load hands back a local name without needing the file to exist.
    view->fetchResult = 1;
    view->fetchFile = "/tmp/fetched.gif";
    // The fetches column separates the two ways to succeed: file URLs resolve to a path with 0
    // fetches, http and https take 1. Refused schemes must not reach the fetch either.
    struct Case {
        std::string url;
        int result;
        std::string local;
        int fetches;
    } cases[] = {
        {URL(dir + "/img.gif"), 1, dir + "/img.gif", 0},
        {"img2.gif", 1, dir + "/img2.gif", 0},
        {"http://h/i.gif", 1, "/tmp/fetched.gif", 1},
        {"https://h/i.gif", 1, "/tmp/fetched.gif", 1},
        {"about:", 0, "", 0},
        {"mailto:x@y", 0, "", 0},
        {"javascript:alert(1)", 0, "", 0},
        {"news:x", 0, "", 0},
        {"gopher://h/x", 0, "", 0},
        {"file:///", 0, "", 0},
    };
    for (const Case& c : cases) {
        view->status.clear();
        view->fetches.clear();
        int generation = view->pageGeneration;
        // Filled beforehand so that a successful call has to overwrite it. After a refusal its
        // content is not checked.
        RefString local = "stale";
        EXPECT_EQ(view->OpenURL(c.url.c_str(), 1, &local, 0, 0, 0), c.result) << c.url;
        if (c.result) {
            EXPECT_EQ(std::string(local.Text()), c.local) << c.url;
        }
        EXPECT_EQ((int)view->fetches.size(), c.fetches) << c.url;
        // No side effect: nothing shown, nothing said, the page stays.
        EXPECT_TRUE(view->status.empty()) << c.url;
        EXPECT_EQ(view->pageGeneration, generation) << c.url;
        EXPECT_EQ(std::string(view->currentURL.Text()), URL(page)) << c.url;
    }
    // The mailto row above was refused as an inline load, so it must not have opened a mail
    // either.
    EXPECT_TRUE(view->mail.empty());
    // A failing inline fetch gives 0.
    view->fetchResult = 0;
    RefString local;
    EXPECT_EQ(view->OpenURL("http://h/i.gif", 1, &local, 0, 0, 0), 0);
}

TEST_F(Load, DocumentFromTheNetworkMayNotPullLocalFilesInline) {
    MakeView();
    std::string secret = Page("secret.txt", "secret");
    // The URLs are assigned directly, which makes the view look as if it showed a page from the
    // network without loading one.
    view->currentURL = "http://h/page.html";
    view->baseURL = "http://h/page.html";
    RefString local;
    EXPECT_EQ(view->OpenURL(URL(secret).c_str(), 1, &local, 0, 0, 0), 0);
    EXPECT_TRUE(local.IsEmpty());
    // A page the view generated itself (no URL) may.
    view->currentURL = "";
    EXPECT_EQ(view->OpenURL(URL(secret).c_str(), 1, &local, 0, 0, 0), 1);
    EXPECT_EQ(std::string(local.Text()), secret);
}

TEST_F(Load, ReadLocalFileReadsRegularFilesOnly) {
    MakeView();
    std::string bytes(5000, 'x');
    // Values run from 1 to 250 and start again: index 249 gives 250, index 250 gives 1. Zero is
    // left out because the result is compared as a C string, which would end there.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = (char)(1 + i % 250);
    std::string binary = Page("bytes.html", bytes);
    std::string empty = Page("empty.html", "");
    // The .html ending makes the name look like a page, so it has to be refused for its file type.
    // Opening a FIFO for reading normally waits until a writer appears.
    std::string fifo = dir + "/fifo.html";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // An empty file succeeds with an empty string, whereas a failure gives null. A plain of -1
    // means that the flag is not checked for that row.
    struct Case {
        std::string name;
        bool ok;
        std::string text;
        int plain;
    } cases[] = {
        {binary, true, bytes, 0},
        {empty, true, "", 0},
        {dir, false, "", -1},
        {fifo, false, "", -1},  // would block for ever
        {"/dev/zero", false, "", -1},
        {dir + "/missing.html", false, "", -1},
        {"", false, "", -1},
    };
    for (const Case& c : cases) {
        // Set to a value that no successful row expects, so a flag left by the row before cannot
        // pass the check.
        view->plainText = -1;
        char* text = view->ReadLocalFile(c.name.c_str());
        EXPECT_EQ(text != nullptr, c.ok) << c.name;
        if (text) {
            EXPECT_EQ(std::string(text), c.text) << c.name;
            // The caller owns the returned buffer and releases it with free.
            free(text);
        }
        if (c.plain >= 0) {
            EXPECT_EQ(view->plainText, c.plain) << c.name;
        }
    }
    // With the flag set, even a readable file gives null. The flag is a global and would stop
    // later reads in the same process, so it goes back to 0.
    ViewAbortFlag = 1;
    EXPECT_EQ(view->ReadLocalFile(binary.c_str()), nullptr);
    ViewAbortFlag = 0;
}

TEST_F(Load, GeneratedPagesAreEscapedAndNeverPlainText) {
    MakeView();
    std::string txt = Page("n.txt", "plain");
    // The name carries a quote, both angle brackets and an ampersand, the characters that could
    // end the attribute or start markup in the generated page.
    std::string odd = Page("a\"><B>&b.gif", "GIF89a");
    ASSERT_EQ(view->LoadURL(URL(txt).c_str(), 0, 0, 0), 1);
    ASSERT_EQ(view->plainText, 1);
    ASSERT_EQ(view->LoadURL(URL(odd).c_str(), 0, 0, 0), 1);
    EXPECT_EQ(view->plainText, 0);
    // The same name is escaped in two ways. The title uses entities, so the quote becomes &quot;,
    // while the src attribute uses percent escapes, so it becomes %22. The ampersand is &amp; in
    // the title but stays bare in the src.
    std::string expect = "<HEAD><TITLE>file://" + dir + "/a&quot;&gt;&lt;B&gt;&amp;b.gif</TITLE></HEAD>" +
                         "<BODY><IMG src=\"file://" + dir + "/a%22%3E%3CB%3E&b.gif\"></BODY>";
    EXPECT_EQ(std::string(view->documentText), expect);

    // A text file comes first each time to bring plainText to 1; otherwise a 0 after the generated
    // page would prove nothing.
    ASSERT_EQ(view->LoadURL(URL(txt).c_str(), 0, 0, 0), 1);
    ASSERT_EQ(view->plainText, 1);
    ASSERT_EQ(view->LoadURL("about:", 0, 0, 0), 1);
    EXPECT_EQ(view->plainText, 0);
    ASSERT_EQ(view->LoadURL(URL(txt).c_str(), 0, 0, 0), 1);
    const char* files[] = {"/x/one.gif", "/y/t<w>o&.gif", "/z/three.gif"};
    // Several files make one generated page, with a picture and its escaped path for each, in the
    // order given.
    view->DropFiles(3, files);
    EXPECT_EQ(view->plainText, 0);
    EXPECT_EQ(std::string(view->documentText),
              "<IMG src=\"file:///x/one.gif\"> /x/one.gif<P>"
              "<IMG src=\"file:///y/t%3Cw%3Eo&.gif\"> /y/t&lt;w&gt;o&amp;.gif<P>"
              "<IMG src=\"file:///z/three.gif\"> /z/three.gif<P>");
    // The page it replaced went onto the history.
    ASSERT_FALSE(view->history.IsEmpty());
    // The list hands out untyped pointers, so the cast below must name the type that the history
    // stores.
    void* last = nullptr;
    view->history.Last(last);
    EXPECT_EQ(std::string(static_cast<HistoryEntry*>(last)->url.Text()), URL(txt));
}

TEST_F(Load, AStoppedLoadDoesNotSayItCouldNotOpen) {
    MakeView();
    std::string start = Page("start.html", "<P>start");
    ASSERT_EQ(view->LoadURL(URL(start).c_str(), 0, 0, 0), 1);
    // Runs in the middle of the fetch. The request count is raised around Stop so that a request
    // appears to be active, and the status is set first so that a later "Cannot open" would show
    // up as the last text.
    view->fetchHook = [this] {
        ActiveRequestCount = 1;
        view->SetStatusText("Stopped here", 0);
        view->Stop();
        ActiveRequestCount = 0;
    };
    EXPECT_EQ(view->LoadURL("http://slow.invalid/x.html", 0, 0, 0), 0);
    EXPECT_EQ(view->LastStatus(), "Stopped here");
    EXPECT_EQ(ViewAbortFlag, 0) << "the flag ended with the fetch it stopped";
    // The same URL without the stop now reports its failure, so nothing of the stop carries over
    // to the next load.
    view->fetchHook = nullptr;
    EXPECT_EQ(view->LoadURL("http://slow.invalid/x.html", 0, 0, 0), 0);
    EXPECT_EQ(view->LastStatus(), "Cannot open: http://slow.invalid/x.html");
}

TEST_F(Load, FileNamesWithHashPercentAndBlanksOpen) {
    MakeView();
    Page("my file.html", "<P>blank in the name");
    std::string links = Page("links.html", "<A HREF=\"my%20file.html\">x</A>");
    // Each name holds something with a meaning in URLs, and PathToFileURL has to escape it. For
    // example, 50%25.html becomes 50%2525.html, and decoding that once gives the name back; left
    // unescaped it would open 50%.html.
    struct Case {
        std::string name, text;
    } cases[] = {{"a#b.html", "<P>hash"}, {"100%.html", "<P>percent"}, {"50%25.html", "<P>escape-like"},
                 {"q?x.html", "<P>question"}, {"my file.html", "<P>blank in the name"}};
    for (const Case& c : cases) {
        std::string path = Page(c.name, c.text);
        ASSERT_EQ(view->LoadURL(PathToFileURL(path).c_str(), 0, 0, 0), 1) << c.name;
        EXPECT_STREQ(view->documentText, c.text.c_str()) << c.name;
    }
    // A relative link written with an escape reaches the file of that name.
    ASSERT_EQ(view->LoadURL(URL(links).c_str(), 0, 0, 0), 1);
    ASSERT_EQ(view->LoadURL("my%20file.html", 0, 0, 0), 1);
    EXPECT_STREQ(view->documentText, "<P>blank in the name");
    EXPECT_EQ(view->LastStatus(), "Done.");
}

TEST_F(Load, OneDroppedFileLoadsAsItsFileURL) {
    MakeView();
    std::string page = Page("dropped.html", "<P>dropped");
    const char* files[] = {page.c_str()};
    // A single file takes the ordinary load path, so it gets a current URL and its own text,
    // unlike the generated page for several files.
    view->DropFiles(1, files);
    EXPECT_EQ(std::string(view->currentURL.Text()), URL(page));
    EXPECT_STREQ(view->documentText, "<P>dropped");
}

TEST_F(Load, SetPageEmptiesTheLoadQueues) {
    MakeView();
    for (int i = 0; i < 3; ++i) {
        view->imageQueue.Append((void*)new PendingLoad);
        view->mediaQueue.Append((void*)new PendingLoad);
    }
    // Cleared right before SetPage so that the first entry in the log is SetPage's own command.
    ClearMediaCommandLog();
    view->SetPage(const_cast<char*>("<P>x"), 1);
    // An assertion, not an expectation, because front() on an empty log is undefined.
    ASSERT_FALSE(MediaCommandLog().empty());
    EXPECT_EQ(MediaCommandLog().front(), "close Animation");
    EXPECT_TRUE(view->imageQueue.IsEmpty());
    EXPECT_TRUE(view->mediaQueue.IsEmpty());
}

TEST_F(Load, SaveSourceWritesTheBytesOrSaysItCouldNot) {
    MakeView();
    // Holds a Latin-1 byte and both kinds of line end. The saved file must match byte for byte,
    // with no conversion of characters or line feeds.
    std::string text = "<P>caf\xe9 & <B>bold</B>\r\nline 2\n";
    std::string page = Page("src.html", text);
    ASSERT_EQ(view->LoadURL(URL(page).c_str(), 0, 0, 0), 1);
    std::string out = dir + "/saved.html";
    EXPECT_EQ(view->SaveSource(out.c_str()), 1);
    EXPECT_EQ(testsupport::ReadFile(out), text);
    EXPECT_TRUE(messages.empty());
    // Three failures at different points: the parent directory is missing, the target is a
    // directory, and /dev/full opens normally but refuses the data, so an error on writing or
    // closing has to be noticed too.
    struct Case {
        std::string name;
    } failing[] = {{dir + "/no/such/dir/x.html"}, {dir}, {"/dev/full"}};
    for (const Case& c : failing) {
        // Cleared for each row, since exactly one message per failure is expected.
        messages.clear();
        EXPECT_EQ(view->SaveSource(c.name.c_str()), 0) << c.name;
        EXPECT_EQ(messages, std::vector<std::string>{"Could not save: " + c.name}) << c.name;
    }
    EXPECT_EQ(std::string(view->ProposedFileName().Text()), "src.html");
}

TEST_F(Load, ReloadAndSaveStillWorkAfterALoadThatShowedNothing) {
    MakeView();
    std::string page = Page("keep.html", "<P>keep");
    ASSERT_EQ(view->LoadURL(URL(page).c_str(), 0, 0, 0), 1);
    // Returns 1 though nothing is shown. currentURL must still name keep.html, because the reload
    // and the proposed file name below depend on it.
    EXPECT_EQ(view->LoadURL("mailto:a@b", 0, 0, 0), 1);
    EXPECT_EQ(std::string(view->currentURL.Text()), URL(page));
    EXPECT_EQ(std::string(view->ProposedFileName().Text()), "keep.html");
    // Changed on disk behind the view, so Reload has to read the file again instead of showing the
    // text it already holds.
    testsupport::WriteFile(page, "<P>changed");
    EXPECT_EQ(view->Reload(0), 1);
    EXPECT_STREQ(view->documentText, "<P>changed");
    EXPECT_TRUE(view->history.IsEmpty());
}

TEST_F(Load, FragmentScrollsToItsNamedArea) {
    MakeView(400, 200);
    std::string text = "<A NAME=\"top\">top</A>";
    for (int i = 0; i < 80; ++i) text += "<P>para " + std::to_string(i);
    text += "<A NAME=\"end\">end</A><P>after";
    std::string page = Page("long.html", text);
    // The page names the area "end" in lower case, so finding it shows that fragments match
    // without regard to case.
    ASSERT_EQ(view->LoadURL((URL(page) + "#END").c_str(), 0, 0, 0), 1);
    LinkArea* end = view->FindAnchor("end");
    ASSERT_NE(end, nullptr);
    int x = -1, y = -1;
    view->GetViewStart(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_GT(y, 0);
    // Positions count in units of 50 pixels, hence the factor 0.02. The view is 200 pixels high
    // and shows 4 units, so it can start no lower than uy - 4. An area at y 4000 asks for unit 80,
    // but with 82 units in all the view stops at 78.
    EXPECT_EQ(y, std::min((int)(end->y * 0.02), [&] {
                  int ux, uy;
                  view->GetScrollUnits(&ux, &uy);
                  return uy - 200 / 50;
              }()));
    // The view is still scrolled down from the load above, so a 0 here shows that an unknown
    // fragment goes to the top; the load itself still succeeds.
    ASSERT_EQ(view->LoadURL((URL(page) + "#nowhere").c_str(), 0, 0, 0), 1);
    view->GetViewStart(&x, &y);
    EXPECT_EQ(y, 0);
}
