// Activation and restacking of the game's window through Xlib, reached through SDL's window
// information; libX11 is the one SDL has already loaded.
#include "platform/window/sdl/x11_activation.h"

#include "platform/log/log_sink.h"
#include "platform/module/system_library.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace tw::platform {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

SystemLibrary& LoadedXlib() {
    static SystemLibrary library("libX11.so.6");
    return library;
}

// The Xlib function `name`, or null when it cannot be had.
#define TW_XLIB(name)                                                        \
    ([] {                                                                    \
        static LibraryFunction function(LoadedXlib(), #name);                \
        return reinterpret_cast<decltype(&::name)>(function.Get(true));      \
    }())

struct XWindow {
    Display* display = nullptr;
    ::Window window = 0;
    ::Window root = 0;
};

bool OnX(SDL_Window* sdlWindow, XWindow& out) {
    if (!sdlWindow)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    const auto defaultRoot = TW_XLIB(XDefaultRootWindow);
    if (!defaultRoot)
        return false;
    out.display = info.info.x11.display;
    out.window = info.info.x11.window;
    out.root = defaultRoot(out.display);
    return out.display && out.window;
}

// X errors ignored for the object's life: a window asked about may be gone by the time the server
// reads the request, and Xlib's own answer to that error ends the process.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

class IgnoredXErrors {
public:
    explicit IgnoredXErrors(Display* display) : mDisplay(display) {
        if (!mSync || !mSetHandler)
            return;
        mSync(mDisplay, False);
        mPrevious = mSetHandler(IgnoreXError);
    }
    IgnoredXErrors(const IgnoredXErrors&) = delete;
    IgnoredXErrors& operator=(const IgnoredXErrors&) = delete;
    ~IgnoredXErrors() {
        if (!mSync || !mSetHandler)
            return;
        mSync(mDisplay, False);
        mSetHandler(mPrevious);
    }
    bool IsSet() const { return mSync && mSetHandler; }

private:
    Display* mDisplay;
    decltype(&::XSync) mSync = TW_XLIB(XSync);
    decltype(&::XSetErrorHandler) mSetHandler = TW_XLIB(XSetErrorHandler);
    XErrorHandler mPrevious = nullptr;
};

// The first value of a 32-bit property of the given type, as read, or false.
bool CardinalProperty(Display* display, ::Window window, Atom property, Atom wantedType, unsigned long& value) {
    const auto getProperty = TW_XLIB(XGetWindowProperty);
    const auto release = TW_XLIB(XFree);
    IgnoredXErrors ignored(display);
    if (!getProperty || !release || !ignored.IsSet())
        return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (getProperty(display, window, property, 0, 1, False, wantedType, &type, &format, &count, &after, &data) ==
            Success &&
        type == wantedType && format == 32 && count == 1) {
        value = reinterpret_cast<unsigned long*>(data)[0];
        found = true;
    }
    if (data)
        release(data);
    return found;
}

// The window named by a WINDOW property, or 0.
::Window WindowProperty(Display* display, ::Window window, Atom property) {
    unsigned long value = 0;
    return CardinalProperty(display, window, property, XA_WINDOW, value) ? static_cast<::Window>(value) : 0;
}

// A window manager runs (its check window names itself, so a manager that has quit does not count)
// and lists `wanted` among what it offers.
bool ManagerOffers(const XWindow& x, const char* wanted) {
    const auto internAtom = TW_XLIB(XInternAtom);
    const auto getProperty = TW_XLIB(XGetWindowProperty);
    const auto release = TW_XLIB(XFree);
    if (!internAtom || !getProperty || !release)
        return false;
    const Atom check = internAtom(x.display, "_NET_SUPPORTING_WM_CHECK", False);
    const ::Window manager = WindowProperty(x.display, x.root, check);
    if (manager == 0 || WindowProperty(x.display, manager, check) != manager)
        return false;
    const Atom supported = internAtom(x.display, "_NET_SUPPORTED", False);
    const Atom want = internAtom(x.display, wanted, False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool offered = false;
    if (getProperty(x.display, x.root, supported, 0, 4096, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_ATOM && format == 32) {
        const auto* atoms = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count && !offered; ++i)
            offered = atoms[i] == want;
    }
    if (data)
        release(data);
    return offered;
}

struct StampWait {
    ::Window window;
    Atom property;
};

Bool IsStamp(Display*, XEvent* event, XPointer arg) {
    const auto* wait = reinterpret_cast<const StampWait*>(arg);
    return event->type == PropertyNotify && event->xproperty.window == wait->window &&
           event->xproperty.atom == wait->property;
}

// The X server's current time: a property change of no length on the window carries it, in the
// notice the server sends back. 0 when it cannot be had.
Time ServerTime(const XWindow& x) {
    const auto internAtom = TW_XLIB(XInternAtom);
    const auto getAttributes = TW_XLIB(XGetWindowAttributes);
    const auto selectInput = TW_XLIB(XSelectInput);
    const auto changeProperty = TW_XLIB(XChangeProperty);
    const auto sync = TW_XLIB(XSync);
    const auto checkIfEvent = TW_XLIB(XCheckIfEvent);
    if (!internAtom || !getAttributes || !selectInput || !changeProperty || !sync || !checkIfEvent)
        return 0;
    XWindowAttributes attributes;
    if (!getAttributes(x.display, x.window, &attributes))
        return 0;
    // SDL listens for property changes on its windows; should it not, the notice is asked for.
    if (!(attributes.your_event_mask & PropertyChangeMask))
        selectInput(x.display, x.window, attributes.your_event_mask | PropertyChangeMask);
    StampWait wait{x.window, internAtom(x.display, "TANGLEWOOD_TIME", False)};
    unsigned char nothing = 0;
    changeProperty(x.display, x.window, wait.property, XA_STRING, 8, PropModeAppend, &nothing, 0);
    // The notice comes before the answer to the sync; only it is taken, SDL's events stay queued.
    sync(x.display, False);
    XEvent event;
    if (!checkIfEvent(x.display, &event, IsStamp, reinterpret_cast<XPointer>(&wait)))
        return 0;
    return event.xproperty.time;
}

// Sends a pager's client message about `window` to the root window, for the manager.
bool SendToManager(const XWindow& x, ::Window window, const char* type, long first, long second) {
    const auto internAtom = TW_XLIB(XInternAtom);
    const auto sendEvent = TW_XLIB(XSendEvent);
    if (!internAtom || !sendEvent)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = internAtom(x.display, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    return sendEvent(x.display, x.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event) != 0;
}

// A manager may refuse to activate a window on another desktop (openbox marks it for attention
// only), so a pager first switches to that desktop, as the player would.
void SwitchToItsDesktop(const XWindow& x, Time now) {
    const auto internAtom = TW_XLIB(XInternAtom);
    if (!internAtom || !ManagerOffers(x, "_NET_CURRENT_DESKTOP"))
        return;
    constexpr unsigned long kOnEveryDesktop = 0xFFFFFFFFul;
    unsigned long own = 0, current = 0;
    if (!CardinalProperty(x.display, x.window, internAtom(x.display, "_NET_WM_DESKTOP", False), XA_CARDINAL, own) ||
        !CardinalProperty(x.display, x.root, internAtom(x.display, "_NET_CURRENT_DESKTOP", False), XA_CARDINAL,
                          current) ||
        own == kOnEveryDesktop || own == current)
        return;
    SendToManager(x, x.root, "_NET_CURRENT_DESKTOP", static_cast<long>(own), static_cast<long>(now));
}

}  // namespace

bool ActivateAsPager(SDL_Window* window) {
    XWindow x;
    if (!OnX(window, x) || !ManagerOffers(x, "_NET_ACTIVE_WINDOW"))
        return false;
    const auto flush = TW_XLIB(XFlush);
    const Time now = ServerTime(x);
    if (!flush || now == 0) {
        LogLine("ActivateAsPager: the X server's time could not be had: the window asks as an application");
        return false;
    }
    SwitchToItsDesktop(x, now);
    // Source 2: the request comes from the user, as a pager's does.
    if (!SendToManager(x, x.window, "_NET_ACTIVE_WINDOW", 2, static_cast<long>(now)))
        return false;
    flush(x.display);
    return true;
}

bool IsCoveredOnX(SDL_Window* window) {
    XWindow x;
    if (!OnX(window, x))
        return false;
    const auto queryTree = TW_XLIB(XQueryTree);
    const auto getAttributes = TW_XLIB(XGetWindowAttributes);
    const auto release = TW_XLIB(XFree);
    if (!queryTree || !getAttributes || !release)
        return false;
    // The window's frame: its ancestor among the root's children, which a manager stacks.
    ::Window frame = x.window, root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    for (;;) {
        if (!queryTree(x.display, frame, &root, &parent, &children, &count))
            return false;
        if (children)
            release(children);
        if (parent == root || parent == 0)
            break;
        frame = parent;
    }
    XWindowAttributes own;
    IgnoredXErrors ignored(x.display);
    if (!ignored.IsSet() || !getAttributes(x.display, frame, &own) ||
        !queryTree(x.display, x.root, &root, &parent, &children, &count))
        return false;
    // Bottom to top: whatever comes after the frame lies over it.
    bool covered = false, above = false;
    for (unsigned int i = 0; i < count && !covered; ++i) {
        if (children[i] == frame) {
            above = true;
            continue;
        }
        XWindowAttributes other;
        if (!above || !getAttributes(x.display, children[i], &other) || other.map_state != IsViewable ||
            other.c_class != InputOutput)
            continue;
        covered = other.x < own.x + own.width && own.x < other.x + other.width && other.y < own.y + own.height &&
                  own.y < other.y + other.height;
    }
    if (children)
        release(children);
    return covered;
}

bool RestackOnTopOnX(SDL_Window* window) {
    XWindow x;
    const auto raise = TW_XLIB(XRaiseWindow);
    const auto flush = TW_XLIB(XFlush);
    if (!OnX(window, x) || !raise || !flush)
        return false;
    raise(x.display, x.window);
    flush(x.display);
    return true;
}

#else
bool ActivateAsPager(SDL_Window*) { return false; }
bool IsCoveredOnX(SDL_Window*) { return false; }
bool RestackOnTopOnX(SDL_Window*) { return false; }
#endif

}  // namespace tw::platform
