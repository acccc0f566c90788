// The mail pages against scripted servers, for what real servers never do:
// a bad greeting, replies of several lines, a connection closed in the middle
// of a reply, a server that stops answering. Each ends with its error in the
// page, and no command goes to the server twice.
#include "app/MailPage.h"
#include "net/POP3Client.h"
#include "net/SMTPClient.h"
#include "tests/net/MailTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using mailtest::Dialogue;
using nettest::ScriptedServer;

namespace {

// The first entry of a Dialogue is the greeting, and each later one answers the next command,
// which is recorded in seen. The entry "silent" sends no answer, and an entry that starts with
// "close:" sends its text and ends the connection. Each test then compares both the page and the
// commands.
class MailPageScripted : public ::testing::Test {
protected:
    void SetUp() override { mailtest::mailNow = 1000000000; }
    void TearDown() override { mailtest::ResetMailClock(); }

    std::string ShowMail(ScriptedServer& server, POP3Client& client) {
        std::string page = BuildMailPage(client, "127.0.0.1", server.Port().c_str(), "tester", "s3cret");
        // The client hangs up before the server is finished. The tests look at seen only after
        // this returns, when both sides are done.
        client.Close();
        server.Finish();
        return page;
    }
    std::string SendMail(ScriptedServer& server, SMTPClient& client) {
        std::string page = SendMailPage(client, "127.0.0.1", server.Port().c_str(), "me@x.org", "you@x.org", "Hi",
                                        "text\n", 0, "");
        client.Close();
        server.Finish();
        return page;
    }
    std::vector<std::string> seen;
};

// Both kinds of page open with this text, but after a bad greeting the mail list goes straight on
// with Error while the send page puts a blank before it.
const std::string kHead = "Connect to mail server '127.0.0.1'";

TEST_F(MailPageScripted, ShowMailBadGreeting) {
    ScriptedServer server({Dialogue(seen, {"-ERR no mail today\r\n", "silent"})});
    POP3Client c;
    EXPECT_EQ(ShowMail(server, c), kHead + "Error = 0<BR>-ERR no mail today\r\n");
    // After a bad greeting nothing at all is sent, not even QUIT.
    EXPECT_TRUE(seen.empty());
}

TEST_F(MailPageScripted, ShowMailConnectionClosedMidMessage) {
    ScriptedServer server({Dialogue(seen, {"+OK ready\r\n", "+OK\r\n", "+OK in\r\n", "+OK 2 200\r\n",
                                           "close:+OK 100 octets\r\nSubject: cut\r\n\r\npart of a"})});
    POP3Client c;
    // STAT announced two messages and the page says so, but the list ends at the first error and
    // RETR 2 is never sent. The part of the message that did arrive, subject included, does not
    // show up in the page.
    EXPECT_EQ(ShowMail(server, c), kHead + " for 'tester'<P>Messages = 2<OL><LI>Error = Connection closed by the "
                                           "mail server</OL><P>");
    EXPECT_EQ(seen, (std::vector<std::string>{"USER tester\r\n", "PASS s3cret\r\n", "STAT\r\n", "RETR 1\r\n"}));
}

TEST_F(MailPageScripted, ShowMailServerThatStopsAnswering) {
    ScriptedServer server({Dialogue(seen, {"+OK ready\r\n", "+OK\r\n", "silent"})});
    POP3Client c;
    int yields = 0;
    // USER is answered and PASS is not. The count of yields comes to one for each second of the
    // two waits, first for PASS and then for QUIT.
    mailtest::UseMailClock(c, &yields);
    EXPECT_EQ(ShowMail(server, c), kHead + " for 'tester'<P>Error = -1<BR>");
    // The QUIT after the silence gets its own bounded wait.
    EXPECT_EQ(yields, 2 * MailClient::kReplySeconds);
    EXPECT_EQ(seen, (std::vector<std::string>{"USER tester\r\n", "PASS s3cret\r\n", "QUIT\r\n"}));
}

// A mailbox that says it holds a billion messages, or more than a count can
// hold: the page shows the newest messages, as many as it can, each under
// its own number.
TEST_F(MailPageScripted, ShowMailOfAMailboxBeyondCountingShowsItsNewest) {
    struct Case {
        const char* stat;
        const char* shown;  // the count as the page writes it
        long first, last;
    } cases[] = {
        {"+OK 3 120\r\n", "3", 1, 3},
        {"+OK 1000000000 5\r\n", "1e+09", 1000000000L - 500 + 1, 1000000000L},
        {"+OK 99999999999 1\r\n", "2.14748e+09", 2147483647L - 500 + 1, 2147483647L},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stat);
        mailtest::MailboxScript box;
        box.stat = k.stat;
        ScriptedServer server({mailtest::Mailbox(box)});
        POP3Client c;
        std::string page = ShowMail(server, c);
        const std::vector<long>& retrieved = box.retrieved;
        ASSERT_FALSE(retrieved.empty()) << page.substr(0, 300);
        EXPECT_EQ(retrieved.size(), static_cast<size_t>(k.last - k.first + 1));
        EXPECT_EQ(retrieved.front(), k.first);
        EXPECT_EQ(retrieved.back(), k.last);
        EXPECT_EQ(page.rfind(kHead + " for 'tester'<P>Messages = " + k.shown + "<OL><LI>", 0), 0u) << page.substr(0, 300);
        EXPECT_EQ(page.find("Error"), std::string::npos);
        std::string last = std::to_string(k.last);
        // Each under its own anchor, numbered as the list numbers it.
        std::string position = std::to_string(k.last - k.first + 1);
        EXPECT_NE(page.find("<A href=\"#msg_" + position + "\">number " + last + "</A></OL><P>"), std::string::npos);
        EXPECT_NE(page.find("<HR><A name=\"msg_" + position + "\">number " + last + "</A>"), std::string::npos);
        EXPECT_NE(page.find("<PRE>body " + last + "\r\n</PRE>"), std::string::npos);
    }
}

