// Submitting, resetting and choosing files: what a press of each button
// loads, and that the page it replaces takes its controls away safely.
#include "engine/forms/FormSubmit.h"
#include "tests/engine/FormFixture.h"
#include "tests/engine/FormPages.h"
#include "tests/support/TestSupport.h"

#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/weakref.h>


// Shows form pages in a view that records its requests, presses their controls and compares the
// recorded text. A press runs the control's handler at once, but a load it asks for waits for
// Settle, so the order is MakeFormView, Show, fill in, Press, Settle, then read submit->loads. An
// entry there holds the method and URL, with the query behind a ? for GET and after a blank for
// POST. Controls belong to the page, so they are looked up after the Show that made them.
class FormSubmit : public FormFixture {
protected:
    // Needs a shown page with the fields t and f. The file field gets the path of a file written
    // here; what a form submits for such a field is the file's content, not its path.
    void FillIn() {
        Type(Control(FormControlKind::Text, "t"), kTypedText);
        Type(Control(FormControlKind::FileText, "f"), Page("upload.txt", kUploadContent));
    }
};

TEST_F(FormSubmit, GetSendsTheQueryOfEveryKindAfterTheAction) {
    MakeFormView();
    Show(EveryKindForm("http://127.0.0.1:1/s", "GET"));
    FillIn();
    Press(Control(FormControlKind::Submit, "go"));
    // The load waits until the button's handler has returned.
    EXPECT_TRUE(submit->loads.empty());
    Settle();
    ASSERT_EQ(submit->loads.size(), 1u);
    EXPECT_EQ(submit->loads[0], std::string("GET http://127.0.0.1:1/s?") + kGoQuery);
    // fetches notes protocol, host and path without the port, while loads keeps the whole URL. The
    // status ends at Done even though this fetch fails.
    ASSERT_EQ(submit->fetches.size(), 1u);
    EXPECT_EQ(submit->fetches[0], std::string("http 127.0.0.1/s?") + kGoQuery);
    EXPECT_EQ(submit->LastStatus(), "Done");
    // The fetch failed: the form is still there and sends the same again.
    ASSERT_NE(Control(FormControlKind::Submit, "go"), nullptr);
    Press(Control(FormControlKind::Submit, "go"));
    Settle();
    ASSERT_EQ(submit->loads.size(), 2u);
    EXPECT_EQ(submit->loads[1], submit->loads[0]);
}

TEST_F(FormSubmit, PostSendsTheQueryAsTheBody) {
    MakeFormView();
    // The method is written in lower case here and must still be taken as POST.
    Show(EveryKindForm("http://127.0.0.1:1/post", "post"));
    FillIn();
    Press(Control(FormControlKind::Submit, "go"));
    Settle();
    ASSERT_EQ(submit->loads.size(), 1u);
    EXPECT_EQ(submit->loads[0], std::string("POST http://127.0.0.1:1/post ") + kGoQuery);
    // The body is gone from postData once the load is over, so it cannot go out again with a later
    // one.
    EXPECT_TRUE(submit->postData.IsEmpty());
    // An unknown method loads nothing.
    Show("<FORM ACTION=/x METHOD=PUT><INPUT TYPE=SUBMIT></FORM>");
    Press(Control(FormControlKind::Submit));
    Settle();
    // Still the single load of the POST above.
    EXPECT_EQ(submit->loads.size(), 1u);
}

TEST_F(FormSubmit, ASubmitImageSendsWhereItWasPressed) {
    MakeFormView();
    Show(EveryKindForm("http://127.0.0.1:1/s", "GET"));
    FillIn();
    FormControl* img = Control(FormControlKind::Image, "img");
    ASSERT_NE(img, nullptr);
    // Press is given only the control and no point, so the position has to reach the window first,
    // in a left-down event of its own.
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(wxPoint(7, 9));
    down.SetEventObject(img->window);
    img->window->ProcessWindowEvent(down);
    Press(img);
    Settle();
    ASSERT_EQ(submit->loads.size(), 1u);
    EXPECT_EQ(submit->loads[0], std::string("GET http://127.0.0.1:1/s?") + kImageQuery);
}

