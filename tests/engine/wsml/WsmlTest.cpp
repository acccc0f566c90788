// WSML markup: the project tree as bullet lists of page links, the level
// settings the pages inherit, and parameters substituted into attributes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/elements/Elements.h"
#include "engine/parser/ParseHtml.h"
#include "engine/wsml/WsmlState.h"
#include "tests/engine/ParserFixture.h"

// Lays out markup in a probe view and gives back the elements that came of it. The message hook
// and the active parameter lists live outside the view, so the fixture has to put them back itself
// after each test.
class Wsml : public ParserFixture {
protected:
    void SetUp() override {
        ParserFixture::SetUp();
        oldHook = SetParserMessageHook([](const char* text) { Messages().push_back(text); });
        Messages().clear();
    }
    void TearDown() override {
        // A test may end with a project still open, and its parameters then stay in these lists.
        // Left there, NAME=outer VALUE=1 would turn "outer.gif" into "1.gif" in the next test.
        SetParserMessageHook(oldHook);
        ActiveParamNames.clear();
        ActiveParamValues.clear();
        ParserFixture::TearDown();
    }
    static std::vector<std::string>& Messages() {
        static std::vector<std::string> m;
        return m;
    }
    std::vector<PageLinkElement*> PageLinks() {
        std::vector<PageLinkElement*> out;
        // The order of the two checks matters: IsPageLink is asked through an AnchorElement, so
        // the cast may only happen once IsAnchor has said yes.
        for (PageElement* e : Elements())
            if (e->IsAnchor() && static_cast<AnchorElement*>(e)->IsPageLink()) out.push_back(static_cast<PageLinkElement*>(e));
        return out;
    }
    wxHtml* LayoutAt(const std::string& html, const char* base = "file:///w/proj/index.wsml") {
        MakeProbeView();
        view->baseURL = base;
        view->currentURL = base;
        return Layout(html);
    }
    ParserMessageHook oldHook = nullptr;
};

TEST_F(Wsml, PageLinkTakesTargetBaseAndSource) {
    // The source is the document's directory, the BASEs and the HREF; the output path is the
    // TARGETs, the BASEs and the HREF. SRC, where given, replaces HREF in the source only. With
    // bases a and b and targets t and u, c.html loads from a/b/c.html and has the output path
    // t/u/a/b/c.html. An HREF that starts with a slash or ./ leaves out the BASE but still gets
    // the joining slash, hence t//b.html.
    struct Case {
        const char* name;
        const char* html;
        const char* href;        // the link: the source to load
        const char* outputPath;
    } cases[] = {
        {"targets join", "<WSML TARGET=c:/site><PROJECT TARGET=docs><PAGE HREF=a.html SRC=a.wsml>", "file:///w/proj/a.wsml",
         "c:/site/docs/a.html"},
        {"base before the href", "<WSML TARGET=t><PROJECT BASE=src><PAGE HREF=b.html>", "file:///w/proj/src/b.html",
         "t/src/b.html"},
        {"an absolute href stays", "<WSML TARGET=t><PROJECT BASE=src><PAGE HREF=/b.html>", "file:///w/proj//b.html",
         "t//b.html"},
        {"nested bases", "<WSML TARGET=t><PROJECT BASE=a><PROJECT BASE=b TARGET=u><PAGE HREF=c.html>",
         "file:///w/proj/a/b/c.html", "t/u/a/b/c.html"},
        {"object", "<WSML TARGET=t><PROJECT BASE=img><OBJECT HREF=logo.gif>", "file:///w/proj/img/logo.gif",
         "t/img/logo.gif"},
        {"object with a relative href", "<WSML TARGET=t><PROJECT BASE=img><OBJECT HREF=./logo.gif>",
         "file:///w/proj/./logo.gif", "t/./logo.gif"},
    };
    for (const Case& c : cases) {
        LayoutAt(c.html);
        std::vector<PageLinkElement*> links = PageLinks();
        ASSERT_EQ(links.size(), 1u) << c.name;
        EXPECT_EQ(std::string(links[0]->href.Text()), c.href) << c.name;
        EXPECT_EQ(std::string(links[0]->outputPath.Text()), c.outputPath) << c.name;
        EXPECT_EQ(view->isWsmlProject, 1) << c.name;
        DestroyView();
    }
}