// Stop while such a mailbox is read: the window had its turns, the read
// ends soon after, and the page shows every message read until then.
TEST_F(MailPageScripted, StopEndsTheReadOfAMailboxBeyondCounting) {
    mailtest::MailboxScript box;
    box.stat = "+OK 1000000000 5\r\n";
    box.gap = std::chrono::milliseconds(2);
    ScriptedServer server({mailtest::Mailbox(box)});
    POP3Client c;
    mailtest::WindowWatch watch(c, [&] { return box.count >= 20; });
    std::string page = BuildMailPage(c, "127.0.0.1", server.Port().c_str(), "tester", "s3cret");
    watch.Ended();
    c.Close();
    server.Finish();
    const std::vector<long>& retrieved = box.retrieved;
    EXPECT_TRUE(watch.Stopped());
    EXPECT_LT(watch.LongestGapSeconds(), 2.0);
    EXPECT_LT(watch.SecondsAfterStop(), 5.0);
    ASSERT_GE(retrieved.size(), 20u);
    EXPECT_LT(retrieved.size(), 500u);
    // Each message read is on the page in full; the one cut off by the Stop
    // ends the list.
    size_t shown = 0;
    for (long n : retrieved)
        if (page.find("<PRE>body " + std::to_string(n) + "\r\n</PRE>") != std::string::npos) ++shown;
    EXPECT_GE(shown + 1, retrieved.size());
    EXPECT_GE(shown, 20u);
    EXPECT_NE(page.find("<LI>Error = </OL><P>"), std::string::npos) << page.substr(0, 300);
}

TEST_F(MailPageScripted, SendMailBadGreeting) {
    ScriptedServer server({Dialogue(seen, {"554 no service here\r\n", "silent"})});
    SMTPClient c(0, 0);
    EXPECT_EQ(SendMail(server, c), kHead + " Error = 0<BR>554 no service here\r\n");
    EXPECT_TRUE(seen.empty());
}

TEST_F(MailPageScripted, SendMailRepliesOfSeveralLines) {
    // A reply ends at the line with a blank after its code, not at one with a hyphen. If
    // "220-first" counted as a whole reply, each later command would be matched with the reply
    // before its own. Seven replies, the greeting among them, make six commands.
    ScriptedServer server({Dialogue(seen, {"220-first\r\n220 ready\r\n", "250-hello\r\n250 HELP\r\n", "250 ok\r\n",
                                           "250 ok\r\n", "354-go\r\n354 on\r\n", "250-queued\r\n250 as 42\r\n",
                                           "221-bye\r\n221 bye\r\n"})});
    SMTPClient c(0, 0);
    EXPECT_EQ(SendMail(server, c), kHead + " for 'me@x.org'<P>");
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[1], "MAIL FROM: <me@x.org>\r\n");
    EXPECT_EQ(seen[3], "DATA\r\n");
    // An empty line ends the headers, the body's bare line feed goes out as CR LF, and a further
    // line end comes before the closing dot.
    EXPECT_NE(seen[4].find("\r\n\r\ntext\r\n\r\n.\r\n"), std::string::npos) << seen[4];
    EXPECT_EQ(seen[5], "QUIT\r\n");
}

TEST_F(MailPageScripted, SendMailConnectionClosedMidReply) {
    ScriptedServer server({Dialogue(seen, {"220 ready\r\n", "250 hi\r\n", "250 ok\r\n", "250 ok\r\n", "354 go\r\n",
                                           "close:250-queued\r\n"})});
    SMTPClient c(0, 0);
    EXPECT_EQ(SendMail(server, c),
              kHead + " for 'me@x.org'<P>Error = -10054<BR>Connection closed by the mail server");
    // The fifth entry is the message itself, complete with its closing dot, so the connection
    // broke only while the reply was coming. No QUIT follows on a closed connection.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[4].substr(seen[4].size() - 5), "\r\n.\r\n");
}

TEST_F(MailPageScripted, SendMailServerThatStopsAnswering) {
    ScriptedServer server({Dialogue(seen, {"220 ready\r\n", "250 hi\r\n", "250 ok\r\n", "250 ok\r\n", "354 go\r\n",
                                           "silent"})});
    SMTPClient c(0, 0);
    int yields = 0;
    mailtest::UseMailClock(c, &yields);
    EXPECT_EQ(SendMail(server, c), kHead + " for 'me@x.org'<P>Error = -1<BR>");
    // The message went once; then only the QUIT, which gets its own bounded
    // wait.
    EXPECT_EQ(yields, 2 * MailClient::kReplySeconds);
    // Six entries leave room for one DATA, one message and the QUIT, so a message sent again would
    // fail here.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[3], "DATA\r\n");
    EXPECT_EQ(seen[5], "QUIT\r\n");
}

}  // namespace
