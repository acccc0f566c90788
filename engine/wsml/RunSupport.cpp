/*
 * Manages the hidden view a run loads pages into, confines and writes output files, and reduces
 * URLs to comparable keys. An output path passes two stages: ConfinedOutputPath works on the text
 * alone, then WriteConfinedFile holds the result against the file system, links included. Loading
 * and writing report failure by 0 and path confinement by an empty string, each with the reason in
 * errno, so a caller must save errno before a call that may change it. The confirm hook is state
 * kept between calls.
 */
#include "engine/wsml/RunSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/msgdlg.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "base/URLUtil.h"
#include "engine/view/wxHtmlNavigation.h"
#include "platform/wx/Latin1.h"

RunChild::RunChild(wxHtml& view, int projectMode) {
    int w = 0, h = 0;
    view.GetViewClientSize(&w, &h);
    wxHtml* made = view.CreateView(0, view.clientHeight, w, h, 0);
    // The weak reference then stays empty, so callers test get() before they use the child.
    if (!made) return;
    made->framesEnabled = 1;
    made->tablesEnabled = 1;
    made->imagesEnabled = 1;
    made->analysisMode = 1;
    made->projectMode = projectMode;
    child = made;
}

RunChild::~RunChild() {
    // Null once the window is gone, so a child destroyed along with its parent is not destroyed
    // again.
    if (wxHtml* c = child.get()) {
        c->StopLoading();
        c->Destroy();
    }
}

int LoadIntoChild(wxHtml& child, const RefString& url) {
    RefString resolved = child.ResolveURL(url);
    errno = 0;
    // If this number is the same after the load, the page was not replaced, and the load counts as
    // failed even when LoadURL returned nonzero.
    int generation = child.pageGeneration;
    int ok = child.LoadURL(url, 0, 0, 0);
    // Tested before the result, so a stopped load reports EINTR even when LoadURL succeeded.
    if (ViewAbortFlag) {
        errno = EINTR;
        return 0;
    }
    if (!ok || child.pageGeneration == generation) {
        // The window's drawing during the load leaves its own error numbers
        // behind (the display connection's reads end in EAGAIN): a local
        // file tells why it could not be read itself.
        std::string path;
        if (strncasecmp(resolved.Text(), "file:", 5) == 0 && FileURLToPath(resolved.Text(), &path)) {
            int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            // The errno of open is the answer here, such as ENOENT or EACCES.
            if (fd < 0) return 0;
            close(fd);
            errno = EINVAL;  // there, but nothing the view shows as a page
            return 0;
        }
        // A failure must not leave errno at 0, or the caller's strerror text would name no error.
        if (errno == 0 || errno == EAGAIN) errno = ENOENT;
        return 0;
    }
    return 1;
}

namespace {

// Splits at either slash and drops empty parts: "/a//b\c/" gives a, b, c. The leading slash is
// lost, so callers put the start back through Join.
std::vector<std::string> Components(const char* path) {
    std::vector<std::string> parts;
    std::string part;
    for (const char* p = path;; ++p) {
        if (*p == '/' || *p == '\\' || *p == 0) {
            if (!part.empty()) parts.push_back(part);
            part.clear();
            if (*p == 0) break;
        } else {
            part += *p;
        }
    }
    return parts;
}

// Normalised without looking at the file system; false when ".." climbs
// above the start.
bool Normalise(const std::vector<std::string>& in, std::vector<std::string>* out) {
    out->clear();
    for (const std::string& c : in) {
        if (c == ".") continue;
        if (c == "..") {
            // {a, .., b} gives {b}, but {a, .., .., b} fails at the second "..", when nothing is
            // left to take off.
            if (out->empty()) return false;
            out->pop_back();
            continue;
        }
        out->push_back(c);
    }
    return true;
}

// Joins the first count parts: "/" with {a, b, c} and 2 gives "/a/b", and with 0 gives "/".
std::string Join(const std::string& start, const std::vector<std::string>& parts, size_t count) {
    std::string s = start;
    for (size_t i = 0; i < count && i < parts.size(); ++i) {
        if (s.empty() || s.back() != '/') s += '/';
        s += parts[i];
    }
    return s.empty() ? "/" : s;
}

bool Within(const std::string& path, const std::string& dir) {
    if (dir == "/") return true;
    // The slash after the prefix keeps "/srv/site2" from counting as inside "/srv/site".
    return path == dir || (path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 && path[dir.size()] == '/');
}

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) return "";
    return resolved;
}

