// WSML Compile and Verify: every page link of a project page is loaded into
// a hidden child view with its settings and parameters; Compile writes the
// regenerated page (or copies the object) to its output path, Verify checks
// every link of the loaded page. Both report to the output window and go
// into pages that are projects themselves.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <strings.h>
#include <vector>

#include "base/URLUtil.h"
#include "engine/elements/Elements.h"
#include "engine/links/LinkArea.h"
#include "engine/view/wxHtml.h"
#include "engine/view/wxHtmlLoad.h"
#include "engine/view/wxHtmlNavigation.h"
#include "engine/wsml/RunSupport.h"
#include "engine/wsml/WsmlState.h"
#include "platform/wx/EventYield.h"

namespace {

constexpr int kMaxProjectNesting = 16;

// The projects being compiled or verified, outermost first: a project that
// is already among them would never end.
std::vector<std::string> ProjectChain;

class ProjectChainEntry {
public:
    explicit ProjectChainEntry(const std::string& url) { ProjectChain.push_back(url); }
    ~ProjectChainEntry() { ProjectChain.pop_back(); }
};

// The page-link data a run needs, copied when the run starts: the yields
// between pages let the page and its link areas change under the walk.
struct PageLinkCopy {
    RefString href, outputPath, targetRoot, title;
    RefString bgColor, text, background, link, vlink, alink;
    std::vector<RefString> paramNames, paramValues;
    int isObject = 0;
};

PageLinkCopy CopyOf(const PageLinkElement& pl) {
    PageLinkCopy c;
    c.href = pl.href;
    c.outputPath = pl.outputPath;
    c.targetRoot = pl.targetRoot;
    c.title = pl.title;
    c.bgColor = pl.bgColor;
    c.text = pl.text;
    c.background = pl.background;
    c.link = pl.link;
    c.vlink = pl.vlink;
    c.alink = pl.alink;
    c.paramNames = pl.paramNames;
    c.paramValues = pl.paramValues;
    c.isObject = pl.isObject;
    return c;
}

const PageLinkElement* PageLinkOf(const LinkArea* area) {
    if (!area || !area->anchor || !area->anchor->IsAnchor()) return nullptr;
    const AnchorElement* a = static_cast<const AnchorElement*>(area->anchor);
    return a->IsPageLink() ? static_cast<const PageLinkElement*>(a) : nullptr;
}

std::vector<PageLinkCopy> PageLinksOf(wxHtml& view) {
    std::vector<PageLinkCopy> out;
    for (PointerListNode* n = view.linkAreas.head; n; n = n->next)
        if (const PageLinkElement* pl = PageLinkOf(static_cast<LinkArea*>(n->data))) out.push_back(CopyOf(*pl));
    return out;
}

// Parameters, next-page settings and comment for loading the page.
void PrepareChild(wxHtml& view, wxHtml& child, const PageLinkCopy& pl) {
    view.SetParameters(pl.paramNames, pl.paramValues);
    child.nextBgColor = pl.bgColor;
    child.nextText = pl.text;
    child.nextBackground = pl.background;
    child.nextTitle = pl.title;
    child.nextLink = pl.link;
    child.nextVLink = pl.vlink;
    child.nextALink = pl.alink;
    child.documentComment = view.documentComment;
}

void ErrorText(wxHtml& view, const char* what) { AppendRunError(view, what, std::strerror(errno)); }

// Enters the project into the chain; 0 (with the error reported) when it is
// already being run or the chain is full.
bool EnterProject(wxHtml& view, std::string* url) {
    *url = NormalisedURL(view.currentURL.Text());
    bool again = std::find(ProjectChain.begin(), ProjectChain.end(), *url) != ProjectChain.end();
    if (again || (int)ProjectChain.size() >= kMaxProjectNesting) {
        AppendRunError(view, "Project contains itself: ", view.currentURL.Text());
        return false;
    }
    return true;
}

// Compile writes only after the user agreed when the project came from
// elsewhere than a local file.
bool MayWrite(wxHtml& view, const std::vector<PageLinkCopy>& links) {
    RefString scheme;
    SplitURL(view.currentURL.Text(), &scheme, nullptr, nullptr, nullptr, nullptr);
    if (strcasecmp(scheme.Text(), "file") == 0) return true;
    std::set<std::string> roots;
    for (const PageLinkCopy& pl : links) roots.insert(AbsoluteTargetDirectory(pl.targetRoot));
    if (roots.empty()) return true;
    std::string question = "The project " + std::string(view.currentURL.Text()) + " writes its pages into";
    for (const std::string& r : roots) question += " " + r;
    question += ". Compile it?";
    return ConfirmCompile(question);
}

int CopyObject(wxHtml& view, const PageLinkCopy& pl, const std::string& out, const std::string& root, int refused) {
    RefString local;
    errno = 0;
    if (!view.OpenURL(pl.href, 1, &local, 0, 0, 0) || local.IsEmpty()) {
        if (errno == 0) errno = ENOENT;
        ErrorText(view, "Could not open input: ");
        return 0;
    }
    FILE* f = std::fopen(local.Text(), "rb");
    if (!f) {
        ErrorText(view, "Could not open input: ");
        return 0;
    }
    std::string bytes;
    char buffer[8192];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    bool readFailed = std::ferror(f) != 0;
    std::fclose(f);
    if (readFailed) {
        errno = EIO;
        ErrorText(view, "Could not open input: ");
        return 0;
    }
    if (out.empty()) errno = refused;
    if (out.empty() || !WriteConfinedFile(root, out, bytes.data(), bytes.size())) {
        ErrorText(view, "Could not create output: \n");
        return 0;
    }
    return 1;
}

int CompileLinkedPage(wxHtml& view, wxHtml& child, const PageLinkCopy& pl) {
    view.AppendOutput(pl.href + " => " + pl.outputPath + "\n");
    std::string root = AbsoluteTargetDirectory(pl.targetRoot);
    std::string out = ConfinedOutputPath(pl.targetRoot, pl.outputPath);
    // Why the path was refused, kept past the load that comes first.
    int refused = errno;
    if (pl.isObject) return CopyObject(view, pl, out, root, refused);
    PrepareChild(view, child, pl);
    int result = 1;
    if (!LoadIntoChild(child, pl.href)) {
        ErrorText(view, "Could not open input: ");
        result = 0;
    } else {
        std::string html;
        child.WriteDocumentHtml(html);
        if (out.empty()) errno = refused;
        if (out.empty() || !WriteConfinedFile(root, out, html.data(), html.size())) {
            int e = errno;
            ShowViewMessage("Could not save: " + (out.empty() ? std::string(pl.outputPath.Text()) : out));
            errno = e;
            ErrorText(view, "Could not create output: \n");
            result = 0;
        } else if (child.isWsmlProject && !child.CompileProject()) {
            result = 0;
        }
    }
    view.ClearParameters();
    return result;
}

int VerifyLinkedPage(wxHtml& view, wxHtml& child, const PageLinkCopy& pl, int head) {
    view.AppendOutput(pl.outputPath + "\n");
    if (pl.isObject) return 1;
    PrepareChild(view, child, pl);
    int result = 1;
    if (!LoadIntoChild(child, pl.href)) {
        ErrorText(view, "Could not open input: ");
        result = 0;
    } else if (child.isWsmlProject) {
        if (!child.VerifyProject(head)) result = 0;
    } else {
        // The links as they stand now; each one written in the page is
        // checked and reported once.
        struct Link {
            RefString href;
        };
        std::vector<Link> links;
        std::set<std::string> seen;
        for (PointerListNode* n = child.linkAreas.head; n; n = n->next) {
            LinkArea* a = static_cast<LinkArea*>(n->data);
            if (a->isName || a->isMap) continue;
            if (!seen.insert(a->href.Text()).second) continue;
            links.push_back(Link{a->href});
        }
        wxWeakRef<wxHtml> alive(&child);
        for (const Link& l : links) {
            if (ViewAbortFlag || !alive.get()) break;
            if (!CheckLink(child, l.href, head)) view.AppendOutput("***ERROR*** Invalid link: " + l.href + "\n");
            YieldToEvents();
        }
    }
    view.ClearParameters();
    return result;
}

}  // namespace

