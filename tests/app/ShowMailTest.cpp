// "Show mail..." in a main window against a real dovecot: the prompts, the
// profile, the page and its links.
#include "app/FrameView.h"
#include "engine/links/LinkArea.h"
#include "engine/parser/ParseHtml.h"
#include "net/MailClient.h"
#include "tests/app/AppFixture.h"
#include "tests/app/MailWindowAnswers.h"
#include "tests/app/PromptAnswers.h"
#include "tests/net/MailServers.h"
#include "tests/net/MailTestSupport.h"
#include "tests/net/NginxServer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/timer.h>

namespace {

std::string Filler(const char* word) {
    std::string text;
    for (int i = 0; i < 60; ++i) text += std::string(word) + " line " + std::to_string(i) + "\r\n";
    return text;
}

// Each test queues its replies in answers, runs kCmdShowMail on frame and reads the result through
// MailPage(). The command returns only when the read of the mailbox has ended, so whatever must
// happen during the read has to come from a timer.
class ShowMail : public AppFixture, public PromptAnswers {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The headers differ on purpose: the first message has a name and an address, the second
        // neither From nor Subject, the third a bare address and a subject with characters that
        // HTML must escape. The second also names a local picture.
        mailbox = {
            "From: Ann Example <ann@example.org>\r\nSubject: First\r\n\r\n" + Filler("first"),
            "Date: Mon, 1 Jan 2024 00:00:00 +0000\r\n\r\n" + Filler("second") + "<IMG SRC=\"" + URL(Page("local.gif", "GIF89a")) +
                "\">\r\n",
            "From: bob@example.org\r\nSubject: Third & <last>\r\n\r\n<b>bold</b>\r\n" + Filler("third"),
        };
        server = std::make_unique<mailtest::Dovecot>("tester", "s3cret", mailbox);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null
        // frame; TearDown still runs.
        ASSERT_TRUE(server->Started()) << server->Log();
        // The port text is a member so that the pointer from c_str() stays valid for the whole
        // test, not just for SetUp.
        port = server->Port();
        BrowserFrame::PopService = port.c_str();
        frame = StartBrowser({});
        testsupport::FlushEvents();
    }
    void TearDown() override {
        // PopService is static and outlives the fixture, so it gets a literal again before port is
        // destroyed.
        BrowserFrame::PopService = "pop3";
        AppFixture::TearDown();
    }
    // documentText can be null, and a std::string must not be built from a null pointer; such a
    // page reads as empty.
    std::string MailPage() const { return frame->view->documentText ? frame->view->documentText : ""; }

    std::vector<std::string> mailbox;
    std::unique_ptr<mailtest::Dovecot> server;
    std::string port;
    BrowserFrame* frame = nullptr;
};

