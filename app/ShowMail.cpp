// The "Show mail..." command: asks for the server, the user and (every time)
// the password, and shows the mailbox as one page in the window's view.
#include "app/BrowserFrame.h"
#include "app/MailPage.h"
#include "app/MailFetch.h"
#include "app/MailPrompt.h"
#include "engine/view/wxHtml.h"
#include "net/POP3Client.h"
#include "app/FrameView.h"
#include "platform/Profile.h"
#include "platform/wx/EventYield.h"

#include <wx/button.h>
#include <wx/utils.h>
#include <wx/weakref.h>

namespace {
const char* const kSection = "TARPA";
const char* const kCaption = "Show mail";

// One mailbox read at a time: the reads yield, and a second one started
// meanwhile would race the first for the same page.
bool mailRunning = false;
}  // namespace

const char* BrowserFrame::PopService = "pop3";

void BrowserFrame::ShowMail() {
    if (!view || mailRunning) {
        wxBell();
        return;
    }
    std::string host, user, password;
    if (!ProfileTextOrAsk("PopServer", "Hostname of mail server (mail will not be deleted)", kCaption, &host)) return;
    if (!ProfileTextOrAsk("PopUserid", "Userid for mail account", kCaption, &user)) return;
    if (!AskMailText("Password (will not be recorded)", kCaption, true, &password)) return;
    ProfileWriteString(kSection, "PopServer", host.c_str());
    ProfileWriteString(kSection, "PopUserid", user.c_str());

    mailRunning = true;
    // A page the user asked for: an earlier Stop must not cut it short.
    ViewAbortFlag = 0;
    wxWeakRef<wxHtml> shown(view);
    view->PushHistory();
    std::string page;
    // Stop ends the read: the page then shows what came before it.
    ShowLoadIndicators(this, true);
    {
        // Counted as a fetch of the view: a load or a close asked for while
        // the mailbox is read waits until the page is there.
        MailFetch fetch(view);
        POP3Client client;
        client.yield = YieldToEvents;
        client.abortFlag = &ViewAbortFlag;
        wxBusyCursor busy;
        page = BuildMailPage(client, host, PopService, user, password);
    }
    WipeText(password);
    mailRunning = false;
    ShowLoadIndicators(this, false);
    if (shown) shown->SetOutsidePage(page.c_str());
}
