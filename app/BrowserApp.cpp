/*
 * Builds the first browser window from the stored profile and loads its first page. wxWidgets
 * calls OnInit, which turns the command line into strings and hands them to StartBrowser. The
 * proxy, cookie and cache settings are applied before the first load, so that load already runs
 * under them.
 */
#include "app/BrowserApp.h"

#include <wx/app.h>

#include "app/BrowserFrame.h"
#include "app/StartupRules.h"
#include "base/Deliverable.h"
#include "engine/view/wxHtml.h"
#include "net/URLTransfer.h"
#include "platform/Profile.h"
#include "platform/wx/EventYield.h"
#include "platform/wx/Latin1.h"

BrowserFrame* StartBrowser(const std::vector<std::string>& arguments) {
    const Deliverable& program = CurrentDeliverable();
    StartupSettings s = DecideStartup(
        [](const char* key) {
            std::string value;
            return ProfileGetString("TARPA", key, &value) ? value : std::string();
        },
        program);
    BrowserFrame* frame = CreateBrowserFrame(s.left, s.top, s.width, s.height);
    if (s.applyProxy)
        URLTransfer::SetProxy(s.proxyServer.c_str(), s.proxyPort.c_str(), s.proxiesEnabled, s.proxyExclude.c_str());
    if (s.applyCookies) TransferSettings().acceptCookies = s.cookies;
    frame->view->SetCaching(s.caching, s.persistent, "");
    // While this count is raised, CloseWhenIdle treats the window as busy: a close handled inside
    // the yield below is put off, and frame stays valid for the lines after it.
    ++StartupInProgress;
    YieldToEvents();
    std::string first = FirstURLToLoad(arguments, frame->homeURL.Text());
    if (!first.empty() && !frame->closePending) frame->view->LoadURL(first.c_str(), 0, 0, 0);
    --StartupInProgress;
    // A window closed meanwhile waits for an idle event, which the main loop
    // only sends once something wakes it.
    if (frame->closePending) wxWakeUpIdle();
    return frame;
}

bool BrowserApp::OnInit() {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(WxToFileName(argv[i]));
    BrowserFrame* frame = StartBrowser(arguments);
    SetTopWindow(frame);
    return true;
}
