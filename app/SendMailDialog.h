// The send-mail dialog: recipient, subject, body, attachments and the HTML,
// Mime and 8bit options; OK sends the mail over SMTP and shows how it went
// as a small page in the view.
#pragma once

#include <wx/dialog.h>
#include <wx/weakref.h>

#include <functional>
#include <string>
#include <vector>

#include "base/RefString.h"

class wxButton;
class wxCheckBox;
class wxTextCtrl;
class wxHtml;

class SendMailDialog : public wxDialog {
public:
    SendMailDialog(wxHtml* view, const RefString& from, const RefString& server, const RefString& to,
                   const RefString& subject, const RefString& body);
    ~SendMailDialog() override;

    // The view's mail operation: asks for the SMTP server and the sender
    // while the profile has none, keeps both, and runs the dialog.
    static void MailTo(wxHtml* view, const RefString& to, const RefString& subject, const RefString& body);

    void AttachButtonProc();
    void CurrentPageButtonProc();
    // OK asks for the send, which runs when the modal run has ended.
    void SendMailOKProc();
    void SendMailCancelProc();
    // Sends the mail and shows how it went in the view; Cancel and Stop
    // end it meanwhile.
    void Send();
    // A send is going on (in any dialog).
    static bool SendRunning();

    // Replaceable by tests: the file chooser ("" is cancel), and the modal
    // run of the dialog (the dialog is destroyed after it returns).
    static std::function<std::string()> attachSelector;
    static std::function<void(SendMailDialog&)> runDialog;
    // The SMTP port asked; tests point it at their server.
    static const char* SmtpService;

    wxButton* okButton;
    wxButton* cancelButton;
    wxTextCtrl* toText;
    wxTextCtrl* subjectText;
    wxTextCtrl* bodyText;
    wxCheckBox* htmlBox;
    wxCheckBox* mimeBox;
    wxCheckBox* eightBitBox;
    wxButton* attachButton;
    wxButton* currentPageButton;
    wxTextCtrl* attachmentText;
    wxWeakRef<wxHtml> view;
    RefString from;
    RefString server;
    RefString attachmentNames;
    std::vector<std::string> attachments;
    RefString baseURL;

private:
    bool sendAsked = false;
    bool sending = false;
    bool cancelled = false;
};