TEST_F(ShowMail, ListsEveryMessageAndEachLinkJumpsToIt) {
    // Answers are given in the order of the prompts: host, user, password.
    answers = {"127.0.0.1", "tester", "s3cret"};
    frame->OnMenuCommand(kCmdShowMail);
    testsupport::FlushEvents();
    EXPECT_EQ(asked, (std::vector<std::string>{
                         "Show mail: Hostname of mail server (mail will not be deleted)",
                         "Show mail: Userid for mail account", "Show mail: Password (will not be recorded) (masked)"}));
    std::string page = MailPage();
    // rfind with position 0 can match only at the start, so this checks a prefix: nothing may come
    // before the connect line.
    EXPECT_EQ(page.rfind("Connect to mail server '127.0.0.1' for 'tester'<P>Messages = 3<OL><LI><A href=\"#msg_1\">"
                         "First</A>",
                         0),
              0u)
        << page.substr(0, 300);
    // A message without a Subject is listed as "none", and & and < > in a subject arrive as
    // entities, so they cannot act as tags.
    EXPECT_NE(page.find("<LI><A href=\"#msg_2\">none</A><LI><A href=\"#msg_3\">Third &amp; &lt;last&gt;</A></OL><P>"),
              std::string::npos);
    EXPECT_NE(page.find("<HR><A name=\"msg_1\">First</A> <A href=\"mailto:ann@example.org\">(ann@example.org)</A><P><PRE>"
                        "first line 0\r\n"),
              std::string::npos);
    EXPECT_NE(page.find("<A name=\"msg_2\">none</A> <A href=\"mailto:[unknown]\">([unknown])</A>"), std::string::npos);
    // The body keeps its tags.
    EXPECT_NE(page.find("<PRE><b>bold</b>\r\nthird line 0"), std::string::npos);

    wxHtml* v = frame->view;
    int x, lastUnit;
    // A scroll far past the end is held at the last position the view can reach; lastUnit keeps
    // it, because a message near the end cannot be brought to the top of the window.
    v->Scroll(0, 1000000);
    v->GetViewStart(&x, &lastUnit);
    float previous = -1;
    for (int i = 1; i <= 3; ++i) {
        std::string name = "msg_" + std::to_string(i);
        LinkArea* anchor = v->FindAnchor(name.c_str());
        ASSERT_NE(anchor, nullptr) << name;
        EXPECT_GT(anchor->y, previous);
        previous = anchor->y;
        // The index link and its target both sit in linkAreas; isName tells the target from the
        // link, and href must be "#msg_1" for message 1.
        LinkArea* link = nullptr;
        PointerListIterator it(v->linkAreas);
        void* d;
        while (it.Next(d))
            if (!static_cast<LinkArea*>(d)->isName && static_cast<LinkArea*>(d)->href == ("#" + name).c_str())
                link = static_cast<LinkArea*>(d);
        ASSERT_NE(link, nullptr) << name;
        // Link positions count from the top of the page and mouse positions from the top of the
        // window; they agree only when the view is scrolled to the top. It also undoes the jump of
        // the round before, so a y above 0 proves that this click scrolled.
        v->Scroll(0, 0);
        wxMouseEvent e(wxEVT_LEFT_UP);
        e.SetPosition(wxPoint((int)link->x + 2, (int)link->y + 2));
        e.SetEventObject(v);
        v->ProcessWindowEvent(e);
        int y;
        v->GetViewStart(&x, &y);
        // One scroll unit is 50 units of page height, with the fraction dropped: an anchor at 1075
        // gives 21, unless lastUnit is smaller.
        EXPECT_EQ(y, std::min((int)(anchor->y * 0.02), lastUnit)) << name;
        EXPECT_GT(y, 0) << name;
    }
}

TEST_F(ShowMail, ProfileKeepsServerAndUserButNeverThePassword) {
    answers = {"127.0.0.1", "tester", "s3cret"};
    frame->OnMenuCommand(kCmdShowMail);
    testsupport::FlushEvents();
    EXPECT_EQ(Profile("PopServer"), "127.0.0.1");
    EXPECT_EQ(Profile("PopUserid"), "tester");
    // Searches the raw profile file, so the password would be found under whatever key it was
    // stored.
    EXPECT_EQ(testsupport::ReadFile(ProfilePath()).find("s3cret"), std::string::npos);
    EXPECT_EQ(MailPage().find("s3cret"), std::string::npos);
    // Next time only the password is asked, and it is asked again.
    asked.clear();
    // One answer is enough, as host and user now come from the profile. A prompt for either would
    // show up in asked and fail the comparison.
    answers = {"s3cret"};
    frame->OnMenuCommand(kCmdShowMail);
    testsupport::FlushEvents();
    EXPECT_EQ(asked, std::vector<std::string>{"Show mail: Password (will not be recorded) (masked)"});
    EXPECT_NE(MailPage().find("Messages = 3"), std::string::npos);
}