TEST_F(FormSubmit, ResetRestoresTheInitialValues) {
    MakeFormView();
    Show(EveryKindForm("http://127.0.0.1:1/s", "GET"));
    FillIn();
    Type(Control(FormControlKind::TextArea, "ta"), "changed");
    Type(Control(FormControlKind::Password, "pw"), "other");
    // Both boxes are named c and told apart by index. Each is set to the opposite of its initial
    // state, so that both directions of the reset are checked.
    dynamic_cast<wxCheckBox*>(Control(FormControlKind::CheckBox, "c", 0)->window)->SetValue(false);
    dynamic_cast<wxCheckBox*>(Control(FormControlKind::CheckBox, "c", 1)->window)->SetValue(true);
    ClickRadio(Control(FormControlKind::Radio, "r", 1));
    dynamic_cast<wxChoice*>(Control(FormControlKind::Choice, "sel")->window)->SetSelection(0);
    // The second radio button must have cleared the first, or the check after the reset would hold
    // without the reset doing anything.
    EXPECT_FALSE(Checked(Control(FormControlKind::Radio, "r", 0)));
    // Reset works inside the button's handler, so the values can be read at once, without Settle.
    Press(Control(FormControlKind::Reset));
    EXPECT_EQ(Value(Control(FormControlKind::Text, "t")), "a b&c=d");
    EXPECT_EQ(Value(Control(FormControlKind::Password, "pw")), "s%+?#");
    EXPECT_EQ(Value(Control(FormControlKind::TextArea, "ta")), "line one");
    EXPECT_EQ(Value(Control(FormControlKind::FileText, "f")), "");
    EXPECT_TRUE(Checked(Control(FormControlKind::CheckBox, "c", 0)));
    EXPECT_FALSE(Checked(Control(FormControlKind::CheckBox, "c", 1)));
    EXPECT_TRUE(Checked(Control(FormControlKind::Radio, "r", 0)));
    EXPECT_FALSE(Checked(Control(FormControlKind::Radio, "r", 1)));
    EXPECT_EQ(Selection(Control(FormControlKind::Choice, "sel")), 1);
    EXPECT_TRUE(submit->loads.empty());
}

TEST_F(FormSubmit, EachFormSubmitsItsOwnControlsToItsOwnAction) {
    MakeFormView();
    Show("<FORM ACTION=\"http://127.0.0.1:1/first\"><INPUT NAME=a VALUE=1><INPUT TYPE=SUBMIT NAME=s1></FORM>"
         "<FORM ACTION=\"http://127.0.0.1:1/second\" METHOD=POST><INPUT NAME=b VALUE=2>"
         "<INPUT TYPE=SUBMIT NAME=s2></FORM>");
    // Nothing is fetched from this address, so the page stays and the second form can still be
    // pressed. Neither submit button has a VALUE, so both send the default label, Submit Form.
    Press(Control(FormControlKind::Submit, "s1"));
    Settle();
    Press(Control(FormControlKind::Submit, "s2"));
    Settle();
    ASSERT_EQ(submit->loads.size(), 2u);
    EXPECT_EQ(submit->loads[0], "GET http://127.0.0.1:1/first?a=1&s1=Submit+Form");
    EXPECT_EQ(submit->loads[1], "POST http://127.0.0.1:1/second b=2&s2=Submit+Form");
}

TEST_F(FormSubmit, AFileFieldIsFilledFromTheChooserAndNotByThePage) {
    MakeFormView();
    std::string secret = Page("secret.txt", "not for the page");
    Show("<FORM ACTION=\"http://127.0.0.1:1/u\"><INPUT TYPE=FILE NAME=f VALUE=\"" + secret +
         "\"><INPUT TYPE=SUBMIT NAME=s></FORM>");
    // The VALUE names a file that exists, yet the field stays empty: a page cannot choose which
    // file is sent.
    EXPECT_EQ(Value(Control(FormControlKind::FileText, "f")), "");
    std::string chosen = Page("chosen.txt", "chosen bytes");
    // The chooser is a replaceable function that returns a path. The former one is kept and put
    // back below, because these lambdas must not outlive the test's local variables.
    FileChooser old = SetFileChooser([&] { return chosen; });
    Press(Control(FormControlKind::FileButton, "f_Browse"));
    EXPECT_EQ(Value(Control(FormControlKind::FileText, "f")), chosen);
    // An empty path means that nothing was chosen, and the field keeps the path it had.
    SetFileChooser([] { return std::string(); });
    Press(Control(FormControlKind::FileButton, "f_Browse"));
    EXPECT_EQ(Value(Control(FormControlKind::FileText, "f")), chosen);
    SetFileChooser(old);
    Press(Control(FormControlKind::Submit, "s"));
    Settle();
    ASSERT_EQ(submit->loads.size(), 1u);
    EXPECT_EQ(submit->loads[0], "GET http://127.0.0.1:1/u?f=chosen+bytes&s=Submit+Form");
}

