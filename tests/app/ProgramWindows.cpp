/*
 * Starts a program in a child process and then deals with it purely from outside, through the X
 * server and the process id. A window is found by the process id it carries as a property, and its
 * id is what the closing and pixel-reading functions take; id 0 means no window and is turned down
 * by both. The X functions each open and close a connection of their own, so nothing is shared
 * between calls, and a display that cannot be opened gives an empty result. None of the lookups
 * waits, so callers poll them. A started process has to be reaped in the end, which CloseAndWait
 * does.
 */
#include "tests/app/ProgramWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "tests/support/TestSupport.h"

namespace {

bool WindowPid(Display* d, Window w, pid_t* pid) {
    // True asks for the atom only if it exists already. If no client has ever made it, no window
    // can carry the property.
    Atom netPid = XInternAtom(d, "_NET_WM_PID", True);
    if (netPid == None) return false;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, netPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
            Success ||
        !data)
        return false;
    // A property of another type comes back with a count of 0, so it is turned down here although
    // the call succeeded.
    bool ok = count == 1 && format == 32;
    // Xlib hands out 32-bit items as an array of unsigned long, 8 bytes each on 64-bit Linux, so
    // the value is read through that type and not as a 32-bit integer.
    if (ok) *pid = (pid_t) * reinterpret_cast<unsigned long*>(data);
    XFree(data);
    return ok;
}

}  // namespace

ProgramWindow FindProgramWindow(pid_t pid) {
    ProgramWindow found;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return found;
    Window root = DefaultRootWindow(d), parent, *children = nullptr;
    unsigned int n = 0;
    // Looks at direct children of the root only, so the program's window must not be wrapped in a
    // window manager's frame. Their positions are then screen positions.
    if (XQueryTree(d, root, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n && !found.id; ++i) {
            pid_t p = 0;
            XWindowAttributes a;
            if (!WindowPid(d, children[i], &p) || p != pid) continue;
            // A toolkit may own top-level windows that are never shown; they carry the same
            // process id, and the map state tells them apart.
            if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
            found.id = children[i];
            found.x = a.x;
            found.y = a.y;
            found.width = a.width;
            found.height = a.height;
            // A window without a name is still a find; its title just stays empty.
            char* name = nullptr;
            if (XFetchName(d, children[i], &name) && name) {
                found.title = name;
                XFree(name);
            }
        }
        if (children) XFree(children);
    }
    XCloseDisplay(d);
    return found;
}

bool CloseProgramWindow(unsigned long id) {
    if (!id) return false;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = id;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    // Format 32 makes the server read the data as the longs of data.l, where the protocol atom and
    // a time are expected.
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window. True means
    // only that it was sent: the program may ignore it or take its time, which is why CloseAndWait
    // asks again.
    bool ok = XSendEvent(d, id, False, NoEventMask, &e) != 0;
    XFlush(d);
    XCloseDisplay(d);
    return ok;
}

// A window that could not be read has no pixels and counts 0, so a poll on the count simply looks
// again.
int WindowPixels::Count(bool (*match)(testsupport::Rgb)) const {
    int n = 0;
    for (std::uint32_t p : rgb)
        if (match(p)) ++n;
    return n;
}

WindowPixels ReadWindowPixels(unsigned long id) {
    WindowPixels pixels;
    if (!id) return pixels;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return pixels;
    XWindowAttributes a;
    if (XGetWindowAttributes(d, id, &a) && a.map_state == IsViewable) {
        // The windows of tests running beside this one share the screen, and
        // a covered part reads as whatever covers it: bring the window to
        // the top (which leaves the keyboard where it is). What it uncovers
        // is painted by the program in its own time, for a later look.
        XRaiseWindow(d, id);
        XSync(d, False);
        XImage* image = XGetImage(d, id, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
        if (image) {
            pixels.width = a.width;
            pixels.height = a.height;
            pixels.rgb.reserve((size_t)a.width * (size_t)a.height);
            for (int y = 0; y < a.height; ++y)
                for (int x = 0; x < a.width; ++x) {
                    unsigned long p = XGetPixel(image, x, y);
                    // Xvfb's 24-bit TrueColor visual: the masks give the channels.
                    auto channel = [p](unsigned long mask) -> std::uint32_t {
                        // Without this an empty mask would keep the loop below looking for a set
                        // bit for ever.
                        if (!mask) return 0;
                        int shift = 0;
                        while (!((mask >> shift) & 1)) ++shift;
                        // Scales a channel of any width to 0..255. Mask 0xFF00 gives shift 8 and
                        // max 255, so the value stays as it is; a 5-bit mask 0xF800 gives shift 11
                        // and max 31, so 16 becomes 16 * 255 / 31 = 131.
                        unsigned long v = (p & mask) >> shift, max = mask >> shift;
                        return (std::uint32_t)(v * 255 / max);
                    };
                    pixels.rgb.push_back(channel(image->red_mask) << 16 | channel(image->green_mask) << 8 |
                                         channel(image->blue_mask));
                }
            XDestroyImage(image);
        }
    }
    XCloseDisplay(d);
    return pixels;
}

pid_t StartProgram(const std::string& program, const std::string& home, const std::string& workDir,
                   const std::string& argument, const std::vector<std::pair<std::string, std::string>>& environment) {
    pid_t pid = fork();
    // The parent leaves here with the child's id, or with -1 when the fork failed. Everything
    // below runs in the child.
    if (pid != 0) return pid;
    setenv("HOME", home.c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    // The font library of the toolkit keeps its caches to the end: under the
    // sanitizers that would count as a failed exit.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    // These come last and overwrite, so a caller can replace the settings above as well. An empty
    // value leaves the variable set but empty; it does not remove it.
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    // _exit skips the exit handlers and the buffered output that the child copied from the test
    // process.
    if (chdir(workDir.c_str()) != 0) _exit(126);
    std::string path = testsupport::BuildPath(program);
    // An empty argument is left out altogether; passed on, it would reach the program as a real
    // but empty argument.
    if (argument.empty()) execl(path.c_str(), path.c_str(), (char*)nullptr);
    else execl(path.c_str(), path.c_str(), argument.c_str(), (char*)nullptr);
    // Reached only when execl failed. The caller still gets a process id and sees the failure as
    // exit status 127.
    _exit(127);
}

int CloseAndWait(pid_t pid, unsigned long window) {
    int status = -1, polls = 0;
    bool ended = testsupport::PollUntil([&] {
        // Asks on the first poll and then on every 20th, so a slow program is not flooded with
        // close requests.
        if (polls++ % 20 == 0) CloseProgramWindow(window);
        return waitpid(pid, &status, WNOHANG) == pid;
    });
    if (ended) return status;
    kill(pid, SIGKILL);
    // The killed child is still waited for, so that no zombie is left behind. Its status is
    // dropped, and -1 tells the caller that it did not end by itself.
    waitpid(pid, &status, 0);
    return -1;
}
