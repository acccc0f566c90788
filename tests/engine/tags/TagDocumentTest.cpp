// Links and name anchors, headings, TITLE and the document frame tags.
#include <wx/frame.h>

#include "engine/links/LinkArea.h"
#include "platform/wx/Latin1.h"
#include "tests/engine/ParserFixture.h"

namespace {

class TagDocumentTest : public ParserFixture {};

TEST_F(TagDocumentTest, AnchorsAndHeadingsInOrder) {
    // Of HREF and NAME the one written first decides whether the anchor is a link or a name. A
    // second A closes the one still open, so an extra /a comes before it. A heading is closed by a
    // BR or P, ahead of the break itself, and by the end tag of another level. A stray heading end
    // leaves nothing, while a stray /A still leaves its element.
    const struct {
        const char* html;
        const char* described;
    } cases[] = {
        {"<A HREF=x NAME=y>n</A>", "name:y \"n\" /a"},
        {"<A NAME=y HREF=x>l</A>", "a:x \"l\" /a"},
        {"<A HREF=a>1<A HREF=b>2</A>", "a:a \"1\" /a a:b \"2\" /a"},
        {"<A>x</A>", "<A> \"x\" /a"},
        {"</A>x", "/a \"x\""},
        {"<A HREF>e</A>", "a: \"e\" /a"},
        {"<H1>Title</H1>text", "h1 \"Title\" /h1 \"text\""},
        {"<H3>x<BR>y", "h3 \"x\" /h3 br \"y\""},
        {"<H3>x<P>y", "h3 \"x\" /h3 p \"y\""},
        {"<H2>x</H5>y", "h2 \"x\" /h2 \"y\""},
        {"</H2>x", "\"x\""},
        {"<HX>", "<HX>"},
        {"<HTML lang=en><HEAD x>t</HEAD></HTML>", "\"t\""},
        {"<TITLE>My page</TITLE>body", "\"body\""},
    };
    for (const auto& c : cases) {
        DestroyView();
        Layout(c.html);
        EXPECT_EQ(Described(), c.described) << c.html;
    }
}

TEST_F(TagDocumentTest, LinkAndNameStyles) {
    Layout("<A NAME=top>n</A> <A HREF=\"#top\">l</A> plain");
    auto texts = TextElements();
    ASSERT_EQ(texts.size(), 4u);  // n, the blank between the links, l, plain
    EXPECT_EQ(texts[0]->styleBits, kStyleBold);
    // A name anchor is shown like a small heading, bold and in the H4 size, while a link keeps the
    // base size and is underlined and blue.
    EXPECT_EQ(texts[0]->fontSize, view->fontSizeH4);
    EXPECT_EQ(texts[1]->styleBits, 0);
    EXPECT_EQ(texts[2]->styleBits, kStyleUnderline);
    EXPECT_EQ(texts[2]->fontSize, view->baseFontSize);
    EXPECT_EQ(texts[2]->colour, FindHtmlColour("BLUE"));
    EXPECT_EQ(texts[3]->styleBits, 0);
    EXPECT_NE(texts[3]->colour, FindHtmlColour("BLUE"));
    // Both anchors were closed; a count left above zero would mean that one of them is still taken
    // for open.
    EXPECT_EQ(view->openAnchorCount, 0);
    // the anchors registered their link areas while drawn
    EXPECT_EQ(view->linkAreas.Count(), 2);
}

TEST_F(TagDocumentTest, CachedLinkIsMaroon) {
    MakeProbeView();
    view->baseURL = "http://example.com/dir/page.html";
    // The cache is keyed by the full address. The link says only seen.html, which must be resolved
    // against the base URL first; that is why baseURL is set before the layout.
    view->AddToCache("http://example.com/dir/seen.html", "/tmp/none", "", "", 0, "text/html", 0);
    Layout("<A HREF=seen.html>s</A><A HREF=other.html>o</A>");
    auto texts = TextElements();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->colour, FindHtmlColour("MAROON"));
    EXPECT_EQ(texts[1]->colour, FindHtmlColour("BLUE"));
    // Removes the entry this test has added.
    view->ClearCache();
}

TEST_F(TagDocumentTest, HeadingFontsAndAlignment) {
    Layout("before<H2 ALIGN=RIGHT>R</H2>after<H7>seven</H7><H0>zero<P>still");
    auto lines = Lines();
    auto texts = TextElements();
    // The six texts are before, R, after, seven, zero and still, and the indices below follow that
    // order.
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[1]->fontSize, view->fontSizeH2);
    EXPECT_EQ(texts[1]->styleBits, kStyleBold);
    EXPECT_EQ(texts[2]->fontSize, 12);
    EXPECT_EQ(texts[2]->styleBits, 0);
    EXPECT_EQ(texts[3]->fontSize, 12);  // H7: bold in the current size
    EXPECT_EQ(texts[3]->styleBits, kStyleBold);
    EXPECT_EQ(texts[4]->styleBits, kStyleBold);  // H0 is never closed
    EXPECT_EQ(texts[5]->styleBits, kStyleBold);
    EXPECT_EQ(view->headingLevel, 0);
    // Alignment belongs to the line, not to the text. The loop finds the lines that hold "R" and
    // "after" and checks that the right alignment ends with the heading.
    for (PageLine* line : lines) {
        bool heading = false, after = false;
        for (PointerListNode* n = line->elements.head; n; n = n->next) {
            auto* t = dynamic_cast<TextElement*>(static_cast<PageElement*>(n->data));
            if (t && std::string(t->text.Text()) == "R") heading = true;
            if (t && std::string(t->text.Text()) == "after") after = true;
        }
        if (heading) {
            EXPECT_EQ(line->alignRight, 1);
        }
        if (after) {
            EXPECT_EQ(line->alignRight, 0);
        }
    }
    auto* r = texts[1];
    // Right-aligned text ends short of the right margin by the width of the base left margin.
    EXPECT_FLOAT_EQ(r->x + r->width, view->rightMargin - view->baseLeftMargin);
    // Element 0 is the text "before", so the heading's start is element 1.
    auto* heading = dynamic_cast<HeadingElement*>(Elements()[1]);
    ASSERT_NE(heading, nullptr);
    EXPECT_STREQ(heading->align.Text(), "RIGHT");
}

