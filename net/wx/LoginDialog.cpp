/*
 * Runs a login prompt from start to finish inside the dialog's constructor. AskLoginCredentials
 * creates the dialog, the button handlers store the answer in LoginUserId, LoginPassword and
 * LoginAccepted, and BasicCredentials is called once the dialog has closed. The answer lives
 * outside the dialog, so it outlasts the window.
 */
#include "net/wx/LoginDialog.h"

#include "net/LoginCredentials.h"
#include "platform/wx/Latin1.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

LoginDialog::LoginDialog(wxWindow* parent, const RefString& title)
    : wxDialog(parent, wxID_ANY, Latin1ToWx(title.Text()), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialog") {
    LoginUserId = "";
    LoginPassword = "";
    LoginAccepted = 0;

    new wxStaticText(this, wxID_ANY, "Userid:", wxPoint(20, 64));
    userIdItem = new wxTextCtrl(this, wxID_ANY, "", wxPoint(100, 60), wxSize(200, -1), 0, wxDefaultValidator, "text");
    new wxStaticText(this, wxID_ANY, "Password:", wxPoint(20, 104));
    passwordItem = new wxTextCtrl(this, wxID_ANY, "", wxPoint(100, 100), wxSize(200, -1), wxTE_PASSWORD,
                                  wxDefaultValidator, "text");
    okButton = new wxButton(this, wxID_OK, "OK", wxPoint(40, 140), wxDefaultSize, 0, wxDefaultValidator, "button");
    cancelButton = new wxButton(this, wxID_CANCEL, "Cancel", wxPoint(140, 140), wxDefaultSize, 0,
                                wxDefaultValidator, "button");
    // Neither handler skips its event, so wxDialog's own OK and Cancel handling does not run as
    // well.
    okButton->Bind(wxEVT_BUTTON, &LoginDialog::OnLoginOK, this);
    cancelButton->Bind(wxEVT_BUTTON, &LoginDialog::OnLoginCancel, this);
    // Enter in either field answers as OK does.
    okButton->SetDefault();
    Bind(wxEVT_CLOSE_WINDOW, &LoginDialog::OnCloseBox, this);
    Fit();
    Centre(wxBOTH);
    // Blocks until EndModal, so controls and bindings must be in place above.
    ShowModal();
}

LoginDialog::~LoginDialog() = default;

void LoginDialog::OnLoginOK(wxCommandEvent&) {
    LoginAccepted = 1;
    LoginUserId = WxToLatin1(userIdItem->GetValue()).c_str();
    LoginPassword = WxToLatin1(passwordItem->GetValue()).c_str();
    EndModal(wxID_OK);
}

void LoginDialog::OnLoginCancel(wxCommandEvent&) {
    LoginAccepted = 0;
    LoginUserId = "";
    LoginPassword = "";
    EndModal(wxID_CANCEL);
}

void LoginDialog::OnCloseBox(wxCloseEvent&) {
    // OnLoginCancel ignores its event, so an empty one will do.
    wxCommandEvent none;
    OnLoginCancel(none);
}

RefString AskLoginCredentials(const RefString& host, const RefString& port, const RefString& parameters) {
    LoginDialog* dialog = new LoginDialog(nullptr, LoginTitle(host, port, parameters));
    // Destroy, not delete: wxWidgets may put off freeing a top-level window until its pending
    // events are handled.
    dialog->Destroy();
    return LoginAccepted == 1 ? BasicCredentials() : RefString("");
}