TEST_F(ShowMail, WrongPasswordShowsTheServersError) {
    answers = {"127.0.0.1", "tester", "not-the-password"};
    frame->OnMenuCommand(kCmdShowMail);
    testsupport::FlushEvents();
    // The whole page is compared. The number is 0 because the connection itself worked, and the
    // text is the server's own reply with its line end; the failed connect in the next test gives
    // a negative number instead.
    EXPECT_EQ(MailPage(), "Connect to mail server '127.0.0.1' for 'tester'<P>Error = 0<BR>-ERR [AUTH] Authentication failed.\r\n");
    EXPECT_EQ(testsupport::ReadFile(ProfilePath()).find("not-the-password"), std::string::npos);
}

TEST_F(ShowMail, NoServerThereShowsTheConnectError) {
    answers = {"127.0.0.1", "tester", "s3cret"};
    // The mailbox server of the fixture keeps running; only PopService is turned to a port where
    // nothing listens. The string is named so that its characters outlive the command.
    std::string closedPort = std::to_string(nettest::FreePort());
    BrowserFrame::PopService = closedPort.c_str();
    frame->OnMenuCommand(kCmdShowMail);
    testsupport::FlushEvents();
    // The page breaks off before " for 'tester'", since that part is written only after the
    // connection stands. The digits after the minus sign are left open.
    EXPECT_EQ(MailPage().rfind("Connect to mail server '127.0.0.1'Error = -", 0), 0u) << MailPage();
    // The host is stored even though the connection failed.
    EXPECT_EQ(Profile("PopServer"), "127.0.0.1");
}

TEST_F(ShowMail, CancelShowsNothingAndWritesNothing) {
    std::string before = MailPage();
    // Cancels at each prompt in turn: with given = 2 the host and user are answered and the
    // password prompt finds no answer left. Nothing may be stored even then, so the profile is
    // written only after the last prompt.
    for (size_t given = 0; given < 3; ++given) {
        answers.assign({"127.0.0.1", "tester", "s3cret"});
        answers.resize(given);
        frame->OnMenuCommand(kCmdShowMail);
        testsupport::FlushEvents();
        EXPECT_EQ(MailPage(), before);
        EXPECT_EQ(Profile("PopServer"), "<absent>");
        EXPECT_EQ(Profile("PopUserid"), "<absent>");
    }
}

TEST_F(ShowMail, TheMailPageCannotPullInLocalFiles) {
    // SetUp wrote this file and the second message names it, so a refusal below cannot come from a
    // missing file.
    std::string gif = dir + "/local.gif";
    answers = {"127.0.0.1", "tester", "s3cret"};
    frame->OnMenuCommand(kCmdShowMail);
    testsupport::FlushEvents();
    ASSERT_NE(MailPage().find("Messages = 3"), std::string::npos);
    RefString local;
    EXPECT_EQ(frame->view->OpenURL(URL(gif).c_str(), 1, &local, 0, 0, 0), 0);
    EXPECT_TRUE(local.IsEmpty());
    // A page the view makes itself still may.
    frame->view->SetPage(const_cast<char*>("<P>own page"), 1);
    // The same call for the same file now gives 1, which shows that the refusal hung on the mail
    // page and not on the address.
    EXPECT_EQ(frame->view->OpenURL(URL(gif).c_str(), 1, &local, 0, 0, 0), 1);
}

TEST_F(ShowMail, BackReturnsToThePageBefore) {
    std::string first = Page("first.html", "<P>first page");
    frame->view->LoadURL(URL(first).c_str(), 0, 0, 0);
    testsupport::FlushEvents();
    answers = {"127.0.0.1", "tester", "s3cret"};
    frame->OnMenuCommand(kCmdShowMail);
    testsupport::FlushEvents();
    // Without this check a mail page that never appeared would leave the first page in place, and
    // the test would pass without Back doing anything.
    ASSERT_NE(MailPage().find("Messages = 3"), std::string::npos);
    frame->OnMenuCommand(kCmdBack);
    testsupport::FlushEvents();
    EXPECT_EQ(std::string(frame->view->currentURL.Text()), URL(first));
}

