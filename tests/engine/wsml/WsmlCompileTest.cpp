// WSML Compile and Verify over projects on disk: the files written and their
// regenerated HTML, the errors that end a run, output kept inside the target
// directory, and the links Verify reports.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/textctrl.h>

#include <string>

#include "engine/view/wxHtml.h"
#include "engine/view/wxHtmlLoad.h"
#include "engine/wsml/RunSupport.h"
#include "engine/wsml/WsmlState.h"
#include "tests/engine/ParserFixture.h"
#include "tests/support/LinkClick.h"

namespace {

// lstat looks at the link itself rather than its target, so a symlink counts as existing even when
// it points to nothing.
bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The search resumes one character after the last hit, so overlapping matches count too: "aa"
// occurs twice in "aaa".
int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The part of a generated page from the first `from` up to and including the
// next `to`; empty when it is not there.
std::string Piece(const std::string& page, const std::string& from, const std::string& to) {
    size_t at = page.find(from);
    if (at == std::string::npos) return "";
    // The search for the end starts behind `from`, so a `to` such as ">" can't match inside the
    // opening text. In "x<B>hi</B>" with "<B>" and "</B>", at is 1 and end is 6, so 6 + 4 - 1 = 9
    // characters are returned.
    size_t end = page.find(to, at + from.size());
    return end == std::string::npos ? "" : page.substr(at, end + to.size() - at);
}

}  // namespace

// Gives each test its own temporary directory and records the view's messages and the compile
// questions instead of showing them. Only the path of `out` is set here, not the directory itself,
// so a test can check that a run left it uncreated.
class WsmlCompile : public ParserFixture {
protected:
    void SetUp() override {
        ParserFixture::SetUp();
        dir = testsupport::MakeTempDir("wsml");
        out = dir + "/out";
        // Both hooks capture this fixture, so the previous ones are kept and must be put back
        // before the fixture goes away.
        oldMessageHook = SetViewMessageHook([this](const std::string& m) { messages.push_back(m); });
        oldConfirm = SetCompileConfirmHook([this](const std::string& q) {
            questions.push_back(q);
            // `confirm` is read when the question is asked, so a test can change the answer
            // between two runs.
            return confirm;
        });
    }
    void TearDown() override {
        SetViewMessageHook(oldMessageHook);
        SetCompileConfirmHook(oldConfirm);
        // The parameters and the output window's text are shared beyond one fixture; left in
        // place, they would show up in the next test's results.
        ActiveParamNames.clear();
        ActiveParamValues.clear();
        if (wxTextCtrl* w = OutputWindow.get()) w->Clear();
        ParserFixture::TearDown();
    }
    std::string Page(const std::string& name, const std::string& text) {
        return testsupport::WritePage(dir, name, text);
    }
    // Shows the project page in a view, as the user would have it.
    wxHtml* Open(const std::string& name) {
        // Clears the abort flag as well, because a set flag makes a compile fail to open its
        // input. A test that wants the flag set must do so after this call.
        MakeProbeView();
        ViewAbortFlag = 0;
        // These are EXPECTs because gtest's ASSERT macros need a function returning void. The test
        // therefore goes on after a failed load.
        EXPECT_EQ(view->LoadURL(("file://" + dir + "/" + name).c_str(), 0, 0, 0), 1);
        EXPECT_EQ(view->isWsmlProject, 1);
        return view;
    }
    // Gives an empty string when there is no output window, so it can be streamed into a failure
    // message at any time.
    std::string Output() {
        wxTextCtrl* w = OutputWindow.get();
        return w ? std::string(w->GetValue().ToStdString()) : std::string();
    }

    std::string dir, out;
    std::vector<std::string> messages, questions;
    bool confirm = true;
    ViewMessageHook oldMessageHook;
    CompileConfirmHook oldConfirm;
};

