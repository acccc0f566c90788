// The send-mail dialog in a main window against a real aiosmtpd: the
// prompts and the profile, plain and MIME mail with attachments, "Current
// page?" and the page that tells how it went.
#include "app/SendMailDialog.h"
#include "engine/links/LinkArea.h"
#include "net/MimeText.h"
#include "platform/wx/Latin1.h"
#include "tests/app/AppFixture.h"
#include "tests/app/MailWindowAnswers.h"
#include "tests/app/PromptAnswers.h"
#include "tests/net/MailServers.h"
#include "tests/net/MailTestSupport.h"
#include "tests/net/NginxServer.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

namespace {

using mailtest::BodyOf;

// Gives each test a browser window and an SMTP sink on a port of its own. The PromptAnswers base
// takes over the mail prompts as soon as the fixture is built; with answers left empty, a prompt
// is noted in asked and cancelled. The dialog itself is replaced through the runDialog hook, which
// Send or the test sets.
class SendMail : public AppFixture, public PromptAnswers {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(sink.Started());
        port = sink.Port();
        // The port's text is kept in a member so that the pointer handed over here stays valid for
        // the whole test.
        SendMailDialog::SmtpService = port.c_str();
        frame = StartBrowser({});
        testsupport::FlushEvents();
    }
    void TearDown() override {
        // The hooks are static and refer to locals of the test that has just ended, so they must
        // be gone before another test opens a dialog.
        SendMailDialog::runDialog = nullptr;
        SendMailDialog::attachSelector = nullptr;
        SendMailDialog::SmtpService = "smtp";
        AppFixture::TearDown();
    }
    // Runs MailTo with the dialog filled in by fill, then OK.
    void Send(const char* to, const std::function<void(SendMailDialog&)>& fill) {
        // The hook refers to the fill of this call, so it is good only for the MailTo below. It
        // presses OK itself; a test that wants the dialog cancelled sets a hook that does not.
        SendMailDialog::runDialog = [&](SendMailDialog& d) {
            dialogs++;
            fill(d);
            d.SendMailOKProc();
        };
        SendMailDialog::MailTo(frame->view, to, "", "");
        testsupport::FlushEvents();
    }
    // Puts both answers in the profile, so that MailTo goes straight to the dialog. A test that
    // does without it has to supply answers or expect a cancelled prompt.
    void KnownServer() {
        ProfileWriteString("TARPA", "SmtpServer", "127.0.0.1");
        ProfileWriteString("TARPA", "FromAddress", "me@example.org");
    }
    // A view with no document gives an empty string, since a null pointer cannot be made into one.
    std::string ViewPage() const { return frame->view->documentText ? frame->view->documentText : ""; }

    mailtest::SmtpSink sink;
    std::string port;
    int dialogs = 0;
    BrowserFrame* frame = nullptr;
};

TEST_F(SendMail, AsksForServerAndSenderOnceAndKeepsThem) {
    // Used up in the order of the questions: first the server, then the sender.
    answers = {"127.0.0.1", "me@example.org"};
    Send("you@example.org", [](SendMailDialog& d) {
        EXPECT_EQ(d.toText->GetValue(), "you@example.org");
        EXPECT_FALSE(d.htmlBox->GetValue());
        EXPECT_TRUE(d.mimeBox->GetValue());
        EXPECT_TRUE(d.eightBitBox->GetValue());
        // MIME is on by default, so it is switched off to get the body as plain text.
        d.mimeBox->SetValue(false);
        d.subjectText->SetValue("Hello");
        d.bodyText->SetValue("plain text\nsecond line");
    });
    EXPECT_EQ(asked, (std::vector<std::string>{"Send mail: Hostname of mail server", "Send mail: From (reply-to) address"}));
    EXPECT_EQ(Profile("SmtpServer"), "127.0.0.1");
    EXPECT_EQ(Profile("FromAddress"), "me@example.org");
    EXPECT_EQ(ViewPage(), "Connect to mail server '127.0.0.1' for 'me@example.org'<P>");
    ASSERT_TRUE(sink.WaitFor(1));
    std::string m = sink.Messages()[0];
    // Searched for as one piece, so the order of the three headers counts as well as their text.
    EXPECT_NE(m.find("To: you@example.org\r\nFrom: <me@example.org>\r\nSubject: Hello\r\n"), std::string::npos) << m;
    // The line feed typed into the dialog arrives as CR LF, and the last line is given an ending
    // it did not have.
    EXPECT_EQ(BodyOf(m), "plain text\r\nsecond line\r\n");
    // The next mail asks nothing.
    asked.clear();
    // The first mail used up both answers, so a question asked now would be noted in asked and
    // would cancel the mail.
    Send("other@example.org", [](SendMailDialog&) {});
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(sink.WaitFor(2));
}

