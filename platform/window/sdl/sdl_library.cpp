// The SDL functions the SDL back end (and its tests) call, forwarded to libSDL2 opened on first use:
// a headless run never loads SDL and the audio, X11 and Wayland libraries it depends on.
#include "platform/module/system_library.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace {

// TW_SDL_SONAME: the run-time name of the SDL library the build found.
tw::platform::SystemLibrary& Sdl() {
    // A function-local static is built on the first call, by one thread even if several arrive
    // together, so a forwarder also works when called during another file's static initialisation.
    // Building the object must not be confused with opening the library: SDL_WasInit goes through
    // here as well, yet it leaves SDL unopened.
    static tw::platform::SystemLibrary library(TW_SDL_SONAME);
    // Returned by reference because all the forwarders have to reach the same loaded SDL. A window
    // made through one of them is only known to the copy of the library whose video subsystem was
    // started.
    return library;
}

// Stands in for SDL's own error text when there is no library to ask. If SDL_InitSubSystem returns
// -1 because loading failed, SdlWindow::Create logs this sentence after "Cannot open the game's
// window:". It is a string literal, so it stays valid for the whole run and the caller does not
// free it, just as with SDL's own message.
constexpr const char* kNoLibrary = "the SDL library could not be loaded";

}  // namespace

// Start-up and shut-down. Asking what runs, ending a subsystem and the thread clean-up open
// nothing: while the library was never opened, nothing of it runs.
#define TW_SDL(result, name, params, args, failed) \
    TW_FORWARD_TO_LIBRARY(Sdl(), true, result, name, params, args, failed)
// Differs from TW_SDL only in passing false, which keeps the call from opening the library. It
// suits functions whose answer is already known when SDL was never opened: SDL_WasInit gives 0, as
// no subsystem runs, and quitting has nothing to do. A call that must start or create something
// needs TW_SDL. The parentheses around params and args keep their commas inside one macro
// argument. Void functions leave the last argument empty, but its comma has to stay, since the
// macro takes five.
#define TW_SDL_IF_OPEN(result, name, params, args, failed) \
    TW_FORWARD_TO_LIBRARY(Sdl(), false, result, name, params, args, failed)

// The last argument is the result when SDL cannot be had, and it follows SDL's own convention for
// each function so that callers' usual checks work. Here -1 makes SdlWindow::Create report the
// error and leave mVideoStarted false. SDL_PollEvent needs 0, no event: -1 would count as true and
// keep the polling loop in TakeMessage running. SDL_OpenAudioDevice also fails with 0, which is
// not a valid device. Blits appear as SDL_UpperBlit and SDL_UpperBlitScaled because
// SDL_BlitSurface and SDL_BlitScaled are macros for them. Each signature has to match the
// declaration in SDL's headers.
TW_SDL(int, SDL_InitSubSystem, (Uint32 flags), (flags), -1)
TW_SDL_IF_OPEN(Uint32, SDL_WasInit, (Uint32 flags), (flags), 0)
TW_SDL_IF_OPEN(void, SDL_QuitSubSystem, (Uint32 flags), (flags), )
TW_SDL_IF_OPEN(void, SDL_TLSCleanup, (void), (), )
TW_SDL(const char*, SDL_GetError, (void), (), kNoLibrary)
TW_SDL(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value), SDL_FALSE)
TW_SDL(const char*, SDL_GetCurrentVideoDriver, (void), (), nullptr)
TW_SDL(void, SDL_free, (void* memory), (memory), )
TW_SDL(void*, SDL_memcpy, (void* to, const void* from, size_t size), (to, from, size), nullptr)

// Windows and displays.
TW_SDL(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
       (title, x, y, w, h, flags), nullptr)
TW_SDL(void, SDL_DestroyWindow, (SDL_Window * window), (window), )
TW_SDL(Uint32, SDL_GetWindowFlags, (SDL_Window * window), (window), 0)
TW_SDL(void, SDL_GetWindowPosition, (SDL_Window * window, int* x, int* y), (window, x, y), )
TW_SDL(void, SDL_SetWindowPosition, (SDL_Window * window, int x, int y), (window, x, y), )
TW_SDL(void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h), )
TW_SDL(void, SDL_SetWindowSize, (SDL_Window * window, int w, int h), (window, w, h), )
TW_SDL(int, SDL_GetWindowBordersSize, (SDL_Window * window, int* top, int* left, int* bottom, int* right),
       (window, top, left, bottom, right), -1)