CompileConfirmHook confirmHook;

}  // namespace

// A relative root is taken from the current directory: "out/../site" in "/home" gives
// "/home/site". A path that climbs above "/" becomes "/".
std::string AbsoluteTargetDirectory(const RefString& root) {
    std::string r = root.Text();
    if (r.empty() || (r[0] != '/' && r[0] != '\\')) {
        char cwd[PATH_MAX];
        std::string base = getcwd(cwd, sizeof cwd) ? cwd : "/";
        r = base + "/" + r;
    }
    std::vector<std::string> parts;
    if (!Normalise(Components(r.c_str()), &parts)) parts.clear();
    return Join("/", parts, parts.size());
}

std::string ConfinedOutputPath(const RefString& root, const RefString& outputPath) {
    // Set ahead so that both refusals below carry it; cleared again on success.
    errno = EPERM;
    const char* out = outputPath.Text();
    size_t rootLength = (size_t)root.Length();
    if (std::strncmp(out, root.Text(), rootLength) != 0) return "";
    std::vector<std::string> rest;
    // An empty rest would name the target directory itself, not a file in it.
    if (!Normalise(Components(out + rootLength), &rest) || rest.empty()) return "";
    errno = 0;
    return Join(AbsoluteTargetDirectory(root), rest, rest.size());
}

// Expects file to be root with further components, as ConfinedOutputPath gives it; just the
// numbers of components are compared here.
int WriteConfinedFile(const std::string& root, const std::string& file, const char* bytes, size_t length) {
    std::vector<std::string> rootParts = Components(root.c_str());
    std::vector<std::string> parts = Components(file.c_str());
    if (parts.size() <= rootParts.size()) {
        errno = EPERM;
        return 0;
    }
    // Missing directories, from the top down; at most 16 are made. Below the
    // target directory no link may lead out of it, not even for a moment.
    int made = 0;
    std::string realRoot;
    // For root "/srv/out" and file "/srv/out/a/b.html", n = 1 and 2 reach the root, n = 3 checks
    // "/srv/out/a", and the file name is left to open.
    for (size_t n = 1; n < parts.size(); ++n) {
        std::string dir = Join("/", parts, n);
        bool below = n > rootParts.size();
        struct stat st;
        if (lstat(dir.c_str(), &st) == 0) {
            // lstat sees the link itself. Links on the way to the target directory are followed
            // freely; below it a link must resolve to a place inside. The stat that follows then
            // accepts a link to a directory.
            if (below && S_ISLNK(st.st_mode) && !Within(RealPath(dir), realRoot)) {
                errno = EPERM;
                return 0;
            }
            if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
                errno = ENOTDIR;
                return 0;
            }
        } else {
            if (errno != ENOENT) return 0;
            if (++made > 16) {
                errno = ENOENT;
                return 0;
            }
            // EEXIST is no failure: another process may have made the directory since the lstat.
            if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) return 0;
        }
        // The real root can be resolved once its directory exists, and must be known before the
        // first directory below it is checked.
        if (n == rootParts.size()) {
            realRoot = RealPath(dir);
            if (realRoot.empty()) return 0;
        }
    }
    // A root of "/" has no components, so the loop never came to set it.
    if (rootParts.empty()) realRoot.assign(1, '/');
    std::string realDir = RealPath(Join("/", parts, parts.size() - 1));
    if (realDir.empty() || !Within(realDir, realRoot)) {
        errno = EPERM;
        return 0;
    }
    // O_NOFOLLOW guards just the last component, so the directory part is given already resolved.
    std::string target = realDir + "/" + parts.back();
    int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return 0;
    size_t done = 0;
    // write may take fewer bytes than asked for, so the loop goes on from where it stopped. A
    // failure midway leaves a partial file.
    while (done < length) {
        ssize_t n = write(fd, bytes + done, length - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // close may change errno, so the reason for the failed write is kept across it.
            int e = errno;
            close(fd);
            errno = e;
            return 0;
        }
        done += (size_t)n;
    }
    // Some file systems report a failed write only at close.
    if (close(fd) != 0) return 0;
    return 1;
}

