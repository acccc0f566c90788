// FORM, INPUT, TEXTAREA, SELECT and OPTION: each control gets a window of the
// view and a place on the current line like a word.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

#include "engine/elements/Elements.h"
#include "engine/forms/FormControl.h"
#include "engine/forms/FormElements.h"
#include "engine/forms/FormWindows.h"
#include "engine/frames/ChildWindows.h"
#include "engine/tags/TagHandlerBase.h"
#include "engine/tags/TextStyle.h"
#include "engine/view/wxHtml.h"
#include "platform/DrawSurface.h"

namespace {

bool Is(const RefString& s, const char* text) { return strcasecmp(s.Text(), text) == 0; }

// Counts of characters, rows and columns stay where a window can still be
// made of them.
int Count(const RefString& value, int low, int high) {
    // strtoll saturates on huge numbers and the clamp comes before the narrowing, so no input
    // overflows the int. Text without digits reads as 0 and is then raised to low if need be:
    // ROWS=abc gives 1 row.
    long long n = std::strtoll(value.Text(), nullptr, 10);
    return (int)std::clamp<long long>(n, low, high);
}

constexpr int kMaxColumns = 1000;
constexpr int kMaxRows = 500;

// Strips blanks only, not tabs or line ends; null or all-blank text gives "".
std::string Trimmed(const char* text) {
    std::string s = text ? text : "";
    size_t start = s.find_first_not_of(' ');
    if (start == std::string::npos) return "";
    size_t end = s.find_last_not_of(' ');
    return s.substr(start, end - start + 1);
}

class FormTagHandler : TagHandlerBase {
public:
    FormTagHandler(wxHtml& view, DrawSurface* dc, char** wordPosition, char* wordBuffer, char* tagText)
        : TagHandlerBase(view, dc, wordPosition, wordBuffer, tagText), make(MakesChildWindows(view, dc)) {}
    int Run();

private:
    void BreakIfLineHolds();
    void Form();
    void EndForm();
    void Input();
    void TextArea();
    void EndTextArea();
    void Select();
    void Option();
    void EndOption();
    void EndSelect();

    template <class F>
    void Attributes(size_t nameLength, F each) {
        char* cursor = tag + nameLength;
        RefString name, value;
        while (v.NextAttribute(&cursor, &name, &value)) each(name, value);
    }
    void Measure();
    void Clear();
    FormControl* NewControl(FormControlKind kind, const RefString& name);
    ControlBox Box(float x, float y, float w, float h) const {
        return ControlBox{(int)(x - kScrollUnitPixels * v.scrollX), (int)(y - kScrollUnitPixels * v.scrollY), (int)w,
                          (int)h};
    }
    FormControlElement* Element(float x, float y, float w, float h, FormControl* control);
    // A push button's width: the room the page gives its label, or what
    // the toolkit's button needs to show it when that is more.
    float ButtonWidth(const RefString& label) const;
    void RaiseLine(float h) {
        if (v.lineHeight < h) v.lineHeight = h;
    }
    // The option read since the last OPTION goes into the open choice.
    void TakeOption();

