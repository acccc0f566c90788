// The body of a message on the mail page: its own tags stay, what would act
// beyond it loses its "<".
#include "app/MailBody.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// In each row only the opening bracket of a disarmed tag is replaced; its attributes and closing
// bracket stay as typed. Elements that take in the text up to their end tag pass when that end tag
// follows and are disarmed when it is missing. Each one is judged by itself, so of two XMP
// elements the closed first stays and the open second is disarmed. XMPX does not end XMP, and
// letter case makes no difference.
TEST(MailBody, KeepsWhatStaysWithinAndDisarmsWhatReachesBeyond) {
    struct Case {
        const char* body;
        const char* page;
    } cases[] = {
        {"plain <b>bold</b> &amp; a < b, x <3", "plain <b>bold</b> &amp; a < b, x <3"},
        {"<!-- closed --> after", "<!-- closed --> after"},
        {"<!-- <b> --> <i>x</i>", "<!-- <b> --> <i>x</i>"},
        {"before <!-- never closed", "before &lt;!-- never closed"},
        {"<PLAINTEXT>x</PLAINTEXT>", "<PLAINTEXT>x</PLAINTEXT>"},
        {"<PLAINTEXT>the rest", "&lt;PLAINTEXT>the rest"},
        {"<xmp>a</XMP> b", "<xmp>a</XMP> b"},
        {"<XMP>a", "&lt;XMP>a"},
        {"<XMP>a</XMPX>", "&lt;XMP>a</XMPX>"},
        {"<XMP>a</XMP><XMP>b", "<XMP>a</XMP>&lt;XMP>b"},
        {"<TEXTAREA>a", "&lt;TEXTAREA>a"},
        {"<SELECT><OPTION>a", "&lt;SELECT><OPTION>a"},
        {"<TITLE>t", "&lt;TITLE>t"},
        {"<TITLE>t</TITLE>", "<TITLE>t</TITLE>"},
        {"<COMMENT>c", "&lt;COMMENT>c"},
        {"<SCRIPT>s", "&lt;SCRIPT>s"},
        {"<NOFRAMES>n", "&lt;NOFRAMES>n"},
        {"<LISTING>l", "&lt;LISTING>l"},
        {"<meta http-equiv=refresh content=0>", "&lt;meta http-equiv=refresh content=0>"},
        {"<BASE href=\"http://x/\">", "&lt;BASE href=\"http://x/\">"},
        {"<BASEFONT SIZE=3>", "<BASEFONT SIZE=3>"},
        {"<FRAMESET ROWS=\"*,*\"><FRAME SRC=x>", "&lt;FRAMESET ROWS=\"*,*\">&lt;FRAME SRC=x>"},
        {"<BODY BGCOLOR=black>", "&lt;BODY BGCOLOR=black>"},
        {"<WSML><INCLUDE SRC=\"file:///etc/hostname\">", "&lt;WSML><INCLUDE SRC=\"file:///etc/hostname\">"},
        {"<a name=\"msg_2\">t</a>", "&lt;a name=\"msg_2\">t</a>"},
        {"<A HREF=x  NAME = y>t</A>", "&lt;A HREF=x  NAME = y>t</A>"},
        {"<A HREF=\"#msg_2\">t</A> <a href=\"name=x\">u</a>", "<A HREF=\"#msg_2\">t</A> <a href=\"name=x\">u</a>"},
        {"text <b", "text &lt;b"},
        {"<b>a</b> <i", "<b>a</b> &lt;i"},
        {"", ""},
    };
    // Tag names are compared whole, so BASEFONT stays while BASE does not. An anchor is disarmed
    // for a NAME attribute, even with blanks around the equals sign, but not for the same word
    // inside a quoted HREF.
    for (const Case& c : cases) EXPECT_EQ(MailBodyHtml(c.body), c.page) << c.body;
    EXPECT_EQ(MailBodyHtml(nullptr), "");
}

}  // namespace
