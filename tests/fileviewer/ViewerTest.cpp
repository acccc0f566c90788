// The local-file viewer's main window as its program builds it, in this
// process: its menus and buttons, what its field loads, and its settings.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "app/BrowserView.h"
#include "app/ConfigDialog.h"
#include "fileviewer/ViewerConfigure.h"
#include "tests/app/AppFixture.h"

namespace {

// "id label" per item, "-" per separator.
std::vector<std::string> MenuItems(wxMenu* menu) {
    // GetItemLabel keeps the ampersand of the mnemonic, which is why the expected strings have it,
    // as in "14 &New browser".
    std::vector<std::string> out;
    for (wxMenuItem* item : menu->GetMenuItems())
        out.push_back(item->IsSeparator() ? "-"
                                          : std::to_string(item->GetId()) + " " + item->GetItemLabel().ToStdString());
    return out;
}

std::vector<std::string> Buttons(BrowserFrame* f) {
    std::vector<std::string> out;
    // Children come in the order they were added, so the result also checks the order of the
    // buttons.
    for (wxWindow* w : f->toolbarPanel->GetChildren())
        if (auto* b = dynamic_cast<wxButton*>(w)) out.push_back(b->GetLabel().ToStdString());
    return out;
}

// The handlers run before this returns, with no pointer or focus needed. The event object is set
// as in a real click, for handlers that ask which button sent it.
void Click(wxButton* b) {
    wxCommandEvent event(wxEVT_BUTTON, b->GetId());
    event.SetEventObject(b);
    b->ProcessWindowEvent(event);
}

// A loopback listener that only counts who connects to it.
class Listener {
public:
    Listener() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The address leaves its port at 0, so bind picks a free one and getsockname tells which.
        // If a step fails, port_ stays 0, and the test asserts on that.
        if (fd_ >= 0 && bind(fd_, (sockaddr*)&a, sizeof a) == 0 && listen(fd_, 5) == 0) {
            socklen_t n = sizeof a;
            getsockname(fd_, (sockaddr*)&a, &n);
            port_ = ntohs(a.sin_port);
        }
    }
    ~Listener() {
        if (fd_ >= 0) close(fd_);
    }
    int Port() const { return port_; }
    bool SomeoneConnected() const {
        // No accept is needed: a finished connection waits in the queue and makes the listening
        // socket readable. The wait of up to 200 ms gives a late connection time to show up, and
        // is spent in full when nobody connects.
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, 200) > 0;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace

// Turns the process into the viewer before a test starts its frame: SetDeliverable chooses the
// program, and the static configureDialog pointer its dialog. That pointer outlives the frames, so
// TearDown clears it.
class Viewer : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        SetDeliverable(kTarpaView16);
        BrowserFrame::configureDialog = RunViewerConfiguration;
    }
    void TearDown() override {
        BrowserFrame::configureDialog = nullptr;
        AppFixture::TearDown();
    }
    // ChangeValue fills the field without sending a text event; URLTextEnter then does what the
    // Enter key would. Queued work has to run before a test looks at the frame, hence the flush.
    void Type(BrowserFrame* f, const std::string& text) {
        f->urlText->ChangeValue(text);
        f->URLTextEnter();
        testsupport::FlushEvents();
    }
};

// Ids, labels and places are all compared, so a moved item or a changed id fails here just like a
// changed label.
TEST_F(Viewer, MenusButtonsAndStatusLineAreTheViewersOwn) {
    BrowserFrame* f = StartBrowser({});
    wxMenuBar* bar = f->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 4u);
    EXPECT_EQ(MenuItems(bar->GetMenu(0)),
              (std::vector<std::string>{"14 &New browser", "-", "2 &Open file...", "9 Save file &as...",
                                        "25 Save generated file &as...", "-", "4 &Print", "-", "7 &Clear cache", "-",
                                        "1 E&xit"}));
    EXPECT_EQ(MenuItems(bar->GetMenu(1)),
              (std::vector<std::string>{"19 &Reload (from host)", "6 &Back", "8 &Stop", "-", "15 Go to &home page", "-",
                                        "12 Toggle &images", "20 Toggle &frames", "23 Toggle &tables", "-",
                                        "11 &Refresh screen", "-", "13 View document s&ource...",
                                        "24 View &generated source..."}));
    EXPECT_EQ(MenuItems(bar->GetMenu(2)), (std::vector<std::string>{"16 Set document &as home", "21 &Configure..."}));
    EXPECT_EQ(MenuItems(bar->GetMenu(3)), std::vector<std::string>{"10 &About..."});
    EXPECT_EQ(Buttons(f), (std::vector<std::string>{"Back", "Home", "Reload", "Print", "Stop", "Verify", "Compile",
                                                     "Exit"}));
    EXPECT_EQ(f->mailButton, nullptr);
    EXPECT_EQ(f->GetStatusBar()->GetFieldsCount(), 1);
    // The main view is the plain view: no transfer, no cache.
    EXPECT_EQ(dynamic_cast<BrowserView*>(f->view), nullptr);
    EXPECT_EQ(f->transfer, nullptr);
    EXPECT_EQ(f->view->framesEnabled, 1);
}

