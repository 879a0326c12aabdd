// Measuring a window on the display, asking the X server where SDL's bookkeeping may be wrong.
#include "platform/window/sdl/window_geometry.h"

#include "platform/module/system_library.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace tw::platform {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// SDL links libX11 itself: opening it here finds the copy already loaded.
SystemLibrary& X11() {
    static SystemLibrary library("libX11.so.6");
    return library;
}

bool MeasureOnX(SDL_Window* window, int& width, int& height) {
    SDL_SysWMinfo info;
    // SDL reads the version from the struct to learn which layout the caller was built with, so it
    // must be filled in before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    static LibraryFunction getGeometry(X11(), "XGetGeometry");
    const auto query = reinterpret_cast<decltype(&XGetGeometry)>(getGeometry.Get(true));
    if (!query)
        return false;
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    if (!query(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth))
        return false;
    // The results are written only after every step has succeeded; on failure the caller's values
    // stay as they were.
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}
#else
bool MeasureOnX(SDL_Window*, int&, int&) { return false; }
#endif

}  // namespace

void MeasureWindow(SDL_Window* window, int& width, int& height) {
    // A null window therefore measures 0 by 0 instead of leaving the caller's values in place.
    width = height = 0;
    if (!window)
        return;
    if (!MeasureOnX(window, width, height))
        SDL_GetWindowSize(window, &width, &height);
}

bool CoversItsMonitor(SDL_Window* window) {
    const int display = window ? SDL_GetWindowDisplayIndex(window) : -1;
    SDL_Rect bounds;
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0)
        return false;
    int width = 0, height = 0;
    MeasureWindow(window, width, height);
    // At least as large counts as covering: on a 1920x1080 monitor a 1920x1050 window fails, since
    // its height falls short.
    return width >= bounds.w && height >= bounds.h;
}

}  // namespace tw::platform
