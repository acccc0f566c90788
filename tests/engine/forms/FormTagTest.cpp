// Form controls on the page: their kinds, sizes, places and windows.
#include <wx/button.h>

#include <algorithm>

#include "engine/elements/Elements.h"
#include "engine/forms/FormWindows.h"
#include "engine/layout/PageLine.h"
#include "tests/engine/FormFixture.h"

namespace {

// Flattens the page: the elements of each line in turn, in list order. Only the pointers are
// copied; the elements still belong to the view's lists, so a result is good for the page now
// shown and no longer.
std::vector<PageElement*> LineElements(wxHtml* v) {
    std::vector<PageElement*> out;
    // v->lines is a pointer and is followed without a check, so a page has to be laid out first.
    for (PointerListNode* n = v->lines->head; n; n = n->next)
        for (PointerListNode* e = static_cast<PageLine*>(n->data)->elements.head; e; e = e->next)
            out.push_back(static_cast<PageElement*>(e->data));
    return out;
}

// Matches by the control's address, not its name, since several controls may share a name or have
// none. The result is nullptr when no line holds an element for the control.
FormControlElement* ElementOf(wxHtml* v, FormControl* c) {
    for (PageElement* e : LineElements(v)) {
        auto* f = dynamic_cast<FormControlElement*>(e);
        if (f && f->control == c) return f;
    }
    return nullptr;
}

}  // namespace

class FormTags : public FormFixture {};

// Sizes rest on a fixed 6 pixels a character. A SIZE counts one character more and beats VALUE:
// SIZE=10 VALUE=abc gives 11 * 6 + 10 = 76. VALUE=abc alone gives 4 * 6 + 10 = 34, and neither
// gives 30 * 6 + 10 = 190. The unknown TYPE "weird" falls back to a text field.
TEST_F(FormTags, EachInputKindGetsItsControlAndSize) {
    MakeFormView();
    Show("<FORM ACTION=\"/s\">"
         "<INPUT><INPUT SIZE=10 VALUE=abc NAME=sized><INPUT VALUE=abc NAME=valued>"
         "<INPUT TYPE=password NAME=pw><INPUT TYPE=CHECKBOX NAME=c><INPUT TYPE=RADIO NAME=r>"
         "<INPUT TYPE=SUBMIT><INPUT TYPE=RESET><INPUT TYPE=BUTTON VALUE=Hi><INPUT TYPE=IMAGE NAME=img>"
         "<INPUT TYPE=FILE NAME=f><INPUT TYPE=weird NAME=w></FORM>");
    struct Case {
        FormControlKind kind;
        // Kind and name together pick the control, as the submit, reset and plain buttons and the
        // first text field all have an empty name. The browse button takes its field's name with
        // "_Browse" added.
        const char* name;
        float width, height;
        // Null for controls whose width does not depend on a label. The IMAGE input has no VALUE
        // and is labelled like a submit button.
        const char* label;  // a push button is at least as wide as its label needs
    } cases[] = {
        {FormControlKind::Text, "", 30 * 6 + 10, 25, nullptr},
        {FormControlKind::Text, "sized", 11 * 6 + 10, 25, nullptr},
        {FormControlKind::Text, "valued", 4 * 6 + 10, 25, nullptr},
        {FormControlKind::Password, "pw", 30 * 6 + 10, 25, nullptr},
        {FormControlKind::CheckBox, "c", 20, 20, nullptr},
        {FormControlKind::Radio, "r", 20, 20, nullptr},
        {FormControlKind::Submit, "", 11 * 6 + 20, 25, "Submit Form"},
        {FormControlKind::Reset, "", 10 * 6 + 20, 25, "Reset Form"},
        {FormControlKind::Button, "", 2 * 6 + 20, 25, "Hi"},
        {FormControlKind::Image, "img", 11 * 6 + 20, 25, "Submit Form"},
        {FormControlKind::FileText, "f", 20 * 6 + 20, 25, nullptr},
        {FormControlKind::FileButton, "f_Browse", 9 * 6 + 20, 25, "Browse..."},
        {FormControlKind::Text, "w", 30 * 6 + 10, 25, nullptr},
    };
    for (const Case& c : cases) {
        FormControl* control = Control(c.kind, c.name);
        ASSERT_NE(control, nullptr) << c.name;
        ASSERT_NE(control->window, nullptr) << c.name;
        FormControlElement* e = ElementOf(view, control);
        ASSERT_NE(e, nullptr) << c.name;
        // The label's need is measured at run time, so the expected width of a button cannot be a
        // plain constant: "Hi" is 2 * 6 + 20 = 32 unless ButtonLabelWidth asks for more.
        float width = c.label ? std::max(c.width, (float)ButtonLabelWidth(view, c.label)) : c.width;
        EXPECT_FLOAT_EQ(e->width, width) << c.name;
        EXPECT_FLOAT_EQ(e->height, c.height) << c.name;
        EXPECT_EQ(control->window->GetParent(), view);
    }
    // Without a VALUE the default label is also stored as the control's value, not just drawn on
    // the button.
    EXPECT_EQ(std::string(Control(FormControlKind::Submit)->value.Text()), "Submit Form");
    EXPECT_EQ(dynamic_cast<wxButton*>(Control(FormControlKind::Reset)->window)->GetLabel(), "Reset Form");
    EXPECT_EQ(Value(Control(FormControlKind::Text, "sized")), "abc");
    // fileField ties the button to the path field it belongs to.
    EXPECT_EQ(Control(FormControlKind::FileButton)->fileField, Control(FormControlKind::FileText));
    // The FILE field's button stands 10 pixels after its path field.
    FormControlElement* path = ElementOf(view, Control(FormControlKind::FileText));
    FormControlElement* browse = ElementOf(view, Control(FormControlKind::FileButton));
    // With a path field 20 * 6 + 20 = 140 wide, the button starts 150 to the right of the field's
    // own x.
    EXPECT_FLOAT_EQ(browse->x, path->x + path->width + 10);
    // The current form's table finds the controls by NAME.
    EXPECT_EQ(view->formControls.Find("f_Browse"), Control(FormControlKind::FileButton));
    // Twelve INPUT tags make thirteen entries, because TYPE=FILE makes both a path field and a
    // button.
    EXPECT_EQ(view->formControls.Count(), 13);
}

