// Shared pieces of the project runs (Compile, Verify) and the site check:
// the view's analysis and project modes kept for the length of a run, the
// hidden child view a run loads its pages into, and where compiled output
// may be written.
#pragma once

#include <functional>
#include <string>

#include "base/RefString.h"
#include "engine/view/StoppableLoad.h"
#include "engine/view/wxHtml.h"

// Sets the modes for a run and gives the earlier values back at its end, so
// that a run nested in an outer one leaves the outer one's modes as they were.
// A run is stopped as a load is: a Stop that comes in the yield between two
// pages, when no page is loading, must still be there when the run looks.
class RunModes {
public:
    RunModes(wxHtml& view, int analysis, int project)
        : view(&view), analysis(view.analysisMode), project(view.projectMode) {
        view.analysisMode = analysis;
        view.projectMode = project;
    }
    ~RunModes() {
        if (view.get()) {
            view->analysisMode = analysis;
            view->projectMode = project;
        }
    }
    RunModes(const RunModes&) = delete;
    RunModes& operator=(const RunModes&) = delete;

private:
    wxWeakRef<wxHtml> view;
    int analysis, project;
    StoppableRun running;
};

// The hidden view a run loads its pages into: just below the visible client
// area, the view's size, everything enabled. Deleted at the end of the run
// (unless the view, its parent, went first and took it along).
class RunChild {
public:
    RunChild(wxHtml& view, int projectMode);
    ~RunChild();
    RunChild(const RunChild&) = delete;
    RunChild& operator=(const RunChild&) = delete;
    wxHtml* get() const { return child.get(); }
    wxHtml* operator->() const { return child.get(); }

private:
    wxWeakRef<wxHtml> child;
};

// Loads url in the child as a top-level page; 1 only when the page was
// really replaced and the load was not stopped. On failure errno holds the
// reason.
int LoadIntoChild(wxHtml& child, const RefString& url);

// The place a compiled file may be written: outputPath with the project's
// target directory (root) taken off, normalised, and put below the target
// directory made absolute. Empty when the path leaves the target directory
// (errno EPERM).
std::string ConfinedOutputPath(const RefString& root, const RefString& outputPath);
// Creates the missing directories of the file's directory, at most 16
// levels, none of them through a link that leads out of root; then writes
// the bytes without following a link at the file itself. 0 with errno set
// on failure.
int WriteConfinedFile(const std::string& root, const std::string& file, const char* bytes, size_t length);
// The absolute, normalised form of a target directory.
std::string AbsoluteTargetDirectory(const RefString& root);

// Asked before a project that is not a local file writes anything; the text
// names the target directories. Tests replace it; the default asks the user.
using CompileConfirmHook = std::function<bool(const std::string& question)>;
CompileConfirmHook SetCompileConfirmHook(CompileConfirmHook hook);
bool ConfirmCompile(const std::string& question);

// The key a URL is known by in a run: no fragment, scheme and host in
// lower case, the scheme's default port dropped.
std::string NormalisedURL(const char* url);

// Checks one link of a page loaded in child: file links by the file's
// existence, http, https and ftp links by loading them inline (with HEAD when
// head is set); other links pass. 1 when the link is good.
int CheckLink(wxHtml& child, const RefString& href, int head);

// The output window's texts.
void AppendRunError(wxHtml& view, const char* what, const char* detail);
