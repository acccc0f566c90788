// The toolkit side of form controls: making their windows, the callbacks of
// their buttons, and destroying them only when no control's handler runs.
#pragma once

#include <string>

#include "base/RefString.h"

class wxHtml;
class wxWindow;
struct FormControl;

struct ControlBox {
    int x, y, width, height;  // client pixels of the view
};

// The control's window, made from the control's state the first time it is
// asked for (a hidden field never has one), then placed at box.
wxWindow* ControlWindow(wxHtml* view, FormControl* control, ControlBox box);
// Moves the control's window to box and shows it; a control that has never
// been in sight of the view gets no window yet.
void PlaceFormControl(wxHtml* view, FormControl* control, ControlBox box);
// The width a push button needs to show its whole label, in pixels.
int ButtonLabelWidth(wxHtml* view, const RefString& label);

// The state of a control, from its window when it has one.
void AppendChoiceEntry(FormControl* control, const RefString& text);
void SelectChoiceEntry(FormControl* control, int index);
int ChoiceSelection(const FormControl* control);
void ResizeControl(FormControl* control, ControlBox box);
void SetControlText(FormControl* control, const RefString& text);
// A text kind's text as the user sees it (a path field's in the system's
// file-name encoding).
std::string ControlText(const FormControl* control);
bool ControlChecked(const FormControl* control);
void SetChecked(FormControl* control, bool checked);
bool ControlEnabled(const FormControl* control);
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
