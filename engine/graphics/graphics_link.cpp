// The renderer link the engine core drives, with the shell's cursor calls routed to the display
// context's cursor.
#include "engine/graphics/graphics_link.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/platform_shell.h"
#include "engine/graphics/display_host.h"
#include "engine/graphics/dx_context.h"
#include "engine/graphics/mouse_cursor.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/texture.h"
#include "platform/display/display_device.h"
#include "platform/display/window_presentation.h"

// Passes the engine core's display, cursor and clipping calls on to the renderer, its context's
// cursor and the render facade. The renderer is looked up again on each call, and most calls do
// nothing or give a neutral answer while there is none. SetDisplay attaches the main window once,
// and the destructor detaches it after the facade is destroyed. SetCursor and ShowDrawnCursor work
// out whether there is a cursor to move, and MouseMoved and RefreshCursor rely on that flag.
std::unique_ptr<TRendererLink> MakeGraphicsLink() { return std::make_unique<TGraphicsLink>(); }

// Called for its effect alone, so the facade is there before the first display call; the
// destructor's Destroy is the counterpart.
TGraphicsLink::TGraphicsLink() { TRenderFacade::Get(); }

TGraphicsLink::~TGraphicsLink() {
    TRenderFacade::Destroy();
    // The window goes after the renderer: nothing may present into it any more.
    if (mAttachedToWindow)
        tw::platform::AttachDisplayToWindow(nullptr);
}

// Null without a renderer or context, so callers test the result. A cursor that is not null also
// proves there is a renderer, which SetCursor relies on.
TMouseCursor* TGraphicsLink::Cursor() {
    TRenderer* renderer = TRenderer::Get();
    TDXContext* context = renderer ? renderer->GetContext() : nullptr;
    return context ? &context->GetCursor() : nullptr;
}

// Runs after the cursor has been changed or moved, so a redraw requested during that work reaches
// the host's windows in the same call.
void TGraphicsLink::InvalidateIfAsked() {
    TRenderer* renderer = TRenderer::Get();
    TDXContext* context = renderer ? renderer->GetContext() : nullptr;
    if (context && context->TakeInvalidateRequest())
        GetDisplayHost().InvalidateWindows();
}

bool TGraphicsLink::IsDeviceReady() { return TRenderer::Get() && TRenderer::Get()->IsDeviceReady(); }

void TGraphicsLink::RestoreDisplay() {
    if (TRenderer* renderer = TRenderer::Get())
        renderer->Restore();
}

bool TGraphicsLink::SetDisplay(int width, int height, bool fullscreen, bool hosted) {
    // The display's frames go to the main window from the first one on.
    TApplication* application = TApplication::Get();
    // Happens once. If the shell has no window yet, the flag stays false and the next SetDisplay
    // tries again.
    if (!mAttachedToWindow && application && application->GetShell() && application->GetShell()->GetWindow()) {
        tw::platform::AttachDisplayToWindow(application->GetShell()->GetWindow());
        mAttachedToWindow = true;
    }
    TRenderer* renderer = TRenderFacade::Get()->GetRenderer();
    renderer->SetDisplay(width, height, fullscreen, false, false, hosted);
    // Success is judged by the device's state after the change.
    return renderer->IsDeviceReady();
}

bool TGraphicsLink::IsFullscreen() { return TRenderer::Get() && TRenderer::Get()->IsFullScreen(); }

bool TGraphicsLink::SetFullscreen(bool on) { return TRenderer::Get() && TRenderer::Get()->SetFullScreen(on); }

void TGraphicsLink::ToggleStatistics() { TRenderFacade::Get()->ToggleStats(); }

bool TGraphicsLink::IsFlipDone() {
    TRenderer* renderer = TRenderer::Get();
    // No renderer counts as done, so a caller waiting for the flip is not held up.
    return !renderer || renderer->GetContext()->IsFlipDone();
}

void TGraphicsLink::HandleOutOfVideoMemory() {
    if (TRenderer* renderer = TRenderer::Get())
        renderer->OutOfVideoMemory();
}

// Only zero turns it off: an interval of 2 has the same effect as 1.
void TGraphicsLink::SetVsync(int interval) {
    if (TRenderer* renderer = TRenderer::Get())
        renderer->SetVSync(interval != 0);
}

void TGraphicsLink::RereadDesktop() {
    if (TRenderer* renderer = TRenderer::Get())
        renderer->ReadDesktopMode();
}

void TGraphicsLink::ResetFrameCount() {
    if (TRenderer* renderer = TRenderer::Get())
        renderer->ResetWorkingCount();
}

