// The window on a real display through SDL2: creation, placement and its events as messages.
#include "platform/window/sdl/sdl_window.h"

#include "platform/log/log_sink.h"
#include "platform/os/os.h"
#include "platform/window/key_codes.h"
#include "platform/window/letterbox.h"
#include "platform/window/sdl/window_geometry.h"
#include "platform/window/sdl/x11_activation.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace tw::platform {

namespace {

constexpr uint32_t kHoverDelayMs = 400;
// How long a window manager gets to carry out a full-screen request before it counts as refused.
constexpr uint32_t kFullscreenWaitMs = 500;
// How often the stacking is looked at while the game keeps its full screen in front: each look is
// a few round trips to the display.
constexpr uint32_t kStackCheckMs = 250;

int MouseKeys() {
    SDL_Keymod mods = SDL_GetModState();
    return ((mods & KMOD_SHIFT) ? kMouseKeyShift : 0) | ((mods & KMOD_CTRL) ? kMouseKeyControl : 0);
}

bool MapButton(uint8_t sdlButton, MouseButton& button) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: button = MouseButton::Left; return true;
    case SDL_BUTTON_RIGHT: button = MouseButton::Right; return true;
    case SDL_BUTTON_MIDDLE: button = MouseButton::Middle; return true;
    case SDL_BUTTON_X1: button = MouseButton::Extra1; return true;
    case SDL_BUTTON_X2: button = MouseButton::Extra2; return true;
    default: return false;
    }
}

// Typed text arrives as UTF-8; the engine takes 8-bit characters, so only Latin-1 gets through.
void DecodeUtf8(const char* text, std::vector<Message>& batch) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    while (*bytes) {
        uint32_t code = *bytes;
        int extra = code < 0x80 ? 0 : (code >> 5) == 6 ? 1 : (code >> 4) == 14 ? 2 : (code >> 3) == 30 ? 3 : -1;
        if (extra < 0) {
            ++bytes;
            continue;
        }
        code &= extra == 0 ? 0x7f : (0x3f >> extra);
        ++bytes;
        for (int i = 0; i < extra && (*bytes & 0xc0) == 0x80; ++i, ++bytes)
            code = (code << 6) | (*bytes & 0x3f);
        if (code < 256) {
            Message message;
            message.kind = MessageKind::Char;
            message.character = code;
            batch.push_back(message);
        }
    }
}

}  // namespace

bool NeedsRestoring(uint32_t sdlFlags) { return (sdlFlags & SDL_WINDOW_MINIMIZED) != 0; }

bool IsVisibleVideoDriver(const char* driver, const char* chosen) {
    if (!driver)
        return false;
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0)
        return true;
    return chosen && *chosen;
}

