#include "app/FrameView.h"

#include <wx/button.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/panel.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <cstring>

#include "app/BrowserFrame.h"
#include "engine/view/StoppableLoad.h"
#include "platform/wx/Latin1.h"

// The last server text any main window wrote into its status line.
RefString LastServerText = "";

namespace {

void PaintSolid(wxWindow* w, const char* colourName) {
    if (!w) return;
    w->SetBackgroundColour(wxTheColourDatabase->Find(colourName));
    w->Refresh(true);
}

}  // namespace

void ShowLoadIndicators(BrowserFrame* owner, bool on) {
    if (owner->stopButton) owner->stopButton->Enable(on);
    if (on)
        owner->throbber.Start(100);
    else
        owner->throbber.Stop();
}

void ShowShownPage(BrowserFrame* owner, wxHtml* view) {
    if (owner->urlText) owner->urlText->ChangeValue(Latin1ToWx(view->currentURL.Text()));
    owner->SetStatusText(view->documentText && *view->documentText ? "Done." : "", 0);
}

LoadStart FrameViewLoadStarting(BrowserFrame* owner, wxHtml* view) {
    LoadStart start;
    start.pageGeneration = view->pageGeneration;
    start.stops = StoppableLoad::StopCount();
    if (!owner) return start;
    ShowLoadIndicators(owner, true);
    return start;
}

void FrameViewLoadEnded(BrowserFrame* owner, wxHtml* view, int result, const LoadStart& start) {
    if (!owner) return;
    // A Stop during the load: the load has put back the page it left (or
    // shows what it got of the new one), and the window says which.
    if (StoppableLoad::StopCount() != start.stops && !view->IsBusy()) ShowShownPage(owner, view);
    if (!result) {
        ShowLoadIndicators(owner, false);
        return;
    }
    if (owner->compileButton) owner->compileButton->Enable(view->isWsmlProject != 0);
    // A load that showed nothing new (an unknown type saved or ignored, a
    // mailto, news or script link) never reaches OnPageLoaded, nor does the
    // page a mailto's sending shows in its place: when nothing of the page is
    // still loading and no load waits, the indicators end here.
    bool ownPage = view->pageGeneration == start.pageGeneration ||
                   view->outsidePageGeneration == view->pageGeneration;
    if (ownPage && !view->HasDeferredOperation() &&
        view->imageQueue.IsEmpty() && view->mediaQueue.IsEmpty() && !view->IsBusy())
        ShowLoadIndicators(owner, false);
}

void FrameViewPageLoaded(BrowserFrame* owner, wxHtml* view, const RefString& url, const RefString* serverText,
                         int secure, int* lastSecure) {
    if (!owner) return;
    if (!url.IsEmpty() && owner->urlText) owner->urlText->ChangeValue(Latin1ToWx(url.Text()));
    if (view->imageQueue.IsEmpty() && view->mediaQueue.IsEmpty()) {
        ShowLoadIndicators(owner, false);
        PaintSolid(owner->stripPanel, "LIGHT GREY");
    }
    if (serverText && std::strcmp(serverText->Text(), LastServerText.Text()) != 0) {
        LastServerText = *serverText;
        if (wxStatusBar* bar = owner->GetStatusBar())
            if (bar->GetFieldsCount() > 1) bar->SetStatusText(Latin1ToWx(serverText->Text()), 1);
    }
    if (secure && !*lastSecure) PaintSolid(owner->toolbarPanel, "BLUE");
    else if (!secure && *lastSecure) PaintSolid(owner->toolbarPanel, "LIGHT GREY");
    *lastSecure = secure;
}