void TGraphicsLink::CalibratePixelOffset() {
    TRenderer* renderer = TRenderer::Get();
    if (!renderer || !renderer->IsDeviceReady())
        return;
    renderer->CalibratePixelOffset();
    // Show the cleared display at once.
    TRenderFacade* facade = TRenderFacade::Get();
    // Skipped inside a running draw, so draws do not nest, and EndDraw follows only a BeginDraw
    // that succeeded.
    if (!facade->IsDrawing() && facade->BeginDraw(false))
        facade->EndDraw(true);
}

// Swaps the top clip rectangle for the full area, leaving the stack as deep as before. It expects
// a rectangle to have been pushed already.
void TGraphicsLink::ResetClip(int width, int height) {
    TRenderFacade* facade = TRenderFacade::Get();
    facade->PopClipRect();
    facade->PushClipRect(TRect(0, 0, width, height));
}

// Without a renderer x and y keep the caller's values.
void TGraphicsLink::GetMousePosition(int& x, int& y) {
    if (TRenderer* renderer = TRenderer::Get()) {
        const TPoint p = renderer->GetMousePosition();
        x = p.x;
        y = p.y;
    }
}

// x and y go both ways: the renderer's answer replaces them before the cursor is updated, so the
// caller and the cursor see the same position. The pair -1, -1 marks a refresh without a real
// move.
void TGraphicsLink::MouseMoved(int& x, int& y) {
    if (TRenderer* renderer = TRenderer::Get()) {
        // A real mouse message (not the cursor thread's refresh) also notices a moved window.
        if (x != -1 || y != -1)
            renderer->CheckWindowMoved();
        // The context keeps the position for the cursor thread.
        const TPoint p = renderer->MouseMoved(x, y);
        x = p.x;
        y = p.y;
    }
    if (TMouseCursor* cursor = Cursor(); cursor && mHasCursor)
        cursor->UpdateCursor(x, y, false);
    InvalidateIfAsked();
}

// The renderer is told first, then the cursor is hidden, whether or not mHasCursor is set.
void TGraphicsLink::MouseLeft() {
    if (TRenderer* renderer = TRenderer::Get())
        renderer->MouseLeft();
    if (TMouseCursor* cursor = Cursor())
        cursor->HideCursor();
}

std::shared_ptr<TTexture> TGraphicsLink::LoadSimpleTexture(const char* name) { return TTexture::GetSimple(name); }

void TGraphicsLink::SetCursor(const std::shared_ptr<TTexture>& texture, int hotX, int hotY, bool internal) {
    TRenderer* renderer = TRenderer::Get();
    TMouseCursor* cursor = Cursor();
    // While the device is not ready the earlier cursor and flag stay in place, so the caller has
    // to set the cursor again later.
    if (!cursor || !renderer->IsDeviceReady())
        return;
    cursor->SetMouseTexture(texture, hotX, hotY, internal);
    // Read back from the cursor instead of being assumed from the texture passed in, since a
    // system cursor counts as well.
    mHasCursor = cursor->GetCursorTexture() != nullptr || cursor->HasSystemCursor();
    InvalidateIfAsked();
}

void TGraphicsLink::ShowDrawnCursor(bool shown) {
    TMouseCursor* cursor = Cursor();
    if (!cursor)
        return;
    cursor->SetCursorVisible(shown);
    // Worked out again because changing the visibility may change what the cursor holds.
    mHasCursor = cursor->GetCursorTexture() != nullptr || cursor->HasSystemCursor();
}

// Moves the cursor to its current position and returns its x, or -1 when there is no cursor to
// move.
int TGraphicsLink::RefreshCursor() {
    TMouseCursor* cursor = Cursor();
    if (!cursor || !mHasCursor)
        return -1;
    const TPoint p = cursor->UpdateCursor(-1, -1, false);
    // A negative x is raised to 0, so that it cannot be mistaken for the -1 that means no cursor.
    return p.x < 0 ? 0 : p.x;
}

// The presenter is serviced on every call, whether or not a capture is waiting.
void TGraphicsLink::ServiceDisplay() {
    tw::platform::DisplaySystem::Get().ServicePresenter();
    // No frame is drawn without a redraw request: a capture asks for one, so a still screen is captured.
    if (tw::platform::DisplaySystem::Get().TakeCaptureRequest())
        if (TApplication* application = TApplication::Get())
            if (TWindowManagerLink* windowManager = application->GetWindowManager())
                windowManager->Invalidate();
}
