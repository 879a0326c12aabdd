// Asking an X window manager to activate or restack the game's window, where SDL's own requests
// fall short: SDL asks for activation as an application with the time of the last input, which a
// manager may refuse or answer with an attention hint only (a window on another desktop), and its
// raise asks for the focus as well.
#pragma once

struct SDL_Window;

namespace tw::platform {

// Asks the window manager, as a pager does, to make the window the active one: the extended
// window-manager hints' activation request, marked as the user's, with the X server's current
// time. The manager switches to the window's desktop (or brings the window to the current one)
// and restores it when minimised. False, with nothing asked, when the window is not on X or no
// running manager offers the request.
bool ActivateAsPager(SDL_Window* window);

// Whether another window that is shown lies over part of this one (its frame's place among the
// root window's children). False when not on X or when that cannot be told.
bool IsCoveredOnX(SDL_Window* window);

// Puts the window above its siblings without asking for the focus. False when not on X.
bool RestackOnTopOnX(SDL_Window* window);

}  // namespace tw::platform
