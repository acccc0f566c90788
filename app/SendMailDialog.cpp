/*
 * Asks for the missing mail settings, lets the user compose a mail in a modal dialog, then sends
 * it and puts the result page in the view. The buttons only record a choice and end the modal run;
 * MailTo looks at sendAsked afterwards and calls Send itself. While the mail goes out, events keep
 * being handled, so Cancel and Stop reach the client through two flags it polls by pointer. A
 * count shared by all dialogs makes MailTo refuse a second mail until the first has finished.
 */
#include "app/SendMailDialog.h"

#include "app/MailFetch.h"
#include "app/MailPage.h"
#include "app/BrowserFrame.h"
#include "app/BrowserView.h"
#include "app/FrameView.h"
#include "app/MailPrompt.h"
#include "engine/view/wxHtml.h"
#include "net/SMTPClient.h"
#include "platform/Profile.h"
#include "platform/wx/EventYield.h"
#include "platform/wx/Latin1.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace {
const char* const kSection = "TARPA";
const char* const kCaption = "Send mail";

std::string Text(const wxTextCtrl* control) { return WxToLatin1(control->GetValue()); }

// Raised and lowered by Send around the whole transfer. It is not tied to one dialog, so MailTo
// can test it before it creates another.
int sendsRunning = 0;
}  // namespace

bool SendMailDialog::SendRunning() { return sendsRunning > 0; }

std::function<std::string()> SendMailDialog::attachSelector;
std::function<void(SendMailDialog&)> SendMailDialog::runDialog;
const char* SendMailDialog::SmtpService = "smtp";

// An empty answer from either prompt ends the call before anything is written to the profile. Both
// values are stored before the check for a running send, so they are kept even when the bell
// refuses the mail.
void SendMailDialog::MailTo(wxHtml* view, const RefString& to, const RefString& subject, const RefString& body) {
    std::string server, from;
    if (!ProfileTextOrAsk("SmtpServer", "Hostname of mail server", kCaption, &server)) return;
    if (!ProfileTextOrAsk("FromAddress", "From (reply-to) address", kCaption, &from)) return;
    ProfileWriteString(kSection, "SmtpServer", server.c_str());
    ProfileWriteString(kSection, "FromAddress", from.c_str());
    // One mail at a time: a second dialog's modal run inside the first's
    // send would hold that send until it closed.
    if (SendRunning()) {
        wxBell();
        return;
    }
    auto* dialog = new SendMailDialog(view, from.c_str(), server.c_str(), to, subject, body);
    if (runDialog) runDialog(*dialog);
    else dialog->ShowModal();
    // Only OK sets sendAsked, so after Cancel or Escape the dialog goes straight to Destroy. Send
    // has to come first because it reads the text fields and check boxes of this dialog.
    if (dialog->sendAsked) dialog->Send();
    dialog->Destroy();
}

void BrowserView::MailTo(const RefString& to, const RefString& subject, const RefString& body) {
    SendMailDialog::MailTo(this, to, subject, body);
}

// The parent is the view's parent, or none when the view is null. The view itself is held by a
// weak reference, which turns null if the view is destroyed first.
SendMailDialog::SendMailDialog(wxHtml* v, const RefString& fromAddress, const RefString& serverName,
                               const RefString& to, const RefString& subject, const RefString& body)
    : wxDialog(v ? v->GetParent() : nullptr, wxID_ANY, kCaption, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "dialog"),
      view(v),
      from(fromAddress),
      server(serverName) {
    int w = 0, h = 0;
    // Field sizes are multiples of one letter's extent, so they follow the dialog's font: with an
    // X 8 pixels wide, the 60 * w fields are 480 pixels wide.
    GetTextExtent("X", &w, &h);
    auto* rows = new wxBoxSizer(wxVERTICAL);
    auto row = [&] {
        auto* r = new wxBoxSizer(wxHORIZONTAL);
        rows->Add(r, 0, wxALL, 4);
        return r;
    };
    auto labelled = [&](wxBoxSizer* r, const char* label, const RefString& value) {
        r->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        auto* t = new wxTextCtrl(this, wxID_ANY, Latin1ToWx(value.Text()), wxDefaultPosition, wxSize(60 * w, -1));
        r->Add(t);
        return t;
    };
    toText = labelled(row(), "To", to);
    subjectText = labelled(row(), "Subject", subject);
    wxBoxSizer* r3 = row();
    attachButton = new wxButton(this, wxID_ANY, "Attach...");
    attachmentText = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(50 * w, -1));
    // Display only: what gets sent comes from the attachments vector, so text typed here would
    // have no effect.
    attachmentText->Enable(false);
    r3->Add(attachButton, 0, wxRIGHT, 4);
    r3->Add(attachmentText);
    wxBoxSizer* r4 = row();
    htmlBox = new wxCheckBox(this, wxID_ANY, "HTML");
    mimeBox = new wxCheckBox(this, wxID_ANY, "Mime");
    eightBitBox = new wxCheckBox(this, wxID_ANY, "8bit");
    mimeBox->SetValue(true);
    eightBitBox->SetValue(true);
    currentPageButton = new wxButton(this, wxID_ANY, "Current page?");
    for (wxWindow* item : std::initializer_list<wxWindow*>{htmlBox, mimeBox, eightBitBox, currentPageButton})
        r4->Add(item, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    bodyText = new wxTextCtrl(this, wxID_ANY, Latin1ToWx(body.Text()), wxDefaultPosition, wxSize(60 * w, 10 * h),
                              wxTE_MULTILINE, wxDefaultValidator, "multitext");
    row()->Add(bodyText);
    wxBoxSizer* r6 = row();
    okButton = new wxButton(this, wxID_ANY, "OK");
    cancelButton = new wxButton(this, wxID_ANY, "Cancel");
    r6->Add(okButton, 0, wxRIGHT, 8);
    r6->Add(cancelButton);
    // Must follow the last row, since the fit takes its size from the items already in the sizer.
    SetSizerAndFit(rows);
    Centre(wxBOTH);

    attachButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AttachButtonProc(); });
    currentPageButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CurrentPageButtonProc(); });
    okButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SendMailOKProc(); });
    cancelButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SendMailCancelProc(); });
    // Escape acts as Cancel (and ends a mail going out). Enter keeps
    // to the field: a line typed in To or Subject is not a finished mail.
    SetEscapeId(cancelButton->GetId());
}

