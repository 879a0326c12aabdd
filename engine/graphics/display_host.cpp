// The engine's default answers to the graphics layer's questions, from the running application,
// its platform shell and the display context (and plain fallbacks while there is none, as in tools
// and tests).
#include "engine/graphics/display_host.h"
#include "engine/core/application.h"
#include "engine/core/asset_manager.h"
#include "engine/core/command_line.h"
#include "engine/core/engine_layers.h"
#include "engine/core/log.h"
#include "engine/core/platform_shell.h"
#include "engine/core/portal.h"
#include "engine/core/task_list.h"
#include "engine/graphics/dx_context.h"
#include "platform/os/os.h"
#include "engine/graphics/monitor_placement.h"
#include "engine/graphics/renderer.h"
#include "platform/display/display_device.h"
#include "platform/host/host_channel.h"
#include "platform/window/window.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// The function-local static is built on first use, so the host can be asked for during other
// static initialisation without depending on its order.
std::unique_ptr<TDisplayHost>& HostSlot() {
    static std::unique_ptr<TDisplayHost> host;
    return host;
}

// Null when there is no application or it has no shell; the methods below choose their fallback
// from that.
TPlatformShell* Shell() {
    TApplication* application = TApplication::Get();
    return application ? application->GetShell() : nullptr;
}

tw::platform::Window* MainWindow() {
    TPlatformShell* shell = Shell();
    return shell ? shell->GetWindow() : nullptr;
}

}  // namespace

// The default host is made on the first call when none was set. The slot keeps ownership, so the
// reference holds only until SetDisplayHost replaces the host.
TDisplayHost& GetDisplayHost() {
    std::unique_ptr<TDisplayHost>& host = HostSlot();
    if (!host)
        host = std::make_unique<TDisplayHost>();
    return *host;
}

// Takes ownership and destroys the host set before, so references to that one end here. After a
// null, the next GetDisplayHost builds the default again.
void SetDisplayHost(std::unique_ptr<TDisplayHost> host) { HostSlot() = std::move(host); }

// Without a shell the answer is yes, so code that draws only while active still works in tools.
// IsShown and IsMainWindowForeground fall back the same way, whereas the questions about embedding
// and a host answer no.
bool TDisplayHost::IsActive() {
    TPlatformShell* shell = Shell();
    return !shell || shell->IsActive();
}

bool TDisplayHost::IsShown() {
    TPlatformShell* shell = Shell();
    return !shell || shell->IsShown();
}

bool TDisplayHost::IsActivationPending() {
    return false;  // the shell applies activation changes as they arrive
}

bool TDisplayHost::IsMainWindowForeground() {
    tw::platform::Window* window = MainWindow();
    return !window || window->IsForeground();
}

bool TDisplayHost::IsEmbedded() {
    TPlatformShell* shell = Shell();
    // Only the yes or no answer of GetZoom matters here, so no place for the zoom value is given.
    return shell && shell->GetZoom(nullptr);
}

bool TDisplayHost::HasHost() {
    TPlatformShell* shell = Shell();
    return shell && shell->HasHost();
}

bool TDisplayHost::IsHostAlive() {
    TPlatformShell* shell = Shell();
    return shell && shell->GetHost() && shell->GetHost()->IsAlive();
}

bool TDisplayHost::IsHostedPq() { return HasPqSwitch(); }

// The leading colons reach the free function; without them the name would find this method and
// call itself without end.
bool TDisplayHost::IsTarvoEdition() { return ::IsTarvoEdition(); }

// The value starts at 1 and is used only if it is above zero, so the result is positive with or
// without a shell. GetScreenRect divides by it.
float TDisplayHost::GetZoom() {
    float zoom = 1.0f;
    if (TPlatformShell* shell = Shell())
        shell->GetZoom(&zoom);
    return zoom > 0 ? zoom : 1.0f;
}

void TDisplayHost::SetZoom(float) {}  // drawing into textures never happens while embedded here

void TDisplayHost::SetResetPending() {
    if (TPlatformShell* shell = Shell())
        shell->SetResetPending();
}

