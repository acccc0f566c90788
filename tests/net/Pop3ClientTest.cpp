// The POP3 client against a real dovecot, against scripted servers for what
// dovecot never does, and the header picking of the mail page.
#include "net/POP3Client.h"
#include "tests/net/MailServers.h"
#include "tests/net/MailTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

using mailtest::LineReader;
using nettest::ScriptedServer;
using nettest::ServerConnection;

namespace {

// Message n of the mailbox is element n - 1. The second has lines that begin with a dot, which
// POP3 must double on the wire; the third has a Reply-To beside its From and extra spaces before
// its subject.
const std::vector<std::string> kMailbox = {
    "From: Ann Example <ann@example.org>\r\nSubject: First\r\n\r\nHello Ann.\r\n",
    "Date: Mon, 1 Jan 2024 00:00:00 +0000\r\n\r\nNo subject, no sender.\r\n.\r\n..two dots\r\n.x\r\n",
    "From: bob@example.org\r\nReply-To: Bob <reply@example.org>\r\nSubject:   Third & <last>\r\n\r\n<b>bold</b>\r\n",
};

// One dovecot serves the whole suite, as starting it for each test would be slow. The tests share
// its mailbox and count on three messages, so none may delete or add any.
class Pop3Dovecot : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new mailtest::Dovecot("tester", "s3cret", kMailbox); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        mailtest::ResetMailClock();
        // A failed assertion here keeps the test body from running and prints the server's log.
        ASSERT_TRUE(server->Started()) << server->Log();
    }
    static mailtest::Dovecot* server;
};
mailtest::Dovecot* Pop3Dovecot::server = nullptr;

TEST_F(Pop3Dovecot, ReadsEveryMessageWithItsHeaderParts) {
    POP3Client c;
    ASSERT_EQ(c.Connect("127.0.0.1", server->Port().c_str()), 1) << c.GetReply();
    ASSERT_EQ(c.Login("tester", "s3cret"), 1) << c.GetReply();
    ASSERT_EQ(c.Stat(), 3);
    std::vector<std::string> texts;
    for (int i = 1; i <= 3; ++i) {
        ASSERT_EQ(c.Retrieve(i), 1) << c.GetReply();
        // Copied, because the texts are looked at again after the later messages have been read.
        texts.push_back(c.GetMessage());
        EXPECT_EQ(c.GetMessageLength(), static_cast<int>(texts.back().size()));
    }
    EXPECT_EQ(texts[0], kMailbox[0]);
    // The server's dot-stuffing is undone: the lines "." and ".x" did not end
    // the message early, and each line keeps the dots it was sent with.
    EXPECT_EQ(texts[1], kMailbox[1]);
    EXPECT_EQ(texts[2], kMailbox[2]);

    // The client is given a heap copy that the test does not free. The header getters then work on
    // this text just as on a retrieved message.
    c.SetMessage(strdup(texts[0].c_str()));
    EXPECT_STREQ(c.GetSubject(), "First");
    EXPECT_STREQ(c.GetSender(), "ann@example.org");
    EXPECT_STREQ(c.GetBody(), "Hello Ann.\r\n");
    c.SetMessage(strdup(texts[1].c_str()));
    // "none" and "[unknown]" stand in for header fields the message lacks, so the getters give a
    // text and not a null pointer.
    EXPECT_STREQ(c.GetSubject(), "none");
    EXPECT_STREQ(c.GetSender(), "[unknown]");
    c.SetMessage(strdup(texts[2].c_str()));
    EXPECT_STREQ(c.GetSubject(), "Third & <last>");
    // Reply-To wins over From, and the address is taken from between the brackets.
    EXPECT_STREQ(c.GetSender(), "reply@example.org");
    c.Disconnect();
    EXPECT_FALSE(c.IsConnected());
}