// The order of the attributes counts. The first project gives BACKGROUND before BASE=sub, so the
// path belongs to the outer level and its page must climb out of sub: ../img/bg.gif. The second
// gives BASE first, so img/bg.gif already lies under sub and stays as it is.
TEST_F(Wsml, PageColoursAndBackgroundFollowTheProject) {
    LayoutAt("<WSML><PROJECT BACKGROUND=img/bg.gif BASE=sub BGCOLOR=RED><PAGE HREF=a.html TITLE=A TEXT=WHITE>"
             "</PROJECT><PROJECT BASE=sub BACKGROUND=img/bg.gif><PAGE HREF=b.html></PROJECT></WSML>");
    std::vector<PageLinkElement*> links = PageLinks();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(std::string(links[0]->background.Text()), "../img/bg.gif");
    EXPECT_EQ(std::string(links[0]->bgColor.Text()), "RED");
    EXPECT_EQ(std::string(links[0]->text.Text()), "WHITE");
    EXPECT_EQ(std::string(links[0]->title.Text()), "A");
    EXPECT_EQ(std::string(links[1]->background.Text()), "img/bg.gif");
    EXPECT_EQ(links[1]->isObject, 0);
}

// Indents are compared between neighbours, so only the first bullet depends on the margin: with a
// character width of 8 the three would stand 0, 32 and 64 past it.
TEST_F(Wsml, ShowsPagesAsIndentedBulletLinks) {
    LayoutAt("<WSML><PROJECT><PAGE HREF=a TITLE=One><PROJECT><PAGE HREF=b TITLE=Two><PROJECT><PAGE HREF=c TITLE=Three>"
             "</PROJECT></PROJECT></PROJECT></WSML>");
    std::vector<PageElement*> bullets;
    for (PageElement* e : Elements())
        if (e->IsListItem()) bullets.push_back(e);
    ASSERT_EQ(bullets.size(), 3u);
    // Each deeper project indents its pages by four more characters.
    float cw = view->charWidth;
    EXPECT_FLOAT_EQ(bullets[0]->x, view->leftMargin);
    EXPECT_FLOAT_EQ(bullets[1]->x - bullets[0]->x, 4 * cw);
    EXPECT_FLOAT_EQ(bullets[2]->x - bullets[1]->x, 4 * cw);
    EXPECT_EQ(Texts(), "One|Two|Three");
    for (TextElement* t : TextElements()) {
        EXPECT_EQ(t->styleBits, kStyleUnderline);
        EXPECT_EQ(t->colour, FindHtmlColour("BLUE"));
    }
    EXPECT_EQ(view->listDepth, 0);
    EXPECT_EQ(view->insideWsml, 0);
}

TEST_F(Wsml, ParametersAreSubstitutedIntoLaterAttributes) {
    // The newest parameter is applied first, and each replaces one match. With A=1 and AB=2 the
    // title AB becomes 2 at once; starting from the oldest it would become 1B. With X=Y and Z=X
    // the title Z first becomes X and then, by the older parameter, Y.
    struct Case {
        const char* name;
        const char* params;
        const char* title;
        const char* expected;
    } cases[] = {
        {"first occurrence only", "<PARAM NAME=%n VALUE=x>", "a%nb%n", "axb%n"},
        {"the parameter given last goes first", "<PARAM NAME=A VALUE=1><PARAM NAME=AB VALUE=2>", "AB", "2"},
        {"an older one may replace what a newer one brought", "<PARAM NAME=X VALUE=Y><PARAM NAME=Z VALUE=X>", "Z",
         "Y"},
        {"no parameters", "", "plain", "plain"},
    };
    for (const Case& c : cases) {
        LayoutAt(std::string("<WSML><PROJECT>") + c.params + "<PAGE HREF=p TITLE=\"" + c.title + "\"></PROJECT></WSML>");
        std::vector<PageLinkElement*> links = PageLinks();
        ASSERT_EQ(links.size(), 1u) << c.name;
        EXPECT_EQ(std::string(links[0]->title.Text()), c.expected) << c.name;
        DestroyView();
    }
    // An empty name changes nothing, an empty value deletes the match, and case counts: only the
    // capital A leaves aAa.
    EXPECT_EQ(std::string(SubstituteParameter("abc", "", "x").Text()), "abc");
    EXPECT_EQ(std::string(SubstituteParameter("", "a", "x").Text()), "");
    EXPECT_EQ(std::string(SubstituteParameter("aAa", "A", "").Text()), "aa");
}

