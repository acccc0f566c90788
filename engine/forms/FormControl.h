// One control of a page's forms and the table that finds the controls of the
// current form by NAME. Both hold the control's window without knowing the
// toolkit; FormControls.cpp makes and destroys the windows.
#pragma once

#include <string>
#include <vector>

#include "base/RefString.h"

class wxWindow;

enum class FormControlKind {
    Text,        // TEXT and unknown types
    Password,
    Hidden,      // no window: its value is kept here
    TextArea,
    FileText,    // the path field of a FILE input
    FileButton,  // its "Browse..." button
    CheckBox,
    Radio,
    Submit,
    Image,       // a submit button that sends where it was pressed
    Reset,
    Button,
    Choice,
};

struct FormControl {
    FormControlKind kind = FormControlKind::Text;
    RefString name;
    // What a check box, radio button or submit button sends when it counts.
    RefString value;
    // Text kinds: the text Reset restores (and a hidden field's only text).
    RefString initialText;
    RefString hiddenText;  // a hidden field's current text
    int initialChecked = 0;
    int initialSelection = 0;
    // A choice's entries: what each sends, in entry order.
    std::vector<RefString> optionValues;
    // The FORM the control belongs to (counted from 1 within the page);
    // radio buttons of one form with one NAME are one group.
    int form = 0;
    // FileButton: the path field it fills.
    FormControl* fileField = nullptr;
    // Image: where the pointer pressed it, in the button's pixels.
    int clickX = 0, clickY = 0;
    // What the control shows and holds while it has no window yet. A page
    // of thousands of controls shows a screenful: each window is made when
    // its control first comes into sight, from these, and from then on the
    // window holds the state.
    RefString text;   // text kinds: the current text
    RefString label;  // push buttons
    int checked = 0;  // check boxes and radio buttons
    int selection = 0;  // choices; -1 when none is selected
    int enabled = 1;    // push buttons, check boxes, radio buttons
    int readOnly = 0;   // text kinds
    int wrap = 0;       // text areas
    std::vector<RefString> optionTexts;  // a choice's entries, in entry order
    wxWindow* window = nullptr;  // a child window of the view; null for hidden fields
    wxWindow* offWindow = nullptr;  // a radio button's hidden partner
};

// The controls of the current form by NAME: 13 buckets chosen by the sum of
// the name's bytes; a bucket keeps insertion order and may hold one name
// several times. Walking visits bucket 0 to 12. The table owns nothing.
class FormControlTable {
public:
    static constexpr int kBuckets = 13;
    static int BucketOf(const char* name);

    void Insert(FormControl* control);
    // The earliest entry of that name; null when none.
    FormControl* Find(const RefString& name) const;
    // Every entry in walking order.
    std::vector<FormControl*> InOrder() const;
    void Clear();
    int Count() const;

private:
    std::vector<FormControl*> buckets[kBuckets];
};