TEST_F(Pop3Dovecot, WrongPasswordGivesTheServersErrorAndNoPasswordInTheReply) {
    POP3Client c;
    ASSERT_EQ(c.Connect("127.0.0.1", server->Port().c_str()), 1);
    EXPECT_EQ(c.Login("tester", "wrong-password"), 0);
    // The reply still holds the server's own text after the refusal, so it can be shown to the
    // user; the next check makes sure that the password sent is not part of it.
    EXPECT_EQ(std::string(c.GetReply()).compare(0, 4, "-ERR"), 0) << c.GetReply();
    EXPECT_EQ(std::strstr(c.GetReply(), "wrong-password"), nullptr);
    c.Disconnect();
}

TEST_F(Pop3Dovecot, RetrieveOfAMissingMessageIsRefused) {
    POP3Client c;
    ASSERT_EQ(c.Connect("127.0.0.1", server->Port().c_str()), 1);
    ASSERT_EQ(c.Login("tester", "s3cret"), 1);
    EXPECT_EQ(c.Retrieve(9), 0);
    EXPECT_EQ(c.GetReply()[0], '-');
    // The connection still answers in step.
    EXPECT_EQ(c.Stat(), 3);
    c.Disconnect();
}

// ---------------------------------------------------------------- scripted servers

class Pop3Scripted : public ::testing::Test {
protected:
    // A fixed start for the mail clock, which TearDown resets so that later tests do not inherit
    // it.
    void SetUp() override { mailtest::mailNow = 1000000000; }
    void TearDown() override { mailtest::ResetMailClock(); }
};

TEST_F(Pop3Scripted, BadGreetingIsRefused) {
    ScriptedServer server({[](ServerConnection& c) {
        c.Send("-ERR go away\r\n");
        // The server keeps its end open until the client closes, so the failure must come from the
        // text of the greeting and not from a lost connection.
        c.WaitClosed();
    }});
    POP3Client c;
    // 0 means that the server refused. The tests below expect -1 when the wait times out or is
    // stopped, and 1 when the greeting is accepted.
    EXPECT_EQ(c.Connect("127.0.0.1", server.Port().c_str()), 0);
    EXPECT_STREQ(c.GetReply(), "-ERR go away\r\n");
}

TEST_F(Pop3Scripted, ServerThatNeverAnswersTimesOutWhileTheWindowRuns) {
    ScriptedServer server({[](ServerConnection& c) { c.WaitClosed(); }});
    POP3Client c;
    int yields = 0;
    mailtest::UseMailClock(c, &yields);
    EXPECT_EQ(c.Connect("127.0.0.1", server.Port().c_str()), -1);
    // The window gets as many turns as the limit has seconds. Fewer would mean that it stood still
    // for part of the wait.
    EXPECT_EQ(yields, MailClient::kReplySeconds);
    EXPECT_STREQ(c.GetReply(), "");
}

TEST_F(Pop3Scripted, StopEndsTheWait) {
    ScriptedServer server({[](ServerConnection& c) { c.WaitClosed(); }});
    POP3Client c;
    int abort = 0, yields = 0;
    c.abortFlag = &abort;
    // The flag stays 0 on the first two turns and becomes 1 on the third. The client must look at
    // it right after each turn: a fourth turn would set it back to 0 and the wait would go on.
    c.yield = [&] { abort = ++yields == 3; };
    EXPECT_EQ(c.Connect("127.0.0.1", server.Port().c_str()), -1);
    EXPECT_EQ(yields, 3);
}

TEST_F(Pop3Scripted, ConnectionClosedMidMessageIsAFailureAndNothingIsAskedTwice) {
    std::vector<std::string> commands;
    ScriptedServer server({[&](ServerConnection& c) {
        LineReader r(c);
        c.Send("+OK ready\r\n");
        commands.push_back(r.Line());
        // The message stops in the middle of a line and lacks the closing "." line, so it must not
        // pass for a complete one.
        c.Send("+OK 100 octets\r\nSubject: cut\r\n\r\npart of a");
        c.Close();
    }});
    POP3Client c;
    ASSERT_EQ(c.Connect("127.0.0.1", server.Port().c_str()), 1);
    // Either 0 or a negative result will do; what counts is that the part received is not handed
    // out as a message.
    EXPECT_LT(c.Retrieve(1), 1);
    EXPECT_EQ(c.GetMessage(), nullptr);
    EXPECT_FALSE(c.IsConnected());
    c.Disconnect();
    // The server's handler fills commands, so it has to be finished before the test reads them.
    server.Finish();
    // Neither a second RETR nor a QUIT: nothing more is sent once the connection is known to be
    // lost.
    EXPECT_EQ(commands, std::vector<std::string>{"RETR 1\r\n"});
}