TEST_F(FormSubmit, ControlsGoSafelyWhenTheirOwnPressReplacesThePage) {
    MakeFormView();
    std::string result = Page("result.html", "<P>thanks");
    Show("<FORM ACTION=\"" + URL(result) + "\" METHOD=POST><INPUT NAME=a VALUE=1><INPUT TYPE=SUBMIT NAME=s>"
         "<INPUT TYPE=FILE NAME=f></FORM>");
    // A weak reference turns null when its window is destroyed, so the window's lifetime can be
    // checked without touching freed memory.
    wxWeakRef<wxWindow> button(Control(FormControlKind::Submit, "s")->window);
    Press(Control(FormControlKind::Submit, "s"));
    // The load is still waiting here, so the button whose handler has just run must still exist.
    // It goes when Settle lets the new page in.
    EXPECT_NE(button.get(), nullptr);
    Settle();
    EXPECT_EQ(std::string(submit->documentText), "<P>thanks");
    EXPECT_EQ(button.get(), nullptr);
    EXPECT_TRUE(submit->pageControls.empty());

    // The page changes while the Browse button's handler still runs (its
    // dialog lets the event loop run): the button lives until it returns.
    Show("<FORM ACTION=/x><INPUT TYPE=FILE NAME=f></FORM>");
    FormControl* browse = Control(FormControlKind::FileButton, "f_Browse");
    wxWeakRef<wxWindow> browseWindow(browse->window);
    bool aliveInside = false;
    // The chooser runs inside the Browse handler and replaces the page from there. The old button
    // must be hidden at once but not yet destroyed, and the path returned afterwards belongs to a
    // field that is no longer on the page.
    FileChooser old = SetFileChooser([&] {
        submit->SetPage(const_cast<char*>("<P>elsewhere"), 1);
        aliveInside = browseWindow.get() != nullptr && !browseWindow->IsShown();
        return std::string("/tmp/whatever");
    });
    Press(browse);
    SetFileChooser(old);
    EXPECT_TRUE(aliveInside);
    EXPECT_EQ(browseWindow.get(), nullptr);
    EXPECT_EQ(std::string(submit->documentText), "<P>elsewhere");
}

namespace {
// Returns void because the ASSERT macros need it; a failed one ends this helper only, and the
// caller goes on.
void PressEnter(FormControl* c) {
    ASSERT_NE(c, nullptr);
    auto* field = dynamic_cast<wxTextCtrl*>(c->window);
    ASSERT_NE(field, nullptr);
    // Without this style the toolkit keeps Enter to itself.
    ASSERT_TRUE(field->HasFlag(wxTE_PROCESS_ENTER));
    // The event is built by hand and given straight to the field, so this works without keyboard
    // focus or a window on the screen.
    wxCommandEvent e(wxEVT_TEXT_ENTER, field->GetId());
    e.SetEventObject(field);
    field->ProcessWindowEvent(e);
}
}  // namespace