TEST_F(WsmlCompile, ThreePagesWithParametersAndAnObject) {
    // A project nested in another: page c and the logo should land in out/sub, and c should
    // combine the outer BGCOLOR with the inner TEXT. %who belongs to the outer project, %n to page
    // b alone.
    Page("index.wsml", "<WSML TARGET=\"" + out + "\" COMMENT=\"built site\">\n"
                       "<PROJECT BGCOLOR=WHITE>\n"
                       "<PARAM NAME=%who VALUE=World>\n"
                       "<PAGE HREF=a.html SRC=a.src.html TITLE=\"Page A\">\n"
                       "<PAGE HREF=b.html SRC=b.src.html TITLE=\"Page %n\"><PARAM NAME=%n VALUE=Two></PAGE>\n"
                       "<PROJECT TARGET=sub TEXT=NAVY>\n"
                       "<PAGE HREF=c.html SRC=c.src.html TITLE=\"Page C\">\n"
                       "<OBJECT HREF=logo.gif>\n"
                       "</PROJECT>\n</PROJECT>\n</WSML>\n");
    Page("a.src.html", "<H1>Hello %who</H1><IMG SRC=\"%who.gif\" ALT=\"hi %who\">");
    Page("b.src.html", "<P>Second <A HREF=\"%n.html\">page</A>");
    Page("c.src.html", "<B>Third</B> page, long text that stays e-mail whole.");
    // The length is passed because the data holds zero bytes; built from the pointer alone, the
    // string would end at the first of them.
    std::string gif("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 13);
    Page("logo.gif", gif);
    Open("index.wsml");
    // Fatal on failure, since the checks below read the files this run writes.
    ASSERT_EQ(view->CompileProject(), 1) << Output();

    // The whole log is compared, so order matters too: one line for each page or object, as they
    // stand in the project.
    EXPECT_EQ(Output(), "file://" + dir + "/a.src.html => " + out + "/a.html\n" +
                            "file://" + dir + "/b.src.html => " + out + "/b.html\n" +
                            "file://" + dir + "/c.src.html => " + out + "/sub/c.html\n" +
                            "file://" + dir + "/logo.gif => " + out + "/sub/logo.gif\n");
    // Analysis keeps the page's own tags; the page takes its project's
    // settings and the parameters are substituted into its attributes.
    EXPECT_EQ(testsupport::ReadFile(out + "/a.html"),
              "<HTML>\n<!-- built site -->\n<HEAD>\n<TITLE>Page A</TITLE>\n</HEAD>\n"
              "<BODY bgcolor=\"WHITE\" text=\"BLACK\">\n"
              "<H1>Hello %who</H1>\n<IMG src=\"World.gif\" align=top alt=\"hi World\">\n</BODY>\n</HTML>\n");
    std::string b = testsupport::ReadFile(out + "/b.html");
    // The page's own parameters apply to its page, not to its PAGE tag.
    EXPECT_NE(b.find("<TITLE>Page %n</TITLE>"), std::string::npos) << b;
    EXPECT_NE(b.find("<P>Second <A href=\"Two.html\">page</A>"), std::string::npos) << b;
    std::string c = testsupport::ReadFile(out + "/sub/c.html");
    EXPECT_NE(c.find("<BODY bgcolor=\"WHITE\" text=\"NAVY\">"), std::string::npos) << c;
    EXPECT_NE(c.find("<B>Third</B> page, long text that stays e-mail whole."), std::string::npos) << c;
    // The object is copied byte for byte, zero bytes included.
    EXPECT_EQ(testsupport::ReadFile(out + "/sub/logo.gif"), gif);
    // The run leaves the view as it found it.
    EXPECT_EQ(view->analysisMode, 0);
    EXPECT_EQ(view->projectMode, 0);
    EXPECT_TRUE(ActiveParamNames.empty() || ActiveParamNames.size() == 1u);
    // The hook would have answered yes, so only the empty list shows that a project opened from
    // disk compiles without asking.
    EXPECT_TRUE(questions.empty());
}

TEST_F(WsmlCompile, ARecursiveProjectEndsWithItsError) {
    // The first page's source is the project itself, so the recursion is met before other.wsml,
    // which leads back here as well, is reached.
    Page("self.wsml", "<WSML TARGET=\"" + out + "\"><PROJECT><PAGE HREF=self.html SRC=self.wsml>"
                      "<PAGE HREF=other.html SRC=other.wsml></PROJECT></WSML>");
    Page("other.wsml", "<WSML TARGET=\"" + out + "\"><PROJECT><PAGE HREF=back.html SRC=self.wsml></PROJECT></WSML>");
    Open("self.wsml");
    EXPECT_EQ(view->CompileProject(), 0);
    std::string o = Output();
    // Exactly one report: the error must not be repeated as the nested run unwinds.
    EXPECT_EQ(Count(o, "***ERROR*** Project contains itself: file://" + dir + "/self.wsml\n"), 1) << o;
    // The run ended there: the second page was not compiled.
    EXPECT_EQ(o.find("other.wsml"), std::string::npos) << o;
    EXPECT_EQ(view->analysisMode, 0);
}

TEST_F(WsmlCompile, AMissingSourceEndsTheRun) {
    // The first source is never written to disk. The second one is, so a missing b.html in the
    // output shows that the run stopped rather than skipped a page.
    Page("p.wsml", "<WSML TARGET=\"" + out + "\"><PROJECT><PAGE HREF=a.html SRC=none.html>"
                   "<PAGE HREF=b.html SRC=b.html></PROJECT></WSML>");
    Page("b.html", "b");
    Open("p.wsml");
    EXPECT_EQ(view->CompileProject(), 0);
    // The text after the colon is the system's message for a file that doesn't exist.
    EXPECT_NE(Output().find("***ERROR*** Could not open input: No such file or directory\n"), std::string::npos)
        << Output();
    EXPECT_FALSE(Exists(out + "/a.html"));
    EXPECT_FALSE(Exists(out + "/b.html"));
}

TEST_F(WsmlCompile, OutputStaysInsideTheTargetDirectory) {
    // The target has to exist beforehand here, because the links that lead out of it are planted
    // inside.
    ASSERT_EQ(mkdir(out.c_str(), 0777), 0);
    std::string outside = dir + "/outside";
    ASSERT_EQ(mkdir(outside.c_str(), 0777), 0);
    ASSERT_EQ(symlink(outside.c_str(), (out + "/link").c_str()), 0);
    // The link's target doesn't exist yet. Opening file.html for writing through the link would
    // create victim.html, which is what the last case looks for.
    ASSERT_EQ(symlink((outside + "/victim.html").c_str(), (out + "/file.html").c_str()), 0);
    Page("a.html", "a");
    // `mustNotExist` is where the output would land if the path were followed. With the target at
    // dir/out, "../escape" gives dir/escape, and "../../a.html" gives dir/../a.html.
    struct Case {
        const char* name;
        std::string project, page;
        std::string mustNotExist;
    } cases[] = {
        {"project target climbs out", "TARGET=../escape", "HREF=a.html", dir + "/escape"},
        {"page climbs out", "", "HREF=../../a.html", dir + "/../a.html"},
        {"a link inside leads out", "", "HREF=link/a.html", outside + "/a.html"},
        {"a link leads out below a new directory", "", "HREF=link/new/a.html", outside + "/new"},
        {"the file itself is a link", "", "HREF=file.html", outside + "/victim.html"},
    };
    for (const Case& c : cases) {
        Page("p.wsml", "<WSML TARGET=\"" + out + "\"><PROJECT " + c.project + "><PAGE " + c.page +
                           " SRC=a.html></PROJECT></WSML>");
        Open("p.wsml");
        EXPECT_EQ(view->CompileProject(), 0) << c.name;
        // The line ends right after the colon: these refusals carry no system error text.
        EXPECT_NE(Output().find("***ERROR*** Could not create output: \n"), std::string::npos) << c.name << Output();
        EXPECT_FALSE(Exists(c.mustNotExist)) << c.name;
        // Without this, the next case would find the error of this one and pass on it.
        OutputWindow.get()->Clear();
        DestroyView();
    }
    // A plain page below the target still compiles.
    Page("p.wsml", "<WSML TARGET=\"" + out + "/\"><PROJECT TARGET=./deep/../x><PAGE HREF=a.html SRC=a.html>"
                   "</PROJECT></WSML>");
    Open("p.wsml");
    // "./deep/../x" comes down to "x", so dot segments are accepted as long as the result stays
    // below the target. The target's trailing slash does no harm either.
    EXPECT_EQ(view->CompileProject(), 1) << Output();
    EXPECT_TRUE(Exists(out + "/x/a.html"));
}

TEST_F(WsmlCompile, AProjectFromElsewhereAsksBeforeWriting) {
    Page("a.html", "a");
    Page("p.wsml", "<WSML TARGET=\"" + out + "\"><PROJECT><PAGE HREF=a.html SRC=a.html></PROJECT></WSML>");
    Open("p.wsml");
    // As if the project had come over the network.
    view->currentURL = "http://example.org/p.wsml";
    confirm = false;
    EXPECT_EQ(view->CompileProject(), 0);
    // Fatal, because the next line indexes the list.
    ASSERT_EQ(questions.size(), 1u);
    // The question has to name the directory that would be written to.
    EXPECT_NE(questions[0].find(out), std::string::npos) << questions[0];
    // After a refusal not even the target directory is created.
    EXPECT_FALSE(Exists(out));
    confirm = true;
    EXPECT_EQ(view->CompileProject(), 1) << Output();
    EXPECT_TRUE(Exists(out + "/a.html"));
}

TEST_F(WsmlCompile, StopEndsACompileWithoutSaving) {
    Page("a.html", "a");
    Page("p.wsml", "<WSML TARGET=\"" + out + "\"><PROJECT><PAGE HREF=a.html SRC=a.html></PROJECT></WSML>");
    Open("p.wsml");
    // Set after Open, which clears the flag.
    ViewAbortFlag = 1;
    EXPECT_EQ(view->CompileProject(), 0);
    EXPECT_FALSE(Exists(out + "/a.html"));
    EXPECT_NE(Output().find("***ERROR*** Could not open input: "), std::string::npos) << Output();
    // The flag is global, so it is cleared again for whatever runs next.
    ViewAbortFlag = 0;
}

TEST_F(WsmlCompile, VerifyReportsEachBrokenLinkOnceAndGoodLinksNot) {
    Page("good.html", "good");
    // One link of each kind: an existing file, a missing file named twice, an anchor in the same
    // page, two schemes that are not reported, and a missing image.
    Page("v.html", "<A NAME=top>Top</A> <A HREF=good.html>good</A> <A HREF=missing.html>broken</A>"
                   " <A HREF=missing.html>again</A> <A HREF=#top>up</A> <A HREF=\"mailto:x@y\">mail</A>"
                   " <A HREF=\"news:x\">news</A> <IMG SRC=gone.gif>");
    Page("p.wsml", "<WSML TARGET=\"" + out + "\"><PROJECT><PAGE HREF=v.out.html SRC=v.html>"
                   "<OBJECT HREF=none.gif></PROJECT></WSML>");
    Open("p.wsml");
    // Broken links don't make Verify fail; it still returns 1 and the findings are in the output.
    EXPECT_EQ(view->VerifyProject(1), 1);
    std::string o = Output();
    // Images come first: project mode puts them before the page's links.
    EXPECT_EQ(o, out + "/v.out.html\n" + "***ERROR*** Invalid link: gone.gif\n" +
                     "***ERROR*** Invalid link: missing.html\n" + out + "/none.gif\n")
        << o;
    // Verify prints the output paths but creates nothing at them.
    EXPECT_FALSE(Exists(out));
    EXPECT_EQ(view->analysisMode, 0);
    EXPECT_EQ(view->projectMode, 0);
    // The view waits for the output window to go.
    EXPECT_FALSE(view->IsEnabled());
    view->HideOutputWindow();
    EXPECT_TRUE(view->IsEnabled());
}

TEST_F(WsmlCompile, FollowingAPageLinkShowsThePageAsCompileWritesIt) {
    Page("site.wsml", "<WSML TARGET=\"" + out + "\">\n"
                      "<PROJECT BGCOLOR=YELLOW TEXT=NAVY LINK=GREEN>\n"
                      "<PARAM NAME=%img VALUE=pic.gif>\n"
                      "<PAGE HREF=p.html SRC=p.src.html TITLE=\"Pictured page\"><PARAM NAME=%word VALUE=found></PAGE>\n"
                      "</PROJECT>\n</WSML>\n");
    Page("p.src.html", "<P>text <IMG SRC=\"%img\" ALT=\"%word\" WIDTH=20 HEIGHT=10> <A HREF=\"%word.html\">link</A>");
    Open("site.wsml");
    ASSERT_EQ(view->CompileProject(), 1) << Output();
    std::string compiled = testsupport::ReadFile(out + "/p.html");
    // Piece returns an empty string for a part it can't find, and two empty strings would compare
    // equal further down. This makes sure the compiled page really has the image.
    ASSERT_NE(Piece(compiled, "<IMG", ">"), "") << compiled;

    Open("site.wsml");
    ASSERT_TRUE(testsupport::ClickFirstLink(view));
    // The link leads to the page's source, not to the compiled copy in the target directory.
    ASSERT_EQ(std::string(view->currentURL.Text()), "file://" + dir + "/p.src.html");
    std::string shown;
    view->WriteDocumentHtml(shown);
    // Title, page colours and the parameters in the attributes: as Compile
    // wrote them, the page's text being written as text.
    struct Part {
        const char *from, *to;
    } parts[] = {{"<TITLE>", "</TITLE>"}, {"<BODY", ">"}, {"<IMG", ">"}, {"<A ", ">"}};
    for (const Part& p : parts) EXPECT_EQ(Piece(shown, p.from, p.to), Piece(compiled, p.from, p.to)) << shown;
    // Fixed values besides the comparison, so that the shown and the compiled page can't both be
    // wrong in the same way unnoticed.
    EXPECT_EQ(Piece(shown, "<TITLE>", "</TITLE>"), "<TITLE>Pictured page</TITLE>");
    EXPECT_NE(Piece(shown, "<IMG", ">").find("src=\"pic.gif\""), std::string::npos) << shown;
    EXPECT_NE(Piece(shown, "<BODY", ">").find("bgcolor=\"YELLOW\""), std::string::npos) << shown;
    // The window is filled with the project's background, and the
    // parameters were for that page alone.
    std::vector<DrawCall> fills = surface->CallsOf(DrawCallKind::Clear);
    ASSERT_FALSE(fills.empty());
    // The last fill counts, as earlier ones may belong to the project page. YELLOW is 255, 255, 0.
    EXPECT_TRUE(fills.back().background.colour == SurfaceColour(255, 255, 0));
    EXPECT_TRUE(ActiveParamNames.empty());
}

TEST_F(WsmlCompile, ControlsKeepTheirOptionTextsAndContent) {
    Page("f.src.html", "<FORM><SELECT NAME=s><OPTION VALUE=1>One<OPTION SELECTED>Two</SELECT>"
                       "<TEXTAREA NAME=t>some text</TEXTAREA> after</FORM>");
    Page("p.wsml", "<WSML TARGET=\"" + out + "\"><PROJECT><PAGE HREF=f.html SRC=f.src.html></PROJECT></WSML>");
    Open("p.wsml");
    ASSERT_EQ(view->CompileProject(), 1) << Output();
    std::string f = testsupport::ReadFile(out + "/f.html");
    // The controls are expected exactly as the source has them, with the option texts inside the
    // SELECT and not spilled into the page.
    EXPECT_NE(f.find("<SELECT NAME=s><OPTION VALUE=1>One<OPTION SELECTED>Two</SELECT>"), std::string::npos) << f;
    EXPECT_NE(f.find("<TEXTAREA NAME=t>some text</TEXTAREA> after"), std::string::npos) << f;
}

TEST(RunURLs, NormalisedURLs) {
    // Scheme and host are lowercased while the path keeps its case. A scheme's default port goes
    // (80, 443, 21) but 8080 stays, and the fragment is dropped. Dot segments are resolved in the
    // path only: "/a/./b/../c.html?q=./x" becomes "/a/c.html?q=./x". A ".." at the root has
    // nothing to remove and vanishes.
    struct Case {
        const char* url;
        const char* key;
    } cases[] = {
        {"HTTP://Example.ORG:80/a/b.html#top", "http://example.org/a/b.html"},
        {"http://h", "http://h/"},
        {"http://h:8080/x", "http://h:8080/x"},
        {"https://H:443/x", "https://h/x"},
        {"ftp://h:21/f", "ftp://h/f"},
        {"http://h/a/./b/../c.html?q=./x", "http://h/a/c.html?q=./x"},
        {"http://h/../a", "http://h/a"},
        {"file:///d/./site/p.html#x", "file:///d/site/p.html"},
        {"http://h/Path/Case.HTML", "http://h/Path/Case.HTML"},
    };
    for (const Case& c : cases) EXPECT_EQ(NormalisedURL(c.url), c.key) << c.url;
}