    // Settled once at construction. While it is false NewControl returns null, and callers pass a
    // null window to Element.
    bool make;
    float cw = 0, ch = 0;
};

// Returns 1 when the tag was handled and 0 when it was not. FORM is tested before formDepth
// because it is the tag that opens a form; the others count only inside one.
int FormTagHandler::Run() {
    if (TagStarts(tag, "FORM")) {
        Form();
        return 1;
    }
    if (v.formDepth == 0) return 0;
    if (TagStarts(tag, "INPUT")) Input();
    else if (TagIs(tag, "/TEXTAREA")) EndTextArea();
    else if (TagStarts(tag, "TEXTAREA")) TextArea();
    else if (TagStarts(tag, "SELECT")) Select();
    else if (TagStarts(tag, "OPTION")) Option();
    else if (TagIs(tag, "/OPTION") && v.formParse.optionCount) EndOption();
    else if (TagIs(tag, "/SELECT")) EndSelect();
    else if (TagIs(tag, "/FORM")) EndForm();
    else return 0;
    return 1;
}

float FormTagHandler::ButtonWidth(const RefString& label) const {
    float w = label.Length() * cw + 20;
    // Printing lays out room for what the screen shows, in its own units.
    if (dc && dc == v.GetDrawSurface() && !dc->IsPrinter()) w = std::max(w, (float)ButtonLabelWidth(&v, label));
    return w;
}

// Without a surface both sizes stay 0, and widths shrink to their fixed padding.
void FormTagHandler::Measure() {
    if (dc) dc->GetTextExtent("X", 1, &cw, &ch);
}

// Serves the CLEAR attribute: moves down to leftFloatBottom if one is set, forgets the floats and
// starts again at the left margin of 4. It must run before a control's position is read from
// currentX and currentY.
void FormTagHandler::Clear() {
    if (v.leftFloatBottom != 0) v.currentY = v.leftFloatBottom;
    v.leftFloatBottom = 0;
    v.rightFloat = 0;
    v.leftFloat = 0;
    v.leftMargin = 4;
    v.currentX = 4;
}

// Ownership goes to pageControls; the name table, formParse and the callers hold the raw pointer.
// It stays valid while the vector grows, since only the unique_ptr moves and not the control.
// Returns null when this pass makes no windows.
FormControl* FormTagHandler::NewControl(FormControlKind kind, const RefString& name) {
    if (!make) return nullptr;
    auto control = std::make_unique<FormControl>();
    control->kind = kind;
    control->name = name;
    control->form = v.formParse.formCount;
    FormControl* raw = control.get();
    v.pageControls.push_back(std::move(control));
    v.formControls.Insert(raw);
    return raw;
}

FormControlElement* FormTagHandler::Element(float x, float y, float w, float h, FormControl* control) {
    if (v.analysisMode) return nullptr;
    auto* e = new FormControlElement(&v, x, y, w, h, control);
    v.AddElement(e);
    return e;
}

// A form stands on lines of its own: the line it ends was drawn from the
// margin, so what came before a FORM or follows a /FORM on that line would
// sit under the controls.
void FormTagHandler::BreakIfLineHolds() {
    if (v.currentX != v.leftMargin) v.lineBreakPending = 1;
}

void FormTagHandler::Form() {
    // EndLine comes first, so that BreakIfLineHolds judges the position it leaves behind.
    v.EndLine(dc);
    BreakIfLineHolds();
    Raw();
    v.formMethod = "GET";
    v.formAction = "";
    // Empties only the lookup table, so names are now found within this form alone. The earlier
    // controls live on in pageControls.
    v.formControls.Clear();
    v.formParse.formCount += 1;
    Attributes(4, [&](const RefString& name, const RefString& value) {
        if (Is(name, "ACTION")) v.formAction = value;
        else if (Is(name, "METHOD")) v.formMethod = value;
    });
    // SubmitForm finds this entry through the control's form number minus one, so entries must be
    // added in the order in which forms are counted.
    if (make) v.forms.push_back(wxHtml::FormTarget{v.formAction, v.formMethod});
    v.formDepth += 1;
}

void FormTagHandler::EndForm() {
    Raw();
    v.EndLine(dc);
    BreakIfLineHolds();
    // Run lets /FORM through only while formDepth is not 0, so a stray /FORM cannot take it below
    // zero.
    v.formDepth -= 1;
    v.skipText = 0;
}

void FormTagHandler::Input() {
    RawInAnalysis();
    if (v.currentX == v.leftMargin) v.currentY += 5;
    RefString type = "TEXT", name, value;
    int disabled = 0, checked = 0, size = 0, clear = 0;
    Attributes(5, [&](const RefString& n, const RefString& val) {
        if (Is(n, "TYPE")) type = val;
        else if (Is(n, "NAME")) name = val;
        else if (Is(n, "VALUE")) value = val;
        else if (Is(n, "DISABLED")) disabled = 1;
        else if (Is(n, "CHECKED")) checked = 1;
        else if (Is(n, "SIZE")) size = Count(val, -kMaxColumns, kMaxColumns);
        else if (Is(n, "CLEAR")) clear = 1;
    });
    if (clear) Clear();
    Measure();
    FormControlKind kind = FormControlKind::Text;
    static const struct {
        const char* type;
        FormControlKind kind;
    } kTypes[] = {{"PASSWORD", FormControlKind::Password}, {"HIDDEN", FormControlKind::Hidden},
                  {"CHECKBOX", FormControlKind::CheckBox}, {"RADIO", FormControlKind::Radio},
                  {"SUBMIT", FormControlKind::Submit},     {"IMAGE", FormControlKind::Image},
                  {"RESET", FormControlKind::Reset},       {"BUTTON", FormControlKind::Button},
                  {"FILE", FormControlKind::FileText}};
    for (const auto& t : kTypes)
        if (Is(type, t.type)) kind = t.kind;
    // A page must not choose which of the user's files it is sent.
    if (kind == FormControlKind::FileText) value = "";
    auto columns = [&](int fallback) {
        int n = size != 0 ? size + 1 : (!value.IsEmpty() ? (int)value.Length() + 1 : fallback);
        return std::clamp(n, 1, kMaxColumns);
    };
    float x = v.currentX;
    switch (kind) {
        case FormControlKind::Text:
        case FormControlKind::Password:
        case FormControlKind::FileText: {
            bool file = kind == FormControlKind::FileText;
            float w = columns(file ? 20 : 30) * cw + (file ? 20 : 10), h = ch + 10;
            float y = v.currentY - (h - ch) / 2;
            FormControl* c = NewControl(kind, name);
            if (c) {
                c->initialText = c->text = value;
                c->readOnly = disabled;
            }
            Element(x, y, w, h, c);
            v.currentX += w;
            RaiseLine(h + 5);
            if (!file) break;
            // the "Browse..." button, 10 pixels on
            if (!v.analysisMode) v.AddElement(new FormGapElement(&v, v.currentX, v.currentY, 10));
            v.currentX += 10;
            float bw = ButtonWidth("Browse...");
            FormControl* b = NewControl(FormControlKind::FileButton, name + "_Browse");
            if (b) {
                b->fileField = c;
                b->label = "Browse...";
                b->enabled = !disabled;
            }
            Element(v.currentX, y, bw, h, b);
            v.currentX += bw;
            RaiseLine(h);
            break;
        }
        case FormControlKind::Hidden: {
            if (FormControl* c = NewControl(kind, name)) c->initialText = c->hiddenText = value;
            if (!v.analysisMode) v.AddElement(new HiddenControlElement(&v, v.currentX, v.currentY, nullptr));
            break;
        }
        case FormControlKind::CheckBox:
        case FormControlKind::Radio: {
            float y = v.currentY - (20 - ch) / 2;
            FormControl* c = NewControl(kind, name);
            if (c) {
                c->value = value.IsEmpty() ? RefString(" ") : value;
                c->initialChecked = c->checked = checked;
                c->enabled = !disabled;
                if (checked && kind == FormControlKind::Radio) CheckRadio(&v, c);
            }
            Element(x, y, 20, 20, c);
            v.currentX += 20;
            RaiseLine(25);
            break;
        }
        default: {
            const char* fallback = kind == FormControlKind::Reset ? "Reset Form"
                                   : kind == FormControlKind::Button ? "Button"
                                                                     : "Submit Form";
            RefString label = value.IsEmpty() ? RefString(fallback) : value;
            float w = ButtonWidth(label), h = ch + 10;
            float y = v.currentY - (h - ch) / 2;
            FormControl* c = NewControl(kind, name);
            if (c) {
                c->value = c->label = label;
                c->enabled = !disabled;
            }
            Element(x, y, w, h, c);
            v.currentX += w;
            RaiseLine(h);
            break;
        }
    }
}

void FormTagHandler::TextArea() {
    RawInAnalysis();
    RefString name;
    int disabled = 0, rows = 1, cols = 30, wrap = 0, clear = 0;
    Attributes(8, [&](const RefString& n, const RefString& val) {
        if (Is(n, "NAME")) name = val;
        else if (Is(n, "DISABLED")) disabled = 1;
        else if (Is(n, "ROWS")) rows = Count(val, 1, kMaxRows);
        else if (Is(n, "COLS")) cols = Count(val, 1, kMaxColumns);
        else if (Is(n, "WRAP")) wrap = 1;
        else if (Is(n, "CLEAR")) clear = 1;
    });
    if (clear) Clear();
    // Analysis writes the page back with its own tags, the control's
    // content among them as text.
    v.skipText = v.analysisMode ? 0 : 1;
    Measure();
    float w = cols * cw + 5, h = (ch + 5) * rows;
    FormControl* c = NewControl(FormControlKind::TextArea, name);
    if (c) {
        c->readOnly = disabled;
        c->wrap = wrap;
    }
    v.formParse.open = c;
    v.formParse.inSelect = 0;
    Element(v.currentX, v.currentY, w, h, c);
    v.currentX += w;
    RaiseLine(h + 5);
}

void FormTagHandler::EndTextArea() {
    Raw();
    FormControl* c = v.formParse.open;
    // open may be null when no windows are made, or may be a choice; the kind test keeps a stray
    // /TEXTAREA from writing into that.
    if (c && c->kind == FormControlKind::TextArea) {
        c->initialText = Trimmed(wordBuffer).c_str();
        SetControlText(c, c->initialText);
    }
    v.formParse.open = nullptr;
    v.skipText = 0;
}

void FormTagHandler::Select() {
    RawInAnalysis();
    wxHtml::FormParseState& p = v.formParse;
    p.optionCount = p.selectedOption = p.longestOption = 0;
    p.optionValue = "";
    p.optionHasValue = 0;
    p.optionTaken = 0;
    RefString name;
    int clear = 0;
    Attributes(6, [&](const RefString& n, const RefString& val) {
        if (Is(n, "NAME")) name = val;
        else if (Is(n, "CLEAR")) clear = 1;
    });
    if (clear) Clear();
    Measure();
    float w = 20 * cw + 5, h = ch + 10;
    FormControl* c = NewControl(FormControlKind::Choice, name);
    if (c) c->selection = -1;
    p.open = c;
    p.openElement = Element(v.currentX, v.currentY, w, h, c);
    p.inSelect = 1;
    // As for TEXTAREA: analysis keeps the options' texts.
    v.skipText = v.analysisMode ? 0 : 1;
}

// Called when the next OPTION, an /OPTION or the /SELECT shows that the option's text is complete.
// optionTaken keeps an option closed by /OPTION from being added again by the tag after it.
void FormTagHandler::TakeOption() {
    wxHtml::FormParseState& p = v.formParse;
    if (!p.inSelect || p.optionCount == 0 || p.optionTaken) return;
    p.optionTaken = 1;
    std::string text = Trimmed(wordBuffer);
    // Measured even when there is no control, so a pass that makes no windows still arrives at the
    // right width.
    p.longestOption = std::max(p.longestOption, (int)text.size());
    if (FormControl* c = p.open) {
        // An option without VALUE sends its text.
        c->optionValues.push_back(p.optionHasValue ? p.optionValue : RefString(text.c_str()));
        AppendChoiceEntry(c, text.c_str());
    }
}

void FormTagHandler::Option() {
    Raw();
    // Must come before the resets below: the previous option's VALUE is still in formParse and its
    // text in wordBuffer.
    TakeOption();
    wxHtml::FormParseState& p = v.formParse;
    p.optionValue = "";
    p.optionHasValue = 0;
    Attributes(6, [&](const RefString& n, const RefString& val) {
        // optionCount is raised only after the attributes, so here it is this option's own index:
        // 2 for the third. If several options say SELECTED, the last one wins.
        if (Is(n, "SELECTED")) p.selectedOption = p.optionCount;
        else if (Is(n, "VALUE")) {
            p.optionValue = val;
            p.optionHasValue = 1;
        }
    });
    p.optionCount += 1;
    p.optionTaken = 0;
}

void FormTagHandler::EndOption() {
    Raw();
    TakeOption();
}

void FormTagHandler::EndSelect() {
    Raw();
    wxHtml::FormParseState& p = v.formParse;
    v.skipText = 0;
    // A /SELECT without an open SELECT only switches skipText off.
    if (!p.inSelect) return;
    TakeOption();
    Measure();
    // Room for the longest option plus four characters: 6 letters at 8 pixels give (6 + 4) * 8 + 5
    // = 85.
    float w = (p.longestOption + 4) * cw + 5, h = ch + 10;
    if (FormControl* c = p.open) {
        // Falls back to the first entry when the selected index is not among the options taken.
        c->initialSelection = p.selectedOption < (int)c->optionValues.size() ? p.selectedOption : 0;
        SelectChoiceEntry(c, c->initialSelection);
        ResizeControl(c, Box(v.currentX, v.currentY, w, h));
    }
    // The element still has the provisional width from Select and must match the resized window.
    if (p.openElement) p.openElement->width = w;
    v.currentX += w;
    RaiseLine(h + 5);
    p.open = nullptr;
    p.openElement = nullptr;
    p.inSelect = 0;
}

}  // namespace

int wxHtml::HandleFormTag(DrawSurface* dc, char** wordPosition, char* wordBuffer, char* tagText) {
    return FormTagHandler(*this, dc, wordPosition, wordBuffer, tagText).Run();
}
