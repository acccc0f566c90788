// The style stack and the font rule.
#include "engine/tags/TextStyle.h"
#include "tests/engine/ParserFixture.h"

namespace {

class StyleStackTest : public ParserFixture {};

TEST_F(StyleStackTest, PopRestoresEverySavedField) {
    MakeProbeView();
    wxHtml* v = view;
    // The fields a style entry saves.
    struct Saved {
        wxColour* colour;
        int fontSize, family, styleBits, centerBlock, alignCenter, alignRight;
    };
    // Writes the whole set of saved fields at once, straight into the view and without applying a
    // font.
    auto set = [v](const Saved& s) {
        v->textColour = s.colour;
        v->fontSize = s.fontSize;
        v->fontFamily = s.family;
        v->styleBits = s.styleBits;
        v->centerBlock = s.centerBlock;
        v->alignCenter = s.alignCenter;
        v->alignRight = s.alignRight;
    };
    // The two sets differ in every field, so a field that PopStyle left out would keep its changed
    // value and fail its check below.
    const Saved pushed{FindHtmlColour("red"), 14, kFontRoman, kStyleItalic, 1, 0, 1};
    const Saved changed{FindHtmlColour("blue"), 30, kFontSwiss, kStyleBold, 0, 1, 0};
    set(pushed);
    v->PushStyle();
    set(changed);
    v->PopStyle();
    EXPECT_EQ(v->textColour, pushed.colour);
    EXPECT_EQ(v->fontSize, pushed.fontSize);
    EXPECT_EQ(v->fontFamily, pushed.family);
    EXPECT_EQ(v->styleBits, pushed.styleBits);
    EXPECT_EQ(v->centerBlock, pushed.centerBlock);
    EXPECT_EQ(v->alignCenter, pushed.alignCenter);
    EXPECT_EQ(v->alignRight, pushed.alignRight);
    // The one entry was taken off again, and an empty stack is a null pointer.
    EXPECT_EQ(v->styleStack, nullptr);
    // the restored font is on the surface
    EXPECT_EQ(Surface()->GetFont().pointSize, 14);
    EXPECT_EQ(Surface()->GetFont().family, kFontRoman);
    EXPECT_EQ(Surface()->GetFont().style, kFontItalic);
    v->PopStyle();  // empty: nothing happens
    EXPECT_EQ(v->fontSize, 14);
}

TEST_F(StyleStackTest, PopOfAnUnchangedFontRequestsNone) {
    MakeProbeView();
    view->fontSize = 12;
    view->styleBits = 0;
    view->fontFamily = kFontDefault;
    // This font matches neither the size nor the family set on the view. If PopStyle applied a
    // font here, the marker would be gone from the surface.
    FontDesc marker(77, kFontScript, kFontSlant, kFontLight);
    Surface()->SetFont(marker);
    view->PushStyle();
    // Only alignment and colour change between push and pop. Size, family and style bits stay
    // equal, so there is no font to restore.
    view->alignCenter = 1;
    view->textColour = FindHtmlColour("green");
    view->PopStyle();
    EXPECT_EQ(Surface()->GetFont(), marker);
}

TEST_F(StyleStackTest, ApplyFontRule) {
    MakeProbeView();
    view->fontFamily = kFontRoman;
    // Slant and light are set as the base so that the table can tell a style bit that overrides
    // the base from one that leaves it alone.
    view->fontStyle = kFontSlant;
    view->fontWeight = kFontLight;
    // Each bit changes one part of the font: bold the weight, italic the style, underline the
    // flag, teletype the family. Strike changes nothing in it. The last row, 31, combines several
    // bits and shows that they do not get in each other's way.
    const struct {
        int bits;
        FontDesc font;
    } cases[] = {
        {0, FontDesc(12, kFontRoman, kFontSlant, kFontLight, false)},
        {kStyleBold, FontDesc(12, kFontRoman, kFontSlant, kFontBold, false)},
        {kStyleItalic, FontDesc(12, kFontRoman, kFontItalic, kFontLight, false)},
        {kStyleUnderline, FontDesc(12, kFontRoman, kFontSlant, kFontLight, true)},
        {kStyleTeletype, FontDesc(12, kFontModern, kFontSlant, kFontLight, false)},
        {kStyleStrike, FontDesc(12, kFontRoman, kFontSlant, kFontLight, false)},
        {31, FontDesc(12, kFontModern, kFontItalic, kFontBold, true)},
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
    // Other kinds of element fail the cast and are skipped, so the loop ends with the last text of
    // the printed pass.
    for (PointerListNode* n = view->detachedElements.head; n; n = n->next) {
        auto* t = dynamic_cast<TextElement*>(static_cast<PageElement*>(n->data));
        if (t) last = t;
    }
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->text.Text(), " yy");
    // A character is half the point size wide here: three at 12 pt give 18. Had the 16 pt font of
    // BIG stayed on the printer, the width would be 24.
    EXPECT_FLOAT_EQ(last->width, 3 * 6);
    EXPECT_EQ(printer.GetFont().pointSize, 12);
}

TEST_F(StyleStackTest, TagMatching) {
    EXPECT_TRUE(TagIs("br", "BR"));
    // TagIs compares the whole tag, so one with attributes does not match; TagStarts compares only
    // the beginning. Both ignore case.
    EXPECT_FALSE(TagIs("BR x", "BR"));
    EXPECT_TRUE(TagStarts("Script language=x", "SCRIPT"));
    EXPECT_FALSE(TagStarts("SCRIP", "SCRIPT"));
    char tag[] = "DIV ALIGN=x";
    // The result begins right after the name and keeps the separator, here the blank.
    EXPECT_STREQ(TagAttributes(tag), " ALIGN=x");
}

}  // namespace
