// Choosing the main window's back end (sdl or headless) from TW_PLATFORM, and frame capture.
#include "platform/window/window.h"

#include "platform/log/log_sink.h"
#include "platform/os/os.h"
#include "platform/window/headless/headless_window.h"
#include "platform/window/sdl/sdl_window.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace tw::platform {

namespace {
// Held while the hook is stored or copied, so one thread can replace it while another asks for a
// capture.
std::mutex gCaptureMutex;
FrameCaptureHook gCaptureHook;

const char* BackEndName() {
    // An unset and an empty variable both mean "sdl", so callers get a non-null string to hand to
    // strcmp.
    const char* name = getenv("TW_PLATFORM");
    return name && *name ? name : "sdl";
}
}  // namespace

bool IsHeadless() { return strcmp(BackEndName(), "headless") == 0; }

std::unique_ptr<Window> MakeWindow() {
    const char* name = BackEndName();
    if (strcmp(name, "headless") == 0) {
        auto window = std::make_unique<HeadlessWindow>();
        const char* script = getenv("TW_INPUT_SCRIPT");
        // A named script that fails to load gives no window at all, the same null as an unknown
        // back end; without a script the window simply opens.
        if (script && *script && !window->LoadInputScript(FromStartFolder(script)))
            return nullptr;
        return window;
    }
    if (strcmp(name, "sdl") == 0)
        return std::make_unique<SdlWindow>();
    ReportLine("Cannot open the game's window: unknown TW_PLATFORM \"%s\" (\"sdl\" shows a window, \"headless\" "
               "runs without a display)",
               name);
    return nullptr;
}

void SetFrameCaptureHook(FrameCaptureHook hook) {
    std::lock_guard lock(gCaptureMutex);
    gCaptureHook = std::move(hook);
}

bool RequestFrameCapture(const std::string& path) {
    FrameCaptureHook hook;
    {
        std::lock_guard lock(gCaptureMutex);
        // The hook is copied under the lock and called after its release: std::mutex is not
        // recursive, so a hook that set another hook would otherwise deadlock.
        hook = gCaptureHook;
    }
    if (!hook) {
        LogLine("Frame capture is not available: no display to capture %s", path.c_str());
        return false;
    }
    hook(path);
    return true;
}

}  // namespace tw::platform