TEST_F(Viewer, HttpFailsWithoutANetworkWhileFileURLsLoadAndMailtoDoesNothing) {
    std::string page = Page("local.html", "<TITLE>Local page</TITLE><P>Read from a file");
    Listener server;
    // Without a real port the later check that nobody connected would pass for nothing.
    ASSERT_GT(server.Port(), 0);
    std::string port = std::to_string(server.Port());
    BrowserFrame* f = StartBrowser({});

    // These addresses have to come before the local page: currentURL is still empty, so it would
    // show if one of them loaded. The throbber and the Stop button show that a failed load is not
    // left running.
    for (const std::string& typed : {"127.0.0.1:" + port + "/page.html", "http://127.0.0.1:" + port + "/x.html",
                                     "https://127.0.0.1:" + port + "/", "ftp://127.0.0.1:" + port + "/f"}) {
        Type(f, typed);
        EXPECT_TRUE(f->view->currentURL.IsEmpty()) << typed;
        EXPECT_FALSE(f->throbber.IsRunning()) << typed;
        EXPECT_FALSE(f->stopButton->IsEnabled()) << typed;
    }
    EXPECT_FALSE(server.SomeoneConnected());

    Type(f, URL(page));
    EXPECT_EQ(std::string(f->view->currentURL.Text()), URL(page));
    EXPECT_NE(f->GetTitle().Find("Local page"), wxNOT_FOUND);
    EXPECT_EQ(f->urlText->GetValue(), URL(page));
    // No server text and no secure colour: the status line keeps the view's text.
    EXPECT_FALSE(f->throbber.IsRunning());

    // A mail window would be one more top-level window, so the count must not change.
    size_t windows = wxTopLevelWindows.GetCount();
    f->view->LoadURL("mailto:someone@example.org", 0, 0, 0);
    testsupport::FlushEvents();
    EXPECT_EQ(wxTopLevelWindows.GetCount(), windows);
    EXPECT_EQ(std::string(f->view->currentURL.Text()), URL(page));
    EXPECT_NE(f->GetTitle().Find("Local page"), wxNOT_FOUND);
}