int CheckLink(wxHtml& child, const RefString& href, int head) {
    RefString resolved = child.ResolveURL(href);
    RefString scheme;
    if (!SplitURL(resolved.Text(), &scheme, nullptr, nullptr, nullptr, nullptr)) return 0;
    if (strcasecmp(scheme.Text(), "file") == 0) {
        std::string path;
        if (!FileURLToPath(resolved.Text(), &path)) return 0;
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? 1 : 0;
    }
    if (strcasecmp(scheme.Text(), "http") != 0 && strcasecmp(scheme.Text(), "https") != 0 &&
        strcasecmp(scheme.Text(), "ftp") != 0)
        return 1;  // not a link Verify can check
    RefString local;
    return child.OpenURL(href, 1, &local, 0, head, 0);
}

int wxHtml::CompilePage(LinkArea* area, wxHtml* child) {
    const PageLinkElement* pl = PageLinkOf(area);
    if (!pl || !child) return 0;
    return CompileLinkedPage(*this, *child, CopyOf(*pl));
}

int wxHtml::VerifyPage(LinkArea* area, wxHtml* child, int head) {
    const PageLinkElement* pl = PageLinkOf(area);
    if (!pl || !child) return 0;
    return VerifyLinkedPage(*this, *child, CopyOf(*pl), head);
}

int wxHtml::CompileProject() {
    std::string url;
    if (!EnterProject(*this, &url)) return 0;
    ProjectChainEntry entry(url);
    std::vector<PageLinkCopy> links = PageLinksOf(*this);
    if (!MayWrite(*this, links)) return 0;
    wxWeakRef<wxHtml> self(this);
    RunModes modes(*this, 1, projectMode);
    ShowOutputWindow();
    if (!self.get()) return 0;
    RunChild child(*this, 0);
    if (!child.get()) return 0;
    int result = 1;
    for (const PageLinkCopy& pl : links) {
        // Stop ends the run without writing what it was loading.
        if (ViewAbortFlag) {
            errno = EINTR;
            ErrorText(*this, "Could not open input: ");
            result = 0;
            break;
        }
        if (!CompileLinkedPage(*this, *child.get(), pl)) {
            result = 0;
            break;
        }
        YieldToEvents();
        if (!self.get() || !child.get()) return 0;
    }
    return result;
}

int wxHtml::VerifyProject(int head) {
    std::string url;
    if (!EnterProject(*this, &url)) return 0;
    ProjectChainEntry entry(url);
    std::vector<PageLinkCopy> links = PageLinksOf(*this);
    wxWeakRef<wxHtml> self(this);
    Enable(false);
    RunModes modes(*this, 1, 1);
    ShowOutputWindow();
    if (!self.get()) return 0;
    RunChild child(*this, 1);
    if (!child.get()) return 0;
    int result = 1;
    for (const PageLinkCopy& pl : links) {
        if (ViewAbortFlag) break;
        if (!VerifyLinkedPage(*this, *child.get(), pl, head)) {
            result = 0;
            break;
        }
        YieldToEvents();
        if (!self.get() || !child.get()) return 0;
    }
    return result;
}
