// The windows of form controls: made by the form tag handler, shown and
// hidden by the paint handler, destroyed when the page goes.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <vector>

#include "engine/forms/FormControl.h"
#include "engine/forms/FormWindows.h"
#include "engine/view/wxHtml.h"
#include "platform/wx/FontMapping.h"
#include "platform/wx/Latin1.h"

// A radio button is checked, or its hidden partner is.
void SetRadio(FormControl* control, bool checked) {
    auto* radio = dynamic_cast<wxRadioButton*>(checked ? control->window : control->offWindow);
    if (radio) radio->SetValue(true);
}

namespace {

// Event handlers of form controls that are running (a file selector keeps
// one running while its dialog is open).
int handlerDepth = 0;

// Windows of a page that went while a control's handler ran. Weak: a window
// also goes with its view.
std::vector<wxWeakRef<wxWindow>>& Retired() {
    static std::vector<wxWeakRef<wxWindow>> windows;
    return windows;
}

void DestroyRetired() {
    std::vector<wxWeakRef<wxWindow>> windows;
    windows.swap(Retired());
    for (wxWeakRef<wxWindow>& w : windows) delete w.get();
}

// Runs a control's callback; the page's windows stay until the outermost
// callback has returned.
template <class F>
void AsHandler(F run) {
    ++handlerDepth;
    run();
    if (--handlerDepth == 0) DestroyRetired();
}

// The control behind an event, when its page is still the view's.
class ControlRef {
public:
    ControlRef(wxHtml* view, FormControl* control)
        : view(view), generation(view->formGeneration), control(control) {}
    FormControl* Get(wxHtml** v) const {
        wxHtml* alive = view.get();
        if (!alive || alive->formGeneration != generation) return nullptr;
        *v = alive;
        return control;
    }

private:
    wxWeakRef<wxHtml> view;
    int generation;
    FormControl* control;
};

// Controls are made hidden: the drawing of their element places and shows
// those in sight. A toolkit container that gets thousands of visible
// children at once spends its time restyling them.
template <class W>
W* Hidden() {
    W* window = new W;
    window->Hide();
    return window;
}

wxPoint At(ControlBox box) { return wxPoint(box.x, box.y); }
wxSize Size(ControlBox box) { return wxSize(box.width, box.height); }

void Unchecked(wxHtml* view, FormControl* control, bool initial) {
    for (auto& other : view->pageControls) {
        FormControl* o = other.get();
        if (o == control || o->kind != FormControlKind::Radio || o->form != control->form || !(o->name == control->name))
            continue;
        if (initial) o->initialChecked = 0;
        SetRadio(o, false);
    }
}

}  // namespace

FormControl* ImplicitSubmitter(wxHtml* view, FormControl* field) {
    FormControl* onlyField = nullptr;
    int fields = 0;
    for (auto& other : view->pageControls) {
        FormControl* o = other.get();
        if (o->form != field->form) continue;
        if (o->kind == FormControlKind::Submit || o->kind == FormControlKind::Image) {
            auto* button = dynamic_cast<wxButton*>(o->window);
            return button && button->IsEnabled() ? o : nullptr;
        }
        if (o->kind == FormControlKind::Text || o->kind == FormControlKind::Password) {
            ++fields;
            onlyField = o;
        }
    }
    // Without a submit button only a form of one line to fill goes.
    return fields == 1 ? onlyField : nullptr;
}

wxWindow* MakeTextField(wxHtml* view, FormControl* control, ControlBox box, bool password, bool readOnly,
                        const RefString& text) {
    bool entersForm =
        !readOnly && (control->kind == FormControlKind::Text || control->kind == FormControlKind::Password);
    long style = (password ? wxTE_PASSWORD : 0) | (readOnly ? wxTE_READONLY : 0) | (entersForm ? wxTE_PROCESS_ENTER : 0);
    auto* field = Hidden<wxTextCtrl>();
    field->Create(view, wxID_ANY, Latin1ToWx(text.Text()), At(box), Size(box), style, wxDefaultValidator, "text");
    control->window = field;
    if (entersForm) {
        // A user who types a search word and presses Enter expects the form
        // to go, as its first submit button would send it.
        ControlRef ref(view, control);
        field->Bind(wxEVT_TEXT_ENTER, [ref](wxCommandEvent&) {
            wxHtml* v = nullptr;
            FormControl* c = ref.Get(&v);
            if (!c) return;
            if (FormControl* by = ImplicitSubmitter(v, c)) AsHandler([&] { SubmitForm(v, by); });
        });
    }
    return field;
}

wxWindow* MakeTextArea(wxHtml* view, FormControl* control, ControlBox box, bool readOnly, bool wrap) {
    long style = wxTE_MULTILINE | wxVSCROLL;
    if (readOnly) style |= wxTE_READONLY | wxTE_WORDWRAP;
    else style |= wrap ? wxTE_WORDWRAP : (wxHSCROLL | wxTE_DONTWRAP);
    auto* area = Hidden<wxTextCtrl>();
    area->Create(view, wxID_ANY, "", At(box), Size(box), style, wxDefaultValidator, "multitext");
    area->SetFont(FindOrCreateFont(FontDesc(view->baseFontSize, kFontModern, view->fontStyle, view->fontWeight)));
    control->window = area;
    return area;
}