// Configure shows empty proxy rows and caching off whatever the profile
// holds; OK applies only the font, and both buttons leave the viewer's
// values in the profile.
TEST_F(Viewer, ConfigureOkAndCancelLeaveTheViewersProfileValues) {
    for (bool ok : {true, false}) {
        SetUp();
        // The proxy and caching entries are the opposite of what the dialog should show, so a
        // value taken from the profile would be noticed: a host where the row must be empty,
        // Caching 1 where the box must be off.
        ProfileWriteString("TARPA", "ProxyServer", "proxy.example");
        ProfileWriteString("TARPA", "ProxyPort", "3128");
        ProfileWriteString("TARPA", "ProxyExclude", "intranet");
        ProfileWriteInt("TARPA", "Proxies", 1);
        ProfileWriteInt("TARPA", "Caching", 1);
        ProfileWriteInt("TARPA", "Persistent", 1);
        ProfileWriteInt("TARPA", "Cookies", 0);
        // The transfer's proxy is held by the class, not by a frame. These known values must still
        // be there after the dialog.
        URLTransfer::SetProxy("set", "elsewhere", 1, "kept");
        BrowserFrame* f = StartBrowser({});
        int sansSerif = f->view->IsSansSerif();

        // The defaults for proxies, caching and session-only are the reverse of what is expected
        // below, so a field that was not filled in fails.
        struct Shown {
            bool found = false;
            std::string host, port, exclusion;
            bool proxies = true, caching = true, sessionOnly = false, font = false;
            std::string title;
        } shown;
        // OnMenuCommand does not return while the dialog is up, so the answer has to run from the
        // dialog's own event loop. It looks for the modal ConfigDialog and, if there is none yet,
        // queues itself again with one try fewer, from 50 down to 0. It is a std::function because
        // a lambda held by auto could not name itself.
        std::function<void(int)> answer = [&](int tries) {
            ConfigDialog* d = nullptr;
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* c = dynamic_cast<ConfigDialog*>(w); c && c->IsModal()) d = c;
            if (!d) {
                if (tries > 0) wxTheApp->CallAfter([&answer, tries] { answer(tries - 1); });
                return;
            }
            // Read before anything is changed. The values are given by position, so they must keep
            // the order of Shown's fields.
            shown = Shown{true,
                          d->hostText->GetValue().ToStdString(),
                          d->portText->GetValue().ToStdString(),
                          d->exclusionText->GetValue().ToStdString(),
                          d->proxiesBox->GetValue(),
                          d->cachingBox->GetValue(),
                          d->sessionOnlyBox->GetValue(),
                          d->sansSerifBox->GetValue(),
                          d->GetTitle().ToStdString()};
            // Everything changed; only the font may take effect.
            d->hostText->ChangeValue("typed.example");
            d->portText->ChangeValue("8080");
            d->exclusionText->ChangeValue("here");
            d->proxiesBox->SetValue(true);
            d->cachingBox->SetValue(true);
            d->sessionOnlyBox->SetValue(false);
            d->sansSerifBox->SetValue(!sansSerif);
            Click(ok ? d->okButton : d->cancelButton);
        };
        // Queued first, because the next call blocks until a button has been clicked.
        wxTheApp->CallAfter([&answer] { answer(50); });
        f->OnMenuCommand(kCmdConfigure);

        ASSERT_TRUE(shown.found) << "no dialog came up";
        EXPECT_EQ(shown.title, "Proxy Server Configuration");
        EXPECT_EQ(shown.host, "");
        EXPECT_EQ(shown.port, "");
        EXPECT_EQ(shown.exclusion, "");
        EXPECT_FALSE(shown.proxies);
        EXPECT_FALSE(shown.caching);
        EXPECT_TRUE(shown.sessionOnly);
        EXPECT_EQ(shown.font, sansSerif != 0);

        // The raw file is searched because an empty value must differ from a missing key: the
        // newline right after the equals sign proves that the entry was written, and written
        // empty.
        std::string profile = testsupport::ReadFile(home + "/.TARPA");
        for (const char* emptyKey : {"ProxyServer=\n", "ProxyPort=\n", "ProxyExclude=\n"})
            EXPECT_NE(profile.find(emptyKey), std::string::npos) << emptyKey << (ok ? " after OK" : " after Cancel");
        EXPECT_EQ(Profile("Proxies"), "0");
        EXPECT_EQ(Profile("Caching"), "0");
        EXPECT_EQ(Profile("Persistent"), "0");
        EXPECT_EQ(Profile("Cookies"), "0");  // the viewer has no cookie setting to write
        // OK takes the reversed font and Cancel keeps the old one. The profile holds the same
        // choice as a family name, wxDEFAULT for sans serif.
        int nowSansSerif = ok ? !sansSerif : sansSerif;
        EXPECT_EQ(f->view->IsSansSerif() != 0, nowSansSerif != 0);
        EXPECT_EQ(Profile("Family"), nowSansSerif ? "wxDEFAULT" : "wxROMAN");
        // Nothing reached the transfer.
        RefString host, port, exclusion;
        int enabled = 0;
        URLTransfer::GetProxy(host, port, enabled, exclusion);
        EXPECT_STREQ(host.Text(), "set");
        EXPECT_EQ(enabled, 1);
        // The view's caching is still off.
        int on = -1, persistent = -1;
        // Both start at -1, so a GetCaching that wrote nothing would fail.
        f->view->GetCaching(&on, &persistent, nullptr);
        EXPECT_EQ(on, 0);
        EXPECT_EQ(persistent, 0);
        f->view->SetSansSerif(sansSerif);  // the font family is shared by every view of the process
        TearDown();
    }
}
