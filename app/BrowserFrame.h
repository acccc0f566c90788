// The main browser window: menus, the toolbar with the " Document:" field,
// the throbber strip, the page view and a status line.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include <string>

#include "app/StartupRules.h"
#include "base/RefString.h"

class wxButton;
class wxPanel;
class wxTextCtrl;
class wxHtml;
class wxPrintDialogData;
class BrowserFrame;
class URLTransfer;

// Animates the strip under the toolbar while a load runs.
class ThrobberTimer : public wxTimer {
public:
    explicit ThrobberTimer(BrowserFrame* owner) : ownerFrame(owner) {}
    ~ThrobberTimer() override;
    void Notify() override;
    BrowserFrame* ownerFrame;
};

enum BrowserCommand {
    kCmdExit = 1,
    kCmdOpenFile = 2,
    kCmdOpenURL = 3,
    kCmdPrint = 4,
    kCmdBack = 6,
    kCmdClearCache = 7,
    kCmdStop = 8,
    kCmdSaveAs = 9,
    kCmdAbout = 10,
    kCmdRefresh = 11,
    kCmdToggleImages = 12,
    kCmdViewSource = 13,
    kCmdNewBrowser = 14,
    kCmdHome = 15,
    kCmdSetHome = 16,
    kCmdReloadFromHost = 19,
    kCmdToggleFrames = 20,
    kCmdConfigure = 21,
    kCmdShowMail = 22,
    kCmdToggleTables = 23,
    kCmdViewGenerated = 24,
    kCmdSaveGeneratedAs = 25,
    kCmdSendMail = 26,
};

class BrowserFrame : public wxFrame {
public:
    BrowserFrame(const wxString& title, int x, int y, int width, int height);
    ~BrowserFrame() override;

    void OnMenuCommand(int id);
    // 1 when the window may close.
    int OnClose();
    void SaveSettings(int flag);
    // Closes the window now, or, while its view is busy, as soon as it is idle.
    void CloseWhenIdle();
    // Stop, Reload and closing end the view's running transfer where the
    // program does that from the window.
    void AbortTransfer();
    // A source window over this one, showing the text as plain text.
    void OpenSourceWindow(const char* text);

    // The toolbar buttons; each gives the focus back to the view.
    void PressButton(int command);
    void CompileButtonProc();
    void VerifyButtonProc();
    void URLTextEnter();

    // "Show mail...": the mailbox of the profile's PopServer and PopUserid
    // as a page in the view. PopService is the port it asks (tests change it).
    void ShowMail();
    static const char* PopService;

    // Dialog answers, replaceable by tests: "" means cancelled.
    static std::function<wxString(const wxString& message, const wxString& defaultName, bool save)> fileSelector;
    static std::function<wxString(const wxString& message, const wxString& caption)> textEntry;
    // The print dialog: fills the print settings, false when cancelled. When
    // set, the printer asks nothing more.
    static std::function<bool(wxPrintDialogData* data)> printDialog;
    // Shows the configuration dialog for the window, modally; the window
    // saves its settings afterwards. Set by the program that has a dialog.
    static std::function<void(BrowserFrame& frame)> configureDialog;

    wxButton* compileButton = nullptr;
    wxHtml* view = nullptr;  // the FrameView, owned
    URLTransfer* transfer = nullptr;  // the view's transfer; null in the file viewer
    wxPanel* toolbarPanel = nullptr;
    wxPanel* stripPanel = nullptr;
    wxTextCtrl* urlText = nullptr;
    wxButton *stopButton = nullptr, *backButton = nullptr, *homeButton = nullptr, *reloadButton = nullptr,
             *printButton = nullptr, *mailButton = nullptr, *exitButton = nullptr, *verifyButton = nullptr;
    RefString homeURL;
    ThrobberTimer throbber;
    bool closePending = false;

private:
    void OnSizeEvent(wxSizeEvent& event);
    void OnCloseEvent(wxCloseEvent& event);
    void ApplyToolbarState(const ToolbarState& state);
    ToolbarState CurrentToolbarState() const;
    void ProjectButtonProc(ProjectButton button);
    void Print();
    void ToggleAndReload(int* flag);
    // The menu's commands, which OnMenuCommand finds by their ids.
    void Exit();
    void OpenFile();
    void OpenURL();
    void GoBack();
    void ClearCache();
    void StopLoad();
    void SaveSourceAs();
    void SaveGeneratedAs();
    void ShowAbout();
    void RefreshScreen();
    void ToggleImages();
    void ToggleFrames();
    void ToggleTables();
    void NewBrowser();
    void GoHome();
    void SetHome();
    void ReloadFromHost();
    void SendMail();
    void ShowMailbox();
    void ViewSource();
    void ViewGenerated();
    void Configure();
    // The dialogs' answers; "" when cancelled.
    wxString AskFileName(const wxString& message, const wxString& name, bool save);
    std::string AskSaveName();
    friend BrowserFrame* CreateBrowserFrame(int x, int y, int width, int height);
};

BrowserFrame* CreateBrowserFrame(int x, int y, int width, int height);

extern BrowserFrame* FirstBrowserFrame;
extern int OpenFrameCount;
// Nonzero while the application starts: a window closed meanwhile goes after.
extern int StartupInProgress;

// The Cookies setting holds for every view of the process; the browser
// view hands it to its transfer.
struct AppliedTransferSettings {
    int acceptCookies = 1;
};
AppliedTransferSettings& TransferSettings();
