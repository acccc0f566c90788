// The style stack and the font rule.
#include "engine/tags/TextStyle.h"
#include "tests/engine/ParserFixture.h"

namespace {

class StyleStackTest : public ParserFixture {};

TEST_F(StyleStackTest, PopRestoresEverySavedField) {
    MakeProbeView();
    wxHtml* v = view;
    wxColour* red = FindHtmlColour("red");
    v->textColour = red;
    v->fontSize = 14;
    v->fontFamily = kFontRoman;
    v->styleBits = kStyleItalic;
    v->centerBlock = 1;
    v->alignCenter = 0;
    v->alignRight = 1;
    // The copy has to be taken here, after the first set of values and before the second. The two
    // sets differ in all seven fields, so a field left out of PushStyle or PopStyle would keep its
    // second value and fail its own check below.
    v->PushStyle();
    v->textColour = FindHtmlColour("blue");
    v->fontSize = 30;
    v->fontFamily = kFontSwiss;
    v->styleBits = kStyleBold;
    v->centerBlock = 0;
    v->alignCenter = 1;
    v->alignRight = 0;
    v->PopStyle();
    EXPECT_EQ(v->textColour, red);
    EXPECT_EQ(v->fontSize, 14);
    EXPECT_EQ(v->fontFamily, kFontRoman);
    EXPECT_EQ(v->styleBits, kStyleItalic);
    EXPECT_EQ(v->centerBlock, 1);
    EXPECT_EQ(v->alignCenter, 0);
    EXPECT_EQ(v->alignRight, 1);
    // One push and one pop must leave no record behind.
    EXPECT_EQ(v->styleStack, nullptr);
    // the restored font is on the surface
    EXPECT_EQ(Surface()->GetFont().pointSize, 14);
    EXPECT_EQ(Surface()->GetFont().family, kFontRoman);
    // kStyleItalic in styleBits arrives as the italic font style, so the pop brings back the bits
    // and the font made from them.
    EXPECT_EQ(Surface()->GetFont().style, kFontItalic);
    v->PopStyle();  // empty: nothing happens
    EXPECT_EQ(v->fontSize, 14);
}

TEST_F(StyleStackTest, PopOfAnUnchangedFontRequestsNone) {
    MakeProbeView();
    view->fontSize = 12;
    view->styleBits = 0;
    view->fontFamily = kFontDefault;
    // Set straight on the surface, behind the view's back, and unlike the view's own font. A font
    // request from PopStyle would overwrite it, which is how the last check notices one.
    FontSpec marker(77, kFontScript, kFontSlant, kFontLight);
    Surface()->SetFont(marker);
    view->PushStyle();
    view->alignCenter = 1;
    view->textColour = FindHtmlColour("green");
    view->PopStyle();
    EXPECT_EQ(Surface()->GetFont(), marker);
}

TEST_F(StyleStackTest, ApplyFontRule) {
    MakeProbeView();
    view->fontFamily = kFontRoman;
    view->fontStyle = kFontSlant;
    view->fontWeight = kFontLight;
    // The base family, style and weight differ from what the bits select, so each row shows which
    // part a bit replaces and which it leaves: bold turns light into bold but keeps slant. Strike
    // changes nothing in the font, and 31 sets the five lowest bits together.
    const struct {
        int bits;
        FontSpec font;
    } cases[] = {
        {0, FontSpec(12, kFontRoman, kFontSlant, kFontLight, false)},
        {kStyleBold, FontSpec(12, kFontRoman, kFontSlant, kFontBold, false)},
        {kStyleItalic, FontSpec(12, kFontRoman, kFontItalic, kFontLight, false)},
        {kStyleUnderline, FontSpec(12, kFontRoman, kFontSlant, kFontLight, true)},
        {kStyleTeletype, FontSpec(12, kFontModern, kFontSlant, kFontLight, false)},
        {kStyleStrike, FontSpec(12, kFontRoman, kFontSlant, kFontLight, false)},
        {31, FontSpec(12, kFontModern, kFontItalic, kFontBold, true)},
    };
    for (const auto& c : cases) {
        view->fontSize = 12;
        view->styleBits = c.bits;
        view->ApplyFont(Surface());
        EXPECT_EQ(Surface()->GetFont(), c.font) << c.bits;
    }
}

TEST_F(StyleStackTest, PopDuringPrintingRestoresThePrinterFont) {
    Layout("<BIG>x</BIG> yy");
    FixedMetricSurface printer(600, 500, 24, true);
    view->ParseHtml(&printer);
    // the printed pass measured " yy" in the restored 12 pt font
    TextElement* last = nullptr;
    // Keeps the last text element, since the "x" inside BIG comes first. Three characters at 6 px
    // make 18 px, a width the larger font would exceed.
    for (PointerListNode* n = view->detachedElements.head; n; n = n->next) {
        auto* t = dynamic_cast<TextElement*>(static_cast<PageElement*>(n->data));
        if (t) last = t;
    }
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->text.Text(), " yy");
    EXPECT_FLOAT_EQ(last->width, 3 * 6);
    EXPECT_EQ(printer.GetFont().pointSize, 12);
}

TEST_F(StyleStackTest, TagMatching) {
    // Case is ignored, but TagIs wants the whole text to match, so a tag with attributes needs
    // TagStarts.
    EXPECT_TRUE(TagIs("br", "BR"));
    EXPECT_FALSE(TagIs("BR x", "BR"));
    EXPECT_TRUE(TagStarts("Script language=x", "SCRIPT", 6));
    EXPECT_FALSE(TagStarts("SCRIP", "SCRIPT", 6));
    char tag[] = "DIV ALIGN=x";
    EXPECT_STREQ(TagAttributes(tag), " ALIGN=x");
}

}  // namespace
