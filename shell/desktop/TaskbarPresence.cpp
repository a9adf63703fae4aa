/*
 * Reaches the X11 display and window behind an SDL window through SDL_GetWindowWMInfo and rewrites
 * its _NET_WM_STATE property to add or drop the skip-taskbar atom. Withdrawing also tells the
 * window manager through XWithdrawWindow. Without the X11 driver, or for a null or non-X11 window,
 * both calls do nothing.
 */
#include "shell/desktop/TaskbarPresence.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>
#endif

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
struct X11Window {
    Display* display = nullptr;
    Window window = 0;
};

// A null display in the result stands for a null window, a failed query or another subsystem;
// info.version must be filled by SDL_VERSION before the query.
X11Window x11Window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11)
        return {};
    return X11Window{info.info.x11.display, info.info.x11.window};
}

// The window's _NET_WM_STATE with skip-taskbar in it or not. A withdrawn
// window's state is the client's to write directly.
void setSkipTaskbar(const X11Window& x, bool skip) {
    const Atom state = XInternAtom(x.display, "_NET_WM_STATE", False);
    const Atom skipTaskbar = XInternAtom(x.display, "_NET_WM_STATE_SKIP_TASKBAR", False);
    std::vector<Atom> atoms;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Every held entry but skip-taskbar is kept, so other states survive and the atom is never
    // listed twice; an unreadable or non-atom property starts from an empty list.
    if (XGetWindowProperty(x.display, x.window, state, 0, 64, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        if (type == XA_ATOM && format == 32) {
            const Atom* held = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < count; ++i)
                if (held[i] != skipTaskbar)
                    atoms.push_back(held[i]);
        }
        XFree(data);
    }
    if (skip)
        atoms.push_back(skipTaskbar);
    // PropModeReplace writes the whole list back: unmarking a window whose only state was
    // skip-taskbar leaves an empty property.
    XChangeProperty(x.display, x.window, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
    XFlush(x.display);
}
#endif

} // namespace

void withdrawFromTaskbar(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    const X11Window x = x11Window(window);
    if (x.display == nullptr)
        return;
    // Unmapped already or not, the window manager hears that it is withdrawn
    // (a synthetic UnmapNotify to the root window).
    XWithdrawWindow(x.display, x.window, XDefaultScreen(x.display));
    // The mark is written while the window is withdrawn.
    setSkipTaskbar(x, true);
#else
    (void)window;
#endif
}

void returnToTaskbar(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    const X11Window x = x11Window(window);
    if (x.display != nullptr)
        setSkipTaskbar(x, false);
#else
    (void)window;
#endif
}
