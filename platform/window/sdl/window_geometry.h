// The size a window really has on the screen. SDL keeps its own idea of it, which it changes on a
// full-screen request whether or not a window manager carries the request out; under X the server
// knows the truth.
#pragma once

struct SDL_Window;

namespace tw::platform {

// The window's client size on the display (SDL's own idea where the display cannot be asked).
void MeasureWindow(SDL_Window* window, int& width, int& height);

// Whether the window covers the whole monitor it lies on.
bool CoversItsMonitor(SDL_Window* window);

}  // namespace tw::platform
