/*
 * Runs the browser's top-level window: builds its menus, toolbar and page view, routes commands to
 * the view, and decides when the window may go away. Menu items, and the toolbar buttons other
 * than Verify and Compile, pass through OnMenuCommand's table to a member function that mostly
 * calls on the view. A parse or fetch can yield to the event loop, so a command may arrive while
 * the view is still working: those that need a finished page put themselves off, and closing waits
 * in CloseWhenIdle. The window count, the first window and the transfer settings are shared by the
 * whole process.
 */
#include "app/BrowserFrame.h"
#include "app/BrowserView.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/print.h>
#include <wx/printdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <memory>

#include "app/CloseWhenIdle.h"
#include "app/ConfigDialog.h"
#include "app/FrameView.h"
#include "app/PagePrintout.h"
#include "app/SourceFrame.h"
#include "base/Deliverable.h"
#include "engine/view/StoppableLoad.h"
#include "engine/view/wxHtml.h"
#include "engine/view/wxHtmlLoad.h"
#include "engine/view/wxHtmlNavigation.h"
#include "net/URLTransfer.h"
#include "platform/Profile.h"
#include "platform/wx/Latin1.h"
#include "platform/wx/WxDrawSurface.h"

// CreateBrowserFrame sets this when it is null, and that window's destructor clears it. OnClose
// compares against it to keep the first window open while others exist.
BrowserFrame* FirstBrowserFrame = nullptr;
int OpenFrameCount = 0;
int StartupInProgress = 0;

namespace {
const char* const kSection = "TARPA";
const int kToolbarHeight = 80;
const int kStripHeight = 5;
// 80 + 5 = 85. The view starts here both when it is made and after a resize, so its height is the
// client height less 85: a client area 600 high leaves 515 for the page.
const int kViewTop = kToolbarHeight + kStripHeight;

wxColour LightGrey() { return wxTheColourDatabase->Find("LIGHT GREY"); }

void SolidBackground(wxWindow* w, const wxColour& c) {
    if (!w) return;
    w->SetBackgroundColour(c);
    // Setting the colour paints nothing by itself; the refresh, with erasing on, makes it show at
    // the next paint.
    w->Refresh(true);
}

}  // namespace

AppliedTransferSettings& TransferSettings() {
    // Built on the first call, so the settings exist whichever code asks for them first.
    static AppliedTransferSettings settings;
    return settings;
}

// These hooks start empty, and an empty std::function tests as false: the callers then open the
// real dialog.
std::function<wxString(const wxString&, const wxString&, bool)> BrowserFrame::fileSelector;
std::function<wxString(const wxString&, const wxString&)> BrowserFrame::textEntry;
std::function<bool(wxPrintDialogData*)> BrowserFrame::printDialog;
std::function<void(BrowserFrame&)> BrowserFrame::configureDialog;

// ---------------------------------------------------------------- throbber

ThrobberTimer::~ThrobberTimer() { Stop(); }

void ThrobberTimer::Notify() {
    const char* name = NextThrobberColour();
    if (ownerFrame && ownerFrame->stripPanel) SolidBackground(ownerFrame->stripPanel, *FindHtmlColour(name));
}

// ---------------------------------------------------------------- construction

BrowserFrame::BrowserFrame(const wxString& title, int x, int y, int width, int height)
    : wxFrame(nullptr, wxID_ANY, title, wxPoint(x, y), wxSize(width, height), wxDEFAULT_FRAME_STYLE, "frame"),
      throbber(this) {
    // Matched by the destructor, not by the close: a window that is closing but not yet deleted
    // still counts when OnClose tests for the first window.
    ++OpenFrameCount;
    Bind(wxEVT_SIZE, &BrowserFrame::OnSizeEvent, this);
    Bind(wxEVT_CLOSE_WINDOW, &BrowserFrame::OnCloseEvent, this);
    // Bound without an id, so this one handler gets every menu item; OnMenuCommand does nothing
    // for an id that is not in its table.
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnMenuCommand(e.GetId()); });
}

