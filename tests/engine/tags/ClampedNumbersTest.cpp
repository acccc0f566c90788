// Numbers from pages at the ends of their ranges. Under the sanitizer build
// any undefined conversion or overflow on the way ends the test binary; here
// the laid-out results are checked to be the clamped ones.
#include "tests/engine/ParserFixture.h"

namespace {

class ClampedNumbers : public ParserFixture {
protected:
    // List labels, rules as "rule WxH", texts in quotes and images, in order.
    std::string Summary() const {
        std::string out;
        for (PageElement* e : Elements()) {
            std::string item;
            if (auto* n = dynamic_cast<NumberedItemElement*>(e)) {
                item = std::string("#") + n->label.Text();
            } else if (auto* r = dynamic_cast<RuleElement*>(e)) {
                item = "rule " + std::to_string((long long)r->width) + "x" + std::to_string((long long)r->height);
            } else if (auto* t = dynamic_cast<TextElement*>(e)) {
                item = std::string("\"") + t->text.Text() + "\"";
            } else if (e->IsImage()) {
                item = "img";
            } else {
                continue;
            }
            out += (out.empty() ? "" : " ") + item;
        }
        return out;
    }
};

TEST_F(ClampedNumbers, ExtremeNumbersAreClampedBeforeArithmetic) {
    // The default rule: the room between the margins (4 and 580) less 4 on each side.
    const int ruleWidth = 568;
    struct Case {
        const char* html;
        std::string summary;  // "" when only the absence of a fault is checked
    } cases[] = {
        {"<OL><LI VALUE=2147483647>a<LI>b", "#2147483647.   \"a\" #2147483647.   \"b\""},
        {"<OL><LI VALUE=99999999999999999999>a", "#2147483647.   \"a\""},
        {"<OL><LI VALUE=-2147483648>a<LI>b", "#-2147483647.   \"a\" #-2147483646.   \"b\""},
        {"<OL><LI VALUE=-99999999999>a", "#-2147483647.   \"a\""},
        {"<OL TYPE=A><LI VALUE=2147483646>a<LI>b", ""},
        {"<OL TYPE=a><LI VALUE=-2147483648>a", ""},
        {"<OL TYPE=I><LI VALUE=2147483647>a", ""},
        {"<HR SIZE=99999999999>", "rule " + std::to_string(ruleWidth) + "x100000"},
        {"<HR SIZE=-99999999999 WIDTH=-99999999999>", "rule 0x0"},
        {"<HR WIDTH=2000000000%>", "rule 100000x2"},
        {"<HR WIDTH=50%>", "rule 288x2"},  // half the room between the margins
        {"<IMG WIDTH=2147483647 HEIGHT=2147483647 ALIGN=LEFT>text<HR WIDTH=10%>text", ""},
        {"<BASEFONT SIZE=+99999999999>big <BASEFONT SIZE=-99999999999>small", "\"big \" \"small\""},
        {"<FONT SIZE=99999999999>x</FONT> <FONT SIZE=-99999999999>y</FONT>", ""},
        {"a&#99999999999999999999;b&#-99999999999;c", "\"a\" \"\xff" "b\" \"\x01" "c\""},
        {"<IMG SRC=x.gif LOOP=99999999999 BORDER=-99999999999 WIDTH=9 HEIGHT=9>", "img"},
    };
    for (const Case& c : cases) {
        DestroyView();
        Layout(c.html);
        if (!c.summary.empty()) {
            EXPECT_EQ(Summary(), c.summary) << c.html;
        }
    }
}

}  // namespace