TEST_F(Pop3Scripted, ConnectionClosedMidReplyLineIsAFailure) {
    ScriptedServer server({[](ServerConnection& c) {
        c.Send("+OK rea");
        c.Close();
    }});
    POP3Client c;
    // The piece begins like a good greeting, but without its line end it is not a reply.
    EXPECT_LT(c.Connect("127.0.0.1", server.Port().c_str()), 0);
    EXPECT_FALSE(c.IsConnected());
}

TEST_F(Pop3Scripted, MessageLargerThanAnnouncedIsReadWholeAndTheNextReplyInStep) {
    std::string big;
    // Gives 143890 bytes, over ten thousand times the announced 10 but well below the limit of
    // 1048576 at which a message is refused. No line begins with a dot, so nothing needs doubling.
    for (int i = 0; i < 5000; ++i) big += "line " + std::to_string(i) + " of a long message\r\n";
    ScriptedServer server({[&](ServerConnection& c) {
        LineReader r(c);
        c.Send("+OK ready\r\n");
        r.Line();
        // Far more than announced, in pieces that cut lines and the end.
        std::string all = "+OK 10 octets\r\n" + big + ".\r\n";
        // 143908 bytes with the status line and the closing dot, so 18 pieces of 7777 and a last
        // one of 3922. The first piece holds the status line and the start of the message
        // together, so what is read past the status line must be kept.
        for (size_t at = 0; at < all.size(); at += 7777) c.Send(all.substr(at, 7777));
        r.Line();
        c.Send("+OK 1 2\r\n");
        c.WaitClosed();
    }});
    POP3Client c;
    ASSERT_EQ(c.Connect("127.0.0.1", server.Port().c_str()), 1);
    ASSERT_EQ(c.Retrieve(1), 1);
    EXPECT_EQ(std::string(c.GetMessage()), big);
    // Comes out right only if Retrieve took exactly the closing "." line and left nothing of the
    // message for the next reply.
    EXPECT_EQ(c.Stat(), 1);
}

TEST_F(Pop3Scripted, CountsAndSizesOutOfRangeMeanWhatTheyCan) {
    std::vector<std::string> seen;
    // The first text is the greeting; the others answer RETR and the three STAT commands in turn.
    ScriptedServer server({mailtest::Dialogue(
        seen, {"+OK ready\r\n", "+OK 99999999999999999999 octets\r\nSubject: huge\r\n\r\nbody\r\n.\r\n",
               "+OK -5 100\r\n", "+OK 99999999999 100\r\n", "+OK +7\r\n"})});
    POP3Client c;
    ASSERT_EQ(c.Connect("127.0.0.1", server.Port().c_str()), 1);
    // An announced size no buffer could have is a hint like any other.
    ASSERT_EQ(c.Retrieve(1), 1);
    EXPECT_STREQ(c.GetMessage(), "Subject: huge\r\n\r\nbody\r\n");
    // A count is never negative: that would read as a socket error.
    EXPECT_EQ(c.Stat(), 0);
    // 99999999999 does not fit an int, whose largest value is 2147483647, so the count stops there
    // and does not wrap round.
    EXPECT_EQ(c.Stat(), INT_MAX);
    // A plus sign before the number is accepted, and the missing size does no harm.
    EXPECT_EQ(c.Stat(), 7);
}

