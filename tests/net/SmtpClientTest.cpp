// The SMTP client against a real aiosmtpd (what arrives is read back from
// the server's store), scripted servers for what aiosmtpd never does, and the
// message text itself.
#include "net/MimeText.h"
#include "net/SMTPClient.h"
#include "tests/net/MailServers.h"
#include "tests/net/MailTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace std::string_literals;
using mailtest::LineReader;
using nettest::ScriptedServer;
using nettest::ServerConnection;

namespace {

// Returns "" on success, or else the step that failed with its result code and the server's reply,
// so that a failed comparison prints the reason. The client comes from the caller, who has already
// chosen its options and attachments.
std::string Send(const std::string& port, SMTPClient& c, const char* to, const char* subject, const std::string& body,
                 int html = 0, const char* base = "") {
    int r = c.Connect("127.0.0.1", port.c_str());
    if (r != 1) return "connect " + std::to_string(r) + " " + c.GetReply();
    r = c.SendMail("me@example.org", "", to, subject, body.data(), body.size(), html, base);
    // Copied before Disconnect, whose own exchange with the server could replace the reply.
    std::string result = r > 0 ? "" : "send " + std::to_string(r) + " " + c.GetReply();
    c.Disconnect();
    return result;
}

using mailtest::BodyOf;
using mailtest::MimeParts;
using mailtest::Part;

// Gives each test its own running mail server and its own temporary directory for attachments. The
// assertion in SetUp is fatal, so a server that did not start skips the test body and shows the
// server's log.
class SmtpSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        mailtest::ResetMailClock();
        ASSERT_TRUE(sink.Started()) << testsupport::ReadFile(sink.dir + "/sink.log");
    }
    mailtest::SmtpSink sink;
    std::string files = testsupport::MakeTempDir("tarpa-attach");
};

// A recipient without a domain is completed for the envelope alone: the server is given
// you@localhost, while the To line still says "you" as it was typed.
TEST_F(SmtpSinkTest, PlainMessageArrivesWithItsHeadersAndTheRecipientCompleted) {
    SMTPClient c(0, 0);
    ASSERT_EQ(Send(sink.Port(), c, "you", "Greetings", "Hello\nsecond line\n"), "");
    ASSERT_TRUE(sink.WaitFor(1));
    std::string m = sink.Messages()[0];
    EXPECT_EQ(sink.Envelope(0), "me@example.org\nyou@localhost\n");
    EXPECT_NE(m.find("X-Mailer: TARPA\r\nTo: you\r\nFrom: <me@example.org>\r\nSubject: Greetings\r\n"), std::string::npos)
        << m;
    EXPECT_NE(m.find("Content-Type: text/plain; charset=us-ascii\r\nContent-Transfer-Encoding: 7bit\r\n"),
              std::string::npos);
    // With the first constructor argument 0 the message carries neither of these headers.
    EXPECT_EQ(m.find("MIME-Version"), std::string::npos);
    EXPECT_EQ(m.find("Content-Length"), std::string::npos);
    // Each "\n" became CRLF, and sending added one more line end after the body.
    EXPECT_EQ(BodyOf(m), "Hello\r\nsecond line\r\n\r\n");
}