// A POP3 server that greets, answers the commands with replies in turn and
// then never answers the next one; waiting is set once that one came.
nettest::ScriptedServer::Handler SilentAfter(std::vector<const char*> replies, std::atomic<bool>& waiting) {
    // The handler outlives this call, so it copies replies but refers to waiting; the caller must
    // declare that flag before the server so that it is destroyed after it.
    return [replies, &waiting](nettest::ServerConnection& c) {
        mailtest::LineReader r(c);
        c.Send("+OK ready\r\n");
        for (const char* reply : replies) {
            // An empty line is taken as the end of the conversation. The commands are not looked
            // at otherwise: each one simply gets the next reply.
            if (r.Line().empty()) return;
            c.Send(reply);
        }
        if (r.Line().empty()) return;
        // Set before the wait, since WaitClosed returns only when the client has gone, and by then
        // it would be too late to press Stop during the read. The connection stays open, so the
        // client meets silence and not a close.
        waiting = true;
        c.WaitClosed();
    };
}

TEST_F(ShowMail, StopEndsTheReadOfAMailboxThatStopsAnswering) {
    std::atomic<bool> waiting{false};
    // The replies answer the user, the password, the mailbox status (2 messages) and the first
    // message, which the lone dot ends. The request for the second message is the one left without
    // an answer.
    nettest::ScriptedServer silent({SilentAfter(
        {"+OK\r\n", "+OK\r\n", "+OK 2 100\r\n", "+OK 40 octets\r\nSubject: One\r\n\r\nfirst body\r\n.\r\n"},
        waiting)});
    std::string silentPort = silent.Port();
    BrowserFrame::PopService = silentPort.c_str();
    // The clock stands still: no time-out ends the wait, only Stop can.
    MailClient::Clock = mailtest::MailClock;
    bool stopOffered = false, pressed = false;
    wxTimer presser;
    // OnMenuCommand does not return while the server is silent, so the click comes from a timer
    // that fires in the event handling of the read. It waits for the unanswered request and clicks
    // once.
    presser.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!waiting || pressed) return;
        pressed = true;
        // Taken before the click, because the button is disabled again once the command has ended.
        stopOffered = frame->stopButton->IsEnabled();
        wxCommandEvent press(wxEVT_BUTTON, frame->stopButton->GetId());
        press.SetEventObject(frame->stopButton);
        frame->stopButton->ProcessWindowEvent(press);
    });
    presser.Start(20);
    answers = {"127.0.0.1", "tester", "s3cret"};
    frame->OnMenuCommand(kCmdShowMail);
    presser.Stop();
    // The clock is a static hook, so it is put back before the events that follow and before other
    // tests.
    mailtest::ResetMailClock();
    testsupport::FlushEvents();
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(stopOffered);
    EXPECT_FALSE(frame->stopButton->IsEnabled());
    std::string page = MailPage();
    // The first message stays listed and readable; the second, cut off by Stop, has an entry with
    // an empty error text.
    EXPECT_NE(page.find("Messages = 2<OL><LI><A href=\"#msg_1\">One</A><LI>Error = </OL>"), std::string::npos) << page;
    EXPECT_NE(page.find("<PRE>first body\r\n</PRE>"), std::string::npos) << page;
    silent.Stop();
}

