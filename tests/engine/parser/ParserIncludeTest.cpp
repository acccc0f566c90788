// INCLUDE in analysis mode, its refusals, and parses of two views that
// interleave through the event loop.
#include <wx/app.h>

#include <string>
#include <vector>

#include "engine/view/wxHtmlNavigation.h"
#include "tests/engine/ParserFixture.h"

namespace {

// Kept at file scope because the hook is a plain function that gets only the text, with no pointer
// to a fixture. The list therefore outlives a test and has to be cleared before each use.
std::vector<std::string> messages;
void Record(const char* text) { messages.push_back(text); }

class ParserIncludeTest : public ParserFixture {
protected:
    void SetUp() override {
        ParserFixture::SetUp();
        dir = testsupport::MakeTempDir("include");
        messages.clear();
        // Installing a hook returns the one before it, which TearDown puts back so that later
        // tests do not go on recording here.
        old = SetParserMessageHook(Record);
    }
    void TearDown() override {
        SetParserMessageHook(old);
        ParserFixture::TearDown();
    }
    std::string Write(const std::string& name, const std::string& text) {
        std::string path = dir + "/" + name;
        testsupport::WriteFile(path, text);
        return path;
    }
    // Lays out text as the local file main.html of the directory.
    void LayoutLocal(const std::string& text, int analysis = 1) {
        // The text is written to disk as well as laid out, so that a document including main.html
        // names a file that exists and is refused for being itself, not for being missing.
        std::string path = Write("main.html", text);
        MakeProbeView();
        view->analysisMode = analysis;
        view->currentURL = PathToFileURL(path).c_str();
        // Both addresses are set before the layout starts, since the parse needs them to find a
        // relative SRC in the test's directory and to know that the document is a local file.
        view->baseURL = view->currentURL;
        Layout(text);
    }

