// PLAINTEXT, COMMENT, SCRIPT and NOFRAMES: the raw and skip modes.
#include "tests/engine/ParserFixture.h"

namespace {

class TagRawModeTest : public ParserFixture {};

TEST_F(TagRawModeTest, Modes) {
    const struct {
        const char* html;
        int framesEnabled;
        int analysis;
        const char* described;
    } cases[] = {
        {"<PLAINTEXT>a <b> c", 0, 0, "\"a \" <b> \" c\""},
        {"<plaintext>a", 0, 0, "\"a\""},
        {"<PLAINTEXT x>a", 0, 0, "<PLAINTEXT x> \"a\""},  // with attributes: no raw mode
        {"<PLAINTEXT>a", 0, 1, "<PLAINTEXT> \"a\""},
        {"<PLAINTEXT>a</PLAINTEXT>b", 0, 1, "<PLAINTEXT> \"a\" </PLAINTEXT> \"b\""},
        {"a<COMMENT>hidden<b>x</b></COMMENT>c", 0, 0, "\"a\" <b> </b> \"c\""},
        {"a<SCRIPT LANGUAGE=js>x = 1;</SCRIPT>c", 0, 0, "\"a\" \"c\""},
        {"a<SCRIPT>x</SCRIPT x>y</SCRIPT>c", 0, 0, "\"a\" </SCRIPT x> \"c\""},
        {"a<NOFRAMES>hid<b>x</b></NOFRAMES>c", 1, 0, "\"a\" <NOFRAMES> <b> </b> </NOFRAMES> \"c\""},
        {"a<NOFRAMES>hid<b>x</b></NOFRAMES>c", 0, 0, "\"a\" <NOFRAMES> \"hid\" \"x\" </NOFRAMES> \"c\""},
        {"a<NOFRAMES>hid</NOFRAMES>c", 1, 1, "\"a\" <NOFRAMES> \"hid\" </NOFRAMES> \"c\""},
        // COMMENT inside PLAINTEXT is not taken; its end tag ends raw mode
        {"<PLAINTEXT>a<COMMENT>b</COMMENT>c<b>d", 0, 0, "\"a\" <COMMENT> \"b\" \"c\" \"d\""},
        // /PLAINTEXT ends raw mode inside COMMENT text, skip mode stays
        {"<COMMENT>a</PLAINTEXT>b<B>x</SCRIPT>c", 0, 0, "\"c\""},
        {"</COMMENT>a", 0, 0, "</COMMENT> \"a\""},  // not in raw mode: not taken
    };
    for (const auto& c : cases) {
        DestroyView();
        MakeProbeView();
        view->framesEnabled = c.framesEnabled;
        view->analysisMode = c.analysis;
        Layout(c.html);
        EXPECT_EQ(Described(), c.described) << c.html << " frames " << c.framesEnabled << " analysis " << c.analysis;
    }
}

TEST_F(TagRawModeTest, PlainTextFlagsAndFont) {
    Layout("<PLAINTEXT>a<COMMENT>b</COMMENT>c");
    auto texts = TextElements();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]->rawText, 1);
    EXPECT_EQ(texts[0]->styleBits & kStyleTeletype, kStyleTeletype);
    EXPECT_EQ(texts[1]->rawText, 1);
    // raw mode is over, but only /PLAINTEXT takes the teletype style off
    EXPECT_EQ(texts[2]->rawText, 0);
    EXPECT_EQ(texts[2]->styleBits & kStyleTeletype, kStyleTeletype);
    EXPECT_EQ(Surface()->GetFont().family, kFontModern);
}

TEST_F(TagRawModeTest, TagsInRawModeReachNoOtherHandler) {
    Layout("<PLAINTEXT><B><PROBE1><P>x");
    EXPECT_TRUE(probe->probes.empty());
    EXPECT_EQ(Described(), "<B> <PROBE1> <P> \"x\"");
    EXPECT_EQ(TextElements()[0]->styleBits & kStyleBold, 0);
}

}  // namespace
