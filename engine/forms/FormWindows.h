// The toolkit side of form controls: making their windows, the callbacks of
// their buttons, and destroying them only when no control's handler runs.
#pragma once

#include <string>

#include "engine/base/RefString.h"

class wxHtml;
class wxWindow;
struct FormControl;

struct ControlBox {
    int x, y, width, height;  // client pixels of the view
};

wxWindow* MakeTextField(wxHtml* view, FormControl* control, ControlBox box, bool password, bool readOnly,
                        const RefString& text);
wxWindow* MakeTextArea(wxHtml* view, FormControl* control, ControlBox box, bool readOnly, bool wrap);
wxWindow* MakePushButton(wxHtml* view, FormControl* control, ControlBox box, const RefString& label, bool enabled);
wxWindow* MakeCheckOrRadio(wxHtml* view, FormControl* control, ControlBox box, bool checked, bool enabled);
wxWindow* MakeChoice(wxHtml* view, FormControl* control, ControlBox box);
void AppendChoiceEntry(FormControl* control, const RefString& text);
void SelectChoiceEntry(FormControl* control, int index);
void ResizeControl(FormControl* control, ControlBox box);
void SetControlText(FormControl* control, const RefString& text);
// A radio button checked by the page unchecks the earlier ones of its group.
void CheckRadio(wxHtml* view, FormControl* control);
void SetRadio(FormControl* control, bool checked);

// What Enter in a single-line field of a form submits as: the form's first
// submit button (none when that one is disabled); without one, the field
// itself when it is the form's only field to type in; else null.
FormControl* ImplicitSubmitter(wxHtml* view, FormControl* field);

// The callbacks of the push buttons.
void SubmitForm(wxHtml* view, FormControl* pressed);
void ResetForm(wxHtml* view, FormControl* pressed);
void IgnoreButton(wxHtml* view, FormControl* pressed);
void BrowseFile(wxHtml* view, FormControl* pressed);

// The query of the view's current form as the pressed button submits it.
std::string FormQueryOf(wxHtml* view, FormControl* pressed);
