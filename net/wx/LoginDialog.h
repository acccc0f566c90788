// The modal dialog that asks for a user id and password after a 401.
#pragma once

#include "base/RefString.h"

#include <wx/dialog.h>

class wxButton;
class wxTextCtrl;
class wxCommandEvent;
class wxCloseEvent;

class LoginDialog : public wxDialog {
public:
    // Clears the last answer, shows the dialog modally and returns when it
    // has been closed; the answer is in LoginUserId, LoginPassword and
    // LoginAccepted.
    LoginDialog(wxWindow* parent, const RefString& title);
    ~LoginDialog() override;

    wxTextCtrl* userIdItem;
    wxTextCtrl* passwordItem;
    wxButton* okButton;
    wxButton* cancelButton;

private:
    void OnLoginOK(wxCommandEvent& event);
    void OnLoginCancel(wxCommandEvent& event);
    void OnCloseBox(wxCloseEvent& event);
};

// Asks through a LoginDialog titled with the host, port and realm text;
// the Basic credentials when the user pressed OK, else "".
RefString AskLoginCredentials(const RefString& host, const RefString& port, const RefString& parameters);