TEST_F(Pop3Scripted, OverlongReplyLineIsAnErrorAndItsRestNotTakenForAReply) {
    // With CR LF the first length fills kReplySize - 1 bytes, which leaves one for the terminating
    // zero. The second is one byte longer and must fail; the third runs far past the limit.
    struct Case {
        size_t length;  // of the line, without its line end
        int result;
    } cases[] = {
        {MailClient::kReplySize - 3, 1},  // with CR LF: the longest line there may be
        {MailClient::kReplySize - 2, MailClient::kLineTooLong},
        {5000, MailClient::kLineTooLong},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.length);
        std::vector<std::string> commands;
        ScriptedServer server({[&](ServerConnection& c) {
            LineReader r(c);
            // The length counts the four characters of "+OK ", so the filler is that much shorter.
            c.Send("+OK " + std::string(k.length - 4, 'x') + "\r\n");
            // An empty line from the reader means that the client has closed, which ends the
            // handler.
            for (std::string line; !(line = r.Line()).empty();) {
                commands.push_back(line);
                c.Send("+OK 2 20\r\n");
            }
        }});
        POP3Client c;
        ASSERT_EQ(c.Connect("127.0.0.1", server.Port().c_str()), k.result) << c.GetReply();
        if (k.result == 1) {
            EXPECT_EQ(std::strlen(c.GetReply()), k.length + 2);
            EXPECT_EQ(c.Stat(), 2);
        } else {
            // Out of step with the server, the connection is closed; nothing
            // of the line passes for a reply.
            EXPECT_FALSE(c.IsConnected());
            EXPECT_STREQ(c.GetReply(), "Reply line too long: more than 1023 bytes");
            EXPECT_LT(c.Stat(), 0);
        }
        c.Disconnect();
        server.Finish();
        const std::vector<std::string> asked = {"STAT\r\n", "QUIT\r\n"};
        // After the overlong line neither Stat nor Disconnect may send anything, so the server
        // sees no command at all.
        EXPECT_EQ(commands, k.result == 1 ? asked : std::vector<std::string>());
    }
}

// ---------------------------------------------------------------- servers that never stop