TW_SDL(void, SDL_SetWindowTitle, (SDL_Window * window, const char* title), (window, title), )
TW_SDL(int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags), -1)
TW_SDL(int, SDL_SetWindowInputFocus, (SDL_Window * window), (window), -1)
TW_SDL(void, SDL_ShowWindow, (SDL_Window * window), (window), )
TW_SDL(void, SDL_HideWindow, (SDL_Window * window), (window), )
TW_SDL(void, SDL_MinimizeWindow, (SDL_Window * window), (window), )
TW_SDL(void, SDL_RaiseWindow, (SDL_Window * window), (window), )
TW_SDL(void, SDL_RestoreWindow, (SDL_Window * window), (window), )
TW_SDL(SDL_Surface*, SDL_GetWindowSurface, (SDL_Window * window), (window), nullptr)
TW_SDL(int, SDL_UpdateWindowSurface, (SDL_Window * window), (window), -1)
TW_SDL(int, SDL_GetWindowDisplayIndex, (SDL_Window * window), (window), -1)
TW_SDL(int, SDL_GetDesktopDisplayMode, (int display, SDL_DisplayMode* mode), (display, mode), -1)
TW_SDL(int, SDL_GetDisplayBounds, (int display, SDL_Rect* rect), (display, rect), -1)
TW_SDL(int, SDL_GetDisplayUsableBounds, (int display, SDL_Rect* rect), (display, rect), -1)
TW_SDL(SDL_bool, SDL_GetWindowWMInfo, (SDL_Window * window, SDL_SysWMinfo* info), (window, info), SDL_FALSE)

// Surfaces.
TW_SDL(SDL_Surface*, SDL_CreateRGBSurfaceWithFormat, (Uint32 flags, int width, int height, int depth, Uint32 format),
       (flags, width, height, depth, format), nullptr)
TW_SDL(SDL_Surface*, SDL_CreateRGBSurfaceWithFormatFrom,
       (void* pixels, int width, int height, int depth, int pitch, Uint32 format),
       (pixels, width, height, depth, pitch, format), nullptr)
TW_SDL(void, SDL_FreeSurface, (SDL_Surface * surface), (surface), )
TW_SDL(int, SDL_SetSurfaceBlendMode, (SDL_Surface * surface, SDL_BlendMode mode), (surface, mode), -1)
TW_SDL(int, SDL_FillRect, (SDL_Surface * surface, const SDL_Rect* rect, Uint32 colour), (surface, rect, colour), -1)
TW_SDL(int, SDL_UpperBlit, (SDL_Surface * from, const SDL_Rect* fromRect, SDL_Surface* to, SDL_Rect* toRect),
       (from, fromRect, to, toRect), -1)
TW_SDL(int, SDL_UpperBlitScaled, (SDL_Surface * from, const SDL_Rect* fromRect, SDL_Surface* to, SDL_Rect* toRect),
       (from, fromRect, to, toRect), -1)
TW_SDL(Uint32, SDL_MapRGB, (const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b), (format, r, g, b), 0)
TW_SDL(void, SDL_GetRGB, (Uint32 pixel, const SDL_PixelFormat* format, Uint8* r, Uint8* g, Uint8* b),
       (pixel, format, r, g, b), )

// Cursor.
TW_SDL(SDL_Cursor*, SDL_CreateColorCursor, (SDL_Surface * surface, int hotX, int hotY), (surface, hotX, hotY), nullptr)
TW_SDL(SDL_Cursor*, SDL_GetDefaultCursor, (void), (), nullptr)
TW_SDL(void, SDL_SetCursor, (SDL_Cursor * cursor), (cursor), )
TW_SDL(void, SDL_FreeCursor, (SDL_Cursor * cursor), (cursor), )
TW_SDL(int, SDL_ShowCursor, (int toggle), (toggle), -1)
TW_SDL(int, SDL_CaptureMouse, (SDL_bool enabled), (enabled), -1)

// Events, keyboard and clipboard.
TW_SDL(int, SDL_PollEvent, (SDL_Event * event), (event), 0)
TW_SDL(int, SDL_WaitEventTimeout, (SDL_Event * event, int timeout), (event, timeout), 0)
TW_SDL(int, SDL_PushEvent, (SDL_Event * event), (event), -1)
TW_SDL(SDL_bool, SDL_HasEvents, (Uint32 minType, Uint32 maxType), (minType, maxType), SDL_FALSE)
TW_SDL(SDL_Keymod, SDL_GetModState, (void), (), KMOD_NONE)
TW_SDL(void, SDL_StartTextInput, (void), (), )
TW_SDL(int, SDL_SetClipboardText, (const char* text), (text), -1)
TW_SDL(SDL_bool, SDL_HasClipboardText, (void), (), SDL_FALSE)
TW_SDL(char*, SDL_GetClipboardText, (void), (), nullptr)

// Audio.
TW_SDL(SDL_AudioDeviceID, SDL_OpenAudioDevice,
       (const char* device, int capture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained, int changes),
       (device, capture, desired, obtained, changes), 0)
TW_SDL(void, SDL_PauseAudioDevice, (SDL_AudioDeviceID device, int pause), (device, pause), )
TW_SDL(SDL_AudioStatus, SDL_GetAudioDeviceStatus, (SDL_AudioDeviceID device), (device), SDL_AUDIO_STOPPED)
TW_SDL(void, SDL_CloseAudioDevice, (SDL_AudioDeviceID device), (device), )