TEST_F(FormTags, HiddenFieldsTakeNoRoomAndSelectsFitTheirLongestOption) {
    MakeFormView();
    Show("<FORM><INPUT TYPE=HIDDEN NAME=h VALUE=secret><SELECT NAME=s><OPTION>short"
         "<OPTION VALUE=2 SELECTED>sixteen chars ok</OPTION>\n<OPTION>x</SELECT>after</FORM>");
    FormControl* h = Control(FormControlKind::Hidden, "h");
    ASSERT_NE(h, nullptr);
    // A hidden field has no window to hold its value, so the value is kept in hiddenText.
    EXPECT_EQ(h->window, nullptr);
    EXPECT_EQ(std::string(h->hiddenText.Text()), "secret");
    FormControl* s = Control(FormControlKind::Choice, "s");
    ASSERT_NE(s, nullptr);
    FormControlElement* e = ElementOf(view, s);
    ASSERT_NE(e, nullptr);
    // The longest option, "sixteen chars ok", has 16 characters; four more are added for the
    // choice's own parts, then 5 pixels: 20 * 6 + 5 = 125.
    EXPECT_FLOAT_EQ(e->width, 20 * 6 + 5);
    // Selections count from 0, so the second option is 1.
    EXPECT_EQ(Selection(s), 1);
    ASSERT_EQ(s->optionValues.size(), 3u);
    // An option without a VALUE uses its text as the value. Its text ends at the next OPTION, at
    // /OPTION or at /SELECT, and the line break between two options adds nothing.
    EXPECT_EQ(std::string(s->optionValues[0].Text()), "short");
    EXPECT_EQ(std::string(s->optionValues[1].Text()), "2");
    EXPECT_EQ(std::string(s->optionValues[2].Text()), "x");
    EXPECT_EQ(WxToLatin1(dynamic_cast<wxChoice*>(s->window)->GetString(1)), "sixteen chars ok");
    // The hidden field's element has no size, and the text after the
    // choice starts where the choice ends.
    bool sawHidden = false;
    // sawHidden proves that the width check ran at all; a page without the hidden element would
    // otherwise pass unnoticed.
    for (PageElement* el : LineElements(view)) {
        if (el->IsHiddenControl()) {
            sawHidden = true;
            EXPECT_FLOAT_EQ(el->width, 0);
        }
        auto* t = dynamic_cast<TextElement*>(el);
        if (t && std::string(t->text.Text()) == "after") {
            EXPECT_FLOAT_EQ(t->x, e->x + e->width);
        }
    }
    EXPECT_TRUE(sawHidden);
    // A select's window matches its element.
    EXPECT_EQ(s->window->GetSize().GetWidth(), (int)e->width);
}