SendMailDialog::~SendMailDialog() = default;

// Each choice adds to the list, and the same file picked twice is attached twice. After /a.txt and
// /b.txt the field shows "/a.txt;/b.txt;". An empty path means the chooser was cancelled and
// changes nothing.
void SendMailDialog::AttachButtonProc() {
    std::string path = attachSelector ? attachSelector()
                                      : WxToLatin1(wxFileSelector("Attach...", "", "", "txt", "*", wxFD_OPEN, this));
    if (path.empty()) return;
    attachments.push_back(path);
    attachmentNames = attachmentNames + path.c_str() + ";";
    attachmentText->SetValue(Latin1ToWx(attachmentNames.Text()));
}

// The address is appended to the subject already typed, whereas the body is replaced by the page's
// source. The base URL stays empty unless this button was used; Send passes it on with the body.
void SendMailDialog::CurrentPageButtonProc() {
    htmlBox->SetValue(true);
    mimeBox->SetValue(true);
    eightBitBox->SetValue(true);
    if (!view) return;
    subjectText->SetValue(subjectText->GetValue() + Latin1ToWx(view->currentURL.Text()));
    bodyText->SetValue(Latin1ToWx(view->documentText ? view->documentText : ""));
    baseURL = view->baseURL;
}

// Serves both phases. During the send the modal run is already over, so the flag is all that can
// stop the transfer; before it, ending the modal run with sendAsked still false drops the mail.
void SendMailDialog::SendMailCancelProc() {
    // During the send, Cancel ends it: the page then tells how far it got.
    if (sending) {
        cancelled = true;
        return;
    }
    if (IsModal()) EndModal(wxID_CANCEL);
}

void SendMailDialog::SendMailOKProc() {
    // The send runs once the modal run has ended: held by a modal dialog,
    // the main window's Stop could not be pressed while it waits.
    if (sending || sendAsked) return;
    sendAsked = true;
    if (IsModal()) EndModal(wxID_OK);
}

// Runs on the interface thread and returns only when the transfer is over. Anything that handled
// events may have closed meanwhile, which is why the frame and the view are held weakly and tested
// again before use.
void SendMailDialog::Send() {
    sending = true;
    ++sendsRunning;
    // The dialog stays in sight, its Cancel (and Escape) ready to end the
    // send; a second OK must not send the message again.
    okButton->Enable(false);
    // Ending the modal run hid the dialog, so it is shown again, this time without a modal loop.
    if (!IsShown()) Show();
    wxWeakRef<BrowserFrame> owner(view ? dynamic_cast<BrowserFrame*>(wxGetTopLevelParent(view.get())) : nullptr);
    if (owner) ShowLoadIndicators(owner.get(), true);
    // Comes before SetOutsidePage, while the view still has the page the user was on.
    if (view) view->PushHistory();
    SMTPClient client(mimeBox->GetValue(), eightBitBox->GetValue());
    for (const std::string& path : attachments) client.AddAttachment(path.c_str());
    attachments.clear();
    // The yield is what lets a press of Cancel or Stop be handled in the middle of the transfer.
    // Both flags go in by address, so a change made there is seen by the running client; cancelled
    // is a member and outlives the local client.
    client.yield = YieldToEvents;
    client.abortFlag = &ViewAbortFlag;
    client.cancelFlag = &cancelled;
    // A mail the user asked for: an earlier Stop must not cut it short.
    ViewAbortFlag = 0;
    std::string page;
    {
        // The inner block ends the fetch and the busy cursor before the indicators are switched
        // off and the result page is set.
        MailFetch fetch(view);
        wxBusyCursor busy;
        page = SendMailPage(client, server.Text(), SmtpService, from.Text(), Text(toText), Text(subjectText),
                            Text(bodyText), htmlBox->GetValue(), baseURL.Text());
    }
    if (owner) ShowLoadIndicators(owner.get(), false);
    if (view) view->SetOutsidePage(page.c_str());
    // Lowered only after the result page is in place, so a MailTo that arrives during
    // SetOutsidePage is still refused.
    --sendsRunning;
    sending = false;
    Hide();
}
