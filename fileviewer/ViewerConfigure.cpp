#include "fileviewer/ViewerConfigDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/BrowserFrame.h"
#include "engine/base/RefString.h"
#include "engine/view/wxHtml.h"

namespace {

wxTextCtrl* TextRow(wxWindow* parent, wxSizer* rows, const char* label, int width) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    auto* text = new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxSize(width, -1));
    row->Add(text, 0, wxALIGN_CENTER_VERTICAL);
    rows->Add(row, 0, wxALL, 4);
    return text;
}

}  // namespace

ViewerConfigDialog::ViewerConfigDialog(wxWindow* parent, wxHtml* shownView)
    : wxDialog(parent, wxID_ANY, "Proxy Server Configuration", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialog"),
      view(shownView) {
    int caching = 0, persistent = 0;
    RefString directory;
    if (view) view->GetCaching(&caching, &persistent, &directory);

    auto* rows = new wxBoxSizer(wxVERTICAL);
    // No proxy is ever applied here: the texts start empty, whatever the
    // profile holds.
    hostText = TextRow(this, rows, "Host name", 300);
    portText = TextRow(this, rows, "Port number", 60);
    exclusionText = TextRow(this, rows, "Proxy exclusion", 300);
    proxiesBox = new wxCheckBox(this, wxID_ANY, "Enable proxies?");
    rows->Add(proxiesBox, 0, wxALL, 4);
    auto* cacheRow = new wxBoxSizer(wxHORIZONTAL);
    cachingBox = new wxCheckBox(this, wxID_ANY, "Enable caching?");
    cachingBox->SetValue(caching != 0);
    sessionOnlyBox = new wxCheckBox(this, wxID_ANY, "This session only?");
    sessionOnlyBox->SetValue(persistent == 0);
    cacheRow->Add(cachingBox, 0, wxRIGHT, 8);
    cacheRow->Add(sessionOnlyBox, 0);
    rows->Add(cacheRow, 0, wxALL, 4);
    sansSerifBox = new wxCheckBox(this, wxID_ANY, "Use sans-serif font?");
    sansSerifBox->SetValue(view && view->IsSansSerif());
    rows->Add(sansSerifBox, 0, wxALL, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    okButton = new wxButton(this, wxID_ANY, "OK");
    cancelButton = new wxButton(this, wxID_ANY, "Cancel");
    buttons->Add(okButton, 0, wxRIGHT, 8);
    buttons->Add(cancelButton, 0);
    rows->Add(buttons, 0, wxALL, 4);
    okButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Ok(); });
    cancelButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Cancel(); });
    // The close box and Escape end the run as Cancel does.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Cancel(); });
    SetSizerAndFit(rows);
    Centre(wxBOTH);
}

ViewerConfigDialog::~ViewerConfigDialog() = default;

void ViewerConfigDialog::Ok() {
    // Neither the texts nor "Enable proxies?" are read: there is no transfer.
    if (view) {
        view->SetCaching(cachingBox->GetValue() ? 1 : 0, sessionOnlyBox->GetValue() ? 0 : 1, "");
        view->SetSansSerif(sansSerifBox->GetValue() ? 1 : 0);
    }
    if (IsModal()) EndModal(wxID_OK);
}

void ViewerConfigDialog::Cancel() {
    if (IsModal()) EndModal(wxID_CANCEL);
}

void RunViewerConfiguration(BrowserFrame& frame) {
    ViewerConfigDialog dialog(&frame, frame.view);
    dialog.ShowModal();
}
