#include "app/SourceFrame.h"

#include <wx/filedlg.h>
#include <wx/menu.h>

#include "app/BrowserFrame.h"
#include "app/CloseWhenIdle.h"
#include "base/Deliverable.h"
#include "engine/view/StoppableLoad.h"
#include "engine/view/wxHtml.h"
#include "platform/wx/Latin1.h"

SourceFrame::SourceFrame(const wxString& title, int x, int y, int width, int height)
    : wxFrame(FirstBrowserFrame, wxID_ANY, title, wxPoint(x, y), wxSize(width, height), wxDEFAULT_FRAME_STYLE,
              "frame") {
    ++OpenFrameCount;
    auto* file = new wxMenu;
    file->Append(kCmdSaveAs, "&Save as...");
    file->AppendSeparator();
    file->Append(kCmdClose, "&Close");
    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    SetMenuBar(bar);
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnMenuCommand(e.GetId()); });
    Bind(wxEVT_SIZE, &SourceFrame::OnSizeEvent, this);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { CloseWhenIdle(); });
    int w = 0, h = 0;
    GetClientSize(&w, &h);
    htmlView = new wxHtml(this, 0, 0, w, h, wxBORDER_SIMPLE);
    Show(true);
}

SourceFrame::~SourceFrame() {
    delete htmlView;
    htmlView = nullptr;
    --OpenFrameCount;
}

void SourceFrame::ShowText(const char* text) {
    if (!htmlView || !text) return;
    // A load like any other: closing the window stops it.
    StoppableLoad running;
    htmlView->plainText = 1;
    htmlView->SetPage(const_cast<char*>(text), 1);
    htmlView->plainText = 0;
}

void SourceFrame::OnMenuCommand(int id) {
    if (id == kCmdClose) {
        CloseWhenIdle();
        return;
    }
    if (id != kCmdSaveAs || !htmlView) return;
    const bool small = CurrentDeliverable().is16Bit;
    wxString chosen = BrowserFrame::fileSelector
                          ? BrowserFrame::fileSelector("Save file", "", true)
                          : wxFileSelector("Save file", "", "", small ? "htm" : "html",
                                           small ? "*.htm" : "*.htm;*.html", wxFD_SAVE | wxFD_OVERWRITE_PROMPT, this);
    std::string name = WxToFileName(chosen);
    if (!name.empty()) htmlView->SaveSource(name.c_str());
}

void SourceFrame::CloseWhenIdle() {
    if (closePending) return;
    auto busy = [this] { return htmlView && htmlView->IsBusy(); };
    if (!busy()) {
        Destroy();
        return;
    }
    // A long text is still being laid out, and the toolkit deletes closed
    // windows in the yields of that layout: the parse is cut short, and the
    // window goes once it has returned.
    AbortRunningLoads();
    DestroyAfterBusy(this, &closePending, busy, [this] { Destroy(); });
}

void SourceFrame::OnSizeEvent(wxSizeEvent& event) {
    event.Skip();
    if (!htmlView) return;
    int w = 0, h = 0;
    GetClientSize(&w, &h);
    // Moved and resized only: the text keeps the lines of its first width.
    htmlView->SetSize(0, 0, w, h);
}
