// Chooses the presenter from the window's back end.
#include "platform/display/window_presentation.h"
#include "platform/display/display_device.h"
#include "platform/display/headless/headless_presenter.h"
#include "platform/display/sdl/sdl_presenter.h"
#include "platform/window/sdl/sdl_window.h"
#include "platform/window/window.h"
#include <SDL.h>

namespace tw::platform {

namespace {

// The desktop of the monitor the window lies on, so that display set-up measures the window
// against the real screen.
void ReadDesktopOf(SDL_Window* window) {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetDesktopDisplayMode(display, &mode) != 0 || mode.w <= 0 || mode.h <= 0)
        return;
    DesktopInfo desktop;
    desktop.width = mode.w;
    desktop.height = mode.h;
    const int bits = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    desktop.bitsPerPixel = bits > 0 ? bits : 32;
    DisplaySystem::Get().SetDesktop(desktop);
}

}  // namespace

void AttachDisplayToWindow(Window* window) {
    auto* sdl = dynamic_cast<SdlWindow*>(window);
    if (sdl && sdl->GetSdlWindow() && !IsHeadless()) {
        ReadDesktopOf(sdl->GetSdlWindow());
        DisplaySystem::Get().SetPresenter(std::make_shared<SdlPresenter>(*sdl));
    } else {
        DisplaySystem::Get().SetPresenter(std::make_shared<HeadlessPresenter>());
    }
}

}  // namespace tw::platform