SdlWindow::~SdlWindow() {
    if (mWindow)
        SDL_DestroyWindow(mWindow);
    if (mVideoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::Create(const WindowOptions& options) {
    if (!mVideoStarted) {
        // Termination signals are the engine's to answer (a quit, not a close request).
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            ReportLine("Cannot open the game's window: %s", SDL_GetError());
            return false;
        }
        mVideoStarted = true;
        // Without a display SDL falls back to a driver that shows nothing: the game would run
        // unseen. Those drivers serve only when asked for by name.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* chosen = std::getenv("SDL_VIDEODRIVER");
        if (!IsVisibleVideoDriver(driver, chosen)) {
            ReportLine("Cannot open the game's window: no display (DISPLAY and WAYLAND_DISPLAY are not set); "
                       "TW_PLATFORM=headless runs the game without one");
            return false;
        }
    }
    // At the desktop's corner: setting the display mode centres a window it finds there.
    mWindow = SDL_CreateWindow(options.title.c_str(), 0, 0, options.width, options.height, SDL_WINDOW_HIDDEN);
    if (!mWindow) {
        ReportLine("Cannot open the game's window: %s", SDL_GetError());
        return false;
    }
    Measure();
    SDL_StartTextInput();
    return true;
}

void SdlWindow::SetTitle(const std::string& title) {
    if (mWindow)
        SDL_SetWindowTitle(mWindow, title.c_str());
}

void SdlWindow::SetClientSize(int width, int height) {
    mPictureWidth = width;
    mPictureHeight = height;
    if (mWindow)
        SDL_SetWindowSize(mWindow, width, height);
    Measure();
}

void SdlWindow::Measure() { MeasureWindow(mWindow, mWidth, mHeight); }

void SdlWindow::ToPicture(int& x, int& y) const {
    Letterbox(mWidth, mHeight, mPictureWidth, mPictureHeight).ToPicture(x, y);
}

void SdlWindow::GetClientSize(int& width, int& height) const {
    width = mWidth;
    height = mHeight;
}

void SdlWindow::GetClientPosition(int& x, int& y) const {
    x = y = 0;
    if (mWindow)
        SDL_GetWindowPosition(mWindow, &x, &y);
}

ScreenRect SdlWindow::GetFrameRect() const {
    ScreenRect rect;
    if (!mWindow)
        return rect;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(mWindow, &x, &y);
    SDL_GetWindowSize(mWindow, &width, &height);
    // The frame is known once the window manager has decorated the window; until then it is the
    // client area alone.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(mWindow, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    return ScreenRect{x - left, y - top, x + width + right, y + height + bottom};
}

void SdlWindow::MoveFrameTo(int x, int y) {
    if (!mWindow)
        return;
    const ScreenRect frame = GetFrameRect();
    int clientX = 0, clientY = 0;
    SDL_GetWindowPosition(mWindow, &clientX, &clientY);
    SDL_SetWindowPosition(mWindow, x + (clientX - frame.left), y + (clientY - frame.top));
}

bool SdlWindow::GetMonitorArea(bool workArea, ScreenRect& area) const {
    if (!mWindow)
        return false;
    const int display = SDL_GetWindowDisplayIndex(mWindow);
    if (display < 0)
        return false;
    SDL_Rect bounds;
    const int result = workArea ? SDL_GetDisplayUsableBounds(display, &bounds) : SDL_GetDisplayBounds(display, &bounds);
    if (result != 0)
        return false;
    area = ScreenRect{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    return true;
}

void SdlWindow::Show(bool shown) {
    if (!mWindow)
        return;
    if (shown)
        SDL_ShowWindow(mWindow);
    else
        SDL_HideWindow(mWindow);
    // Showing carries out a full-screen request made while hidden.
    Measure();
}

bool SdlWindow::IsShown() const {
    return mWindow && (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_SHOWN) &&
           !(SDL_GetWindowFlags(mWindow) & SDL_WINDOW_MINIMIZED);
}

bool SdlWindow::SetFullscreen(bool on) {
    if (!mWindow || SDL_SetWindowFullscreen(mWindow, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        return false;
    // A hidden window goes full screen when shown; a shown one when the window manager carries the
    // request out, which takes a moment, and with no window manager (a bare X server) never.
    if (on && IsShown()) {
        const uint32_t asked = Milliseconds();
        while (!CoversItsMonitor(mWindow)) {
            if (Milliseconds() - asked >= kFullscreenWaitMs) {
                SDL_SetWindowFullscreen(mWindow, 0);
                Measure();
                ReportLine("The window could not be made full screen (no window manager did it): it stays a window");
                return false;
            }
            SleepMilliseconds(10);
        }
    }
    Measure();
    return true;
}

bool SdlWindow::IsFullscreen() const {
    return mWindow && (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP) && CoversItsMonitor(mWindow);
}

bool SdlWindow::IsForeground() const { return mWindow && (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_INPUT_FOCUS); }

// Only restacked, never activated: SDL's raise also asks for the focus, which a manager grants
// even after the player has chosen another window. Elsewhere than on X the stacking cannot be
// seen, and the desktop keeps the window with the focus in front.
void SdlWindow::Raise() {
    const uint32_t now = Milliseconds();
    if (!mWindow || (mStackChecked && now - mStackCheckedAt < kStackCheckMs))
        return;
    mStackChecked = true;
    mStackCheckedAt = now;
    if (IsCoveredOnX(mWindow))
        RestackOnTopOnX(mWindow);
}

void SdlWindow::BringToFront() {
    if (!mWindow)
        return;
    // SDL's raise asks as an application, with the time of the last input in the window, which a
    // window manager may refuse (it does for a window on another desktop). A pager's request is
    // honoured there too, and restores a minimised window. SDL's restore is not asked for first:
    // SDL counts a window on another desktop as minimised, and would wait for it to show.
    if (ActivateAsPager(mWindow))
        return;
    if (NeedsRestoring(SDL_GetWindowFlags(mWindow)))
        SDL_RestoreWindow(mWindow);
    SDL_RaiseWindow(mWindow);
}

void SdlWindow::Minimise() {
    if (mWindow)
        SDL_MinimizeWindow(mWindow);
}

void SdlWindow::Translate(const SDL_Event& event, std::vector<Message>& batch) {
    Message message;
    switch (event.type) {
    case SDL_QUIT:
        // The close button also sends a window close event; only a quit from elsewhere (a signal)
        // needs its own close request.
        if (batch.empty() || batch.back().kind != MessageKind::Close) {
            message.kind = MessageKind::Close;
            batch.push_back(message);
        }
        break;
    case SDL_WINDOWEVENT:
        // Resizes, moves, showing and restoring come as window events, however they were caused.
        Measure();
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: message.kind = MessageKind::Close; break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED: message.kind = MessageKind::Paint; break;
        case SDL_WINDOWEVENT_MINIMIZED:
            message.kind = MessageKind::Size;
            message.minimised = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: message.kind = MessageKind::Size; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            message.kind = MessageKind::ActivateApp;
            message.active = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            if (message.active)
                mActivatingClick.OnFocusGained(event.window.timestamp);
            else
                mActivatingClick.OnFocusLost();
            break;
        case SDL_WINDOWEVENT_LEAVE:
            if (mTrackLeave) {
                mTrackLeave = false;
                mHoverArmed = false;
                message.kind = MessageKind::MouseLeave;
            }
            break;
        case SDL_WINDOWEVENT_MOVED:
            message.kind = MessageKind::PositionChanged;
            message.x = event.window.data1;
            message.y = event.window.data2;
            GetClientSize(message.width, message.height);
            break;
        default: break;
        }
        if (message.kind != MessageKind::None)
            batch.push_back(message);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        KeyMapping mapping = MapScancode(event.key.keysym.scancode);
        if (mapping.key == 0)
            break;
        bool down = event.type == SDL_KEYDOWN;
        bool alt = (event.key.keysym.mod & KMOD_ALT) != 0 || (down && mapping.key == kKeyAlt);
        bool control = (event.key.keysym.mod & KMOD_CTRL) != 0;
        if (alt && !control)
            message.kind = down ? MessageKind::SystemKeyDown : MessageKind::SystemKeyUp;
        else
            message.kind = down ? MessageKind::KeyDown : MessageKind::KeyUp;
        message.key = mapping.key;
        message.extended = mapping.extended;
        message.altHeld = alt;
        batch.push_back(message);
        // Keys that type a control character do not come as text input.
        if (down && !alt && !control &&
            (mapping.key == kKeyEnter || mapping.key == kKeyBackspace || mapping.key == kKeyTab ||
             mapping.key == kKeyEscape)) {
            Message typed;
            typed.kind = MessageKind::Char;
            typed.character = static_cast<uint32_t>(mapping.key);
            batch.push_back(typed);
        }
        break;
    }
    case SDL_TEXTINPUT: DecodeUtf8(event.text.text, batch); break;
    case SDL_MOUSEMOTION:
        message.kind = MessageKind::MouseMove;
        message.x = event.motion.x;
        message.y = event.motion.y;
        ToPicture(message.x, message.y);
        mMouseX = message.x;
        mMouseY = message.y;
        message.keys = MouseKeys();
        mLastMoveAt = Milliseconds();
        batch.push_back(message);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (!MapButton(event.button.button, message.button))
            break;
        if (event.type == SDL_MOUSEBUTTONDOWN && mActivatingClick.OnButtonDown(event.button.timestamp)) {
            Message activate;
            activate.kind = MessageKind::MouseActivate;
            batch.push_back(activate);
        }
        message.kind = event.type == SDL_MOUSEBUTTONDOWN ? MessageKind::ButtonDown : MessageKind::ButtonUp;
        message.x = event.button.x;
        message.y = event.button.y;
        ToPicture(message.x, message.y);
        mMouseX = message.x;
        mMouseY = message.y;
        message.keys = MouseKeys();
        batch.push_back(message);
        break;
    case SDL_MOUSEWHEEL:
        if (event.wheel.y == 0)
            break;
        message.kind = MessageKind::Wheel;
        message.wheelDelta = event.wheel.y * 120;
        message.x = mMouseX;
        message.y = mMouseY;
        message.keys = MouseKeys();
        batch.push_back(message);
        break;
    default: break;
    }
}

bool SdlWindow::TakeMessage(Message& out) {
    std::vector<Message> batch;
    if (mVideoStarted) {
        // A wait (WaitForMessage) reads the display's events in behind the marker that ends a
        // round of polling, after SDL has applied them to the window's flags: the focus would be
        // gone a round before its message came. The events behind the marker are taken too.
        SDL_Event event;
        for (int round = 0; round < 2; ++round) {
            while (SDL_PollEvent(&event))
                Translate(event, batch);
            if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
                break;
        }
    }
    const uint32_t now = Milliseconds();
    if (mHoverArmed && static_cast<int32_t>(now - mLastMoveAt - kHoverDelayMs) >= 0) {
        mHoverArmed = false;
        Message hover;
        hover.kind = MessageKind::MouseHover;
        hover.x = mMouseX;
        hover.y = mMouseY;
        batch.push_back(hover);
    }
    for (const Message& message : batch)
        mQueue.Push(message);
    return TakeQueued(out, now);
}

void SdlWindow::WaitForMessage(int ms) {
    if (!mQueue.IsIdle())
        return;
    if (mVideoStarted)
        SDL_WaitEventTimeout(nullptr, ms);
    else
        SleepMilliseconds(ms);
}

void SdlWindow::CaptureMouse(bool on) {
    if (mVideoStarted)
        SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

void SdlWindow::TakeKeyboardFocus() {
    if (mWindow)
        SDL_SetWindowInputFocus(mWindow);
}

void SdlWindow::TrackHover() {
    mHoverArmed = true;
    mLastMoveAt = Milliseconds();
}

bool SdlWindow::SetClipboardText(const std::string& text) {
    return mVideoStarted && SDL_SetClipboardText(text.c_str()) == 0;
}

std::string SdlWindow::GetClipboardText() {
    if (!mVideoStarted || !SDL_HasClipboardText())
        return std::string();
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    SDL_free(text);
    return result;
}

}  // namespace tw::platform