// The & in the address must survive the trip through HTML: the page text holds it as &amp;, while
// the parsed link holds the plain character again.
TEST_F(ShowMail, TheSendersLinkWritesToTheSendersOwnAddress) {
    mailtest::Dovecot box("tester", "s3cret", {"From: Jo <jo&co@example.org>\r\nSubject: Hi\r\n\r\nx\r\n"});
    ASSERT_TRUE(box.Started()) << box.Log();
    std::string boxPort = box.Port();
    BrowserFrame::PopService = boxPort.c_str();
    answers = {"127.0.0.1", "tester", "s3cret"};
    frame->OnMenuCommand(kCmdShowMail);
    testsupport::FlushEvents();
    ASSERT_NE(MailPage().find("Messages = 1"), std::string::npos) << MailPage();
    std::vector<std::string> mailtos;
    PointerListIterator it(frame->view->linkAreas);
    void* d;
    while (it.Next(d))
        if (std::string href = static_cast<LinkArea*>(d)->href.Text(); href.rfind("mailto:", 0) == 0) mailtos.push_back(href);
    EXPECT_EQ(mailtos, std::vector<std::string>{"mailto:jo&co@example.org"});
    EXPECT_NE(MailPage().find("(jo&amp;co@example.org)"), std::string::npos);
}

TEST_F(ShowMail, ClosingTheWindowDuringAReadClosesItOnceTheReadEnds) {
    std::atomic<bool> waiting{false};
    nettest::ScriptedServer silent({SilentAfter({"+OK\r\n", "+OK\r\n", "+OK 1 100\r\n"}, waiting)});
    std::string silentPort = silent.Port();
    BrowserFrame::PopService = silentPort.c_str();
    // The mail is read in a second window, so that closing it leaves the first one and the
    // application running.
    frame->OnMenuCommand(kCmdNewBrowser);
    BrowserFrame* second = OnlyOtherFrame(frame);
    ASSERT_NE(second, nullptr);
    // The weak reference turns null when the window is destroyed, so the test can ask for it later
    // without touching a dangling pointer.
    wxWeakRef<BrowserFrame> watch(second);
    bool pressed = false;
    wxTimer presser;
    presser.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!waiting || pressed) return;
        pressed = true;
        // This runs inside second's own OnMenuCommand(kCmdShowMail); the window must therefore
        // live on until that call has returned.
        second->OnMenuCommand(kCmdExit);
    });
    presser.Start(20);
    answers = {"127.0.0.1", "tester", "s3cret"};
    second->OnMenuCommand(kCmdShowMail);
    presser.Stop();
    EXPECT_TRUE(pressed);
    // The destruction may need more than one round of events; twenty rounds bound the wait if it
    // never comes.
    for (int i = 0; i < 20 && watch.get(); ++i) testsupport::FlushEvents();
    EXPECT_EQ(watch.get(), nullptr);
    EXPECT_EQ(OpenFrameCount, 1);
    silent.Stop();
}

