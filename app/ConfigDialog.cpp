/*
 * Fills its controls from the current proxy, caching, font and cookie settings, and writes them
 * back together in ConfigOK. Until then the controls alone hold the user's edits, so ConfigCancel
 * has nothing to undo. The constructor settles what applies: fileViewer guards both the reading
 * and the writing of the proxy, and a null cookiesBox tells ConfigOK to leave the cookie setting
 * alone. Both the constructor and ConfigOK go through view, which must therefore stay valid as
 * long as the dialog can be answered.
 */
#include "app/ConfigDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/BrowserFrame.h"
#include "base/Deliverable.h"
#include "engine/view/wxHtml.h"
#include "net/URLTransfer.h"
#include "platform/wx/Latin1.h"

ConfigDialog::ConfigDialog(wxWindow* parent, wxHtml* v, ConfigDialogMode mode)
    : wxDialog(parent, wxID_ANY, "Proxy Server Configuration", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialog"),
      view(v),
      fileViewer(mode == ConfigDialogMode::FileViewer) {
    const bool cookies = !fileViewer && CurrentDeliverable().cookies;
    RefString host = "", port = "", exclusion = "";
    int enabled = 0;
    // The viewer never applies a proxy, so it shows none, whatever the
    // profile holds.
    if (!fileViewer) URLTransfer::GetProxy(host, port, enabled, exclusion);
    int on = 0, persistent = 0;
    RefString directory;
    view->GetCaching(&on, &persistent, &directory);

    auto* rows = new wxBoxSizer(wxVERTICAL);
    auto textRow = [&](const char* label, const RefString& value, int width) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
        auto* text = new wxTextCtrl(this, wxID_ANY, Latin1ToWx(value.Text()), wxDefaultPosition, wxSize(width, -1));
        row->Add(text, 0, wxALL, 4);
        rows->Add(row, 0);
        return text;
    };
    // The order of these calls sets both the order of the rows and the Tab order, which follows
    // creation.
    hostText = textRow("Host name", host, 300);
    portText = textRow("Port number", port, 60);
    exclusionText = textRow("Proxy exclusion", exclusion, 300);
    // Each slot is the address of a member, so a box left out of the list keeps its null pointer.
    auto boxRow = [&](std::initializer_list<std::pair<const char*, wxCheckBox**>> boxes) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        for (const auto& [label, slot] : boxes) {
            *slot = new wxCheckBox(this, wxID_ANY, label);
            row->Add(*slot, 0, wxALL, 4);
        }
        rows->Add(row, 0);
    };
    boxRow({{"Enable proxies?", &proxiesBox}});
    boxRow({{"Enable caching?", &cachingBox}, {"This session only?", &sessionOnlyBox}});
    if (cookies) boxRow({{"Use sans-serif font?", &sansSerifBox}, {"Accept cookies?", &cookiesBox}});
    else boxRow({{"Use sans-serif font?", &sansSerifBox}});
    proxiesBox->SetValue(enabled != 0);
    cachingBox->SetValue(on != 0);
    // The box is the inverse of the setting: persistent 1 shows it unticked, and ConfigOK turns
    // unticked back into 1.
    sessionOnlyBox->SetValue(persistent == 0);
    sansSerifBox->SetValue(view->IsSansSerif() != 0);
    if (cookiesBox) cookiesBox->SetValue(TransferSettings().acceptCookies != 0);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    okButton = new wxButton(this, wxID_ANY, "OK");
    cancelButton = new wxButton(this, wxID_ANY, "Cancel");
    buttons->Add(okButton, 0, wxALL, 4);
    buttons->Add(cancelButton, 0, wxALL, 4);
    rows->Add(buttons, 0);
    okButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ConfigOK(); });
    cancelButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ConfigCancel(); });
    // Enter in a text field applies, as OK does.
    okButton->SetDefault();
    // The close box cancels: nothing is applied.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { ConfigCancel(); });
    // Turns off the toolkit's own Escape handling, so that the hook below decides alone.
    SetEscapeId(wxID_NONE);
    // The hook sees keys before the focused control does; without Skip, typing and Enter would be
    // lost.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_ESCAPE) ConfigCancel();
        else e.Skip();
    });

    // Comes after all rows are added, since the fitted size is computed from them; the dialog then
    // owns the sizers.
    SetSizerAndFit(rows);
    Centre(wxBOTH);
}

ConfigDialog::~ConfigDialog() = default;

void ConfigDialog::ConfigOK() {
    // As they stand: the dialog checks none of its values.
    if (!fileViewer)
        URLTransfer::SetProxy(WxToLatin1(hostText->GetValue()).c_str(), WxToLatin1(portText->GetValue()).c_str(),
                              proxiesBox->GetValue() ? 1 : 0, WxToLatin1(exclusionText->GetValue()).c_str());
    if (cookiesBox) TransferSettings().acceptCookies = cookiesBox->GetValue() ? 1 : 0;
    view->SetCaching(cachingBox->GetValue() ? 1 : 0, sessionOnlyBox->GetValue() ? 0 : 1, "");
    view->SetSansSerif(sansSerifBox->GetValue() ? 1 : 0);
    // EndModal is valid only during a modal run; without one the settings are still applied and
    // the dialog stays open.
    if (IsModal()) EndModal(wxID_OK);
}

void ConfigDialog::ConfigCancel() {
    if (IsModal()) EndModal(wxID_CANCEL);
}
