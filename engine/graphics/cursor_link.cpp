// The link that routes the shell's cursor calls to the display context's cursor.
#include "engine/graphics/cursor_link.h"
#include "engine/graphics/display_host.h"
#include "engine/graphics/dx_context.h"
#include "engine/graphics/mouse_cursor.h"
#include "engine/graphics/renderer.h"

std::unique_ptr<TRendererLink> MakeCursorGraphicsLink() { return std::make_unique<TCursorGraphicsLink>(); }

TCursorGraphicsLink::TCursorGraphicsLink() = default;

TCursorGraphicsLink::~TCursorGraphicsLink() = default;

// The cursor is looked up on each call instead of being stored, so no pointer is left behind when
// the renderer or its context goes. Callers must handle null.
TMouseCursor* TCursorGraphicsLink::Cursor() {
    TRenderer* renderer = TRenderer::Get();
    TDXContext* context = renderer ? renderer->GetContext() : nullptr;
    return context ? &context->GetCursor() : nullptr;
}

// This is the receiving end of the context's RequestInvalidate. Taking the request here lets the
// window tree be touched from the mouse call, not from the cursor thread.
void TCursorGraphicsLink::InvalidateIfAsked() {
    TRenderer* renderer = TRenderer::Get();
    TDXContext* context = renderer ? renderer->GetContext() : nullptr;
    if (context && context->TakeInvalidateRequest())
        GetDisplayHost().InvalidateWindows();
}

void TCursorGraphicsLink::GetMousePosition(int& x, int& y) { TGraphicsLink::GetMousePosition(x, y); }

void TCursorGraphicsLink::MouseMoved(int& x, int& y) {
    TGraphicsLink::MouseMoved(x, y);  // the context keeps the position for the cursor thread
    // The cursor is updated only once it has something to show. The request check comes after it,
    // so an invalidation asked for by this update is served in the same call.
    if (TMouseCursor* cursor = Cursor(); cursor && mHasCursor)
        cursor->UpdateCursor(x, y, false);
    InvalidateIfAsked();
}

void TCursorGraphicsLink::MouseLeft() {
    TGraphicsLink::MouseLeft();
    if (TMouseCursor* cursor = Cursor())
        cursor->HideCursor();
}

void TCursorGraphicsLink::ResetMouseState() {
    TGraphicsLink::ResetMouseState();
    if (TMouseCursor* cursor = Cursor())
        cursor->ResetMouse();
}

void TCursorGraphicsLink::SetCursor(const std::shared_ptr<TTexture>& texture, int hotX, int hotY, bool internal) {
    TRenderer* renderer = TRenderer::Get();
    TMouseCursor* cursor = Cursor();
    // A cursor is found only through a renderer, so the renderer is not null once the first test
    // passes.
    if (!cursor || !renderer->IsDeviceReady())
        return;
    cursor->SetMouseTexture(texture, hotX, hotY, internal);
    // The flag is read back from the cursor after the change, so it reflects what the cursor holds
    // and not what was asked for. It is atomic because RefreshCursor reads it on the cursor
    // thread.
    mHasCursor = cursor->GetCursorTexture() != nullptr || cursor->HasSystemCursor();
    InvalidateIfAsked();
}

void TCursorGraphicsLink::ShowDrawnCursor(bool shown) {
    TMouseCursor* cursor = Cursor();
    if (!cursor)
        return;
    cursor->SetCursorVisible(shown);
    mHasCursor = cursor->GetCursorTexture() != nullptr || cursor->HasSystemCursor();
}

// Returns -1 when there is no cursor to refresh. A negative x from the update is raised to 0, so
// -5 can't be mistaken for that answer.
int TCursorGraphicsLink::RefreshCursor() {
    TMouseCursor* cursor = Cursor();
    if (!cursor || !mHasCursor)
        return -1;
    const TPoint p = cursor->UpdateCursor(-1, -1, false);
    return p.x < 0 ? 0 : p.x;
}
