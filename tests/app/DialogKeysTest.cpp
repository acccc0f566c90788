// The keys a user presses in the program's own dialogs, sent through the X
// server as typed keys: Enter in a field of the login and configuration
// dialogs answers OK, Escape in the send-mail dialog cancels it.
#include "app/ConfigDialog.h"
#include "app/SendMailDialog.h"
#include "net/LoginCredentials.h"
#include "net/wx/LoginDialog.h"
#include "tests/app/AppFixture.h"

#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <functional>

namespace {

template <class Dialog>
Dialog* OpenModal() {
    for (wxWindow* w : wxTopLevelWindows)
        if (Dialog* d = dynamic_cast<Dialog*>(w); d && d->IsModal()) return d;
    return nullptr;
}

// Works the dialog from inside its modal run: once it shows, fill runs;
// then the key is typed into the field (again now and then, as the toolkit
// may deliver the first one before the dialog has the keyboard) until the
// dialog has gone. When it never goes, giveUp ends it, so that a failing
// case ends too. The bounds are times, not ticks: a loaded machine runs the
// timer late and the X server answers late.
template <class Dialog>
class KeyOperator : public wxTimer {
public:
    KeyOperator(std::function<wxWindow*(Dialog*)> fill, int key, std::function<void(Dialog*)> giveUp)
        : fill(std::move(fill)), giveUp(std::move(giveUp)), key(key) {
        Start(50);
    }
    void Notify() override {
        Dialog* d = OpenModal<Dialog>();
        if (!d) {
            if (field || watch.Time() > kPatienceMs) Stop();
            return;
        }
        if (!field) {
            field = fill(d);
            watch.Start();
        }
        if (watch.Time() > kPatienceMs) {
            Stop();
            gaveUp = true;
            giveUp(d);
            return;
        }
        if (++ticks % 4 != 1) return;  // lets the toolkit deliver the last one
        d->Raise();
        field->SetFocus();
        wxUIActionSimulator().Char(key);
    }
    bool Pressed() const { return field && !gaveUp; }

private:
    static constexpr long kPatienceMs = 30000;
    std::function<wxWindow*(Dialog*)> fill;
    std::function<void(Dialog*)> giveUp;
    int key;
    wxWindow* field = nullptr;
    wxStopWatch watch;
    int ticks = 0;
    bool gaveUp = false;
};

void Click(wxButton* b) {
    wxCommandEvent e(wxEVT_BUTTON, b->GetId());
    e.SetEventObject(b);
    b->ProcessWindowEvent(e);
}

}  // namespace

// Typed keys go to the window that has the display's keyboard, which a test
// in another process could take at any moment: hold the display throughout.
class DialogKeys : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(display.Held()) << "another test kept the display's keyboard";
    }
    testsupport::SharedDisplayLock display;
};

TEST_F(DialogKeys, EnterInTheLoginDialogAnswersAsOk) {
    KeyOperator<LoginDialog> op(
        [](LoginDialog* d) -> wxWindow* {
            d->userIdItem->SetValue("Aladdin");
            d->passwordItem->SetValue("open sesame");
            return d->passwordItem;
        },
        WXK_RETURN, [](LoginDialog* d) { Click(d->cancelButton); });
    RefString answer = AskLoginCredentials("example.org", "80", "realm=\"Files\"");
    EXPECT_TRUE(op.Pressed()) << "Enter left the dialog open";
    EXPECT_EQ(LoginAccepted, 1);
    EXPECT_EQ(answer, "QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    testsupport::FlushEvents();
}

TEST_F(DialogKeys, EnterInTheConfigurationDialogApplies) {
    BrowserFrame* f = StartBrowser({});
    testsupport::FlushEvents();
    KeyOperator<ConfigDialog> op(
        [](ConfigDialog* d) -> wxWindow* {
            d->hostText->SetValue("proxy.example.org");
            d->portText->SetValue("3128");
            return d->hostText;
        },
        WXK_RETURN, [](ConfigDialog* d) { Click(d->cancelButton); });
    f->OnMenuCommand(kCmdConfigure);
    EXPECT_TRUE(op.Pressed()) << "Enter left the dialog open";
    RefString host, port, exclusion;
    int enabled = 0;
    URLTransfer::GetProxy(host, port, enabled, exclusion);
    EXPECT_EQ(host, "proxy.example.org");
    EXPECT_EQ(port, "3128");
    EXPECT_EQ(Profile("ProxyServer"), "proxy.example.org");
}

TEST_F(DialogKeys, EscapeCancelsTheSendMailDialog) {
    ProfileWriteString("TARPA", "SmtpServer", "127.0.0.1");
    ProfileWriteString("TARPA", "FromAddress", "me@example.org");
    BrowserFrame* f = StartBrowser({Page("shown.html", "<P>the page shown")});
    testsupport::FlushEvents();
    KeyOperator<SendMailDialog> op(
        [](SendMailDialog* d) -> wxWindow* {
            d->subjectText->SetValue("a line");
            return d->subjectText;
        },
        WXK_ESCAPE, [](SendMailDialog* d) { Click(d->cancelButton); });
    f->OnMenuCommand(kCmdSendMail);
    EXPECT_TRUE(op.Pressed()) << "Escape left the dialog open";
    testsupport::FlushEvents();
    // Nothing was sent: the page stays.
    EXPECT_STREQ(f->view->documentText, "<P>the page shown");
}