// Servers that keep sending: a greeting line without end, fast or dripping,
// and a message without end, fast or dripping. Each time the window gets its
// turn at least every 2 seconds, a Stop ends the call within 5 seconds, what
// has no end is refused at its limit, and the process does not grow with
// what the server sends.
TEST_F(Pop3Scripted, ServersThatNeverStopLeaveTheWindowRunningAndStopWorks) {
    const std::string line = "a line of a message that never ends, and then another one\r\n";
    // Rows with stopAfterBytes 0 must end by the client's own limit: kLineTooLong for a line, 0
    // for a message. In the other rows the Stop ends the call with -1 and an empty reply, since
    // the data drips too slowly to reach a limit first.
    struct Case {
        const char* name;
        std::string greeting;
        bool retrieve;  // the endless part answers RETR 1, else it follows the greeting
        std::string piece;
        int gapMilliseconds;
        long stopAfterBytes;  // 0: the client ends it by itself
        int result;
        const char* reply;
    } cases[] = {
        {"greeting line without end", "+OK ", false, std::string(4096, 'x'), 0, 0, MailClient::kLineTooLong,
         "Reply line too long: more than 1023 bytes"},
        {"greeting line dripping", "+OK ", false, "x", 20, 20, -1, ""},
        {"message without end", "+OK ready\r\n", true, line, 0, 0, 0, "Message too long: more than 1048576 bytes"},
        {"message dripping", "+OK ready\r\n", true, line, 5, 20000, -1, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Atomic, because the server's side adds to it while the client's side reads it to decide
        // when to stop.
        std::atomic<long> sent{0};
        ScriptedServer server({[&](ServerConnection& c) {
            LineReader r(c);
            c.Send(k.greeting);
            if (k.retrieve) {
                if (r.Line() != "RETR 1\r\n") return;
                c.Send("+OK 100 octets\r\n");
            }
            mailtest::SendWithoutEnd(c, k.piece, std::chrono::milliseconds(k.gapMilliseconds), &sent);
        }});
        POP3Client c;
        // The Stop depends on bytes sent and not on time. 20 single bytes 20 ms apart take about
        // 0.4 seconds; 20000 bytes in lines of 59, 5 ms apart, about 1.7.
        mailtest::WindowWatch watch(c, [&] { return k.stopAfterBytes && sent >= k.stopAfterBytes; });
        int r = c.Connect("127.0.0.1", server.Port().c_str());
        // Retrieve runs only after a good greeting, so in the greeting rows r keeps the result of
        // Connect.
        if (k.retrieve && r == 1) r = c.Retrieve(1);
        watch.Ended();
        EXPECT_EQ(r, k.result);
        EXPECT_STREQ(c.GetReply(), k.reply);
        // Holds for the message rows too: neither a refused nor a stopped message leaves a part
        // behind.
        EXPECT_EQ(c.GetMessage(), nullptr);
        EXPECT_LT(watch.LongestGapSeconds(), 2.0);
        EXPECT_EQ(watch.Stopped(), k.stopAfterBytes != 0);
        EXPECT_LT(watch.SecondsAfterStop(), 5.0);
        EXPECT_LT(watch.GrowthBytes(), 32L << 20);
        // Close comes before Finish, so that the sender without end loses its peer and its handler
        // can return.
        c.Close();
        server.Finish();
        // 32 MiB, against a message limit of 1 MiB. The room between allows for data that sits in
        // socket buffers when the client gives up.
        EXPECT_LT(sent, 32L << 20) << "read on far past the limit";
    }
}

TEST_F(Pop3Scripted, CommandArgumentsCannotCarryASecondCommand) {
    std::vector<std::string> commands;
    ScriptedServer server({[&](ServerConnection& c) {
        LineReader r(c);
        c.Send("+OK ready\r\n");
        for (std::string line; !(line = r.Line()).empty();) {
            commands.push_back(line);
            c.Send("+OK\r\n");
        }
    }});
    POP3Client c;
    ASSERT_EQ(c.Connect("127.0.0.1", server.Port().c_str()), 1);
    // A line break in the name is refused before anything is sent, so this call leaves no trace in
    // commands.
    EXPECT_EQ(c.Login("tester\r\nDELE 1", "pw"), 0);
    // The name is fine, so USER goes out; the password is then refused and PASS is not sent. That
    // is the one USER in the list below, and the QUIT after it shows that the connection stayed
    // usable.
    EXPECT_EQ(c.Login("tester", "pw\r\nDELE 1"), 0);
    c.Disconnect();
    server.Finish();
    EXPECT_EQ(commands, (std::vector<std::string>{"USER tester\r\n", "QUIT\r\n"}));
}

// ---------------------------------------------------------------- header parts

TEST(Pop3HeaderParts, SubjectSenderAndBody) {
    // The rows go through the free functions, with no client or server. An empty body stands both
    // for a message that ends at the blank line and for one that has no blank line. A field folded
    // onto a second line still counts as one field, and an address whose bracket is not closed
    // ends with its line.
    struct Case {
        const char* message;
        const char* subject;
        const char* sender;
        const char* body;
    } cases[] = {
        {"Subject:   Hello\r\n\r\nx", "Hello", "[unknown]", "x"},
        {"A: b\r\n\r\ntext", "none", "[unknown]", "text"},
        {"\r\nbody at once", "none", "[unknown]", "body at once"},
        {"From: Ann <ann@x.org>\r\n\r\n", "none", "ann@x.org", ""},
        {"From: ann@x.org\r\nReply-To: <r@x.org>\r\n\r\n", "none", "r@x.org", ""},
        // Without brackets in the field, the field's address; a "<" further
        // down the message is not the sender's.
        {"From: plain@x.org\r\nTo: <other@x.org>\r\n\r\n", "none", "plain@x.org", ""},
        {"From: Ann\r\n <folded@x.org>\r\n\r\n", "none", "folded@x.org", ""},
        {"From: <open@x.org\r\n\r\n", "none", "open@x.org", ""},
        {"Subject: no blank line", "no blank line", "[unknown]", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message);
        EXPECT_EQ(MessageSubject(k.message), k.subject);
        EXPECT_EQ(MessageSender(k.message), k.sender);
        EXPECT_STREQ(MessageBody(k.message), k.body);
    }
    // A subject of 3000 characters is cut to 1023, not refused.
    EXPECT_EQ(MessageSubject(("Subject: " + std::string(3000, 's')).c_str()).size(), 1023u);
}

}  // namespace