namespace {
wxMenu* FileMenu(bool viewer) {
    auto* file = new wxMenu;
    file->Append(kCmdNewBrowser, "&New browser");
    file->AppendSeparator();
    if (!viewer) file->Append(kCmdOpenURL, "Open &URL...");
    file->Append(kCmdOpenFile, "&Open file...");
    file->Append(kCmdSaveAs, "Save file &as...");
    file->Append(kCmdSaveGeneratedAs, "Save generated file &as...");
    file->AppendSeparator();
    file->Append(kCmdPrint, "&Print");
    file->AppendSeparator();
    file->Append(kCmdClearCache, "&Clear cache");
    file->AppendSeparator();
    file->Append(kCmdExit, "E&xit");
    return file;
}

wxMenu* ViewMenu(bool viewer) {
    auto* viewMenu = new wxMenu;
    viewMenu->Append(kCmdReloadFromHost, "&Reload (from host)");
    viewMenu->Append(kCmdBack, "&Back");
    viewMenu->Append(kCmdStop, "&Stop");
    viewMenu->AppendSeparator();
    viewMenu->Append(kCmdHome, "Go to &home page");
    viewMenu->AppendSeparator();
    viewMenu->Append(kCmdToggleImages, "Toggle &images");
    viewMenu->Append(kCmdToggleFrames, "Toggle &frames");
    viewMenu->Append(kCmdToggleTables, "Toggle &tables");
    viewMenu->AppendSeparator();
    viewMenu->Append(kCmdRefresh, "&Refresh screen");
    viewMenu->AppendSeparator();
    viewMenu->Append(kCmdViewSource, "View document s&ource...");
    viewMenu->Append(kCmdViewGenerated, "View &generated source...");
    if (!viewer) {
        viewMenu->Append(kCmdShowMail, "Show &mail...");
        viewMenu->Append(kCmdSendMail, "Sen&d mail...");
    }
    return viewMenu;
}

// The file viewer has no commands that reach the network.
wxMenuBar* BrowserMenuBar(bool viewer) {
    wxMenu* file = FileMenu(viewer);
    wxMenu* viewMenu = ViewMenu(viewer);
    auto* options = new wxMenu;
    options->Append(kCmdSetHome, "Set document &as home");
    options->Append(kCmdConfigure, "&Configure...");
    auto* help = new wxMenu;
    help->Append(kCmdAbout, "&About...");
    // Append gives each menu to the bar, and SetMenuBar later gives the bar to the frame, which
    // deletes it along with itself. Nothing here is freed by hand.
    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(viewMenu, "&View");
    bar->Append(options, "&Options");
    bar->Append(help, "&Help");
    return bar;
}

void CreateStatusLine(BrowserFrame* frame, bool viewer, int width) {
    if (viewer) {
        frame->CreateStatusBar(1);
        return;
    }
    frame->CreateStatusBar(2);
    // A width of -1 takes whatever is left. For a 600-pixel window the first field gets (2 * 600)
    // / 3 = 400 pixels and keeps them; only the second one grows or shrinks with the window.
    int widths[2] = {(2 * width) / 3, -1};
    frame->GetStatusBar()->SetStatusWidths(2, widths);
}

// Stop and Compile start disabled; the viewer has no Mail button.
wxSizer* ToolbarButtons(BrowserFrame* frame, bool viewer) {
    wxPanel* tb = frame->toolbarPanel;
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // Makes one button in the row and stores it in the frame's member when a slot is given.
    // Capturing by reference is fine because the lambda is called only inside this function.
    auto button = [&](const char* label, wxButton** slot) {
        // Sized to the label, as toolkit buttons used to be: nine of them fit
        // on the row of a 600-pixel window.
        auto* b = new wxButton(tb, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        buttons->Add(b, 0, wxALL, 1);
        if (slot) *slot = b;
        return b;
    };
    // The inner lambda copies the frame pointer and the command, as it runs on a click, long after
    // this function has returned.
    auto press = [frame](int command) { return [frame, command](wxCommandEvent&) { frame->PressButton(command); }; };
    button("Back", &frame->backButton)->Bind(wxEVT_BUTTON, press(kCmdBack));
    button("Home", &frame->homeButton)->Bind(wxEVT_BUTTON, press(kCmdHome));
    button("Reload", &frame->reloadButton)->Bind(wxEVT_BUTTON, press(kCmdReloadFromHost));
    button("Print", &frame->printButton)->Bind(wxEVT_BUTTON, press(kCmdPrint));
    button("Stop", &frame->stopButton)->Bind(wxEVT_BUTTON, press(kCmdStop));
    button("Verify", &frame->verifyButton)->Bind(wxEVT_BUTTON, [frame](wxCommandEvent&) { frame->VerifyButtonProc(); });
    button("Compile", &frame->compileButton)
        ->Bind(wxEVT_BUTTON, [frame](wxCommandEvent&) { frame->CompileButtonProc(); });
    if (!viewer) button("Mail", &frame->mailButton)->Bind(wxEVT_BUTTON, press(kCmdSendMail));
    // Exit may delete the window: nothing may touch it afterwards.
    button("Exit", &frame->exitButton)->Bind(wxEVT_BUTTON, [frame](wxCommandEvent&) { frame->OnMenuCommand(kCmdExit); });
    frame->stopButton->Enable(false);
    frame->compileButton->Enable(false);
    return buttons;
}

// " Document:" and the URL field, nine tenths of the window wide with it.
wxSizer* DocumentField(BrowserFrame* frame, int clientWidth) {
    wxPanel* tb = frame->toolbarPanel;
    auto* field = new wxBoxSizer(wxHORIZONTAL);
    auto* label = new wxStaticText(tb, wxID_ANY, " Document:");
    // With a client area 600 wide and a label of 70, the field gets 540 - 70 = 470 pixels. In a
    // very narrow window the result can be small or negative, so 50 is the least it is given.
    int fieldWidth = (clientWidth * 9) / 10 - label->GetBestSize().GetWidth();
    frame->urlText = new wxTextCtrl(tb, wxID_ANY, Latin1ToWx(frame->homeURL.Text()), wxDefaultPosition,
                                    wxSize(fieldWidth > 50 ? fieldWidth : 50, -1), wxTE_PROCESS_ENTER);
    // The text control sends this event only because it was made with wxTE_PROCESS_ENTER.
    frame->urlText->Bind(wxEVT_TEXT_ENTER, [frame](wxCommandEvent&) { frame->URLTextEnter(); });
    field->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
    field->Add(frame->urlText, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    return field;
}

// The toolbar panel and the throbber strip under it. Gives the window's
// client size, as it is once the buttons are in.
wxSize CreateToolbar(BrowserFrame* frame, bool viewer, int width) {
    frame->toolbarPanel = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(width, kToolbarHeight),
                                      wxBORDER_SIMPLE | wxTAB_TRAVERSAL, "panel");
    frame->stripPanel = new wxPanel(frame, wxID_ANY, wxPoint(0, kToolbarHeight), wxSize(width, kStripHeight),
                                    wxBORDER_SIMPLE, "panel");
    wxPanel* tb = frame->toolbarPanel;
    tb->SetBackgroundColour(LightGrey());
    tb->SetFont(wxFont(10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false));

    auto* rows = new wxBoxSizer(wxVERTICAL);
    rows->Add(ToolbarButtons(frame, viewer), 0);
    wxSize client = frame->GetClientSize();
    rows->Add(DocumentField(frame, client.GetWidth()), 0);
    tb->SetSizer(rows);
    tb->Layout();

    SolidBackground(frame->stripPanel, LightGrey());
    return client;
}

// The page view under the strip; the browser's view is also its transfer.
void CreateView(BrowserFrame* frame, bool viewer, wxSize client) {
    const int viewWidth = client.GetWidth(), viewHeight = client.GetHeight() - kViewTop;
    wxHtml* view = nullptr;
    if (viewer) view = new LocalFrameView(frame, frame, 0, kViewTop, viewWidth, viewHeight, wxBORDER_SIMPLE);
    else {
        // This object is both the wxHtml and the URLTransfer, so frame->view and frame->transfer
        // name the same thing. The destructor therefore deletes view and only clears transfer. In
        // the viewer branch transfer keeps its null.
        auto* browserView = new FrameView(frame, frame, 0, kViewTop, viewWidth, viewHeight, wxBORDER_SIMPLE);
        frame->transfer = browserView;
        view = browserView;
    }
    view->framesEnabled = 1;
    view->titleFollowsPage = 1;
    // Set last: OnSizeEvent returns while view is null, so size events that arrive during the
    // building start no layout.
    frame->view = view;
}
}  // namespace

BrowserFrame* CreateBrowserFrame(int x, int y, int width, int height) {
    const Deliverable& program = CurrentDeliverable();
    const bool viewer = program.localFilesOnly;
    auto* frame = new BrowserFrame("Tarpa/2.17", x, y, width, height);
    if (!FirstBrowserFrame) FirstBrowserFrame = frame;

    std::string home;
    // Must come before the toolbar, since DocumentField copies homeURL into the address field.
    // Without a stored value homeURL stays as it was constructed.
    if (ProfileGetString(kSection, "Home", &home)) frame->homeURL = home.c_str();

    frame->SetMenuBar(BrowserMenuBar(viewer));
    CreateStatusLine(frame, viewer, width);
    // The argument is evaluated first, so the menu bar, status line and toolbar are all in place
    // when the client size is taken, and the view is sized to what they leave.
    CreateView(frame, viewer, CreateToolbar(frame, viewer, width));
    frame->Show(true);
    return frame;
}

BrowserFrame::~BrowserFrame() {
    // Stopped first, so that no tick can reach for the strip while it is being deleted below.
    throbber.Stop();
    // The window still exists here, so its position and size can be read. Flag 0 stops
    // SaveSettings after those four values; Configure passes 1 for the rest.
    SaveSettings(0);
    // Deleted here rather than left to the base class, so the view's teardown runs while this
    // frame's members are still alive. Deleting a child window also takes it off its parent's
    // list, so wxFrame does not delete it again.
    delete view;
    view = nullptr;
    transfer = nullptr;
    delete toolbarPanel;
    toolbarPanel = nullptr;
    delete stripPanel;
    stripPanel = nullptr;
    --OpenFrameCount;
    // Only tests outlive the first window; they may build another one.
    if (FirstBrowserFrame == this) FirstBrowserFrame = nullptr;
}

// ---------------------------------------------------------------- settings

void BrowserFrame::SaveSettings(int flag) {
    wxPoint p = GetPosition();
    wxSize s = GetSize();
    ProfileWriteInt(kSection, "Left", p.x);
    ProfileWriteInt(kSection, "Top", p.y);
    ProfileWriteInt(kSection, "Width", s.GetWidth());
    ProfileWriteInt(kSection, "Height", s.GetHeight());
    if (!flag) return;
    const Deliverable& program = CurrentDeliverable();
    RefString host, port, exclusion;
    int enabled = 0;
    // The viewer has no transfer: it writes the proxy settings empty.
    if (!program.localFilesOnly) URLTransfer::GetProxy(host, port, enabled, exclusion);
    ProfileWriteString(kSection, "ProxyServer", host.Text());
    ProfileWriteString(kSection, "ProxyPort", port.Text());
    ProfileWriteString(kSection, "ProxyExclude", exclusion.Text());
    ProfileWriteInt(kSection, "Proxies", enabled);
    // These starting values stand when there is no view: caching and persistence are then both
    // written as 0.
    int on = 0, persistent = 0;
    RefString directory;
    if (view) view->GetCaching(&on, &persistent, &directory);
    ProfileWriteInt(kSection, "Caching", on);
    ProfileWriteInt(kSection, "Persistent", persistent);
    // && binds tighter than ?:, so a missing view gives "wxROMAN" and IsSansSerif is not called.
    ProfileWriteString(kSection, "Family", view && view->IsSansSerif() ? "wxDEFAULT" : "wxROMAN");
    if (program.cookies) ProfileWriteInt(kSection, "Cookies", TransferSettings().acceptCookies);
}

// ---------------------------------------------------------------- size and close

void BrowserFrame::OnSizeEvent(wxSizeEvent& event) {
    // Lets the frame's own handling of the event run as well, even while there is no view.
    event.Skip();
    if (!view) return;
    int w = 0, h = 0;
    GetClientSize(&w, &h);
    // Size events also come when nothing changed (a video window inside the
    // view closing): laying the page out again then would restart its media.
    wxSize before = view->GetSize();
    view->SetSize(0, kViewTop, w, h - kViewTop);
    if (view->GetSize() != before) view->Reload(0);
}

int BrowserFrame::OnClose() {
    // The first window refuses to close while another is open: with three windows it returns 0
    // until the other two are deleted, while those may close in either order. The test comes
    // before the stops below, so a refused close leaves running loads alone.
    if (this == FirstBrowserFrame && OpenFrameCount != 1) return 0;
    AbortTransfer();
    StopLoadsAndRuns();
    if (view) view->Stop();
    return 1;
}

void BrowserFrame::OnCloseEvent(wxCloseEvent& event) {
    // When the close cannot be vetoed, && skips OnClose, so not even the first window refuses;
    // CloseWhenIdle still waits for a busy view.
    if (event.CanVeto() && !OnClose()) {
        event.Veto();
        return;
    }
    CloseWhenIdle();
}

void BrowserFrame::CloseWhenIdle() {
    // A close is already waiting: a second request must not arrange a second deletion.
    if (closePending) return;
    // StartupInProgress belongs to the process, so during start-up every window counts as busy,
    // even one whose own view is idle.
    auto busy = [this] { return (view && view->IsBusy()) || StartupInProgress > 0; };
    // The window is deleted only at a later idle time; until then the view's
    // timers would go on starting fetches, and a fetch's yield is where the
    // toolkit deletes pending windows.
    auto destroy = [this] {
        if (view) view->StopLoading();
        Destroy();
    };
    if (!busy()) {
        destroy();
        return;
    }
    // The parse or fetch running in the view (or the start-up, which yields
    // before its first load) is still on the call stack: the window goes
    // once it has returned.
    ViewAbortFlag = 1;
    // closePending is handed over by address. The guard at the top reads it, and so does
    // StartBrowser, which skips its first load when it is set.
    DestroyAfterBusy(this, &closePending, busy, destroy);
}

// ---------------------------------------------------------------- toolbar

void BrowserFrame::OpenSourceWindow(const char* text) {
    wxPoint p = GetPosition();
    wxSize size = GetSize();
    auto* source = new SourceFrame(Latin1ToWx(view->currentURL.Text()), p.x, p.y, size.GetWidth(), size.GetHeight());
    source->ShowText(text);
}

void BrowserFrame::AbortTransfer() {
    // Does nothing without a transfer, as in the file viewer, or in a program that does not abort
    // from the window, so callers need no test of their own.
    if (transfer && CurrentDeliverable().abortFromWindow) transfer->abort = 1;
}

void BrowserFrame::PressButton(int command) {
    // Copied before the command runs, so that no member of this frame is read after it. The Exit
    // button calls OnMenuCommand directly instead, because there the view may go with the window.
    wxHtml* focus = view;
    OnMenuCommand(command);
    if (focus) focus->TakeKeyboardFocus();
}

// Copies the live buttons into a plain ToolbarState for BeginProjectButton and EndProjectButton to
// work on; ApplyToolbarState writes it back. Mail and Exit are not part of the state and stay as
// they are. A field added to one of the two methods is needed in the other.
ToolbarState BrowserFrame::CurrentToolbarState() const {
    ToolbarState s;
    s.home = homeButton->IsEnabled();
    s.back = backButton->IsEnabled();
    s.print = printButton->IsEnabled();
    s.reload = reloadButton->IsEnabled();
    s.compile = compileButton->IsEnabled();
    s.verify = verifyButton->IsEnabled();
    s.urlField = urlText->IsEnabled();
    s.stop = stopButton->IsEnabled();
    s.compileLabel = WxToLatin1(compileButton->GetLabel());
    s.verifyLabel = WxToLatin1(verifyButton->GetLabel());
    return s;
}

void BrowserFrame::ApplyToolbarState(const ToolbarState& s) {
    homeButton->Enable(s.home);
    backButton->Enable(s.back);
    printButton->Enable(s.print);
    reloadButton->Enable(s.reload);
    compileButton->Enable(s.compile);
    verifyButton->Enable(s.verify);
    urlText->Enable(s.urlField);
    stopButton->Enable(s.stop);
    compileButton->SetLabel(Latin1ToWx(s.compileLabel));
    verifyButton->SetLabel(Latin1ToWx(s.verifyLabel));
}

void BrowserFrame::ProjectButtonProc(ProjectButton button) {
    ToolbarState s = CurrentToolbarState();
    // True starts a run: the state is shown before the run and again after EndProjectButton. False
    // runs nothing and puts the output window away, and the state is shown once, at the end.
    if (BeginProjectButton(s, button)) {
        ApplyToolbarState(s);
        // The run lets the window work meanwhile: it may close before the
        // run ends.
        wxWeakRef<BrowserFrame> self(this);
        // Compile goes straight to the project. Verify takes the project when isWsmlProject is set
        // and otherwise the site, which needs a BrowserView: for another kind of view the cast
        // gives null and nothing runs.
        if (view) {
            if (button == ProjectButton::Compile)
                view->CompileProject();
            else if (view->isWsmlProject)
                view->VerifyProject(1);
            else if (BrowserView* browser = dynamic_cast<BrowserView*>(view))
                browser->VerifySite();
        }
        // The weak reference becomes null when the window is deleted. Everything below uses the
        // frame's members, so it must not be reached then.
        if (!self.get()) return;
        EndProjectButton(s, button);
    } else {
        if (view) {
            view->ClearOutputWindow();
            view->HideOutputWindow();
        }
    }
    ApplyToolbarState(s);
    if (view) view->TakeKeyboardFocus();
}

void BrowserFrame::CompileButtonProc() { ProjectButtonProc(ProjectButton::Compile); }

void BrowserFrame::VerifyButtonProc() { ProjectButtonProc(ProjectButton::Verify); }

void BrowserFrame::URLTextEnter() {
    if (!view) return;
    // What is typed in the field is normalised before loading, whereas OpenURL passes its answer
    // on as entered.
    std::string url = NormaliseFieldURL(WxToLatin1(urlText->GetValue()));
    view->LoadURL(url.c_str(), 0, 0, 0);
}

// ---------------------------------------------------------------- printing

void BrowserFrame::Print() {
    // True from DeferWhileBusy means the work is put off and this call must end; the lambda later
    // runs the whole method again. The test therefore stands before the dialog, or the user would
    // be asked twice.
    if (!view || DeferWhileBusy(view, [this] { Print(); })) return;
    wxPrintDialogData data;
    bool prompt = true;
    if (printDialog) {
        if (!printDialog(&data)) return;
        prompt = false;  // the settings given stand for the dialog's
    }
    PagePrintout printout(view, GetTitle());
    wxPrinter printer(&data);
    printer.Print(this, &printout, prompt);
    // The printing passes drew the page's background on the window's own
    // buffer: the window shows its page again.
    view->Refresh(true);
}

// ---------------------------------------------------------------- commands

void BrowserFrame::ToggleAndReload(int* flag) {
    // The flag changes only past this test, so a layout in progress does not see images, frames or
    // tables switched halfway, and a call that was put off flips the flag once, not twice.
    if (DeferWhileBusy(view, [this, flag] { ToggleAndReload(flag); })) return;
    *flag = *flag == 0 ? 1 : 0;
    view->Reload(0);
}

void BrowserFrame::OnMenuCommand(int id) {
    using Command = void (BrowserFrame::*)();
    // Pairs each id with the member function that carries it out. A new command needs an id in
    // BrowserCommand, a row here, and a menu item or button to send it.
    static const struct {
        int id;
        Command run;
    } kCommands[] = {
        {kCmdExit, &BrowserFrame::Exit},
        {kCmdOpenFile, &BrowserFrame::OpenFile},
        {kCmdOpenURL, &BrowserFrame::OpenURL},
        {kCmdPrint, &BrowserFrame::Print},
        {kCmdBack, &BrowserFrame::GoBack},
        {kCmdClearCache, &BrowserFrame::ClearCache},
        {kCmdStop, &BrowserFrame::StopLoad},
        {kCmdSaveAs, &BrowserFrame::SaveSourceAs},
        {kCmdSaveGeneratedAs, &BrowserFrame::SaveGeneratedAs},
        {kCmdAbout, &BrowserFrame::ShowAbout},
        {kCmdRefresh, &BrowserFrame::RefreshScreen},
        {kCmdToggleImages, &BrowserFrame::ToggleImages},
        {kCmdToggleFrames, &BrowserFrame::ToggleFrames},
        {kCmdToggleTables, &BrowserFrame::ToggleTables},
        {kCmdNewBrowser, &BrowserFrame::NewBrowser},
        {kCmdHome, &BrowserFrame::GoHome},
        {kCmdSetHome, &BrowserFrame::SetHome},
        {kCmdReloadFromHost, &BrowserFrame::ReloadFromHost},
        {kCmdSendMail, &BrowserFrame::SendMail},
        {kCmdShowMail, &BrowserFrame::ShowMailbox},
        {kCmdViewSource, &BrowserFrame::ViewSource},
        {kCmdViewGenerated, &BrowserFrame::ViewGenerated},
        {kCmdConfigure, &BrowserFrame::Configure},
    };
    // Without a view only Exit is let through, which is why the command methods below use view
    // without testing it.
    if (!view && id != kCmdExit) return;
    for (const auto& command : kCommands) {
        if (command.id == id) {
            (this->*command.run)();
            // Leaves at once, touching nothing of the object: the command just run may have been
            // Exit.
            return;
        }
    }
}

wxString BrowserFrame::AskFileName(const wxString& message, const wxString& name, bool save) {
    if (fileSelector) return fileSelector(message, name, save);
    // wxFileSelector returns an empty string on cancel, the same answer a hook gives, so callers
    // have one test for both. Only saving asks before overwriting.
    return wxFileSelector(message, "", name, "html", "*", save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN, this);
}

void BrowserFrame::Exit() {
    // A refusal, when this is the first window and others are open, only rings the bell. Otherwise
    // OnClose has already stopped the loads by the time CloseWhenIdle looks at the view.
    if (!OnClose()) wxBell();
    else CloseWhenIdle();
}

void BrowserFrame::OpenFile() {
    std::string path = WxToFileName(AskFileName("Open file", "", false));
    // The path is made absolute first because a file URL carries no working directory to resolve a
    // relative one against.
    if (!path.empty()) view->LoadURL(PathToFileURL(AbsolutePath(path)).c_str(), 0, 0, 0);
}

void BrowserFrame::OpenURL() {
    // The viewer's menu lacks this item, but OnMenuCommand can still be called with its id;
    // SendMail and ShowMailbox make the same test.
    if (CurrentDeliverable().localFilesOnly) return;
    wxString answer =
        textEntry ? textEntry("Enter text", "Open URL") : wxGetTextFromUser("Enter text", "Open URL", "", this);
    if (!answer.empty()) view->LoadURL(WxToLatin1(answer).c_str(), 0, 0, 0);
}

void BrowserFrame::GoBack() { view->Back(); }

// The put-off call goes back through OnMenuCommand, so the test for a view is made again when the
// command finally runs.
void BrowserFrame::ClearCache() {
    // The images of a page being laid out live in the cache.
    if (DeferWhileBusy(view, [this] { OnMenuCommand(kCmdClearCache); })) return;
    view->ClearCache();
    // The page on show was laid out with images from the cache just emptied, so it has to be laid
    // out again.
    view->Reload(0);
}

void BrowserFrame::StopLoad() {
    // The same three stops as in OnClose, in the same order, but here the window stays and its
    // indicators and address field must be put right afterwards.
    AbortTransfer();
    StopLoadsAndRuns();
    view->Stop();
    ShowLoadIndicators(this, false);
    // With nothing of this window's on the call stack, no load's end
    // will put the field and the status line right.
    if (!view->IsBusy() && StoppableLoad::Running() == 0) ShowShownPage(this, view);
}

std::string BrowserFrame::AskSaveName() {
    return WxToFileName(AskFileName("Save file", FileNameToWx(view->ProposedFileName().Text()), true));
}

void BrowserFrame::SaveSourceAs() {
    std::string name = AskSaveName();
    if (!name.empty()) view->SaveSource(name.c_str());
}

void BrowserFrame::SaveGeneratedAs() {
    // A page still being laid out (a frameset until its last frame has
    // loaded) is not all in its elements yet: the generated text waits for
    // the end, as printing does.
    if (DeferWhileBusy(view, [this] { OnMenuCommand(kCmdSaveGeneratedAs); })) return;
    // Asked only once the page is finished, so a command that was put off shows its dialog a
    // single time.
    std::string name = AskSaveName();
    if (!name.empty()) view->SaveGeneratedHtml(name.c_str());
}

void BrowserFrame::ShowAbout() {
    if (DeferWhileBusy(view, [this] { OnMenuCommand(kCmdAbout); })) return;
    // A page the user asked for: an earlier Stop must not cut it short.
    ViewAbortFlag = 0;
    // The about page is HTML, even if the page before it was shown as plain text.
    view->plainText = 0;
    view->ShowAbout();
}

void BrowserFrame::RefreshScreen() { view->Reload(0); }

void BrowserFrame::ToggleImages() { ToggleAndReload(&view->imagesEnabled); }

void BrowserFrame::ToggleFrames() { ToggleAndReload(&view->framesEnabled); }

void BrowserFrame::ToggleTables() { ToggleAndReload(&view->tablesEnabled); }

void BrowserFrame::NewBrowser() {
    wxPoint p = GetPosition();
    wxSize s = GetSize();
    RefString url = view->currentURL;
    // The new window is offset so that it does not hide this one: from (100, 80) it opens at (120,
    // 100), with the same size. An empty address leaves it without a page.
    BrowserFrame* other = CreateBrowserFrame(p.x + 20, p.y + 20, s.GetWidth(), s.GetHeight());
    if (!url.IsEmpty()) other->view->LoadURL(url, 0, 0, 0);
}

void BrowserFrame::GoHome() { view->LoadURL(homeURL, 0, 0, 0); }

void BrowserFrame::SetHome() {
    homeURL = view->currentURL;
    // Windows made later read this value from the profile; those already open keep their own
    // homeURL.
    ProfileWriteString(kSection, "Home", homeURL.Text());
}

void BrowserFrame::ReloadFromHost() {
    AbortTransfer();
    // For a nonzero argument BrowserView::Reload first removes the page's cache entry, so the
    // document is not simply taken from the cache again. RefreshScreen and the toggles pass 0 and
    // keep the entry.
    view->Reload(1);
}

void BrowserFrame::SendMail() {
    if (!CurrentDeliverable().localFilesOnly) view->MailTo("", "", "");
}

void BrowserFrame::ShowMailbox() {
    if (!CurrentDeliverable().localFilesOnly) ShowMail();
}

void BrowserFrame::ViewSource() {
    // Uses the text the view already holds, so unlike ViewGenerated it does not wait for the
    // layout. Null or empty text opens no window.
    if (view->documentText && *view->documentText) OpenSourceWindow(view->documentText);
}

void BrowserFrame::ViewGenerated() {
    if (DeferWhileBusy(view, [this] { OnMenuCommand(kCmdViewGenerated); })) return;
    OpenSourceWindow(view->GetGeneratedHtml().Text());
}

void BrowserFrame::Configure() {
    // The file viewer brings a dialog of its own.
    if (configureDialog) {
        configureDialog(*this);
    } else {
        ConfigDialog dialog(this, view);
        dialog.ShowModal();
    }
    // Runs whatever the dialog returned: after a cancel it writes the values currently in force.
    SaveSettings(1);
}
