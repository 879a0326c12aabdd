// Chooses the presenter from the window's back end.
#include "platform/display/window_presentation.h"
#include "platform/display/display_device.h"
#include "platform/display/headless/headless_presenter.h"
#include "platform/display/sdl/sdl_presenter.h"
#include "platform/window/sdl/sdl_window.h"
#include "platform/window/window.h"

namespace tw::platform {

void AttachDisplayToWindow(Window* window) {
    auto* sdl = dynamic_cast<SdlWindow*>(window);
    if (sdl && sdl->GetSdlWindow() && !IsHeadless())
        DisplaySystem::Get().SetPresenter(std::make_shared<SdlPresenter>(sdl->GetSdlWindow()));
    else
        DisplaySystem::Get().SetPresenter(std::make_shared<HeadlessPresenter>());
}

}  // namespace tw::platform
