#include "tests/app/ProgramWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

namespace {

bool WindowPid(Display* d, Window w, pid_t* pid) {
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
    bool ok = count == 1 && format == 32;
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
    if (XQueryTree(d, root, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n && !found.id; ++i) {
            pid_t p = 0;
            XWindowAttributes a;
            if (!WindowPid(d, children[i], &p) || p != pid) continue;
            if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
            found.id = children[i];
            found.x = a.x;
            found.y = a.y;
            found.width = a.width;
            found.height = a.height;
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
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    bool ok = XSendEvent(d, id, False, NoEventMask, &e) != 0;
    XFlush(d);
    XCloseDisplay(d);
    return ok;
}
