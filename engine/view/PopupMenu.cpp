// The popup menu's commands, the status line and javascript URLs.
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

#include "engine/links/LinkArea.h"
#include "engine/view/wxHtml.h"
#include "platform/wx/Latin1.h"

LinkArea* HoverLink = nullptr;
wxWeakRef<wxHtml> PopupView;

void PopupMenuCallback(wxMenu&, wxCommandEvent& event) {
    switch (event.GetId()) {
    case 100:
        if (HoverLink && wxTheClipboard->Open()) {
            // The clipboard takes over the data object, so it is not deleted here.
            wxTheClipboard->SetData(new wxTextDataObject(Latin1ToWx(HoverLink->href.Text())));
            wxTheClipboard->Close();
        }
        break;
    case 104:
        // The weak reference reads null once the view is destroyed, and the command then does
        // nothing.
        if (wxHtml* view = PopupView.get()) view->Back();
        break;
    default:
        break;
    }
}

int wxHtml::RunScript(const char*) { return 1; }

void wxHtml::SetStatusText(const char* text, int field) {
    for (wxWindow* w = GetParent(); w; w = w->GetParent()) {
        // Panels and other windows on the way up are skipped. The nearest frame ends the search
        // even when it has no status bar or lacks that field.
        if (!w->IsKindOf(wxCLASSINFO(wxFrame))) continue;
        wxFrame* frame = static_cast<wxFrame*>(w);
        wxStatusBar* bar = frame->GetStatusBar();
        if (bar && field >= 0 && field < bar->GetFieldsCount()) bar->SetStatusText(Latin1ToWx(text), field);
        return;
    }
}