// The first page has a control before the form and an unclosed TEXTAREA after it. Neither may
// become a control, and the page must still be parsed to its end.
TEST_F(FormTags, TextAreasTakeTheirTextAndFormTagsOutsideAFormStayText) {
    MakeFormView();
    Show("<INPUT NAME=out><FORM><TEXTAREA NAME=ta ROWS=3 COLS=10>two\nlines</TEXTAREA></FORM><TEXTAREA>");
    EXPECT_EQ(Control(FormControlKind::Text, "out"), nullptr);
    FormControl* ta = Control(FormControlKind::TextArea, "ta");
    ASSERT_NE(ta, nullptr);
    // A line break inside the TEXTAREA arrives as a space.
    EXPECT_EQ(Value(ta), "two lines");
    FormControlElement* e = ElementOf(view, ta);
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->width, 10 * 6 + 5);
    // Each of the three rows takes 15 + 5 pixels, which makes 60.
    EXPECT_FLOAT_EQ(e->height, (15 + 5) * 3);
    EXPECT_EQ(submit->pageControls.size(), 1u);
    // References in the collected text stand for their characters.
    Show("<FORM><TEXTAREA NAME=ta>fish &amp; chips &lt;3</TEXTAREA><SELECT NAME=s><OPTION>Caf&eacute; au lait"
         "</SELECT></FORM>");
    EXPECT_EQ(Value(Control(FormControlKind::TextArea, "ta")), "fish & chips <3");
    // The text is Latin-1, so the reference becomes the single byte E9. at() throws on an empty
    // list, which fails the test instead of reading past the end.
    EXPECT_EQ(std::string(Control(FormControlKind::Choice, "s")->optionValues.at(0).Text()), "Caf\xe9 au lait");
}

TEST_F(FormTags, RadioButtonsGroupByNameWithinTheirForm) {
    MakeFormView();
    Show("<FORM><INPUT TYPE=RADIO NAME=a VALUE=1 CHECKED><INPUT TYPE=RADIO NAME=a VALUE=2 CHECKED>"
         "<INPUT TYPE=RADIO NAME=b VALUE=1 CHECKED><INPUT NAME=t><INPUT TYPE=RADIO NAME=a VALUE=3></FORM>"
         "<FORM><INPUT TYPE=RADIO NAME=a VALUE=9 CHECKED></FORM>");
    // The last argument counts the matches in page order across both forms. Number 3 of "a" is
    // therefore the second form's button, and number 2 is the one after the text field.
    FormControl *a1 = Control(FormControlKind::Radio, "a", 0), *a2 = Control(FormControlKind::Radio, "a", 1),
                *b1 = Control(FormControlKind::Radio, "b"), *a3 = Control(FormControlKind::Radio, "a", 2),
                *other = Control(FormControlKind::Radio, "a", 3);
    // The last CHECKED of a group wins; other names and forms keep theirs.
    EXPECT_FALSE(Checked(a1));
    EXPECT_TRUE(Checked(a2));
    EXPECT_TRUE(Checked(b1));
    EXPECT_FALSE(Checked(a3));
    EXPECT_TRUE(Checked(other));
    // The "b" button and the text field between a2 and a3 do not split the group: this click must
    // clear a2 and leave "b" and the other form alone.
    ClickRadio(a3);
    EXPECT_FALSE(Checked(a1));
    EXPECT_FALSE(Checked(a2));
    EXPECT_TRUE(Checked(a3));
    EXPECT_TRUE(Checked(b1));
    EXPECT_TRUE(Checked(other));
}