// A PARAM inside an open PAGE goes to that link alone; elsewhere it joins the project and reaches
// the pages that come after it. So late misses page a but reaches b, and closing the inner project
// drops inner and late before c is read.
TEST_F(Wsml, PageParametersAndProjectParametersGoToTheirPlaces) {
    LayoutAt("<WSML><PROJECT><PARAM NAME=outer VALUE=1><PROJECT><PARAM NAME=inner VALUE=2>"
             "<PAGE HREF=a><PARAM NAME=own VALUE=outer></PAGE><PARAM NAME=late VALUE=4><PAGE HREF=b></PROJECT>"
             "<PAGE HREF=c></PROJECT></WSML>");
    std::vector<PageLinkElement*> links = PageLinks();
    ASSERT_EQ(links.size(), 3u);
    auto names = [](PageLinkElement* l) {
        std::string s;
        for (size_t i = 0; i < l->paramNames.size(); ++i)
            s += std::string(l->paramNames[i].Text()) + "=" + l->paramValues[i].Text() + ";";
        return s;
    };
    // A PARAM's own attributes are taken as written.
    EXPECT_EQ(names(links[0]), "outer=1;inner=2;own=outer;");
    EXPECT_EQ(names(links[1]), "outer=1;inner=2;late=4;");
    EXPECT_EQ(names(links[2]), "outer=1;");
    // The parameters of a project left open stay active after the block.
    DestroyView();
    LayoutAt("<WSML><PROJECT><PARAM NAME=outer VALUE=1></WSML><IMG SRC=\"outer.gif\">");
    ImageElement* image = nullptr;
    for (PageElement* e : Elements())
        if (e->IsImage()) image = static_cast<ImageElement*>(e);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(std::string(image->src.Text()), "1.gif");
}

TEST_F(Wsml, TagsOutsideTheirPlaceAreIgnoredAndLevelsStayInTheirArrays) {
    // /PROJECT at level 0, PAGE, OBJECT and PARAM outside any project.
    LayoutAt("<WSML></PROJECT><PAGE HREF=a><OBJECT HREF=b><PARAM NAME=x VALUE=y></WSML><IMG SRC=x.gif>");
    EXPECT_TRUE(PageLinks().empty());
    EXPECT_EQ(view->listDepth, 0);
    EXPECT_TRUE(ActiveParamNames.empty());
    DestroyView();
    // A WSML block inside an HTML list is no project either.
    LayoutAt("<UL><LI><WSML><PAGE HREF=a></WSML></UL>");
    EXPECT_TRUE(PageLinks().empty());
    DestroyView();
    // Projects nested deeper than the arrays still balance.
    std::string deep = "<WSML TARGET=t>";
    // Every level adds a TARGET and a PARAM of its own, so the empty list at the end shows that
    // closing a project removes its parameters even beyond the depth of the arrays.
    for (int i = 0; i < 24; ++i) deep += "<PROJECT TARGET=d" + std::to_string(i) + "><PARAM NAME=p" + std::to_string(i) + " VALUE=v>";
    deep += "<PAGE HREF=deep.html>";
    for (int i = 0; i < 24; ++i) deep += "</PROJECT>";
    deep += "</WSML>";
    LayoutAt(deep);
    ASSERT_EQ(PageLinks().size(), 1u);
    EXPECT_EQ(view->listDepth, 0);
    EXPECT_EQ(view->wsmlProjectDepth, 0);
    EXPECT_TRUE(ActiveParamNames.empty());
}

// CurrentPageLink is a global that points at an element of the page, so it must be cleared when
// that page ends. The second Layout runs on the same view: had the old link stayed current, k
// would have gone to it and the new link would have no parameters.
TEST_F(Wsml, ThePageLinkBeingReadIsForgottenWithItsPage) {
    // A PAGE left open at the end of a page: its link goes with the page.
    LayoutAt("<WSML><PROJECT><PAGE HREF=a>");
    EXPECT_EQ(CurrentPageLink, nullptr);
    // The next page's PARAM belongs to its project, not to the old link.
    Layout("<WSML><PROJECT><PARAM NAME=k VALUE=v><PAGE HREF=b></PROJECT></WSML>");
    std::vector<PageLinkElement*> links = PageLinks();
    ASSERT_EQ(links.size(), 1u);
    ASSERT_EQ(links[0]->paramNames.size(), 1u);
    EXPECT_EQ(std::string(links[0]->paramNames[0].Text()), "k");
}

TEST_F(Wsml, OtherTagsInsideABlockAreRawAndDebugShowsItsAttributes) {
    LayoutAt("<WSML COMMENT=\"made here\"><B>x</B><DEBUG NAME=x OTHER=\"a b\"></WSML><B>y</B>");
    // The message lists the attributes in the order written, without their quotes, and puts a
    // space after each value, the last one included.
    EXPECT_EQ(Messages(), std::vector<std::string>{"DEBUG NAME = x OTHER = a b "});
    EXPECT_EQ(std::string(view->documentComment.Text()), "made here");
    std::string d = Described();
    EXPECT_NE(d.find("<B> \"x\" </B>"), std::string::npos) << d;
    // Outside the block tags work again.
    TextElement* y = TextElements().back();
    EXPECT_EQ(std::string(y->text.Text()), "y");
    EXPECT_EQ(y->styleBits & kStyleBold, kStyleBold);
}
