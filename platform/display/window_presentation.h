// Connects the display device's front surface to the main window: the SDL presenter for a real
// window, PNG capture headless. The renderer calls it once it has the window.
#pragma once

namespace tw::platform {

class Window;

// Sets the presenter for the window's back end (headless or no window: the headless presenter).
void AttachDisplayToWindow(Window* window);

}  // namespace tw::platform