tw::platform::Window* TDisplayHost::GetMainWindow() { return MainWindow(); }

// Having no window counts as success, so callers can run without one. Otherwise the result can be
// false only for full screen, when the switch fails.
bool TDisplayHost::ShowMainWindow(bool fullScreen, int width, int height) {
    tw::platform::Window* window = GetMainWindow();
    if (!window)
        return true;
    window->SetClientSize(width, height);
    if (fullScreen) {
        // Shown first: only a shown window is made full screen, and only then is it known whether
        // it was.
        window->Show(true);
        return window->SetFullscreen(true);
    }
    // Full screen is left before the frame is read, so the position tested below is the window's
    // own.
    window->SetFullscreen(false);
    const tw::platform::ScreenRect frame = window->GetFrameRect();
    // A frame at exactly (0, 0) is taken as not yet placed and is centred; one at (200, 120) stays
    // where it is.
    if (frame.left == 0 && frame.top == 0)
        PlaceWindowOnMonitor(*window, kPlaceCentre);
    window->Show(true);
    return true;
}

void TDisplayHost::GetMainWindowPosition(int& x, int& y) {
    // Both values are set first, so a caller gets (0, 0) when there is no window.
    x = y = 0;
    if (tw::platform::Window* window = GetMainWindow())
        window->GetClientPosition(x, y);
}

