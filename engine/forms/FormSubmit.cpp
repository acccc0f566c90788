// What the push buttons of a form do: submit, reset, choose a file.
#include <wx/filedlg.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "engine/forms/FormControl.h"
#include "engine/forms/FormQuery.h"
#include "engine/forms/FormSubmit.h"
#include "engine/forms/FormWindows.h"
#include "engine/view/wxHtml.h"
#include "engine/view/wxHtmlLoad.h"
#include "engine/view/wxHtmlNavigation.h"
#include "platform/wx/Latin1.h"

namespace {

// An empty function means that no chooser was set, and BrowseFile then opens the toolkit's
// selector.
FileChooser& Chooser() {
    static FileChooser chooser;
    return chooser;
}

// The controls of the pressed button's form, in the order a submission
// walks them.
std::vector<FormControl*> FormOf(wxHtml* view, FormControl* pressed) {
    // The table is rebuilt from pageControls on each call and holds only borrowed pointers. Going
    // through it, rather than straight over pageControls, is what gives the pairs their bucket
    // order.
    FormControlTable table;
    for (auto& c : view->pageControls)
        if (c->form == pressed->form) table.Insert(c.get());
    return table.InOrder();
}

}  // namespace

FileChooser SetFileChooser(FileChooser chooser) {
    FileChooser old = Chooser();
    Chooser() = std::move(chooser);
    return old;
}

bool ReadFormFile(const std::string& path, std::string* content) {
    content->clear();
    // Without O_NONBLOCK, opening a pipe that has no writer would hang here, before fstat could
    // turn it down.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    // Devices and pipes could block or never end.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFormFileBytes) {
        ::close(fd);
        return false;
    }
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A signal that interrupts the read is no end of file, so the read is tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        content->append(buffer, (size_t)got);
        // The file may grow after fstat measured it, so the bound is checked again while reading.
        // The loop stops at the first block past it, and the content is dropped below.
        if (content->size() > (size_t)kMaxFormFileBytes) break;
    }
    ::close(fd);
    if (content->size() > (size_t)kMaxFormFileBytes) content->clear();
    return true;
}

std::string FormQueryOf(wxHtml* view, FormControl* pressed) {
    std::string query;
    for (FormControl* c : FormOf(view, pressed)) {
        std::string name = c->name.Text();
        switch (c->kind) {
            case FormControlKind::Choice: {
                int selected = ChoiceSelection(c);
                bool known = selected >= 0 && selected < (int)c->optionValues.size();
                AppendFormPair(query, name, known ? c->optionValues[(size_t)selected].Text() : "???");
                break;
            }
            case FormControlKind::CheckBox:
            case FormControlKind::Radio: {
                if (ControlChecked(c)) AppendFormPair(query, name, c->value.Text());
                break;
            }
            case FormControlKind::Submit:
                if (c == pressed) AppendFormPair(query, name, c->value.Text());
                break;
            case FormControlKind::Image:
                if (c == pressed) {
                    std::string prefix = name.empty() ? "" : name + ".";
                    AppendFormPair(query, prefix + "x", std::to_string(c->clickX));
                    AppendFormPair(query, prefix + "y", std::to_string(c->clickY));
                }
                break;
            case FormControlKind::FileText: {
                // The chosen file's content is what the server asked for.
                std::string content, path = ControlText(c);
                if (!path.empty()) ReadFormFile(path, &content);
                AppendFormPair(query, name, content);
                break;
            }
            case FormControlKind::Text:
            case FormControlKind::Password:
            case FormControlKind::Hidden:
            case FormControlKind::TextArea: AppendFormPair(query, name, ControlText(c)); break;
            default: break;
        }
    }
    return query;
}

void SubmitForm(wxHtml* view, FormControl* pressed) {
    // Form numbers start at 1, so form 1 is forms[0]; a number outside the list submits nothing.
    if (pressed->form < 1 || pressed->form > (int)view->forms.size()) return;
    const wxHtml::FormTarget& target = view->forms[(size_t)(pressed->form - 1)];
    bool get = SameTextIgnoringCase(target.method.Text(), "GET");
    bool post = SameTextIgnoringCase(target.method.Text(), "POST");
    if (!get && !post) return;
    std::string query = FormQueryOf(view, pressed);
    // Passing the query on as a C string cuts nothing off, because FormEncode has turned a zero
    // byte into %00.
    RefString url = get ? RefString(FormGetURL(target.action.Text(), query).c_str()) : target.action;
    RefString body = post ? RefString(query.c_str()) : RefString();
    view->SetStatusText("Loading...", 0);
    // The load waits until this button's handler has returned: it replaces
    // the page, and the button with it. The body goes with it by value.
    wxWeakRef<wxHtml> ref(view);
    view->parseDepth += 1;
    view->RunWhenIdle(new DeferredOperation{[ref, url, body, post] {
        wxHtml* v = ref.get();
        if (!v) return;
        {
            wxBusyCursor busy;
            v->postData = body;
            v->LoadURL(url, post ? 1 : 0, 0, 0);
        }
        // The load can destroy the view, so the weak reference is asked again before the view is
        // touched.
        if (!(v = ref.get())) return;
        v->postData = "";
        v->SetStatusText("Done", 0);
    }});
    view->parseDepth -= 1;
}

void ResetForm(wxHtml* view, FormControl* pressed) {
    for (FormControl* c : FormOf(view, pressed)) {
        switch (c->kind) {
            case FormControlKind::Hidden:
            case FormControlKind::Text:
            case FormControlKind::Password:
            case FormControlKind::FileText:
            case FormControlKind::TextArea: SetControlText(c, c->initialText); break;
            case FormControlKind::Choice: SelectChoiceEntry(c, c->initialSelection); break;
            case FormControlKind::CheckBox: SetChecked(c, c->initialChecked != 0); break;
            case FormControlKind::Radio:
                SetRadio(c, c->initialChecked != 0);
                break;
            default: break;
        }
    }
}

void IgnoreButton(wxHtml*, FormControl*) {}

void BrowseFile(wxHtml* view, FormControl* pressed) {
    wxWeakRef<wxHtml> ref(view);
    int generation = view->formGeneration;
    std::string path;
    if (Chooser()) path = Chooser()();
    else path = WxToFileName(wxFileSelector("Select file", "", "", "", "*", 0, nullptr));
    // The dialog let the event loop run: the page may have gone meanwhile.
    wxHtml* v = ref.get();
    if (path.empty() || !v || v->formGeneration != generation || !pressed->fileField) return;
    SetControlText(pressed->fileField, path.c_str());
}