std::string NormalisedURL(const char* url) {
    std::string u = url ? url : "";
    size_t hash = u.find('#');
    if (hash != std::string::npos) u.resize(hash);
    size_t colon = u.find(':');
    // No colon, or one after the first '/' or '?', means there is no scheme: a relative URL loses
    // just its fragment.
    if (colon == std::string::npos || u.find_first_of("/?", 0) < colon) return u;
    for (size_t i = 0; i < colon; ++i) u[i] = (char)tolower((unsigned char)u[i]);
    if (u.compare(colon, 3, "://") != 0) return u;
    size_t hostStart = colon + 3;
    size_t hostEnd = u.find_first_of("/?", hostStart);
    if (hostEnd == std::string::npos) hostEnd = u.size();
    for (size_t i = hostStart; i < hostEnd; ++i) u[i] = (char)tolower((unsigned char)u[i]);
    std::string scheme = u.substr(0, colon);
    const char* port = scheme == "http" ? ":80" : scheme == "https" ? ":443" : scheme == "ftp" ? ":21" : nullptr;
    if (port) {
        size_t n = std::strlen(port);
        // Strictly longer, so a host part that is nothing but the port is not emptied.
        if (hostEnd - hostStart > n && u.compare(hostEnd - n, n, port) == 0) {
            u.erase(hostEnd - n, n);
            hostEnd -= n;
        }
    }
    // "http://host" and "http://host/" are the same page.
    if (hostEnd == u.size() && port) u += '/';
    // "a/./b" and "a/x/../b" are "a/b".
    size_t queryAt = u.find('?', hostEnd);
    std::string path = u.substr(hostEnd, queryAt == std::string::npos ? std::string::npos : queryAt - hostEnd);
    std::string rest = queryAt == std::string::npos ? std::string() : u.substr(queryAt);
    std::vector<std::string> segments;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string seg = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        bool last = slash == std::string::npos;
        if (seg == ".") {
            if (last) segments.push_back("");
        } else if (seg == "..") {
            // The first segment is the empty one before the leading slash and must stay: "/../a"
            // gives "/a". A final ".." leaves an empty segment, so "/a/b/.." keeps its slash as
            // "/a/".
            if (segments.size() > 1) segments.pop_back();
            if (last) segments.push_back("");
        } else {
            segments.push_back(seg);
        }
        if (last) break;
        start = slash + 1;
    }
    std::string clean;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i) clean += '/';
        clean += segments[i];
    }
    return u.substr(0, hostEnd) + clean + rest;
}

// Returns the earlier hook so the caller can put it back; an empty hook brings back the message
// box.
CompileConfirmHook SetCompileConfirmHook(CompileConfirmHook hook) {
    CompileConfirmHook old = confirmHook;
    confirmHook = std::move(hook);
    return old;
}

bool ConfirmCompile(const std::string& question) {
    if (confirmHook) return confirmHook(question);
    return wxMessageBox(Latin1ToWx(question.c_str()), "Message", wxYES_NO | wxCENTRE) == wxYES;
}

// what and detail are joined without a separator, so what has to end in its own ": ".
void AppendRunError(wxHtml& view, const char* what, const char* detail) {
    view.AppendOutput((RefString("***ERROR*** ") + what + detail + "\n"));
}