// The application's clock is used when there is one. The fallback is steady, so changes to the
// system time don't move it, and it is cut to 32 bits: it wraps after about 49.7 days, and
// unsigned differences stay right across one wrap.
uint32_t TDisplayHost::GetTime() {
    if (TApplication* application = TApplication::Get())
        return application->GetTime();
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void TDisplayHost::Sleep(int ms) { tw::platform::SleepMilliseconds(ms); }

// The renderer is told directly only when there is no application; with one, the application
// decides what follows.
void TDisplayHost::ReportOutOfVideoMemory() {
    if (TApplication* application = TApplication::Get())
        application->HandleOutOfVideoMemory();
    else if (TRenderer* renderer = TRenderer::Get())
        renderer->OutOfVideoMemory();
}

void TDisplayHost::ReleaseAllAssets() {
    if (TAssetManager* manager = TAssetManager::Get())
        manager->ReleaseAll();
}

void TDisplayHost::RestoreAllAssets() {
    if (TAssetManager* manager = TAssetManager::Get())
        manager->RestoreAll();
}

int TDisplayHost::CountAssets() {
    TAssetManager* manager = TAssetManager::Get();
    return manager ? manager->GetEntryCount() : 0;
}

// The application's restore list is run for due tasks; without an application there is no list and
// nothing happens.
void TDisplayHost::RunRestoreTasks() {
    if (TApplication* application = TApplication::Get())
        application->GetRestoreTaskList()->Run(TaskKind::kDue);
}

bool TDisplayHost::HasWindowManager() {
    TApplication* application = TApplication::Get();
    return application && application->GetWindowManager();
}

void TDisplayHost::InvalidateWindows() {
    TApplication* application = TApplication::Get();
    // The null choice in the condition covers both a missing application and an application
    // without a window manager.
    if (TWindowManagerLink* manager = application ? application->GetWindowManager() : nullptr)
        manager->Invalidate();
}

bool TDisplayHost::IsMoviePlaying() {
    TApplication* application = TApplication::Get();
    TWindowManagerLink* manager = application ? application->GetWindowManager() : nullptr;
    return manager && manager->IsMoviePlaying();
}

void TDisplayHost::SelectDefaultCursor() {
    if (TApplication* application = TApplication::Get())
        application->SetCursor(nullptr, 2, 2, false);
}

// The two unnamed parameters have no effect, and the call returns without waiting for an answer.
// Text and title are passed as arguments, not as the format, so a percent sign in them is printed
// as it is.
void TDisplayHost::ShowMessageBox(const char* text, const char* title, int, bool) {
    // There is no desktop message box: the player sees it on standard error, the log keeps it.
    LogPrintf("%s: %s", title, text);
    std::fprintf(stderr, "%s: %s\n", title, text);
}

// std::exit doesn't return. It runs exit handlers and static destructors but not those of the
// locals in the calling functions; PostQuit is the way to ask the application to end.
void TDisplayHost::ExitProcess(int code) { std::exit(code); }

void TDisplayHost::PostQuit(int code) {
    if (TApplication* application = TApplication::Get())
        application->Quit(code);
}

// This and the methods below accept a null context and give an empty answer for it, so a caller
// may ask before the display exists.
std::shared_ptr<tw::platform::DisplayDevice> TDisplayHost::GetDisplayDevice(TDXContext* context) {
    return context ? context->GetDisplayDevice() : nullptr;
}

std::shared_ptr<tw::platform::Surface> TDisplayHost::GetVisibleSurface(TDXContext* context) {
    return context ? context->GetVisibleSurface() : nullptr;
}

std::shared_ptr<tw::platform::Surface> TDisplayHost::GetDrawingSurface(TDXContext* context) {
    return context ? context->GetDrawingSurface() : nullptr;
}

bool TDisplayHost::IsWindowed(TDXContext* context) {
    // Both a missing context and a missing device count as windowed, so full screen is reported
    // only for a real device.
    return !context || !context->GetDisplayDevice() || context->IsWindowed();
}

// With no context there is no flip to wait for, so the answer is yes and a waiting loop can end.
bool TDisplayHost::IsFlipDone(TDXContext* context) { return !context || context->IsFlipDone(); }

// In full screen the display is the desktop; in a window only the thread's refresh draws.
TPoint TDisplayHost::GetScreenPosition(TDXContext*) { return TPoint(0, 0); }

TPoint TDisplayHost::GetDesktopSize(TDXContext* context) {
    const std::shared_ptr<tw::platform::Surface> visible = GetVisibleSurface(context);
    return visible ? TPoint(visible->Width(), visible->Height()) : TPoint(0, 0);
}

TPoint TDisplayHost::GetSystemMousePosition(TDXContext* context) {
    TPoint p;
    if (context)
        context->GetMousePosition(&p.x, &p.y);
    return p;
}

// The division turns surface pixels into unzoomed units and the conversion drops the fraction:
// 1025 wide at zoom 2 gives 512. Without a surface the rectangle is empty.
TRect TDisplayHost::GetScreenRect(TDXContext* context) {
    const std::shared_ptr<tw::platform::Surface> drawing = GetDrawingSurface(context);
    const float zoom = GetZoom() > 0 ? GetZoom() : 1.0f;
    return drawing ? TRect(0, 0, int(float(drawing->Width()) / zoom), int(float(drawing->Height()) / zoom))
                   : TRect(0, 0, 0, 0);
}

// The window tree belongs to the main thread: the request waits for its next mouse call.
void TDisplayHost::RequestRedraw(TDXContext* context) {
    if (context)
        context->RequestInvalidate();
}

// False without a context: no copy was made, so the back surface can't be taken as matching the
// front.
bool TDisplayHost::CopyFrontToBack(TDXContext* context) { return context && context->BlitFrontToBack(); }

void TDisplayHost::EvictManagedTextures() {}  // the in-memory device manages no textures

// The picture goes to the context's own system cursor, so ShowSystemCursor must be given the same
// context to act on it. False without a context means that no picture was set.
bool TDisplayHost::SetSystemCursor(TDXContext* context, const uint32_t* argb, int hotX, int hotY) {
    return context && context->GetSystemCursor().SetPicture(argb, hotX, hotY);
}

void TDisplayHost::ShowSystemCursor(TDXContext* context, bool shown) {
    if (context)
        context->GetSystemCursor().Show(shown);
}

int TDisplayHost::GetPresentedFrameCount(TDXContext* context) {
    const std::shared_ptr<tw::platform::DisplayDevice> device = GetDisplayDevice(context);
    return device ? device->PresentedFrameCount() : 0;
}
