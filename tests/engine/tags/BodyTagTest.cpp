/*
 * Lays out short HTML snippets and checks what BODY, BASE, BASEFONT, CENTER, HR and META leave
 * behind in the view's fields, the page elements and the drawn output. Layout parses a snippet
 * into the fixture's view, and a PROBE tag inside it records the parser's state at that point,
 * read back later through ProbeAt or Shot. A setting that the parser consults, such as
 * imagesEnabled, has to be set after the view is made and before Layout runs. Loops destroy the
 * view before each case, so that no margin, float or colour carries over to the next one.
 */
#include <wx/colour.h>

#include "engine/links/LinkArea.h"
#include "tests/engine/DrawnBox.h"
#include "tests/engine/ImageTagFixture.h"

namespace {

class BodyTagTest : public SnapshotFixture {};

TEST_F(BodyTagTest, BodyOnTheScreenTakesTheColours) {
    // B and the enlarged FONT are left open on purpose: BODY resets both, so the probe after it
    // sees no style bits and the normal size.
    Layout("<B><FONT SIZE=+3><BODY BGCOLOR=#102030 TEXT=yellow LINK=red VLINK=blue ALINK=lime BACKGROUND=bg.gif>"
           "<PROBE>");
    EXPECT_EQ(view->bgColorName, "#102030");
    EXPECT_EQ(view->textColorName, "yellow");
    EXPECT_EQ(view->linkColorName, "red");
    EXPECT_EQ(view->vlinkColorName, "blue");
    EXPECT_EQ(view->alinkColorName, "lime");
    EXPECT_EQ(view->backgroundURL, "bg.gif");
    EXPECT_EQ(ProbeAt(0).styleBits, 0);
    EXPECT_EQ(ProbeAt(0).fontSize, view->fontSizeN0);
    EXPECT_EQ(view->backgroundDrawn, 1);
    EXPECT_EQ(view->textColour, FindHtmlColour("yellow"));
}

TEST_F(BodyTagTest, BodyOnAPrinterKeepsTheScreenSettings) {
    MakeProbeView();
    // ParseHtml is called directly so that it can be handed the printer surface, and it reads its
    // input from documentText. The old text is released with free and the new one comes from
    // strdup, which keeps the field a C heap block.
    free(view->documentText);
    view->documentText = strdup("<B><BODY BGCOLOR=red TEXT=white BACKGROUND=x.gif><PROBE>text");
    view->bgColorName = "SILVER";
    view->textColorName = "BLACK";
    FixedMetricSurface printer(600, 800, 24, true);
    view->ParseHtml(&printer);
    EXPECT_EQ(view->bgColorName, "SILVER");
    EXPECT_EQ(view->textColorName, "BLACK");
    EXPECT_EQ(view->backgroundURL, "");
    EXPECT_EQ(ProbeAt(0).styleBits, 0);  // the style is reset all the same
    EXPECT_EQ(printer.DrawnTexts(), "text");
}

TEST_F(BodyTagTest, BackgroundOnlyWhileImagesAreEnabled) {
    MakeProbeView();
    // The flag holds back just the picture: BGCOLOR in the same tag is still taken.
    view->imagesEnabled = 0;
    Layout("<BODY BACKGROUND=bg.gif BGCOLOR=red>");
    EXPECT_EQ(view->backgroundURL, "");
    EXPECT_EQ(view->bgColorName, "red");
}

TEST_F(BodyTagTest, BaseAndBaseFont) {
    Layout("<BASE HREF=\"http://example.invalid/dir/\" TARGET=right><BASEFONT SIZE=4>");
    EXPECT_EQ(view->baseURL, "http://example.invalid/dir/");
    EXPECT_EQ(view->defaultTarget, "right");
    EXPECT_EQ(Described(), "<BASE HREF=\"http://example.invalid/dir/\" TARGET=right> <BASEFONT SIZE=4>");
}

TEST_F(BodyTagTest, CenterStartsAndEndsABlock) {
    Layout("a<CENTER><PROBE0>b</CENTER><PROBE1>c");
    EXPECT_EQ(Texts(), "a|b|c");
    EXPECT_EQ(ProbeAt(0).fontSize, ProbeAt(1).fontSize);
    auto lines = Lines();
    ASSERT_GE(lines.size(), 3u);
    // The end tag must bring this back to 0, or the text after it would be centred as well.
    EXPECT_EQ(view->centerBlock, 0);
    // Only b's line is centred between the margins; a and c start at the left.
    for (PageLine* line : lines)
        for (PointerListNode* n = line->elements.head; n; n = n->next) {
            auto* t = dynamic_cast<TextElement*>(static_cast<PageElement*>(n->data));
            if (!t) continue;
            std::string text = t->text.Text();
            if (text == "b") {
                EXPECT_EQ(line->centerBlock, 1);
                // With margins at 4 and 580 and a text 6 wide, x is 4 + (576 - 6) * 0.5 = 289.
                EXPECT_FLOAT_EQ(t->x, line->leftMargin + (line->rightMargin - line->leftMargin - t->width) * 0.5f);
            } else {
                EXPECT_EQ(line->centerBlock, 0) << text;
                EXPECT_FLOAT_EQ(t->x, line->leftMargin) << text;
            }
        }
    EXPECT_NE(Described().find("<CENTER>"), std::string::npos);
    EXPECT_NE(Described().find("</CENTER>"), std::string::npos);
}

TEST_F(BodyTagTest, RuleGeometry) {
    struct Case {
        const char* attributes;
        bool percent;
        // A negative value means that the tag has no WIDTH and the default width is expected.
        float width;  // absolute, or percent of the text area
        // Without SIZE a rule is 2 high, while an explicit SIZE=0 is kept as 0.
        float size;
    } cases[] = {{"", false, -1, 2},        {"SIZE=5", false, -1, 5},      {"WIDTH=50%", true, 50, 2},
                 {"WIDTH=100", false, 100, 2}, {"SIZE=1 WIDTH=10", false, 10, 1}, {"SIZE=0", false, -1, 0}};
    for (const Case& c : cases) {
        DestroyView();
        MakeSnapshotView();
        Layout(std::string("x<PROBE0><HR ") + c.attributes + "><PROBE1>y");
        RuleElement* rule = nullptr;
        for (PageElement* e : Elements())
            if (auto* r = dynamic_cast<RuleElement*>(e)) rule = r;
        ASSERT_NE(rule, nullptr) << c.attributes;
        const auto& before = Shot(0);
        const auto& after = Shot(1);
        float area = before.rightMargin - before.leftMargin;
        // A percentage is taken of the whole area, but the default width first loses
        // baseLeftMargin on both sides. With margins at 4 and 580 and a base margin of 4, the
        // default is 576 - 8 = 568 and 50% is 288. The int casts drop any fraction.
        float want = c.width < 0 ? (float)(int)(area - 2 * view->baseLeftMargin)
                                 : c.percent ? (float)(int)(area * c.width * 0.01f) : c.width;
        EXPECT_FLOAT_EQ(rule->width, want) << c.attributes;
        EXPECT_FLOAT_EQ(rule->height, c.size) << c.attributes;
        // the rule keeps the x its handler centred it at
        ASSERT_TRUE(after.haveElement);
        EXPECT_FLOAT_EQ(rule->x, (float)((before.rightMargin - want) * 0.5 + before.leftMargin)) << c.attributes;
        EXPECT_FLOAT_EQ(rule->y, before.y + 15 + 15) << c.attributes;  // past the text line, then one text height
    }
}

TEST_F(BodyTagTest, HalfWidthRuleOnAWideArea) {
    Layout("<HR WIDTH=50%>");
    RuleElement* rule = nullptr;
    for (PageElement* e : Elements())
        if (auto* r = dynamic_cast<RuleElement*>(e)) rule = r;
    ASSERT_NE(rule, nullptr);
    EXPECT_FLOAT_EQ(rule->width, (float)(int)((view->rightMargin - view->leftMargin) * 0.5f));
}

TEST_F(BodyTagTest, ThinRulesDrawOnTheToolkit) {
    MakeRealView(400, 300);
    // A size of 0 or below must still yield a rule element with a visible edge, so all three sizes
    // are expected to draw.
    Layout("<BODY BGCOLOR=white><HR SIZE=1><HR SIZE=0><HR SIZE=-4>x", 400, 300);
    std::vector<RuleElement*> rules;
    for (PageElement* e : Elements())
        if (auto* r = dynamic_cast<RuleElement*>(e)) rules.push_back(r);
    ASSERT_EQ(rules.size(), 3u);
    for (RuleElement* r : rules) {
        // The groove's dark top edge runs along the whole rule.
        DrawnBox drawn = DrawnIn(view, (int)r->x, (int)r->y, (int)(r->x + r->width), (int)r->y + 1);
        ASSERT_FALSE(drawn.Empty()) << "rule at " << r->y;
        // The float positions are cut to whole pixels, so one pixel of slack is allowed at the
        // left and two at the right.
        EXPECT_LE(drawn.left, (int)r->x + 1);
        EXPECT_GE(drawn.right, (int)(r->x + r->width) - 2);
    }
}

// CONTENT is read as a number, a semicolon, blanks and URL= in either case, and the address ends
// at the next blank. "3;url=a.html extra" gives 3 and a.html; "2;URX=c.html" keeps the 2 without
// an address, and so does a blank between number and semicolon. Too large a number becomes
// 2147483647.
TEST_F(BodyTagTest, MetaRefreshAndPragma) {
    struct Case {
        const char* content;
        // Here -1 means that the tag left the delay alone, because the loop presets that value
        // before each layout.
        int delay;
        const char* url;
    } cases[] = {
        {"5; URL=next.html", 5, "next.html"},
        {"10", 10, ""},
        {"3;url=a.html extra", 3, "a.html"},
        {"7;  URL=b.html", 7, "b.html"},
        {"2;URX=c.html", 2, ""},
        {"4;URL", 4, ""},
        {"x;URL=d.html", -1, ""},
        {" 8 ;URL=e.html", 8, ""},
        {"99999999999;URL=f.html", 2147483647, "f.html"},
    };
    for (const Case& c : cases) {
        DestroyView();
        MakeProbeView();
        view->refreshDelay = -1;
        view->refreshURL = "";
        Layout(std::string("<META HTTP-EQUIV=Refresh CONTENT=\"") + c.content + "\">");
        EXPECT_EQ(view->refreshDelay, c.delay) << c.content;
        EXPECT_EQ(view->refreshURL, c.url) << c.content;
    }
    // A long key and URL need no fixed buffer.
    DestroyView();
    MakeProbeView();
    std::string longUrl(1500, 'u');
    Layout("<META HTTP-EQUIV=REFRESH CONTENT=\"1;" + std::string(400, ' ') + "URL=" + longUrl + "\">");
    EXPECT_EQ(view->refreshDelay, 1);
    EXPECT_EQ(view->refreshURL, longUrl.c_str());
}

TEST_F(BodyTagTest, MetaNoCacheForgetsTheCurrentPage) {
    MakeProbeView();
    view->currentURL = "file:///tmp/meta-page.html";
    view->AddToCache(view->currentURL, "", "", "", 0, "", 0);
    Layout("<META HTTP-EQUIV=Pragma CONTENT=NO-CACHE>");
    // The second removal is itself the check: it returns 0 because no entry is left.
    EXPECT_EQ(view->RemoveFromCache(view->currentURL), 0) << "already removed by the tag";
    EXPECT_EQ(Described(), "<META HTTP-EQUIV=Pragma CONTENT=NO-CACHE>");
}

}  // namespace

namespace {
TEST_F(BodyTagTest, RuleEndsALeftFloatOnlyBelowItsBottom) {
    // An image 300 high reaches far below the single line of text, so the rule lies beside it and
    // the margin stays moved in. An image 5 high has been passed after three lines of text, so the
    // rule puts the margin back to its base.
    struct Case {
        const char* html;
        int floatAfter;
    } cases[] = {
        {"<IMG SRC=a.gif WIDTH=40 HEIGHT=300 ALIGN=LEFT>x<HR><PROBE>", 1},
        {"<IMG SRC=a.gif WIDTH=40 HEIGHT=5 ALIGN=LEFT>x<BR>y<BR>z<HR><PROBE>", 0},
    };
    for (const Case& c : cases) {
        DestroyView();
        MakeSnapshotView();
        Layout(c.html);
        EXPECT_EQ(view->leftFloat, c.floatAfter) << c.html;
        if (c.floatAfter) {
            EXPECT_GT(Shot(0).leftMargin, view->baseLeftMargin) << c.html;
        } else {
            EXPECT_FLOAT_EQ(Shot(0).leftMargin, view->baseLeftMargin) << c.html;
        }
    }
}
}  // namespace
