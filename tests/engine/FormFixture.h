// Pages with forms in a view on the fixed-metric surface (12 pt: "X" is 6 by
// 15 pixels), with the view's control records at hand.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "engine/forms/FormControl.h"
#include "tests/engine/FormActions.h"
#include "platform/wx/Latin1.h"
#include "tests/engine/LoadFixture.h"

// Records what each load was asked for, then loads as a view does.
class SubmitView : public RecordingView {
public:
    SubmitView(wxWindow* parent, int w, int h) : RecordingView(parent, w, h) {}
    int LoadURL(const RefString& url, int post, int head, int extra) override {
        // The entry is logged before the load runs, so a load that fails is still listed. A POST
        // also carries its body: posting "a=1" to "u" gives "POST u a=1", a plain load gives "GET
        // u".
        loads.push_back(std::string(post ? "POST " : "GET ") + url.Text() + (post ? " " + std::string(postData.Text()) : ""));
        return wxHtml::LoadURL(url, post, head, extra);
    }
    std::vector<std::string> loads;
};

// Keeps one view under two pointers: submit gives access to the load log, and the inherited view
// lets LoadFixture's helpers work on the same object. The frame owns it.
class FormFixture : public LoadFixture {
protected:
    SubmitView* MakeFormView(int w = 800, int h = 600) {
        frame = new wxFrame(nullptr, wxID_ANY, "form", wxPoint(0, 0), wxDefaultSize);
        frame->SetClientSize(w, h);
        submit = new SubmitView(frame, w, h);
        submit->SetSize(0, 0, w, h);
        submit->SetDrawSurface(std::make_unique<FixedMetricSurface>(w, h, 24));
        view = submit;
        return submit;
    }
    // Shows html as SetPage does.
    void Show(const std::string& html) {
        // The first call makes the view at its default size; a test that wants another size calls
        // MakeFormView beforehand.
        if (!submit) MakeFormView();
        submit->SetPage(const_cast<char*>(html.c_str()), 1);
    }
    FormControl* Control(FormControlKind kind, const char* name = nullptr, int n = 0) {
        return formtest::Find(submit, kind, name, n);
    }
    static void Press(FormControl* c) { formtest::Press(c); }
    static void Type(FormControl* c, const std::string& latin1) { formtest::Type(c, latin1); }
    // The control must not be null. The marker text tells a control without a text field from a
    // field that is empty.
    static std::string Value(FormControl* c) {
        auto* field = dynamic_cast<wxTextCtrl*>(c->window);
        return field ? WxToLatin1(field->GetValue()) : std::string("<no field>");
    }
    static bool Checked(FormControl* c) {
        if (auto* r = dynamic_cast<wxRadioButton*>(c->window)) return r->GetValue();
        if (auto* b = dynamic_cast<wxCheckBox*>(c->window)) return b->GetValue();
        return false;
    }
    static void ClickRadio(FormControl* c) {
        auto* r = dynamic_cast<wxRadioButton*>(c->window);
        ASSERT_NE(r, nullptr);
        r->SetValue(true);
        // SetValue changes the button without sending an event, so the click's event is built and
        // dispatched by hand.
        wxCommandEvent e(wxEVT_RADIOBUTTON, r->GetId());
        e.SetEventObject(r);
        e.SetInt(1);
        r->ProcessWindowEvent(e);
    }
    static int Selection(FormControl* c) {
        auto* ch = dynamic_cast<wxChoice*>(c->window);
        // -2 means the control is no choice; a choice with nothing selected gives wxNOT_FOUND,
        // which is -1.
        return ch ? ch->GetSelection() : -2;
    }
    // Lets the deferred submission run.
    void Settle() {
        // A null submit ends the wait at once, as no view is left to ask.
        EXPECT_TRUE(testsupport::PollUntil([&] { return !submit || !submit->HasDeferredOperation(); }))
            << "waited for the deferred submission to run";
        testsupport::FlushEvents();
    }
    void TearDown() override {
        // Cleared first, because the base deletes the frame and the view with it.
        submit = nullptr;
        LoadFixture::TearDown();
    }

    SubmitView* submit = nullptr;
};
