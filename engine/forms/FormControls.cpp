// The windows of form controls: made by the form tag handler, shown and
// hidden by the paint handler, destroyed when the page goes.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/odcombo.h>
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
    control->checked = checked ? 1 : 0;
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
// them. A toolkit container that gets many visible children at once spends
// its time restyling them.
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
            return ControlEnabled(o) ? o : nullptr;
        }
        if (o->kind == FormControlKind::Text || o->kind == FormControlKind::Password) {
            ++fields;
            onlyField = o;
        }
    }
    // Without a submit button only a form of one line to fill goes.
    return fields == 1 ? onlyField : nullptr;
}

namespace {

wxWindow* MakeTextField(wxHtml* view, FormControl* control, ControlBox box) {
    bool password = control->kind == FormControlKind::Password, readOnly = control->readOnly != 0;
    bool entersForm =
        !readOnly && (control->kind == FormControlKind::Text || control->kind == FormControlKind::Password);
    long style = (password ? wxTE_PASSWORD : 0) | (readOnly ? wxTE_READONLY : 0) | (entersForm ? wxTE_PROCESS_ENTER : 0);
    wxString text = control->kind == FormControlKind::FileText ? FileNameToWx(control->text.Text())
                                                               : Latin1ToWx(control->text.Text());
    auto* field = Hidden<wxTextCtrl>();
    field->Create(view, wxID_ANY, text, At(box), Size(box), style, wxDefaultValidator, "text");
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

wxWindow* MakeTextArea(wxHtml* view, FormControl* control, ControlBox box) {
    long style = wxTE_MULTILINE | wxVSCROLL;
    if (control->readOnly) style |= wxTE_READONLY | wxTE_WORDWRAP;
    else style |= control->wrap ? wxTE_WORDWRAP : (wxHSCROLL | wxTE_DONTWRAP);
    auto* area = Hidden<wxTextCtrl>();
    area->Create(view, wxID_ANY, "", At(box), Size(box), style, wxDefaultValidator, "multitext");
    area->SetFont(FindOrCreateFont(FontDesc(view->baseFontSize, kFontModern, view->fontStyle, view->fontWeight)));
    area->ChangeValue(Latin1ToWx(control->text.Text()));
    control->window = area;
    return area;
}

wxWindow* MakePushButton(wxHtml* view, FormControl* control, ControlBox box) {
    auto* button = Hidden<wxButton>();
    button->Create(view, wxID_ANY, Latin1ToWx(control->label.Text()), At(box), Size(box), 0, wxDefaultValidator,
                   "button");
    button->Enable(control->enabled != 0);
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

wxWindow* MakeCheckOrRadio(wxHtml* view, FormControl* control, ControlBox box) {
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
        SetRadio(control, control->checked != 0);
        ControlRef ref(view, control);
        radio->Bind(wxEVT_RADIOBUTTON, [ref](wxCommandEvent&) {
            wxHtml* v = nullptr;
            if (FormControl* c = ref.Get(&v)) AsHandler([&] { Unchecked(v, c, false); });
        });
        window = radio;
    } else {
        auto* check = Hidden<wxCheckBox>();
        check->Create(view, wxID_ANY, "", At(box), Size(box), 0, wxDefaultValidator, "check");
        check->SetValue(control->checked != 0);
        window = check;
    }
    window->Enable(control->enabled != 0);
    control->window = window;
    return window;
}

// The toolkit's own drop-down list inserts each entry in time that grows
// with the entries it has: a long list goes in a drawn one, which takes its
// entries at once.
constexpr size_t kNativeChoiceEntries = 200;

wxWindow* MakeChoice(wxHtml* view, FormControl* control, ControlBox box) {
    wxArrayString entries;
    entries.reserve(control->optionTexts.size());
    for (const RefString& text : control->optionTexts) entries.Add(Latin1ToWx(text.Text()));
    wxItemContainer* items;
    wxWindow* window;
    if (entries.size() <= kNativeChoiceEntries) {
        auto* choice = Hidden<wxChoice>();
        choice->Create(view, wxID_ANY, At(box), Size(box), entries, 0, wxDefaultValidator, "choice");
        items = choice;
        window = choice;
    } else {
        auto* list = Hidden<wxOwnerDrawnComboBox>();
        list->Create(view, wxID_ANY, "", At(box), Size(box), entries, wxCB_READONLY, wxDefaultValidator, "choice");
        items = list;
        window = list;
    }
    if (control->selection >= 0 && control->selection < (int)items->GetCount()) items->SetSelection(control->selection);
    control->window = window;
    return window;
}

wxItemContainer* ItemsOf(const FormControl* control) { return dynamic_cast<wxItemContainer*>(control->window); }

// Later windows go after earlier ones, so that Tab walks the controls in
// the page's order whatever order they came into sight.
void KeepTabOrder(wxHtml* view, FormControl* control) {
    auto& controls = view->pageControls;
    size_t at = 0;
    while (at < controls.size() && controls[at].get() != control) ++at;
    if (at == controls.size()) return;
    bool later = false;
    for (size_t i = at + 1; i < controls.size(); ++i)
        if (controls[i]->window) later = true;
    if (!later) return;  // a new window is the last child already
    for (size_t i = at; i-- > 0;) {
        if (wxWindow* before = controls[i]->window) {
            control->window->MoveAfterInTabOrder(before);
            return;
        }
    }
    for (size_t i = at + 1; i < controls.size(); ++i) {
        if (wxWindow* after = controls[i]->window) {
            control->window->MoveBeforeInTabOrder(after);
            return;
        }
    }
}

}  // namespace

wxWindow* ControlWindow(wxHtml* view, FormControl* control, ControlBox box) {
    if (control->window) return control->window;
    switch (control->kind) {
        case FormControlKind::Hidden: return nullptr;
        case FormControlKind::Text:
        case FormControlKind::Password:
        case FormControlKind::FileText: MakeTextField(view, control, box); break;
        case FormControlKind::TextArea: MakeTextArea(view, control, box); break;
        case FormControlKind::CheckBox:
        case FormControlKind::Radio: MakeCheckOrRadio(view, control, box); break;
        case FormControlKind::Choice: MakeChoice(view, control, box); break;
        default: MakePushButton(view, control, box); break;
    }
    KeepTabOrder(view, control);
    return control->window;
}

void PlaceFormControl(wxHtml* view, FormControl* control, ControlBox box) {
    // A control that has never been in sight needs no window yet.
    if (!control->window && (box.y + box.height < 0 || box.y >= view->clientHeight)) return;
    wxWindow* window = ControlWindow(view, control, box);
    if (!window) return;
    if (control->kind == FormControlKind::Radio) {
        // Squeezed below its own size the toolkit's radio button complains
        // and draws nothing sensible; its box stays centred where the page
        // put it.
        wxSize best = window->GetBestSize();
        int w = std::max(box.width, best.x), h = std::max(box.height, best.y);
        box.y -= (h - box.height) / 2;
        box.width = w;
        box.height = h;
    }
    window->SetSize(box.x, box.y, box.width, box.height, wxSIZE_AUTO);
    window->Show();
}

int ButtonLabelWidth(wxHtml* view, const RefString& label) {
    // The room the toolkit's buttons keep around a label, found once from
    // a button whose label is longer than any button's least width.
    static int padding = -1;
    static wxFont* font = nullptr;
    if (padding < 0) {
        const wxString sample(wxT('X'), 40);
        auto* probe = new wxButton(view, wxID_ANY, sample);
        probe->Hide();
        font = new wxFont(probe->GetFont());
        int w = 0, h = 0;
        probe->GetTextExtent(sample, &w, &h, nullptr, nullptr, font);
        padding = std::max(0, probe->GetBestSize().x - w);
        delete probe;
    }
    int w = 0, h = 0;
    view->GetTextExtent(Latin1ToWx(label.Text()), &w, &h, nullptr, nullptr, font);
    return w + padding;
}

void AppendChoiceEntry(FormControl* control, const RefString& text) {
    control->optionTexts.push_back(text);
    if (wxItemContainer* items = ItemsOf(control)) items->Append(Latin1ToWx(text.Text()));
}

void SelectChoiceEntry(FormControl* control, int index) {
    control->selection = index;
    wxItemContainer* items = ItemsOf(control);
    if (items && index >= 0 && index < (int)items->GetCount()) items->SetSelection(index);
}

int ChoiceSelection(const FormControl* control) {
    if (wxItemContainer* items = ItemsOf(control)) return items->GetSelection();
    return control->selection >= 0 && control->selection < (int)control->optionTexts.size() ? control->selection : -1;
}

void ResizeControl(FormControl* control, ControlBox box) {
    if (control->window) control->window->SetSize(box.x, box.y, box.width, box.height, wxSIZE_AUTO);
}

void SetControlText(FormControl* control, const RefString& text) {
    if (control->kind == FormControlKind::Hidden) control->hiddenText = text;
    control->text = text;
    if (auto* field = dynamic_cast<wxTextCtrl*>(control->window)) {
        field->ChangeValue(control->kind == FormControlKind::FileText ? FileNameToWx(text.Text())
                                                                      : Latin1ToWx(text.Text()));
    }
}

std::string ControlText(const FormControl* control) {
    if (control->kind == FormControlKind::Hidden) return control->hiddenText.Text();
    auto* field = dynamic_cast<wxTextCtrl*>(control->window);
    if (!field) return control->window ? std::string() : std::string(control->text.Text());
    // A path field holds a file name, in the system's file-name encoding.
    return control->kind == FormControlKind::FileText ? WxToFileName(field->GetValue()) : WxToLatin1(field->GetValue());
}

bool ControlChecked(const FormControl* control) {
    if (auto* radio = dynamic_cast<wxRadioButton*>(control->window)) return radio->GetValue();
    if (auto* check = dynamic_cast<wxCheckBox*>(control->window)) return check->GetValue();
    return !control->window && control->checked != 0;
}

void SetChecked(FormControl* control, bool checked) {
    if (control->kind == FormControlKind::Radio) {
        SetRadio(control, checked);
        return;
    }
    control->checked = checked ? 1 : 0;
    if (auto* check = dynamic_cast<wxCheckBox*>(control->window)) check->SetValue(checked);
}

bool ControlEnabled(const FormControl* control) {
    if (control->window) return control->window->IsEnabled();
    return control->enabled != 0;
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
