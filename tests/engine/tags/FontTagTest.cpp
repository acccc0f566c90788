/*
 * Checks how FONT and BASEFONT change the size, colour and family of text, and that the state
 * before a FONT returns at its end tag. Sizes are compared between PROBE tags, colours and
 * families are read from the laid-out text elements, and the colour really used for drawing comes
 * from the calls recorded by the surface.
 */
#include <wx/colour.h>

#include "tests/engine/ParserFixture.h"

namespace {

class FontTagTest : public ParserFixture {};

// The number is taken modulo seven with its sign kept, then added to the base: 9 adds 2, 7 adds 0
// and -9 takes away 2. A plus sign changes nothing, and a value that is no number adds 0.
TEST_F(FontTagTest, SizeIsTheBasePlusTheRemainderOfSeven) {
    struct Case {
        const char* size;
        int delta;
    } cases[] = {{"+2", 2}, {"2", 2}, {"9", 2}, {"7", 0}, {"-1", -1}, {"-9", -2}, {"0", 0}, {"x", 0}};
    for (const Case& c : cases) {
        DestroyView();
        Layout(std::string("<PROBE0><FONT SIZE=") + c.size + "><PROBE1>t</FONT><PROBE2>");
        int base = ProbeAt(0).fontSize;
        EXPECT_EQ(ProbeAt(1).fontSize, base + c.delta) << c.size;
        EXPECT_EQ(ProbeAt(2).fontSize, base) << c.size;
    }
}

TEST_F(FontTagTest, ColourByValueAndByName) {
    Layout("a<FONT COLOR=#FF0000>b</FONT><FONT COLOR=blue>c</FONT><FONT COLOR=nosuchcolour>d</FONT><FONT COLOR>e</FONT>f");
    auto texts = TextElements();
    ASSERT_EQ(texts.size(), 6u);
    // Packs the parts as 0xRRGGBB. A null pointer gives -1, which no colour can equal, so a
    // missing colour fails the check instead of crashing.
    auto rgb = [](const wxColour* c) { return c ? (long)c->Red() << 16 | c->Green() << 8 | c->Blue() : -1L; };
    EXPECT_EQ(rgb(texts[1]->colour), 0xFF0000);
    EXPECT_EQ(texts[2]->colour, FindHtmlColour("blue"));
    // An unknown name and a COLOR without a value both end up as silver.
    EXPECT_EQ(texts[3]->colour, FindHtmlColour("silver"));
    EXPECT_EQ(texts[4]->colour, FindHtmlColour("silver"));
    EXPECT_EQ(texts[5]->colour, texts[0]->colour);
}

TEST_F(FontTagTest, EndTagRestoresTheDrawingColour) {
    // "a" and "c" share the page colour; the FONT set red on the surface while
    // the line was still being collected.
    Layout("a<FONT COLOR=red>b</FONT>c");
    auto calls = Surface()->CallsOf(DrawCallKind::Text);
    ASSERT_EQ(calls.size(), 3u);
    SurfaceColour red(255, 0, 0);
    EXPECT_FALSE(calls[0].textForeground == red) << "text before the FONT";
    EXPECT_TRUE(calls[1].textForeground == red);
    EXPECT_FALSE(calls[2].textForeground == red) << "text after the end tag";
    EXPECT_TRUE(calls[0].textForeground == calls[2].textForeground);
}

TEST_F(FontTagTest, FaceChoosesTheFamily) {
    struct Case {
        const char* face;
        // -1 means that the face is not matched and the family must stay as it was before the tag.
        int family;
    } cases[] = {{"ARIAL", kFontDefault}, {"Lucida Sans", kFontSwiss}, {"Times Roman", kFontRoman},
                 {"roman", kFontRoman}, {"Courier", -1}};
    for (const Case& c : cases) {
        DestroyView();
        MakeProbeView();
        int before = view->fontFamily;
        Layout(std::string("<FONT FACE=\"") + c.face + "\">x<PROBE>");
        auto texts = TextElements();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0]->family, c.family < 0 ? before : c.family) << c.face;
    }
}

TEST_F(FontTagTest, AnalysisModeKeepsTheTags) {
    MakeProbeView();
    view->analysisMode = 1;
    Layout("<FONT SIZE=2>x</FONT>");
    EXPECT_EQ(Described(), "<FONT SIZE=2> \"x\" </FONT>");
}

TEST_F(FontTagTest, BaseFontSetsBothSizes) {
    Layout("<PROBE0><BASEFONT SIZE=5><PROBE1><FONT SIZE=+1><PROBE2></FONT><BASEFONT SIZE=3><PROBE3>");
    int normal = ProbeAt(0).fontSize;
    EXPECT_GT(ProbeAt(1).fontSize, normal);
    EXPECT_EQ(ProbeAt(2).fontSize, ProbeAt(1).fontSize + 1);
    EXPECT_EQ(ProbeAt(3).fontSize, normal);
    // Searching backwards from position 0 can match at the very start alone, so this is a prefix
    // test.
    EXPECT_EQ(Described().rfind("<BASEFONT SIZE=5>", 0), 0u);
}

}  // namespace