wxWindow* MakePushButton(wxHtml* view, FormControl* control, ControlBox box, const RefString& label, bool enabled) {
    auto* button = Hidden<wxButton>();
    button->Create(view, wxID_ANY, Latin1ToWx(label.Text()), At(box), Size(box), 0, wxDefaultValidator, "button");
    button->Enable(enabled);
    control->window = button;
    ControlRef ref(view, control);
    if (control->kind == FormControlKind::Image) {
        button->Bind(wxEVT_LEFT_DOWN, [ref](wxMouseEvent& e) {
            e.Skip();
            wxHtml* v = nullptr;
            if (FormControl* c = ref.Get(&v)) {
                c->clickX = e.GetX();
                c->clickY = e.GetY();
            }
        });
    }
    button->Bind(wxEVT_BUTTON, [ref](wxCommandEvent&) {
        wxHtml* v = nullptr;
        FormControl* c = ref.Get(&v);
        if (!c) return;
        AsHandler([&] {
            switch (c->kind) {
                case FormControlKind::Submit:
                case FormControlKind::Image: SubmitForm(v, c); break;
                case FormControlKind::Reset: ResetForm(v, c); break;
                case FormControlKind::FileButton: BrowseFile(v, c); break;
                default: IgnoreButton(v, c); break;
            }
        });
    });
    return button;
}

wxWindow* MakeCheckOrRadio(wxHtml* view, FormControl* control, ControlBox box, bool checked, bool enabled) {
    wxWindow* window;
    if (control->kind == FormControlKind::Radio) {
        // Grouped by NAME within the form, not by the order the toolkit
        // sees: each button is a group of its own with a hidden partner
        // that holds the unchecked state.
        auto* radio = Hidden<wxRadioButton>();
        radio->Create(view, wxID_ANY, "", At(box), Size(box), wxRB_GROUP, wxDefaultValidator, "radioButton");
        auto* off = Hidden<wxRadioButton>();
        off->Create(view, wxID_ANY, "", At(box), Size(box), 0, wxDefaultValidator, "radioButton");
        control->offWindow = off;
        control->window = radio;
        SetRadio(control, checked);
        ControlRef ref(view, control);
        radio->Bind(wxEVT_RADIOBUTTON, [ref](wxCommandEvent&) {
            wxHtml* v = nullptr;
            if (FormControl* c = ref.Get(&v)) AsHandler([&] { Unchecked(v, c, false); });
        });
        window = radio;
    } else {
        auto* check = Hidden<wxCheckBox>();
        check->Create(view, wxID_ANY, "", At(box), Size(box), 0, wxDefaultValidator, "check");
        check->SetValue(checked);
        window = check;
    }
    window->Enable(enabled);
    control->window = window;
    return window;
}

wxWindow* MakeChoice(wxHtml* view, FormControl* control, ControlBox box) {
    auto* choice = Hidden<wxChoice>();
    choice->Create(view, wxID_ANY, At(box), Size(box), 0, nullptr, 0, wxDefaultValidator, "choice");
    control->window = choice;
    return choice;
}

void AppendChoiceEntry(FormControl* control, const RefString& text) {
    if (auto* choice = dynamic_cast<wxChoice*>(control->window)) choice->Append(Latin1ToWx(text.Text()));
}

void SelectChoiceEntry(FormControl* control, int index) {
    auto* choice = dynamic_cast<wxChoice*>(control->window);
    if (choice && index >= 0 && index < (int)choice->GetCount()) choice->SetSelection(index);
}

void ResizeControl(FormControl* control, ControlBox box) {
    if (control->window) control->window->SetSize(box.x, box.y, box.width, box.height, wxSIZE_AUTO);
}

void SetControlText(FormControl* control, const RefString& text) {
    if (auto* field = dynamic_cast<wxTextCtrl*>(control->window)) field->ChangeValue(Latin1ToWx(text.Text()));
}

void CheckRadio(wxHtml* view, FormControl* control) { Unchecked(view, control, true); }

// ---------------------------------------------------------------- the view's operations

void wxHtml::ShowFormControls(int show) {
    for (auto& control : pageControls)
        if (control->window) control->window->Show(show != 0);
}

void wxHtml::DeleteFormControls() {
    for (auto& control : pageControls) {
        for (wxWindow* window : {control->window, control->offWindow}) {
            if (!window) continue;
            if (handlerDepth > 0) {
                window->Hide();
                Retired().emplace_back(window);
            } else {
                delete window;
            }
        }
        control->window = control->offWindow = nullptr;
    }
    formControls.Clear();
    pageControls.clear();
    forms.clear();
    formParse = FormParseState();
    ++formGeneration;
}