// Enter must send what a press of the form's first submit button would send, that button's pair
// included. Pairs follow the table's bucket order rather than the page: go comes before q because
// (103 + 111) % 13 = 6 and 113 % 13 = 9, although the field is written first.
TEST_F(FormSubmit, EnterInALineFieldSubmitsAsTheFirstSubmitButton) {
    const char* action = "http://127.0.0.1:1/s";
    struct Case {
        const char* form;  // inside <FORM ACTION=action>
        const char* field;
        const char* loads;  // "" for none
    } cases[] = {
        {"<INPUT NAME=q VALUE=\"a b\"><INPUT TYPE=SUBMIT NAME=go VALUE=Find><INPUT TYPE=SUBMIT NAME=no>", "q",
         "GET http://127.0.0.1:1/s?go=Find&q=a+b"},
        {"<INPUT TYPE=PASSWORD NAME=p VALUE=x><INPUT TYPE=SUBMIT NAME=go>", "p",
         "GET http://127.0.0.1:1/s?go=Submit+Form&p=x"},
        // No button: a form with one line to fill goes without a button's pair.
        {"<INPUT NAME=q VALUE=w>", "q", "GET http://127.0.0.1:1/s?q=w"},
        // No button and two lines to fill: Enter is no answer yet.
        {"<INPUT NAME=q VALUE=w><INPUT NAME=r VALUE=v>", "q", ""},
        // The first submit button is disabled: nothing goes.
        {"<INPUT NAME=q VALUE=w><INPUT TYPE=SUBMIT NAME=go DISABLED><INPUT TYPE=SUBMIT NAME=b>", "q", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.form);
        // Every row gets a new view, so loads starts empty. The view goes with its frame, so the
        // pointers to it are cleared as well before MakeFormView sets them again.
        delete frame;
        frame = nullptr;
        submit = nullptr;
        view = nullptr;
        MakeFormView();
        Show(std::string("<FORM ACTION=\"") + action + "\">" + k.form + "</FORM>");
        FormControl* field = Control(FormControlKind::Text, k.field);
        // Control looks for one kind only, and the row with p has a password field instead of a
        // text field.
        if (!field) field = Control(FormControlKind::Password, k.field);
        PressEnter(field);
        Settle();
        if (*k.loads) {
            ASSERT_EQ(submit->loads.size(), 1u);
            EXPECT_EQ(submit->loads[0], k.loads);
        } else {
            EXPECT_TRUE(submit->loads.empty());
        }
    }
    // Enter in one form sends that form alone.
    Show("<FORM ACTION=\"http://127.0.0.1:1/a\"><INPUT NAME=x VALUE=1><INPUT TYPE=SUBMIT NAME=s1></FORM>"
         "<FORM ACTION=\"http://127.0.0.1:1/b\"><INPUT NAME=y VALUE=2><INPUT TYPE=SUBMIT NAME=s2></FORM>");
    // Only the load caused by the next Enter may be counted below.
    submit->loads.clear();
    PressEnter(Control(FormControlKind::Text, "y"));
    Settle();
    ASSERT_EQ(submit->loads.size(), 1u);
    EXPECT_EQ(submit->loads[0], "GET http://127.0.0.1:1/b?y=2&s2=Submit+Form");
}

TEST_F(FormSubmit, EnterTypedOnTheKeyboardInASearchFieldSubmits) {
    // Held for the whole test, because real key presses go to whichever window has the focus on a
    // display that others use too.
    testsupport::SharedDisplayLock display;
    MakeFormView();
    Show("<FORM ACTION=\"http://127.0.0.1:1/search\"><INPUT NAME=q><INPUT TYPE=SUBMIT VALUE=Go></FORM>");
    FormControl* q = Control(FormControlKind::Text, "q");
    ASSERT_NE(q, nullptr);
    Type(q, "word");
    frame->Show();
    q->window->Show();
    // Another window on the shared display may take the keyboard for a
    // moment: the key goes again until the form has gone.
    for (int tries = 0; tries < 10 && submit->loads.empty(); ++tries) {
        // The simulated key reaches only the focused window, so raising, focusing and handling the
        // resulting events must come before it. The loop ends with the first recorded load, or
        // after ten tries.
        frame->Raise();
        q->window->SetFocus();
        testsupport::FlushEvents();
        wxUIActionSimulator().Char(WXK_RETURN);
        testsupport::PollUntil([&] { return !submit->loads.empty(); }, 2000);
    }
    Settle();
    ASSERT_EQ(submit->loads.size(), 1u);
    // The submit button has a VALUE but no NAME, so its pair has an empty name and comes first,
    // from bucket 0.
    EXPECT_EQ(submit->loads[0], "GET http://127.0.0.1:1/search?=Go&q=word");
}