TEST_F(TagDocumentTest, HeadingSpacing) {
    Layout("<H1>A</H1>b");
    auto texts = TextElements();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_FLOAT_EQ(texts[0]->y, 4);
    // 20 pt is 25 px high; 4 more after the heading's end
    EXPECT_FLOAT_EQ(texts[1]->y, 4 + 25 + 4);
    DestroyView();
    Layout("a<H1>A</H1>");
    // a line that held text gets a blank line of charHeight before the heading
    EXPECT_FLOAT_EQ(TextElements()[1]->y, 4 + 15 + 15);
}

TEST_F(TagDocumentTest, HeadingInAnalysisModeIsRaw) {
    MakeProbeView();
    view->analysisMode = 1;
    Layout("<H1>A</H1>");
    // Only the start tag is kept raw. The end tag still gives the heading's end element, which is
    // described as /h1.
    EXPECT_EQ(Described(), "<H1> \"A\" /h1");
}

TEST_F(TagDocumentTest, TitleSetsTheFrameTitleAndIsNotLaidOut) {
    Layout("<HEAD><TITLE>My page</TITLE></HEAD><BODY>x");
    EXPECT_EQ(WxToLatin1(frame->GetTitle()), "TARPA - My page");
    EXPECT_STREQ(view->title.Text(), "My page");
    // Skipping has to be switched off by the end tag, or the body after the title would vanish
    // from the page too.
    EXPECT_EQ(view->skipText, 0);
}

TEST_F(TagDocumentTest, ALineBreakWhileTextIsSkippedPlacesTheWordsCollectedSoFar) {
    Layout("<TITLE>Hello<BR>World</TITLE>x");
    // The BR puts "Hello" on the page as normal text and empties the word buffer, so only "World"
    // is left for the title when its end tag comes.
    EXPECT_EQ(Texts(), "Hello|x");
    EXPECT_STREQ(view->title.Text(), "World");
}

}  // namespace

namespace {

// An image belongs to a link only while that link's anchor is open, however
// many anchor elements the page holds.
TEST_F(TagDocumentTest, ImagesJoinOnlyTheLinkTheyStandIn) {
    // Inside the link the image adds no area of its own: ISMAP or USEMAP goes to the anchor's area
    // and the count stays 1. After the link is closed the image registers a second area, and the
    // anchor's flag must stay 0. With USEMAP that second area takes the map's name as its href.
    const struct {
        const char* html;
        int areas;          // link areas after the layout
        int anchorIsMap;    // the anchor's area took the image's ISMAP flag
        const char* mapOwnerHref;  // href of the area that carries USEMAP
    } cases[] = {
        {"<A HREF=\"a.html\"><IMG SRC=\"i.gif\" ISMAP WIDTH=20 HEIGHT=30></A>", 1, 1, ""},
        {"<A HREF=\"a.html\">x</A> <IMG SRC=\"i.gif\" USEMAP=\"#m\" WIDTH=20 HEIGHT=30>", 2, 0, "#m"},
        {"<A HREF=\"a.html\">x</A><A HREF=\"b.html\">y</A> <IMG SRC=\"i.gif\" ISMAP WIDTH=20 HEIGHT=30>", 2, 0, ""},
        {"<A HREF=\"a.html\"><IMG SRC=\"i.gif\" USEMAP=\"#m\" WIDTH=20 HEIGHT=30></A>", 1, 0, "a.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        DestroyView();
        MakeProbeView();
        Layout(c.html);
        // Stops the case on a wrong count, since the next line reads the head of the list, which
        // is null when the list is empty.
        ASSERT_EQ(view->linkAreas.Count(), c.areas);
        auto* first = static_cast<LinkArea*>(view->linkAreas.head->data);
        EXPECT_EQ(first->isMap, c.anchorIsMap);
        std::string owner;
        for (PointerListNode* n = view->linkAreas.head; n; n = n->next) {
            auto* a = static_cast<LinkArea*>(n->data);
            // Stays empty if no area names a map, which is what the two ISMAP cases expect.
            if (!a->useMap.IsEmpty()) owner = a->href.Text();
        }
        EXPECT_EQ(owner, c.mapOwnerHref);
        EXPECT_EQ(view->openLinkArea, nullptr);
    }
}

}  // namespace
