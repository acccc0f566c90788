// Attributes that follow a line feed inside a tag, the only separator
// between them and the tag's name.
#include <functional>

#include "tests/engine/ParserFixture.h"

namespace {

// The helpers are public because the lambdas in the case table are not members and reach the view
// and its elements through a reference to the fixture.
class TagAttributes : public ParserFixture {
public:
    wxHtml* View() const { return view; }
    template <class Kind>
    Kind* First() const {
        // Takes the first element of the wanted kind in page order and gives null if the page has
        // none. The checks in the table therefore test the pointer before they read from it.
        for (PageElement* e : Elements())
            if (auto* k = dynamic_cast<Kind*>(e)) return k;
        return nullptr;
    }
};

TEST_F(TagAttributes, AreReadFromJustAfterTheTagName) {
    // Each case pairs a page with its own check, since the tags leave their results in different
    // places: some in an element, others in a field of the view.
    struct Case {
        const char* html;
        std::function<bool(TagAttributes&)> holds;
    } cases[] = {
        {"<IMG\nSRC=pic.gif WIDTH=10 HEIGHT=10>",
         [](TagAttributes& t) {
             auto* i = t.First<ImageElement>();
             return i && std::string(i->src.Text()) == "pic.gif";
         }},
        {"<IMG\r\nSRC=\"pic.gif\"\nALT=x WIDTH=10 HEIGHT=10>",
         [](TagAttributes& t) {
             auto* i = t.First<ImageElement>();
             return i && std::string(i->src.Text()) == "pic.gif";
         }},
        {"<FONT\nCOLOR=red>x</FONT>",
         [](TagAttributes& t) {
             auto* x = t.First<TextElement>();
             // The colour is compared by pointer, which works only if FindHtmlColour returns the
             // same object for the same name.
             return x && x->colour == FindHtmlColour("red");
         }},
        {"<OL\nTYPE=A><LI\nVALUE=2>x",
         [](TagAttributes& t) {
             auto* n = t.First<NumberedItemElement>();
             // The item takes its number from VALUE and its style from the list's TYPE, so both
             // tags must have been read across the line feed. The expected letter is C, two on
             // from A.
             return n && std::string(n->label.Text()) == "C.  ";
         }},
        {"<HR\nWIDTH=100>",
         [](TagAttributes& t) {
             auto* r = t.First<RuleElement>();
             return r && r->width == 100;
         }},
        {"<HR\nSIZE=7>",
         [](TagAttributes& t) {
             auto* r = t.First<RuleElement>();
             return r && r->height == 7;
         }},
        {"<BODY\nBGCOLOR=navy>x", [](TagAttributes& t) { return std::string(t.View()->bgColorName.Text()) == "navy"; }},
        {"<BASE\nHREF=\"http://h/d/\">x",
         [](TagAttributes& t) { return std::string(t.View()->baseURL.Text()) == "http://h/d/"; }},
        // Generated pages that put every attribute on a line of its own.
        {"<A\nHREF=\"x497.html\"\nACCESSKEY=\"N\"\n>Next</A\n>",
         [](TagAttributes& t) {
             auto* a = t.First<AnchorElement>();
             // This page also has a line feed inside the end tag, so the check asks for the
             // anchor's end element as well as its href.
             return a && !a->isName && std::string(a->href.Text()) == "x497.html" && t.First<AnchorEndElement>();
         }},
        {"<LINK\nREL=\"HOME\"\nHREF=\"index.html\">x", [](TagAttributes& t) { return !t.First<BulletItemElement>(); }},
        // The usual blank still separates the name, and a name alone has none.
        {"<IMG SRC=pic.gif WIDTH=10 HEIGHT=10>",
         [](TagAttributes& t) {
             auto* i = t.First<ImageElement>();
             return i && std::string(i->src.Text()) == "pic.gif";
         }},
        {"<HR>", [](TagAttributes& t) { return t.First<RuleElement>() && t.First<RuleElement>()->height == 2; }},
    };
    for (const Case& c : cases) {
        // Each case gets a new view, so a background colour or base URL set by one page cannot
        // make a later case pass.
        DestroyView();
        Layout(c.html);
        EXPECT_TRUE(c.holds(*this)) << c.html;
    }
}

}  // namespace
