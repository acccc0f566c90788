/*
 * Drives the modal login dialog through OK, Cancel and the close box, and checks the answer and
 * globals each leaves behind. AskLoginCredentials blocks until the dialog closes, so a timer has
 * to be started first. It ticks inside the modal loop, finds the open dialog and hands it to a
 * lambda that checks the fields, fills them and dismisses it.
 */
#include "net/LoginCredentials.h"
#include "net/wx/LoginDialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <functional>
#include <string>

namespace {
LoginDialog* OpenDialog() {
    // A dismissed dialog can stay in this list until idle time, so only one that is still modal
    // counts.
    for (wxWindowList::compatibility_iterator n = wxTopLevelWindows.GetFirst(); n; n = n->GetNext())
        if (LoginDialog* d = dynamic_cast<LoginDialog*>(n->GetData()); d && d->IsModal()) return d;
    return nullptr;
}

// Acts on the dialog from inside its modal loop once it is shown.
class Operator : public wxTimer {
public:
    explicit Operator(std::function<void(LoginDialog*)> act) : act(std::move(act)) { Start(20); }
    void Notify() override {
        LoginDialog* d = OpenDialog();
        if (!d) {
            // Gives up at the 501st miss, about ten seconds at 20 ms a tick.
            if (++tries > 500) Stop();
            return;
        }
        // Stopped before acting, so no later tick can act a second time.
        Stop();
        act(d);
    }
    std::function<void(LoginDialog*)> act;
    int tries = 0;
};

void Click(wxButton* b) {
    wxCommandEvent e(wxEVT_BUTTON, b->GetId());
    e.SetEventObject(b);
    b->GetEventHandler()->ProcessEvent(e);
}
}  // namespace

TEST(LoginDialog, OkCancelAndCloseBox) {
    struct Case {
        const char* what;
        const char* user;
        const char* password;
        int action;  // 0 OK, 1 Cancel, 2 close box
        int accepted;
        const char* credentials;
    } cases[] = {
        {"OK", "Aladdin", "open sesame", 0, 1, "QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
        {"OK with empty fields", "", "", 0, 1, "Og=="},
        {"Cancel", "someone", "secret", 1, 0, ""},
        {"close box", "someone", "secret", 2, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Planted to show the clearing: LoginUserId is already empty while the dialog is up, and
        // both must be empty after Cancel or the close box.
        LoginUserId = "stale";
        LoginPassword = "stale";
        bool seen = false;
        Operator op([&](LoginDialog* d) {
            seen = true;
            EXPECT_EQ(d->GetTitle(), "example.org:8080 - realm=\"Files\"");
            EXPECT_TRUE(d->userIdItem->GetValue().empty());
            EXPECT_TRUE(d->passwordItem->GetValue().empty());
            EXPECT_TRUE(d->passwordItem->HasFlag(wxTE_PASSWORD));
            EXPECT_EQ(LoginUserId, "");
            d->userIdItem->SetValue(c.user);
            d->passwordItem->SetValue(c.password);
            if (c.action == 0) Click(d->okButton);
            else if (c.action == 1) Click(d->cancelButton);
            else d->Close();
        });
        RefString answer = AskLoginCredentials("example.org", "8080", "realm=\"Files\"");
        EXPECT_TRUE(seen);
        EXPECT_EQ(LoginAccepted, c.accepted);
        EXPECT_EQ(answer, c.credentials);
        EXPECT_EQ(LoginUserId, c.accepted ? c.user : "");
        EXPECT_EQ(LoginPassword, c.accepted ? c.password : "");
        wxTheApp->ProcessIdle();  // lets the destroyed dialog go
    }
}