TEST_F(SmtpSinkTest, LinesStartingWithADotArriveUnchanged) {
    // Long enough to cross the blocks the message is sent in, with a dot
    // line right at the start of the second block.
    std::string error;
    SMTPClient measure(0, 0);
    // Measures the header block with a body of one byte, which is why 1 is taken off below. With
    // the options 0, 0 there is no Content-Length line, so the headers keep this size for a body
    // of any length.
    std::string head = measure.MessageText("me@example.org", "", "you@example.org", "dots", "x", 1, 0, "", &error);
    // What is left of the first 65536 bytes after the headers and ".first" with its CRLF, which is
    // 8 bytes.
    size_t rest = 65536 - (head.size() - 1) - 8;
    std::string body = ".first\n";
    // A line of 80 characters takes 82 bytes once its line end is CRLF. The loop stops with rest
    // between 119 and 200, so rest - 2 below cannot fall under zero. With headers of 300 bytes,
    // for example, rest starts at 65228, and 794 lines bring it down to 120.
    for (; rest > 200; rest -= 82) body += std::string(80, 'x') + "\n";
    // The line of y fills exactly the remaining bytes, its CRLF included, so the dot after it is
    // the first byte of the second block. In the example that is 118 letters and 2 bytes of line
    // end.
    body += std::string(rest - 2, 'y') + "\n.at the block edge\n.\n..\nlast\n";
    // Guards the arithmetic above: if the headers or the line ends took a different size, the dot
    // would miss the block edge and the test would no longer cover that case. MessageText shows
    // the dots before any are doubled.
    ASSERT_EQ(measure.MessageText("me@example.org", "", "you@example.org", "dots", body.data(), body.size(), 0, "",
                                  &error)[65536],
              '.');
    SMTPClient c(0, 0);
    ASSERT_EQ(Send(sink.Port(), c, "you@example.org", "dots", body), "");
    ASSERT_TRUE(sink.WaitFor(1));
    // The server takes the doubled dots out again, so the body must match the normalised original
    // plus the line end added by sending.
    EXPECT_EQ(BodyOf(sink.Messages()[0]), NormaliseLineEnds(body.data(), body.size()) + "\r\n");
}