    std::string dir;
    ParserMessageHook old = nullptr;
};

TEST_F(ParserIncludeTest, IncludedTextIsReadInPlaceOfTheTag) {
    Write("inc.html", "XYZ <B>bold</B>");
    LayoutLocal("a<INCLUDE SRC=inc.html>b");
    EXPECT_EQ(Described(), "\"a\" \"XYZ \" <B> \"bold\" </B> \"b\"");
    EXPECT_EQ(view->includeFailed, 0);
    EXPECT_TRUE(messages.empty());
    // Index 2 is "bold", after "a" and "XYZ ". A style set by a tag inside the included file
    // applies to its text as if the tag stood in the document.
    EXPECT_EQ(TextElements()[2]->styleBits, kStyleBold);
}

TEST_F(ParserIncludeTest, OutsideAnalysisAndWsmlItIsARawTag) {
    // The file exists, so only analysis mode 0 can be the reason that its text does not appear.
    Write("inc.html", "XYZ");
    LayoutLocal("a<INCLUDE SRC=inc.html>b", 0);
    EXPECT_EQ(Described(), "\"a\" <INCLUDE SRC=inc.html> \"b\"");
}

TEST_F(ParserIncludeTest, RefusalsShowBadInclude) {
    const struct {
        const char* html;
        const char* name;  // file named in the message, relative to dir
    } cases[] = {
        {"a<INCLUDE SRC=missing.html>b", "missing.html"},
        {"a<INCLUDE SRC=main.html>b", "main.html"},  // the document itself
    };
    for (const auto& c : cases) {
        // Each case needs a fresh view and an empty message list, or the failure flag and message
        // of the case before would satisfy the checks below.
        DestroyView();
        messages.clear();
        LayoutLocal(c.html);
        EXPECT_EQ(Texts(), "a|b") << c.html;
        EXPECT_EQ(view->includeFailed, 1) << c.html;
        ASSERT_EQ(messages.size(), 1u) << c.html;
        // The message names the resolved path in the directory, not the SRC as written. The text
        // on both sides of the tag is still shown, so a refusal ends only the include.
        EXPECT_EQ(messages[0], "Bad include: " + dir + "/" + c.name);
    }
}

TEST_F(ParserIncludeTest, IncludeWithoutSrcDoesNothing) {
    LayoutLocal("a<INCLUDE X=1>b");
    EXPECT_EQ(Texts(), "a|b");
    EXPECT_EQ(view->includeFailed, 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ParserIncludeTest, ChainsAreCutAtSixteenAndCyclesRefused) {
    // f0 includes f1 ... f19; f19 includes f0 again.
    for (int i = 0; i < 20; ++i)
        Write("f" + std::to_string(i) + ".html",
              "[" + std::to_string(i) + "]<INCLUDE SRC=f" + std::to_string((i + 1) % 20) + ".html>");
    // Sixteen includes are open at once when f15 is read, so f16 is the one refused. The chain
    // never gets as far as f19, which is why the cycle needs the shorter pair of files below.
    LayoutLocal("<INCLUDE SRC=f0.html>end");
    std::string texts = Texts();
    EXPECT_NE(texts.find("[15]"), std::string::npos);
    EXPECT_EQ(texts.find("[16]"), std::string::npos);
    // Each file's tag is its last content, so after the refusal all sixteen files end in turn and
    // the main document goes on behind its own tag.
    EXPECT_EQ(texts.substr(texts.size() - 3), "end");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Bad include: " + dir + "/f16.html");

    DestroyView();
    messages.clear();
    Write("p.html", "p<INCLUDE SRC=q.html>");
    Write("q.html", "q<INCLUDE SRC=p.html>");
    LayoutLocal("<INCLUDE SRC=p.html>!");
    // p.html is refused the second time because it is still open below q.html. Each text shows
    // once, and far fewer than sixteen levels are in use, so the depth limit plays no part.
    EXPECT_EQ(Texts(), "p|q|!");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Bad include: " + dir + "/p.html");
}

TEST_F(ParserIncludeTest, ADocumentThatIsNoLocalFileIncludesNoLocalFile) {
    std::string inc = Write("inc.html", "SECRET");
    MakeProbeView();
    view->analysisMode = 1;
    view->currentURL = "http://example.com/page.html";
    view->baseURL = view->currentURL;
    // The SRC is a complete file address, so it reaches the local file without help from the http
    // base. What refuses it is the address of the including document.
    Layout("a<INCLUDE SRC=\"" + PathToFileURL(inc) + "\">b");
    EXPECT_EQ(Texts(), "a|b");
    EXPECT_EQ(view->includeFailed, 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Bad include: " + inc);
}

TEST_F(ParserIncludeTest, OpenTagAtTheEndOfAnIncludeIsDropped) {
    Write("inc.html", "in<B");
    LayoutLocal("<INCLUDE SRC=inc.html>out");
    // The unfinished tag must not run on into the including text, or "out" would be swallowed as
    // part of it.
    EXPECT_EQ(Texts(), "in|out");
}

// A parse that yields (every 100th line feed) lets another view parse in the
// middle of it; neither sees the other's buffers.
TEST_F(ParserIncludeTest, InterleavedParsesOfTwoViewsShareNothing) {
    std::string first, second;
    for (int i = 0; i < 450; ++i) first += "first" + std::to_string(i) + "\n";
    for (int i = 0; i < 50; ++i) second += "<B>second" + std::to_string(i) + "</B>\n";
    MakeProbeView();
    wxHtml* other = MakeAnotherView(600, 500);
    other->SetDrawSurface(std::make_unique<FixedMetricSurface>(600, 500, 24));
    other->documentText = strdup(second.c_str());
    int nested = 0;
    // Queued before the layout, so it can run only when the parse gives the event loop a turn; a
    // depth of 1 shows that it ran in the middle. It refers to locals of this test and must have
    // run before they go, which the check of nested confirms.
    view->CallAfter([&] {
        ++nested;
        EXPECT_EQ(view->parseDepth, 1);
        other->LayoutDocument(600, 500);
    });
    Layout(first);
    EXPECT_EQ(nested, 1);
    // each view holds exactly its own words
    std::string mine;
    // One blank is put between elements because a line break takes the place of a blank. The
    // joined text is thus the same wherever the lines happen to wrap.
    for (TextElement* t : TextElements()) mine += (mine.empty() ? "" : " ") + std::string(t->text.Text());
    std::string expected;
    for (int i = 0; i < 450; ++i) expected += (i ? " " : "") + ("first" + std::to_string(i));
    EXPECT_EQ(mine, expected + " ");  // the last line feed's blank ends the text
    std::string theirs;
    for (PointerListNode* n = other->lines->head; n; n = n->next)
        for (PointerListNode* e = static_cast<PageLine*>(n->data)->elements.head; e; e = e->next)
            if (auto* t = dynamic_cast<TextElement*>(static_cast<PageElement*>(e->data))) theirs += t->text.Text();
    EXPECT_NE(theirs.find("second0"), std::string::npos);
    EXPECT_NE(theirs.find("second49"), std::string::npos);
    EXPECT_EQ(theirs.find("first"), std::string::npos);
}

}  // namespace