// Servers that never stop, met by Show mail: a greeting line without end, a
// message that drips without end, a mailbox of a billion messages. All along
// the window repaints and its Stop can be clicked, the command ends within 5
// seconds of the click, and the page shows what was read before.
TEST_F(ShowMail, ServersThatNeverStopLeaveTheWindowAnswering) {
    // server fills the script and returns a handler that works on it, pressWhen reads the progress
    // of the same script to time the click, and each text in shown must be on the final page.
    struct Case {
        const char* name;
        std::function<nettest::ScriptedServer::Handler(mailtest::MailboxScript&)> server;
        std::function<bool(mailtest::MailboxScript&)> pressWhen;  // null: the command ends by itself
        std::vector<std::string> shown;
    } cases[] = {
        {"greeting line without end",
         [](mailtest::MailboxScript&) {
             // No line end is ever sent, so the client has to give up by its own limit of 1023
             // bytes, and this case needs no Stop.
             return [](nettest::ServerConnection& c) {
                 c.Send("+OK ");
                 mailtest::SendWithoutEnd(c, std::string(4096, 'x'), std::chrono::milliseconds(0));
             };
         },
         nullptr,
         {"Connect to mail server '127.0.0.1'Error = -10040<BR>Reply line too long: more than 1023 bytes"}},
        {"message dripping without end",
         [](mailtest::MailboxScript& box) {
             box.stat = "+OK 2 100\r\n";
             // Message 1 arrives whole and message 2 never ends. Stop is pressed after 2000 bytes
             // of it, and the page must keep the first and list the second as an error.
             box.endlessFrom = 2;
             return mailtest::Mailbox(box);
         },
         [](mailtest::MailboxScript& box) { return box.endlessBytes >= 2000; },
         {"Messages = 2<OL><LI><A href=\"#msg_1\">number 1</A><LI>Error = </OL>", "<PRE>body 1\r\n</PRE>"}},
        {"a billion messages",
         [](mailtest::MailboxScript& box) {
             // The list starts at number 999999501, which leaves the last 500 of the billion
             // (1000000000 - 500 + 1). Anchors count from 1 all the same, so msg_19 is number
             // 999999519. Stop comes when count reaches 20, hence 19 complete messages.
             box.stat = "+OK 1000000000 5\r\n";
             box.gap = std::chrono::milliseconds(2);
             return mailtest::Mailbox(box);
         },
         [](mailtest::MailboxScript& box) { return box.count >= 20; },
         {"Messages = 1e+09<OL><LI><A href=\"#msg_1\">number 999999501</A><LI><A href=\"#msg_2\">number 999999502</A>",
          "<LI>Error = </OL>", "<A name=\"msg_19\">number 999999519</A>",
          "<PRE>body 999999501\r\n</PRE>", "<PRE>body 999999519\r\n</PRE>"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh script for each case, declared before the server because the handler keeps a
        // reference to it.
        mailtest::MailboxScript box;
        nettest::ScriptedServer server({k.server(box)});
        std::string serverPort = server.Port();
        BrowserFrame::PopService = serverPort.c_str();
        // With host and user in the profile only the password is asked, so one answer does.
        ProfileWriteString("TARPA", "PopServer", "127.0.0.1");
        ProfileWriteString("TARPA", "PopUserid", "tester");
        answers = {"s3cret"};
        {
            // pressWhen is tested first because calling an empty std::function throws; a case
            // without it never presses.
            mailtest::WindowAnswers watch(frame, [&] { return k.pressWhen && k.pressWhen(box); });
            frame->OnMenuCommand(kCmdShowMail);
            watch.Ended();
            EXPECT_LT(watch.longestGap, 2.0) << "the window went without its turn";
            // Stop must have been pressed exactly in the cases that have a condition for it. A
            // command that ended too early would leave pressed false and fail here.
            EXPECT_EQ(watch.pressed, k.pressWhen != nullptr);
            if (watch.pressed) {
                EXPECT_TRUE(watch.stopOffered);
                EXPECT_GT(watch.paintsBeforeStop, 0) << "the window painted while the mail was read";
                EXPECT_LT(watch.SecondsAfterStop(), 5.0);
            }
        }
        testsupport::FlushEvents();
        server.Stop();
        EXPECT_FALSE(frame->stopButton->IsEnabled());
        std::string page = MailPage();
        for (const std::string& part : k.shown) EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page.substr(0, 400);
    }
}

// Filled by the parser message hook, whose lambda captures nothing and so can only reach a
// variable outside the test.
std::vector<std::string> parserMessages;

// Every message's anchor is there, once before the next message's, below the
// one before it.
void ExpectAnchorsInOrder(wxHtml* v, int count) {
    float previous = -1;
    for (int i = 1; i <= count; ++i) {
        std::string name = "msg_" + std::to_string(i);
        LinkArea* anchor = v->FindAnchor(name.c_str());
        ASSERT_NE(anchor, nullptr) << name;
        EXPECT_GT(anchor->y, previous) << name;
        previous = anchor->y;
    }
}

TEST_F(ShowMail, NoMessageReachesBeyondItsOwnBody) {
    std::string local = Page("local.html", "<P>a local page");
    // Each body holds something that would swallow the messages after it or change the whole page
    // if it were obeyed. Message 8 claims the name msg_10: were its anchor taken for the real one,
    // msg_10 would lie above msg_9 and break the order checked at the end.
    std::vector<std::string> bodies = {
        "text <!-- a comment never closed",
        "<PLAINTEXT>the rest as plain text",
        "<XMP>never closed",
        "<FORM><TEXTAREA>never closed",
        "<TITLE>never closed",
        "<META HTTP-EQUIV=\"Refresh\" CONTENT=\"0; URL=" + URL(local) + "\">",
        "<BASE href=\"http://elsewhere.invalid/\">",
        "<A name=\"msg_10\">a jump target of another message</A>",
        "<FRAMESET ROWS=\"50%,50%\"><FRAME SRC=\"" + URL(local) + "\"><FRAME SRC=\"" + URL(local) + "\">",
        "<WSML><INCLUDE SRC=\"" + URL(local) + "\">",
        "the last message, and a tag never ended <B",
    };
    std::vector<std::string> box;
    for (size_t i = 0; i < bodies.size(); ++i)
        box.push_back("From: m" + std::to_string(i) + "@example.org\r\nSubject: Message " + std::to_string(i + 1) +
                      "\r\n\r\n" + bodies[i] + "\r\n");
    mailtest::Dovecot hostile("tester", "s3cret", box);
    ASSERT_TRUE(hostile.Started()) << hostile.Log();
    std::string hostilePort = hostile.Port();
    BrowserFrame::PopService = hostilePort.c_str();
    // Shown after a text file, whose plain-text reading must not carry over.
    std::string text = Page("notes.txt", "plain <b>notes</b>");
    frame->view->LoadURL(URL(text).c_str(), 0, 0, 0);
    testsupport::FlushEvents();
    // Taken from the text file's page, before the mail is shown, so that a change by the BASE tag
    // in message 7 can be seen.
    std::string base = frame->view->baseURL.Text();
    answers = {"127.0.0.1", "tester", "s3cret"};
    parserMessages.clear();
    ParserMessageHook oldHook = SetParserMessageHook([](const char* text) { parserMessages.push_back(text); });
    frame->OnMenuCommand(kCmdShowMail);
    testsupport::FlushEvents();
    // The old hook returns before the next ASSERT, which may leave the test early and would
    // otherwise leave this one installed.
    SetParserMessageHook(oldHook);
    ASSERT_NE(MailPage().find("Messages = 11"), std::string::npos) << MailPage().substr(0, 300);
    // A refresh goes at a tick of the page timer: once one more has come (or
    // none can come), a refresh of no delay would have been followed.
    wxHtml* v = frame->view;
    const int ticks = v->pageTimer.ticks;
    ASSERT_TRUE(testsupport::PollUntil([&] { return !v->pageTimer.IsRunning() || v->pageTimer.ticks > ticks; }))
        << "waited for a tick of the page timer";
    testsupport::FlushEvents();
    EXPECT_NE(MailPage().find("Messages = 11"), std::string::npos) << "the page was left";
    // Neither the text file shown before nor the PLAINTEXT tag of message 2 may leave the view in
    // plain-text mode.
    EXPECT_EQ(v->plainText, 0);
    // The frameset in message 9 must not have made frames.
    EXPECT_TRUE(v->childFrames.IsEmpty());
    EXPECT_EQ(std::string(v->baseURL.Text()), base);
    ExpectAnchorsInOrder(v, 11);
    // The refresh, the frames and the include all name the same local page, so its text would give
    // away any of them that was followed.
    EXPECT_EQ(MailPage().find("a local page"), std::string::npos);
    EXPECT_EQ(parserMessages, std::vector<std::string>{});
    EXPECT_EQ(v->isWsmlProject, 0);
    // The text of each body is still on the page.
    for (const char* seen : {"a comment never closed", "the rest as plain text", "a jump target", "never ended"})
        EXPECT_NE(MailPage().find(seen), std::string::npos) << seen;
}

}  // namespace
