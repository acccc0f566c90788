// Site verification: from the page shown, every page its links lead to
// under the starting page's directory is loaded in a hidden child view and
// reported; pages that do not load are reported as not found.
#include <unistd.h>
#include <wx/utils.h>

#include <set>
#include <string>
#include <strings.h>

#include "app/BrowserView.h"
#include "engine/links/LinkArea.h"
#include "engine/view/wxHtmlNavigation.h"
#include "engine/wsml/RunSupport.h"
#include "platform/wx/EventYield.h"

std::deque<RefString> BrowserView::VerifyQueue;

namespace {

// Everything before the last '/' or '\'.
std::string PathOnly(const char* url) {
    std::string u = url ? url : "";
    size_t slash = u.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : u.substr(0, slash);
}

// Under the prefix means below its directory: "http://h/dir" admits
// "http://h/dir/x" but not "http://h/directory/x". An empty prefix admits
// nothing (the start page is loaded on its own).
bool UnderPrefix(const std::string& url, const std::string& prefix) {
    if (prefix.empty()) return false;
    return url.size() > prefix.size() && url.compare(0, prefix.size(), prefix) == 0 && url[prefix.size()] == '/';
}

// For a local file, whether it can be read; -1 for a URL of another scheme.
int LocalFileReadable(const RefString& url) {
    std::string path;
    if (strncasecmp(url.Text(), "file:", 5) != 0 || !FileURLToPath(url.Text(), &path)) return -1;
    return access(path.c_str(), R_OK) == 0 ? 1 : 0;
}

}  // namespace

int BrowserView::VerifySitePage(const RefString& url, wxHtml* child) {
    AppendOutput(url + "\n");
    // A local picture shows as a small page of its name whether the file is
    // there or not, and a local file of a type the view does not show (a
    // drawing, a download) shows nothing though it is there: for local files
    // the file itself answers.
    int readable = LocalFileReadable(url);
    bool loaded = readable != 0 && child && LoadIntoChild(*child, url);
    if (!loaded && readable == 1 && child && !ViewAbortFlag) return 1;
    // So does a served file of such a type: the server is asked for it alone.
    if (!loaded && readable == -1 && child && !ViewAbortFlag && CheckLink(*child, url, 1) && !ViewAbortFlag) return 1;
    // A page whose load the user stopped is not known to be missing.
    if (!loaded && ViewAbortFlag) return 0;
    if (!loaded) {
        AppendOutput("***ERROR*** NOT FOUND: " + url + "\n");
        wxBell();
        return 0;
    }
    for (PointerListNode* n = child->linkAreas.head; n; n = n->next) {
        LinkArea* area = static_cast<LinkArea*>(n->data);
        const char* href = area->href.Text();
        if (area->isName || href[0] == '#' || area->href.Find("/cgi-bin/") >= 0 || area->href.Find("_vti_") >= 0)
            continue;
        VerifyQueue.push_back(child->ResolveURL(area->href));
    }
    for (PointerListNode* n = child->childFrames.head; n; n = n->next)
        VerifyQueue.push_back(static_cast<wxHtml*>(n->data)->baseURL);
    return 1;
}

int BrowserView::VerifySite() {
    ClearCache();
    wxWeakRef<wxHtml> self(this);
    {
        RunModes modes(*this, 1, 1);
        ShowOutputWindow();
        if (!self.get()) return 1;
        RunChild child(*this, 1);
        std::string prefix = PathOnly(baseURL.Text());
        // The pages of this run, by their normalised URLs: local pages never
        // reach the cache, and a page that failed is not tried again, so
        // this is what ends a circular site. It alone decides: pages reach
        // the cache in other ways than by this run's visits (a frameset's
        // frames load their pages into it as they are shown), and a page
        // skipped for being there would never have its links checked.
        std::set<std::string> visited;
        RefString start = currentURL;
        visited.insert(NormalisedURL(start.Text()));
        VerifySitePage(start, child.get());
        while (!ViewAbortFlag && !VerifyQueue.empty() && self.get() && child.get()) {
            RefString url = VerifyQueue.front();
            VerifyQueue.pop_front();
            std::string key = NormalisedURL(url.Text());
            if (UnderPrefix(url.Text(), prefix) && !visited.count(key)) {
                visited.insert(key);
                VerifySitePage(url, child.get());
            }
            YieldToEvents();
        }
        VerifyQueue.clear();
    }
    return 1;
}