TEST_F(SendMail, MailtoLinksAndTheSendMailCommandOpenTheDialog) {
    KnownServer();
    std::vector<std::string> to;
    // Only notes the recipient and returns without OK, which counts as cancelling.
    SendMailDialog::runDialog = [&](SendMailDialog& d) { to.push_back(WxToLatin1(d.toText->GetValue())); };
    std::string page = Page("links.html", "<P><A HREF=\"mailto:you@example.org\">write</A>");
    frame->view->LoadURL(URL(page).c_str(), 0, 0, 0);
    testsupport::FlushEvents();
    frame->view->LoadURL("mailto:you@example.org", 0, 0, 0);
    testsupport::FlushEvents();
    frame->OnMenuCommand(kCmdSendMail);
    testsupport::FlushEvents();
    // Two dialogs: the mailto link fills in its address, and the menu command opens with none.
    EXPECT_EQ(to, (std::vector<std::string>{"you@example.org", ""}));
    // Cancelled: nothing sent, and the page stays.
    EXPECT_EQ(std::string(frame->view->currentURL.Text()), URL(page));
    EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(SendMail, AMailtoLinkThatSendsLeavesNoLoadShowing) {
    KnownServer();
    std::string page = Page("links.html", "<P><A HREF=\"mailto:you@example.org\">write</A>");
    frame->view->LoadURL(URL(page).c_str(), 0, 0, 0);
    testsupport::FlushEvents();
    // Sent and failed alike, the outcome page ends the link's load: Stop
    // and the throbber must not stay on with nothing loading.
    for (bool fails : {false, true}) {
        SendMailDialog::runDialog = [&](SendMailDialog& d) {
            d.subjectText->SetValue("Hi");
            d.bodyText->SetValue("text");
            if (fails) d.toText->SetValue("");  // the client refuses it
            d.SendMailOKProc();
        };
        frame->view->LoadURL("mailto:you@example.org", 0, 0, 0);
        testsupport::FlushEvents();
        // The outcome page opens with this text whether or not the mail went out, so it shows in
        // both rounds that the send was tried.
        EXPECT_NE(ViewPage().find("Connect to mail server"), std::string::npos);
        EXPECT_FALSE(frame->stopButton->IsEnabled()) << fails;
        EXPECT_FALSE(frame->throbber.IsRunning()) << fails;
    }
    // Only the first round can deliver, as the second has no recipient.
    EXPECT_TRUE(sink.WaitFor(1));
}

TEST_F(SendMail, AMailtoLinkLeftUnsentLeavesNoLoadingStatus) {
    std::string page = Page("links.html", "<P><A HREF=\"mailto:you@example.org\">write</A>");
    frame->view->LoadURL(URL(page).c_str(), 0, 0, 0);
    testsupport::FlushEvents();
    LinkArea* link = nullptr;
    PointerListIterator it(frame->view->linkAreas);
    void* d;
    while (it.Next(d)) link = static_cast<LinkArea*>(d);
    ASSERT_NE(link, nullptr);
    // Cancelled at the first prompt, then with the dialog cancelled.
    for (bool dialog : {false, true}) {
        // Without the profile entries the first round ends at the server question and no dialog is
        // opened. With them the second round gets as far as the dialog, which the hook leaves
        // without OK.
        if (dialog) KnownServer();
        SendMailDialog::runDialog = [&](SendMailDialog&) { dialogs++; };
        wxMouseEvent up(wxEVT_LEFT_UP);
        // A point 2 pixels inside the link's corner, so that the release lands on the link. Going
        // through the mouse matters here: the click is what may put "Loading..." in the status
        // bar, and a mail left unsent has to take it away.
        up.SetPosition(wxPoint((int)link->x + 2, (int)link->y + 2));
        up.SetEventObject(frame->view);
        frame->view->ProcessWindowEvent(up);
        testsupport::FlushEvents();
        EXPECT_EQ(dialogs, dialog ? 1 : 0);
        EXPECT_NE(frame->GetStatusBar()->GetStatusText(0), "Loading...") << dialog;
        EXPECT_EQ(std::string(frame->view->currentURL.Text()), URL(page));
    }
    EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(SendMail, AMailtoLinkWithAQueryOffersOnlyTheAddress) {
    KnownServer();
    std::vector<std::string> to;
    SendMailDialog::runDialog = [&](SendMailDialog& d) { to.push_back(WxToLatin1(d.toText->GetValue())); };
    // What follows '?' is no part of the address: left in, the mail would go
    // to a recipient that does not exist.
    frame->view->LoadURL("mailto:you@example.org?subject=Hello%20there&body=Hi", 0, 0, 0);
    testsupport::FlushEvents();
    // With nothing before the '?' the dialog still opens, with an empty recipient.
    frame->view->LoadURL("mailto:?subject=Nobody", 0, 0, 0);
    testsupport::FlushEvents();
    EXPECT_EQ(to, (std::vector<std::string>{"you@example.org", ""}));
}

TEST_F(SendMail, CancelAtAPromptOpensNoDialog) {
    for (size_t given = 0; given < 2; ++given) {
        answers.assign({"127.0.0.1", "me@example.org"});
        // Round 0 has no answer and cancels at the server question; round 1 answers that one and
        // cancels at the sender.
        answers.resize(given);
        Send("you@example.org", [](SendMailDialog&) {});
        EXPECT_EQ(dialogs, 0);
        // Holds in round 1 too, where the server was given: an answer is not stored when the
        // question after it is cancelled.
        EXPECT_EQ(Profile("SmtpServer"), "<absent>");
    }
}

TEST_F(SendMail, MimeMailWithEightBitTextAndTwoAttachments) {
    KnownServer();
    std::string zip;
    // 31 is odd, so each run of 256 bytes takes on every value once, beginning 0, 31, 62. The
    // attachment thus holds NUL, CR, LF and bytes above 127, which must all survive the encoding.
    for (int i = 0; i < 5000; ++i) zip += static_cast<char>(i * 31 & 255);
    std::string zipPath = Page("archive.zip", zip);
    // A line with a single dot ends a message in SMTP, so it has to be escaped on the way; the
    // body text below holds one too.
    std::string htmlPath = Page("page.htm", "<P>attached page\n.\n");
    std::vector<std::string> choices = {zipPath, htmlPath};
    // Hands out one path per press of the attach button, in order. It must not be called more
    // often than there are choices.
    SendMailDialog::attachSelector = [&] {
        std::string c = choices.front();
        choices.erase(choices.begin());
        return c;
    };
    // The literal is split because the 'e' after \xdf would otherwise be read as a further hex
    // digit.
    std::string text = "Gr\xfc\xdf" "e = regards\n.\n";
    Send("you@example.org", [&](SendMailDialog& d) {
        d.AttachButtonProc();
        d.AttachButtonProc();
        // Each path is followed by a semicolon, the last one included.
        EXPECT_EQ(d.attachmentText->GetValue().ToStdString(), zipPath + ";" + htmlPath + ";");
        d.bodyText->SetValue(Latin1ToWx(text));
    });
    ASSERT_TRUE(sink.WaitFor(1)) << ViewPage();
    std::vector<mailtest::Part> parts = mailtest::MimeParts(sink.Messages()[0]);
    // The body comes first, then the attachments in the order they were added.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].encoding, "quoted-printable");
    // The text already ends in a line feed and one more is added after it, so the part ends in
    // two.
    EXPECT_EQ(parts[0].bytes, text + "\n");
    EXPECT_EQ(parts[1].type, "application/x-zip-compressed");
    EXPECT_EQ(parts[1].name, "archive.zip");
    EXPECT_EQ(parts[1].bytes, zip);
    EXPECT_EQ(parts[2].type, "text/html");
    EXPECT_EQ(parts[2].name, "page.htm");
    EXPECT_EQ(parts[2].bytes, "<P>attached page\n.\n");
}

TEST_F(SendMail, CurrentPageGoesAsHtmlWithItsBase) {
    KnownServer();
    std::string page = Page("shown.html", "<HTML><BODY><A HREF=\"other.html\">other</A>\n.\n</BODY></HTML>\n");
    frame->view->LoadURL(URL(page).c_str(), 0, 0, 0);
    testsupport::FlushEvents();
    Send("you@example.org", [](SendMailDialog& d) {
        // Switched off first, so that the check after the button proves that the button turns HTML
        // on.
        d.htmlBox->SetValue(false);
        d.subjectText->SetValue("Look: ");
        d.CurrentPageButtonProc();
        EXPECT_TRUE(d.htmlBox->GetValue());
        EXPECT_TRUE(d.mimeBox->GetValue());
        EXPECT_TRUE(d.eightBitBox->GetValue());
    });
    ASSERT_TRUE(sink.WaitFor(1)) << ViewPage();
    std::string m = sink.Messages()[0];
    // The button puts the page's address after the subject already typed, rather than replacing
    // it.
    EXPECT_NE(m.find("Subject: Look: " + URL(page) + "\r\n"), std::string::npos) << m;
    EXPECT_NE(m.find("Content-Base: " + URL(page) + "\r\nContent-Type: text/html; charset=iso-8859-1\r\n"),
              std::string::npos);
    std::vector<mailtest::Part> parts = mailtest::MimeParts(m);
    ASSERT_EQ(parts.size(), 1u);
    // The page's bytes go out unchanged after a BASE line, which lets the relative link to
    // other.html still be resolved by the reader of the mail.
    EXPECT_EQ(parts[0].bytes, "<BASE href=\"" + URL(page) + "\">\n" + testsupport::ReadFile(page) + "\n");
    // Back shows the page that was mailed.
    frame->OnMenuCommand(kCmdBack);
    testsupport::FlushEvents();
    EXPECT_EQ(std::string(frame->view->currentURL.Text()), URL(page));
}

TEST_F(SendMail, LongBodyIsNotCutShort) {
    KnownServer();
    std::string body;
    // Numbered lines make a lost or repeated stretch show up in the comparison. The loop stops
    // after the first whole line that reaches 50000 bytes.
    for (int i = 0; body.size() < 50000; ++i) body += "line " + std::to_string(i) + "\n";
    Send("you@example.org", [&](SendMailDialog& d) {
        d.mimeBox->SetValue(false);
        d.bodyText->SetValue(body);
    });
    ASSERT_TRUE(sink.WaitFor(1)) << ViewPage();
    // The body already ends in a line break, and one more CR LF is added in sending, as with the
    // shorter mails.
    EXPECT_EQ(BodyOf(sink.Messages()[0]), NormaliseLineEnds(body.data(), body.size()) + "\r\n");
}

TEST_F(SendMail, FailuresShowTheirErrorAndSendNothing) {
    KnownServer();
    // Let through, the line break would turn the rest of the recipient into a Bcc header of its
    // own. The mail is refused with error 0, as no network call has failed.
    Send("you@example.org\nBcc: them@example.org", [](SendMailDialog&) {});
    EXPECT_EQ(ViewPage(),
              "Connect to mail server '127.0.0.1' for 'me@example.org'<P>Error = 0<BR>Refused: a line break in a "
              "header text");
    // Nobody listens on this port, so the connection is refused. The string has to outlive the
    // Send that uses it.
    std::string closedPort = std::to_string(nettest::FreePort());
    SendMailDialog::SmtpService = closedPort.c_str();
    Send("you@example.org", [](SendMailDialog&) {});
    // There is no "for" part here, unlike in the refusal above: the connection failed before the
    // sender was named.
    EXPECT_EQ(ViewPage(), "Connect to mail server '127.0.0.1' Error = -10061<BR>");
    EXPECT_TRUE(sink.Messages().empty());
}

// A server that answers HELO with "250-" lines dripping for ever. In the
// dialog's own modal run, OK starts the send; meanwhile the window repaints,
// the dialog's Cancel or the window's Stop is there to be clicked, and the
// send ends within 5 seconds of the click with nothing sent after HELO.
TEST_F(SendMail, ASendToAServerThatDripsCanBeCancelledOrStopped) {
    // No runDialog hook is set in this test, so the real dialog opens and runs its own modal loop.
    KnownServer();
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "Cancel" : "Stop");
        std::vector<std::string> seen;
        std::atomic<long> dripped{0};
        nettest::ScriptedServer server({[&](nettest::ServerConnection& c) {
            mailtest::LineReader r(c);
            c.Send("220 ready\r\n");
            // Notes what the client sends before the endless reply starts. The list is looked at
            // after server.Stop().
            seen.push_back(r.Line());
            mailtest::SendWithoutEnd(c, "250-still thinking\r\n", std::chrono::milliseconds(20), &dripped);
        }});
        std::string serverPort = server.Port();
        SendMailDialog::SmtpService = serverPort.c_str();
        // Looks the dialog up afresh each time, because it is made and destroyed inside the menu
        // command. One that is already being deleted is passed over, as its buttons must not be
        // used any more.
        auto dialog = []() -> SendMailDialog* {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* d = dynamic_cast<SendMailDialog*>(w); d && !d->IsBeingDeleted()) return d;
            return nullptr;
        };
        {
            // Takes a condition for when to press and a function that finds the button at that
            // moment. The button is null while there is no dialog, so it cannot be settled
            // beforehand.
            mailtest::WindowAnswers watch(
                frame, [&] { return dripped >= 200; },
                [&]() -> wxButton* {
                    if (!cancel) return frame->stopButton;
                    SendMailDialog* d = dialog();
                    return d ? d->cancelButton : nullptr;
                });
            bool okPressed = false;
            watch.onTick = [&] {
                SendMailDialog* d = dialog();
                // Waits until the dialog is in its modal loop and then acts once.
                if (okPressed || !d || !d->IsModal()) return;
                // Set before the press, because the press runs the whole send and ticks keep
                // coming during it; set afterwards, the next tick would press OK again.
                okPressed = true;
                d->toText->SetValue("you@example.org");
                d->bodyText->SetValue("text");
                wxCommandEvent press(wxEVT_BUTTON, d->okButton->GetId());
                press.SetEventObject(d->okButton);
                d->okButton->ProcessWindowEvent(press);
            };
            // Does not return until the modal dialog is done, so everything in between is driven
            // by the ticks of watch.
            frame->OnMenuCommand(kCmdSendMail);
            watch.Ended();
            EXPECT_TRUE(okPressed);
            EXPECT_TRUE(watch.pressed);
            EXPECT_TRUE(watch.stopOffered) << "the button could not be pressed during the send";
            EXPECT_GT(watch.paintsBeforeStop, 0) << "the window painted while the mail was sent";
            EXPECT_LT(watch.longestGap, 2.0) << "the window went without its turn";
            EXPECT_LT(watch.SecondsAfterStop(), 5.0);
        }
        testsupport::FlushEvents();
        server.Stop();
        // Cancel and Stop must end in the same outcome page, with error -1.
        EXPECT_EQ(ViewPage(), "Connect to mail server '127.0.0.1' for 'me@example.org'<P>Error = -1<BR>");
        // One line from the client, its greeting: after the click it must not go on with the mail.
        EXPECT_EQ(seen.size(), 1u);
        EXPECT_FALSE(frame->stopButton->IsEnabled());
    }
    // The sink was never the server in this test, so a mail in it would have gone to the wrong
    // port.
    EXPECT_TRUE(sink.Messages().empty());
}

}  // namespace