TEST_F(SmtpSinkTest, MimeMessageWithEightBitTextAndTwoAttachmentsDecodesByteForByte) {
    std::string picture;
    // 7919 is odd, so the low byte runs through all 256 values every 256 steps. The picture thus
    // contains zero bytes, CR, LF and dots, which a text transfer could damage.
    for (int i = 0; i < 70000; ++i) picture += static_cast<char>((i * 7919) & 255);
    std::string notes = "notes line 1\nline 2 \xe9\n.dot line\n";
    testsupport::WriteFile(files + "/picture.gif", picture);
    testsupport::WriteFile(files + "/notes.txt", notes);
    std::string text = "Caf\xe9 cr\xe8me = 2\xa4\n.\nend\n";
    // Both options on: MIME headers, and quoted-printable for a text with bytes above 127.
    SMTPClient c(1, 1);
    c.AddAttachment((files + "/picture.gif").c_str());
    c.AddAttachment((files + "/notes.txt").c_str());
    ASSERT_EQ(Send(sink.Port(), c, "you@example.org", "Files", text), "");
    ASSERT_TRUE(sink.WaitFor(1));
    std::string m = sink.Messages()[0];
    EXPECT_NE(m.find("MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"NEXT_PART_"), std::string::npos);
    // The Content-Length counts the body as it stands at the server, plus 5.
    size_t at = m.find("Content-Length: ");
    ASSERT_NE(at, std::string::npos);
    // The 16 skips "Content-Length: " itself. The 2 is the line end that sending adds after the
    // message, which the header does not count.
    EXPECT_EQ(std::stoul(m.substr(at + 16)), BodyOf(m).size() - 2 + 5);
    EXPECT_EQ(m.find(files), std::string::npos) << "directories stay home";

    std::vector<Part> parts = MimeParts(m);
    // The text comes first, then the attachments in the order they were added.
    ASSERT_EQ(parts.size(), 3u) << m.substr(0, 2000);
    EXPECT_EQ(parts[0].type, "text/plain");
    EXPECT_EQ(parts[0].encoding, "quoted-printable");
    // The parser hands text back with its own line ends; the part's last
    // line end is followed by the one before the boundary.
    EXPECT_EQ(parts[0].bytes, text + "\n");
    // Type and name both come from the file name, and a type that is not text travels as base64.
    EXPECT_EQ(parts[1].type, "image/gif");
    EXPECT_EQ(parts[1].name, "picture.gif");
    EXPECT_EQ(parts[1].encoding, "base64");
    EXPECT_EQ(parts[1].bytes, picture);
    EXPECT_EQ(parts[2].type, "text/plain");
    EXPECT_EQ(parts[2].name, "notes.txt");
    EXPECT_EQ(parts[2].encoding, "7bit");
    EXPECT_EQ(parts[2].bytes, notes);
    // The message ends with the closing boundary, whose last two dashes are followed by a line
    // end.
    EXPECT_EQ(m.substr(m.size() - 4), "--\r\n");
}

// The base address is written as a Content-Base line ahead of the content type. In the length, 1
// stands for the page's single "\n" growing to CRLF, and 5 is the same fixed addition as in the
// message with attachments.
TEST_F(SmtpSinkTest, SingleHtmlPartCarriesItsBase) {
    SMTPClient c(1, 0);
    std::string page = "<html><body><a href=\"x.html\">x</a></body></html>\n";
    ASSERT_EQ(Send(sink.Port(), c, "you@example.org", "page", page, 1, "http://example.org/dir/"), "");
    ASSERT_TRUE(sink.WaitFor(1));
    std::string m = sink.Messages()[0];
    EXPECT_NE(m.find("Content-Base: http://example.org/dir/\r\nContent-Type: text/html; charset=us-ascii\r\n"
                     "Content-Transfer-Encoding: 7bit\r\nContent-Length: " +
                     std::to_string(page.size() + 1 + 5) + "\r\n\r\n"),
              std::string::npos)
        << m;
}

// ---------------------------------------------------------------- scripted servers

class SmtpScripted : public ::testing::Test {
protected:
    // Every scripted test starts from the same mail time, so limits can be measured from a known
    // value.
    void SetUp() override { mailtest::mailNow = 1000000000; }
    void TearDown() override { mailtest::ResetMailClock(); }
};

using mailtest::Dialogue;

// A greeting that is not a success makes Connect return 0, which means refused, as opposed to the
// negative results of a broken or silent connection. The reply stays readable, and Disconnect
// still says QUIT.
TEST_F(SmtpScripted, BadGreetingSendsNothing) {
    std::vector<std::string> seen;
    // The first text is sent as the greeting, without waiting for the client; each further one
    // answers something the client sent, which is noted in seen.
    ScriptedServer server({Dialogue(seen, {"554 no service here\r\n", "221 bye\r\n"})});
    SMTPClient c(0, 0);
    EXPECT_EQ(c.Connect("127.0.0.1", server.Port().c_str()), 0);
    EXPECT_STREQ(c.GetReply(), "554 no service here\r\n");
    c.Disconnect();
    server.Finish();
    // Read only after Finish, because the server's side fills the list.
    EXPECT_EQ(seen, std::vector<std::string>{"QUIT\r\n"});
}

// A dash after the code means that more lines follow. If the client stopped at the first line, the
// rest would be taken for the answer to its next command and every later step would be off by one.
TEST_F(SmtpScripted, MultiLineRepliesAreReadToTheirLastLine) {
    std::vector<std::string> seen;
    ScriptedServer server({Dialogue(seen, {"220-first\r\n220-second\r\n220 ready\r\n",
                                           "250-hello\r\n250-SIZE 1000\r\n250 HELP\r\n", "250 ok\r\n",
                                           "250 ok\r\n", "354 go on\r\n", "250-queued\r\n250 as 42\r\n"})});
    SMTPClient c(0, 0);
    ASSERT_EQ(c.Connect("127.0.0.1", server.Port().c_str()), 1);
    // GetReply holds just the last line of a reply.
    EXPECT_STREQ(c.GetReply(), "220 ready\r\n");
    EXPECT_EQ(c.SendMail("me@x.org", "", "you@x.org", "s", "b\n", 2, 0, ""), 1);
    EXPECT_STREQ(c.GetReply(), "250 as 42\r\n");
    c.Close();
    server.Finish();
    // The greeting, the three commands, DATA's predecessor checks and the message make five turns
    // of the client; Close sends no QUIT, which would have been a sixth.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[1], "MAIL FROM: <me@x.org>\r\n");
    EXPECT_EQ(seen[2], "RCPT TO: <you@x.org>\r\n");
}

// The dash promised another line, so a reply cut off here must not count as the 250 it began with.
// The client ends up disconnected, and the Disconnect that follows has to cope with that.
TEST_F(SmtpScripted, ConnectionClosedMidReplyIsAFailureAndNothingIsSentTwice) {
    std::vector<std::string> seen;
    ScriptedServer server({[&](ServerConnection& c) {
        LineReader r(c);
        c.Send("220 ready\r\n");
        seen.push_back(r.Line());
        c.Send("250-half a reply\r\n");
        c.Close();
    }});
    SMTPClient c(0, 0);
    ASSERT_EQ(c.Connect("127.0.0.1", server.Port().c_str()), 1);
    // Negative and not 0: the connection failed, the server did not refuse.
    EXPECT_LT(c.SendMail("me@x.org", "", "you@x.org", "s", "b", 1, 0, ""), 0);
    EXPECT_FALSE(c.IsConnected());
    c.Disconnect();
    server.Finish();
    EXPECT_EQ(seen.size(), 1u);
}

// The fifth entry in seen is the message itself, so the server did receive it. Without the final
// 250 the client cannot know that it was accepted and must not report success.
TEST_F(SmtpScripted, ClosedAfterTheMessageIsNotASuccess) {
    std::vector<std::string> seen;
    ScriptedServer server({Dialogue(seen, {"220 ready\r\n", "250 hi\r\n", "250 ok\r\n", "250 ok\r\n",
                                           "354 go\r\n", "close"})});
    SMTPClient c(0, 0);
    ASSERT_EQ(c.Connect("127.0.0.1", server.Port().c_str()), 1);
    EXPECT_LT(c.SendMail("me@x.org", "", "you@x.org", "s", "b", 1, 0, ""), 0);
    server.Finish();
    EXPECT_EQ(seen.size(), 5u);
}

// The server reads on but stays silent after its greeting. The mail clock is replaced, so the
// limit runs out without the test waiting for it.
TEST_F(SmtpScripted, ServerThatNeverAnswersTimesOutWhileTheWindowRuns) {
    std::vector<std::string> seen;
    ScriptedServer server({[&](ServerConnection& c) {
        LineReader r(c);
        c.Send("220 ready\r\n");
        // An empty line means that the connection has ended; until then whatever the client sends
        // is noted.
        for (std::string line; !(line = r.Line()).empty();) seen.push_back(line);
    }});
    SMTPClient c(0, 0);
    int yields = 0;
    mailtest::UseMailClock(c, &yields);
    ASSERT_EQ(c.Connect("127.0.0.1", server.Port().c_str()), 1);
    EXPECT_EQ(c.SendMail("me@x.org", "", "you@x.org", "s", "b", 1, 0, ""), -1);
    // The window got exactly kReplySeconds turns before the client gave up.
    EXPECT_EQ(yields, MailClient::kReplySeconds);
    c.Close();
    server.Finish();
    EXPECT_EQ(seen.size(), 1u);
}

// After the refusal the client must not go on to DATA. The 550 remains the reply for the user to
// see, the result is 0 for refused, and the last thing the server hears is QUIT.
TEST_F(SmtpScripted, RefusedRecipientEndsTheSend) {
    std::vector<std::string> seen;
    ScriptedServer server({Dialogue(seen, {"220 ready\r\n", "250 hi\r\n", "250 ok\r\n", "550 no such user\r\n",
                                           "221 bye\r\n"})});
    SMTPClient c(0, 0);
    ASSERT_EQ(c.Connect("127.0.0.1", server.Port().c_str()), 1);
    EXPECT_EQ(c.SendMail("me@x.org", "", "nobody@x.org", "s", "b", 1, 0, ""), 0);
    EXPECT_STREQ(c.GetReply(), "550 no such user\r\n");
    c.Disconnect();
    server.Finish();
    EXPECT_EQ(seen.back(), "QUIT\r\n");
}

// Replies that never end: "250-" lines dripping, and a reply line without
// end. The window gets its turn at least every 2 seconds, Stop ends the send
// within 5 seconds, and nothing after HELO goes out.
TEST_F(SmtpScripted, RepliesThatNeverEndLeaveTheWindowRunningAndStopWorks) {
    // start is sent once, then piece over and over with the gap in between. The first row is
    // stopped after 200 bytes, which is ten lines of 20 bytes. The second needs no stop, as its
    // first piece of 4096 bytes already exceeds the 1023 a line may have. The third delivers
    // single bytes, so a complete line never arrives.
    struct Case {
        const char* name;
        std::string start, piece;
        int gapMilliseconds;
        long stopAfterBytes;  // 0: the client ends it by itself
        int result;
        const char* reply;
    } cases[] = {
        {"continuation lines dripping", "", "250-still thinking\r\n", 20, 200, -1, ""},
        {"reply line without end", "250 ", std::string(4096, 'x'), 0, 0, MailClient::kLineTooLong,
         "Reply line too long: more than 1023 bytes"},
        {"reply line dripping", "250 ", "x", 20, 20, -1, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<std::string> seen;
        // Atomic because the server's side adds to it while the watch reads it.
        std::atomic<long> sent{0};
        ScriptedServer server({[&](ServerConnection& c) {
            LineReader r(c);
            c.Send("220 ready\r\n");
            seen.push_back(r.Line());
            c.Send(k.start);
            mailtest::SendWithoutEnd(c, k.piece, std::chrono::milliseconds(k.gapMilliseconds), &sent);
        }});
        SMTPClient c(0, 0);
        // Set up before Connect, so the gaps are measured over the whole exchange. With
        // stopAfterBytes 0 the condition never holds and the client has to end the send by itself.
        mailtest::WindowWatch watch(c, [&] { return k.stopAfterBytes && sent >= k.stopAfterBytes; });
        ASSERT_EQ(c.Connect("127.0.0.1", server.Port().c_str()), 1);
        EXPECT_EQ(c.SendMail("me@x.org", "", "you@x.org", "s", "b", 1, 0, ""), k.result);
        // Marks the end of the send before the times are examined.
        watch.Ended();
        // After a stop no half-read line is left behind as the reply; the line that was too long
        // is replaced by a message of the client's own.
        EXPECT_STREQ(c.GetReply(), k.reply);
        EXPECT_LT(watch.LongestGapSeconds(), 2.0);
        EXPECT_EQ(watch.Stopped(), k.stopAfterBytes != 0);
        EXPECT_LT(watch.SecondsAfterStop(), 5.0);
        c.Close();
        server.Finish();
        EXPECT_EQ(seen.size(), 1u);
    }
}

// However steadily a server drips the lines of one reply, the reply has a
// time limit of its own, well before the most lines a reply may have.
TEST_F(SmtpScripted, AReplyOfLinesWithoutEndHasATimeLimit) {
    const std::string piece = "220-please wait\r\n";
    std::atomic<long> sent{0};
    ScriptedServer server({[&](ServerConnection& c) {
        mailtest::SendWithoutEnd(c, piece, std::chrono::milliseconds(10), &sent);
    }});
    SMTPClient c(0, 0);
    // Each turn of the window counts as ten seconds.
    MailClient::Clock = mailtest::MailClock;
    c.yield = [] { mailtest::mailNow += 10; };
    const time_t start = mailtest::mailNow;
    EXPECT_EQ(c.Connect("127.0.0.1", server.Port().c_str()), -1);
    // The limit must have passed, but by less than 20 seconds, which is two turns of the window at
    // ten seconds each.
    EXPECT_GE(mailtest::mailNow - start, MailClient::kReplyTotalSeconds);
    EXPECT_LT(mailtest::mailNow - start, MailClient::kReplyTotalSeconds + 20);
    EXPECT_STREQ(c.GetReply(), "");
    c.Close();
    server.Finish();
    // sent counts bytes, so dividing by the piece gives lines. Fewer than 1000 shows that the
    // clock ended the reply and not the count of lines.
    EXPECT_LT(sent / static_cast<long>(piece.size()), 1000) << "the reply ran to its most lines";
}

// ---------------------------------------------------------------- message text

std::string Text(SMTPClient& c, const char* to, const char* subject, const std::string& body, int html,
                 std::string* error, const char* from = "me@x.org", const char* base = "") {
    // The reply address stays empty here; the Reply-To check calls MessageText directly.
    return c.MessageText(from, "", to, subject, body.data(), body.size(), html, base, error);
}

// The first option adds MIME-Version and Content-Length, and the second makes text with bytes
// above 127 quoted-printable. An empty subject leaves out its line altogether.
TEST(SmtpMessageText, HeadersAndBodiesByOption) {
    std::string error;
    SMTPClient plainHtml(0, 0);
    EXPECT_EQ(Text(plainHtml, "a", "", "<p>x", 1, &error),
              "X-Mailer: TARPA\r\nTo: a\r\nFrom: <me@x.org>\r\n"
              "Content-Type: text/html; charset=us-ascii\r\nContent-Transfer-Encoding: 7bit\r\n\r\n<p>x");
    SMTPClient qp(1, 1);
    // The body becomes "=E9=3D" and CRLF, 8 bytes, and with the fixed 5 the header says 13.
    EXPECT_EQ(Text(qp, "a", "s", "\xe9=\n", 0, &error),
              "X-Mailer: TARPA\r\nTo: a\r\nFrom: <me@x.org>\r\nSubject: s\r\nMIME-Version: 1.0\r\n"
              "Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n"
              "Content-Length: 13\r\n\r\n=E9=3D\r\n");
    SMTPClient noBody(1, 0);
    // With an empty body the text stops after the last header, without Content-Length and without
    // the blank line.
    EXPECT_EQ(Text(noBody, "a", "", "", 0, &error),
              "X-Mailer: TARPA\r\nTo: a\r\nFrom: <me@x.org>\r\nMIME-Version: 1.0\r\n"
              "Content-Type: text/plain; charset=us-ascii\r\nContent-Transfer-Encoding: 7bit\r\n");
    SMTPClient replyTo(0, 0);
    EXPECT_NE(replyTo.MessageText("me@x.org", "other@x.org", "a", "", "b", 1, 0, "", &error)
                  .find("From: <me@x.org>\r\nReply-To: <other@x.org>\r\n"),
              std::string::npos);
}

TEST(SmtpMessageText, BodyIsNotCutShort) {
    std::string error;
    // One line longer than a block of 65536 bytes. It has no line end, and MessageText adds none,
    // so the body must come back exactly equal.
    std::string body(100000, 'b');
    SMTPClient c(1, 0);
    std::string m = Text(c, "a", "s", body, 0, &error);
    EXPECT_EQ(BodyOf(m), body);
}

// A line break inside a header text would start a header of its own, and an angle bracket would
// close or open the address early. Each row spoils one of the four texts; the result must then be
// empty and the error filled in.
TEST(SmtpMessageText, HeaderTextsThatWouldBreakTheirLineAreRefused) {
    struct Case {
        const char* to;
        const char* subject;
        const char* from;
        const char* base;
    } cases[] = {
        {"a@x.org\r\nBcc: b@x.org", "s", "me@x.org", ""},
        {"a@x.org>", "s", "me@x.org", ""},
        {"a@x.org", "s\nBcc: b@x.org", "me@x.org", ""},
        {"a@x.org", "s", "me@x.org>\r\nRCPT TO:<b@x.org", ""},
        {"a@x.org", "s", "<me@x.org", ""},
        {"a@x.org", "s", "me@x.org", "http://x/\r\nX: y"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.to) + k.subject + k.from + k.base);
        std::string error;
        SMTPClient c(1, 0);
        EXPECT_EQ(Text(c, k.to, k.subject, "b", 1, &error, k.from, k.base), "");
        EXPECT_NE(error, "");
    }
    // The length 3 is given because the string would otherwise end at the zero byte, which is the
    // very thing to be refused.
    EXPECT_NE(RefusedHeaderText(std::string("a\0b", 3), false), "");
}

TEST(SmtpMessageText, SendMailRefusesBeforeAnythingIsSent) {
    SMTPClient c(0, 0);
    // Not even connected: nothing could go out, and the reason is the reply.
    EXPECT_EQ(c.SendMail("me@x.org", "", "a@x.org\r\nBcc: b", "s", "b", 1, 0, ""), 0);
    EXPECT_NE(std::string(c.GetReply()).find("Refused"), std::string::npos);
    // An empty sender or an empty recipient is refused in the same way, with 0.
    EXPECT_EQ(c.SendMail("", "", "a@x.org", "s", "b", 1, 0, ""), 0);
    EXPECT_EQ(c.SendMail("me@x.org", "", "", "s", "b", 1, 0, ""), 0);
}

// A file that cannot be read is no error for the message. Its part keeps all its headers, with the
// type and name taken from the path, and has nothing between the blank line and the next boundary.
TEST(SmtpMessageText, AttachmentThatCannotBeOpenedGivesAnEmptyPart) {
    std::string error;
    SMTPClient c(1, 0);
    c.AddAttachment("/nonexistent/dir/missing.zip");
    std::string m = Text(c, "a", "s", "b", 0, &error);
    EXPECT_EQ(error, "");
    EXPECT_NE(m.find("Content-Type: application/x-zip-compressed; name=\"missing.zip\"\r\n"
                     "Content-Transfer-Encoding: base64\r\n"
                     "Content-Disposition: inline; filename=\"missing.zip\"\r\n\r\n\r\n--"),
              std::string::npos)
        << m;
    // Making the text empties the list, so attachments belong to one message and must be added
    // again for another.
    EXPECT_EQ(c.attachments.Count(), 0);
}

// ---------------------------------------------------------------- text forms

TEST(MimeText, QuotedPrintable) {
    const char in[] = "a=\xe9\x80\xff\r\n\t\x01 long";
    // One less than sizeof, to leave out the terminating zero. The call reads the input length
    // from this variable and writes the output length back: 14 bytes become 22 here, as four of
    // them grow to three characters each.
    int length = sizeof in - 1;
    char* out = EncodeQuotedPrintable(in, &length);
    // '=' and the bytes above 127 are written as hex, while line ends, the tab and the control
    // byte pass unchanged.
    EXPECT_STREQ(out, "a=3D=E9=80=FF\r\n\t\x01 long");
    EXPECT_EQ(length, static_cast<int>(std::strlen(out)));
    // The caller owns the returned buffer and releases it with free, not delete.
    free(out);
}

TEST(MimeText, LineEndsBecomeCrLfWhereverPiecesAreCut) {
    // The s suffix keeps the zero byte in the string. "\r\r\n" counts as two line ends, a lone CR
    // and then a CRLF pair.
    const std::string in = "a\nb\r\nc\rd\r\r\ne\0f\n"s;
    std::string whole = NormaliseLineEnds(in.data(), in.size());
    EXPECT_EQ(whole, "a\r\nb\r\nc\r\nd\r\n\r\ne\0f\r\n"s);
    // Tries all 16 cuts of the 15 bytes, the two with an empty piece included. The telling one
    // falls between CR and LF: the normaliser must remember the CR from one Feed to the next, or
    // the pair would become two line ends.
    for (size_t cut = 0; cut <= in.size(); ++cut) {
        CrlfNormaliser n;
        std::string out;
        n.Feed(in.data(), cut, out);
        n.Feed(in.data() + cut, in.size() - cut, out);
        n.Finish(out);
        EXPECT_EQ(out, whole) << cut;
    }
}

TEST(MimeText, DotStuffingWhereverPiecesAreCut) {
    // A dot is doubled only at the start of a line, so "b.c" stays as it is and ".." becomes
    // "...". The very first byte counts as a line start.
    const std::string in = ".a\r\n.\r\nb.c\r\n..\r\n";
    const std::string want = "..a\r\n..\r\nb.c\r\n...\r\n";
    // A cut right after a CRLF puts the dot first in the second piece, so the stuffer has to carry
    // its place in the line over from the first.
    for (size_t cut = 0; cut <= in.size(); ++cut) {
        DotStuffer d;
        std::string out;
        d.Feed(in.data(), cut, out);
        d.Feed(in.data() + cut, in.size() - cut, out);
        EXPECT_EQ(out, want) << cut;
    }
}

// The name is what follows the last slash or backslash. The type depends on the extension in lower
// case, so A.GIF falls back to application/octet-stream, as does a name without an extension.
TEST(MimeText, AttachmentNamesAndTypes) {
    struct Case {
        const char* path;
        const char* name;
        const char* type;
    } cases[] = {
        {"/home/u/a.gif", "a.gif", "image/gif"},
        {"C:\\docs\\b.txt", "b.txt", "text/plain"},
        {"page.html", "page.html", "text/html"},
        {"/x/page.htm", "page.htm", "text/html"},
        {"/x/photo.jpg", "photo.jpg", "image/jpeg"},
        {"/x/p.png", "p.png", "image/png"},
        {"/x/a.zip", "a.zip", "application/x-zip-compressed"},
        {"/x/A.GIF", "A.GIF", "application/octet-stream"},
        {"/x/noext", "noext", "application/octet-stream"},
        {"/x/bad\"name\r\n.txt", "bad_name__.txt", "text/plain"},
    };
    for (const Case& k : cases) {
        // A quote, a CR and a LF would break the header that carries the name; each turns into an
        // underscore, which gives "bad_name__.txt".
        EXPECT_EQ(AttachmentName(k.path), k.name);
        EXPECT_STREQ(AttachmentType(AttachmentName(k.path)), k.type) << k.path;
    }
}

}  // namespace
