// The main window and its message queue, with `sdl` and `headless` back ends chosen by TW_PLATFORM.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tw::platform {

enum class MessageKind {
    None,
    Quit,   // ends the message loop (quitCode)
    Close,  // the window's close button
    Destroy,
    Size,  // minimised (true) or restored
    Paint,
    ActivateApp,       // active
    SetCursor,         // overClient
    MouseActivate,     // the button press that follows activated the window
    PositionChanging,  // x, y, width, height: the new placement
    PositionChanged,   // x, y, width, height
    DisplayChange,
    Timer,
    MouseMove,  // x, y
    MouseLeave,
    MouseHover,  // x, y
    ButtonDown,  // button, x, y, keys
    ButtonUp,    // button, x, y, keys
    Wheel,       // wheelDelta, x, y, keys
    KeyDown,     // key, extended, altHeld
    KeyUp,
    SystemKeyDown,
    SystemKeyUp,
    Char,            // character
    CaptureChanged,  // captureToSelf: the new capture owner is this window
    HostMessage,     // first, second: a host's message (code 0 of the host range)
    HostForward,     // first, second: to be passed on to the host unchanged
    HostIgnored,     // a host-range message that is answered and dropped
};

enum class MouseButton { Left, Right, Middle, Extra1, Extra2 };

// Key flags of mouse messages.
constexpr int kMouseKeyShift = 1;
constexpr int kMouseKeyControl = 2;

struct Message {
    MessageKind kind = MessageKind::None;
    int x = 0, y = 0;
    int width = 0, height = 0;
    MouseButton button = MouseButton::Left;
    int keys = 0;           // kMouseKey* held during a mouse message
    int wheelDelta = 0;     // > 0 forward
    int key = 0;            // key number (key_codes.h)
    bool extended = false;  // extended-key bit
    bool altHeld = false;   // Alt held (context bit of system-key messages)
    uint32_t character = 0;
    bool minimised = false;
    bool active = false;
    bool overClient = false;
    bool captureToSelf = false;
    uint32_t first = 0, second = 0;
    int quitCode = 0;
};

// A rectangle on the desktop: left and top inside, right and bottom just outside.
struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct WindowOptions {
    std::string title;
    int width = 480, height = 360;
};

class Window {
public:
    virtual ~Window() = default;

    // Creates the window hidden, with a caption and minimise box, not resizable.
    virtual bool Create(const WindowOptions& options) = 0;
    virtual void SetTitle(const std::string& title) = 0;
    virtual void SetClientSize(int width, int height) = 0;
    virtual void GetClientSize(int& width, int& height) const = 0;
    // Where the client area's top-left lies on the desktop.
    virtual void GetClientPosition(int& x, int& y) const = 0;
    // The whole window, frame included, on the desktop.
    virtual ScreenRect GetFrameRect() const = 0;
    // Moves the window so that its frame's top-left corner lands at (x, y); the size stays.
    virtual void MoveFrameTo(int x, int y) = 0;
    // The monitor nearest to the window: all of it, or its work area (without panels and task
    // bars). False when the back end knows no monitor.
    virtual bool GetMonitorArea(bool workArea, ScreenRect& area) const = 0;
    virtual void Show(bool shown) = 0;
    virtual bool IsShown() const = 0;
    virtual bool SetFullscreen(bool on) = 0;
    virtual bool IsFullscreen() const = 0;
    virtual bool IsForeground() const = 0;
    // Puts the window back above any window that covers it, without asking for the focus (called
    // only while the window holds it). A back end that cannot see the stacking leaves it to the
    // desktop.
    virtual void Raise() = 0;
    // A second start's request: a minimised window is restored, and the window raised and made
    // the active one (full screen stays full screen).
    virtual void BringToFront() = 0;
    // Minimises the window to the task bar; a size message follows.
    virtual void Minimise() = 0;

    // Message queue: take (and remove) the oldest message; false when empty.
    virtual bool TakeMessage(Message& out) = 0;
    // Appends a message (host messages, tests).
    virtual void Post(const Message& message) = 0;
    // Posts the quit message that ends the loop; it comes after every other message.
    virtual void PostQuit(int code) = 0;
    // Removes a posted quit message ahead of the others; false when none is waiting.
    virtual bool TakeQuit(int& code) = 0;
    // Blocks until a message may be waiting, at most `ms` milliseconds.
    virtual void WaitForMessage(int ms) = 0;
    // A timer message at least every `ms` milliseconds; 0 stops it.
    virtual void StartTimer(int ms) = 0;

    virtual void CaptureMouse(bool on) = 0;
    virtual void TakeKeyboardFocus() = 0;
    // Mouse tracking: one hover message after the mouse rests, one leave message when it goes.
    virtual void TrackHover() = 0;
    virtual void TrackLeave() = 0;

    // Keyboard state as of the last message taken from the queue.
    virtual bool IsKeyHeld(int key) const = 0;

    virtual bool SetClipboardText(const std::string& text) = 0;
    virtual std::string GetClipboardText() = 0;
};

// The back end named by TW_PLATFORM ("sdl", the default, or "headless"); null for an unknown name.
std::unique_ptr<Window> MakeWindow();
// True when TW_PLATFORM selects the headless back end.
bool IsHeadless();

// The display layer registers how to write the next presented frame to a PNG file;
// input scripts' "capture" command calls it.
using FrameCaptureHook = std::function<void(const std::string& path)>;
void SetFrameCaptureHook(FrameCaptureHook hook);
// Runs the hook, or logs that capture is not available. False without a hook.
bool RequestFrameCapture(const std::string& path);

}  // namespace tw::platform