TEST_F(FormTags, APrintPassMakesNoControlsAndDrawsTheirOutlines) {
    MakeFormView();
    Show("<FORM><INPUT NAME=a><INPUT TYPE=CHECKBOX NAME=b><SELECT NAME=s><OPTION>one</SELECT></FORM>");
    ASSERT_EQ(submit->pageControls.size(), 3u);
    // Kept only to compare addresses: the print pass must leave the very same window in place, not
    // an equal new one.
    wxWindow* first = submit->pageControls[0]->window;
    size_t windows = view->GetChildren().size();
    FixedMetricSurface printer(800, 600, 24, true);
    // Lays out the same document again on another surface, while the controls made for the screen
    // stay alive.
    view->ParseHtml(&printer);
    EXPECT_EQ(submit->pageControls.size(), 3u);
    EXPECT_EQ(submit->pageControls[0]->window, first);
    EXPECT_EQ(view->GetChildren().size(), windows);
    std::vector<DrawCall> boxes = printer.CallsOf(DrawCallKind::Rectangle);
    ASSERT_EQ(boxes.size(), 3u);
    // x2 and y2 are checked against the control's width and height: 30 * 6 + 10 = 190 by 25 for
    // the text field.
    EXPECT_FLOAT_EQ(boxes[0].x2, 190);
    EXPECT_FLOAT_EQ(boxes[0].y2, 25);
    EXPECT_FLOAT_EQ(boxes[1].x2, 20);
    // "one" has 3 characters, so the choice is 7 * 6 + 5 = 47 wide.
    EXPECT_FLOAT_EQ(boxes[2].x2, (3 + 4) * 6 + 5);
}

TEST_F(FormTags, ANewPageDestroysTheControls) {
    MakeFormView();
    Show("<FORM><INPUT NAME=a><INPUT TYPE=SUBMIT></FORM>");
    ASSERT_EQ(submit->pageControls.size(), 2u);
    // A weak reference turns null when its window is destroyed, so it can be asked afterwards; a
    // plain pointer would dangle.
    wxWeakRef<wxWindow> field(submit->pageControls[0]->window);
    Show("<P>no form");
    EXPECT_TRUE(submit->pageControls.empty());
    EXPECT_EQ(field.get(), nullptr);
    // The name table has to be emptied along with the controls, or a lookup could return one that
    // is gone.
    EXPECT_EQ(view->formControls.Count(), 0);
}

TEST_F(FormTags, AFormStandsOnLinesOfItsOwn) {
    MakeFormView();
    // A CGI's answer: a form, then a link on the line after it, then forms
    // in a row with words before the next.
    Show("<H1>Result</H1><FORM ACTION=/x METHOD=POST><INPUT NAME=a><INPUT TYPE=SUBMIT VALUE=Send></FORM>"
         "<A HREF=again.html>again</A> after the first"
         "<FORM ACTION=/y><INPUT NAME=b VALUE=second><INPUT TYPE=SUBMIT NAME=s2></FORM>"
         "<FORM ACTION=/z><INPUT NAME=c VALUE=third><INPUT TYPE=SUBMIT NAME=s3></FORM>words<P>end");
    // boxes and what grow together, so one index serves both and a failure can name the two
    // elements that overlap.
    std::vector<wxRect> boxes;  // where each control and each text is drawn
    std::vector<std::string> what;
    for (PageElement* e : LineElements(view)) {
        if (auto* f = dynamic_cast<FormControlElement*>(e)) {
            boxes.push_back(wxRect((int)f->x, (int)f->y, (int)f->width, (int)f->height));
            what.push_back("control");
        } else if (auto* t = dynamic_cast<TextElement*>(e)) {
            boxes.push_back(wxRect((int)t->x, (int)t->y, (int)t->width, (int)t->height));
            what.push_back(std::string("text ") + t->text.Text());
        }
    }
    // Six controls and at least four texts. Without this bound a page that lost its elements would
    // pass the overlap check.
    ASSERT_GE(boxes.size(), 10u);
    // Compares each pair once. Rectangles that merely touch do not intersect, so neighbours on a
    // line are fine.
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(boxes[i].Intersects(boxes[j])) << what[i] << " over " << what[j];
    // The controls' windows stand where their elements are.
    for (const char* name : {"a", "b", "c"}) {
        FormControl* c = Control(FormControlKind::Text, name);
        ASSERT_NE(c, nullptr);
        FormControlElement* e = ElementOf(view, c);
        ASSERT_NE(e, nullptr);
        // GetPosition is relative to the parent, which is the view, so it can be compared with the
        // element's y.
        EXPECT_EQ(c->window->GetPosition().y, (int)e->y) << name;
    }
}
