/*
 * Starts main windows on prepared profiles and checks what the window takes from them, what it
 * writes back, and what its commands do when there is nothing to load. The program variant picked
 * with SetDeliverable must be in place before StartBrowser, since it decides which settings and
 * commands the window handles. The tests with a table run the fixture's SetUp and TearDown
 * themselves for each row, so one test goes through several program runs in turn.
 */
#include <wx/button.h>
#include <wx/textctrl.h>

#include "tests/app/AppFixture.h"

class FrameSettings : public AppFixture {};

TEST_F(FrameSettings, SaveSettingsWritesWhatWasApplied) {
    struct Case {
        const Deliverable* program;
        const char* server;
        const char* proxies;
        const char* cookies;
        const char* caching;
    } cases[] = {
        {&kTarpa32, "proxy.example", "1", "0", "1"},
        {&kTarpa16S, "proxy.example", "1", "<absent>", "1"},
        // The viewer's plain view reports caching off.
        {&kTarpaView16, "<absent>", "0", "<absent>", "0"},  // written empty
    };
    for (const Case& c : cases) {
        // The framework has already run SetUp once before the test body, and it runs TearDown once
        // more after the last row. Both must therefore bear being called twice in a row.
        SetUp();
        SetDeliverable(*c.program);
        ProfileWriteString("TARPA", "ProxyServer", "proxy.example");
        ProfileWriteString("TARPA", "ProxyPort", "3128");
        ProfileWriteInt("TARPA", "Proxies", 1);
        ProfileWriteInt("TARPA", "Cookies", 0);
        BrowserFrame* f = StartBrowser({});
        // The profile is read again; this checks what SaveSettings writes.
        testsupport::WriteFile(home + "/.TARPA", "");
        // Since the file was emptied just before, an entry can only come from this call. That is
        // why kTarpa16S expects no Cookies entry although Cookies was set to 0 above.
        f->SaveSettings(1);
        EXPECT_EQ(Profile("ProxyServer"), c.server) << c.program->programName;
        // Profile gives the same answer for an empty entry as for none at all, so only the raw
        // text shows that the viewer wrote the key with nothing after it.
        EXPECT_NE(testsupport::ReadFile(home + "/.TARPA").find("ProxyServer="), std::string::npos);
        EXPECT_EQ(Profile("Proxies"), c.proxies) << c.program->programName;
        EXPECT_EQ(Profile("Cookies"), c.cookies) << c.program->programName;
        EXPECT_EQ(Profile("Caching"), c.caching) << c.program->programName;
        EXPECT_EQ(Profile("Persistent"), "0") << c.program->programName;
        EXPECT_EQ(Profile("Family"), "wxDEFAULT") << c.program->programName;
        EXPECT_EQ(Profile("Width"), "600") << c.program->programName;
        TearDown();
    }
}

TEST_F(FrameSettings, TheFieldAndHomeWithNothingToLoad) {
    BrowserFrame* f = StartBrowser({});
    // Enter in an empty field loads "http://", which a plain view cannot fetch.
    f->urlText->ChangeValue("");
    f->URLTextEnter();
    EXPECT_EQ(f->urlText->GetValue(), "");
    EXPECT_FALSE(f->throbber.IsRunning());
    EXPECT_FALSE(f->stopButton->IsEnabled());
    EXPECT_TRUE(f->view->currentURL.IsEmpty());
    f->OnMenuCommand(kCmdHome);
    EXPECT_TRUE(f->view->currentURL.IsEmpty());
}

TEST_F(FrameSettings, TheViewerVerifiesNothingButStillShowsDone) {
    SetDeliverable(kTarpaView16);
    BrowserFrame* f = StartBrowser({});
    EXPECT_EQ(f->mailButton, nullptr);
    // The first call ends in the Done label and the second puts Verify back. The blanks are part
    // of both labels.
    f->VerifyButtonProc();
    EXPECT_EQ(f->verifyButton->GetLabel(), "  Done  ");
    EXPECT_FALSE(f->stopButton->IsEnabled());
    f->VerifyButtonProc();
    EXPECT_EQ(f->verifyButton->GetLabel(), " Verify ");
    // Open URL and Send mail are not offered.
    BrowserFrame::textEntry = [](const wxString&, const wxString&) -> wxString {
        ADD_FAILURE() << "asked for a URL";
        return "";
    };
    f->OnMenuCommand(kCmdOpenURL);
    f->OnMenuCommand(kCmdSendMail);
}

TEST_F(FrameSettings, ProxyHandedOnOnlyWhenServerAndPortAreBothSet) {
    struct Case {
        const Deliverable* program;
        const char *server, *port, *exclude;
        const char *wantHost, *wantPort, *wantExclusion;
        int wantEnabled;
    } cases[] = {
        {&kTarpa32, "proxy", "3128", nullptr, "proxy", "3128", "localhost, 127.0.0.1", 1},
        {&kTarpa32, "proxy", "3128", "a, b", "proxy", "3128", "a, b", 1},
        {&kTarpa32, "proxy", nullptr, "x", "", "", "", 0},
        {&kTarpa32, nullptr, "3128", nullptr, "", "", "", 0},
        {&kTarpaView16, "proxy", "3128", nullptr, "viewer", "untouched", "", 7},
    };
    for (const Case& c : cases) {
        SetUp();
        SetDeliverable(*c.program);
        if (c.server) ProfileWriteString("TARPA", "ProxyServer", c.server);
        if (c.port) ProfileWriteString("TARPA", "ProxyPort", c.port);
        if (c.exclude) ProfileWriteString("TARPA", "ProxyExclude", c.exclude);
        ProfileWriteInt("TARPA", "Proxies", 1);
        // These values differ from every result the browser rows want. Empty strings and 0 in the
        // third and fourth rows thus show that start-up cleared them, and the viewer row shows
        // that it left them alone, down to the 7.
        URLTransfer::SetProxy("viewer", "untouched", 7, "");
        StartBrowser({});
        RefString host, port, exclusion;
        int enabled = -1;
        URLTransfer::GetProxy(host, port, enabled, exclusion);
        EXPECT_STREQ(host.Text(), c.wantHost) << c.program->programName;
        EXPECT_STREQ(port.Text(), c.wantPort) << c.program->programName;
        EXPECT_STREQ(exclusion.Text(), c.wantExclusion) << c.program->programName;
        EXPECT_EQ(enabled, c.wantEnabled) << c.program->programName;
        TearDown();
    }
}
