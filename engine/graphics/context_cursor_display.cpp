/*
 * Answers the cursor's questions by passing them on: surfaces, mouse position and flips come from
 * the context, while shell state, zoom, time and movies come from the display host. The window
 * system's pointer is handled by the SystemCursor held here. Answers are fetched anew on each
 * call, so they follow a change of device or host. The context is used without a null check and
 * must outlive this object.
 */
#include "engine/graphics/context_cursor_display.h"
#include "engine/graphics/display_host.h"
#include "engine/graphics/dx_context.h"
#include "platform/display/display_device.h"

using namespace tw::platform;

std::shared_ptr<DisplayDevice> TContextCursorDisplay::GetDevice() { return mContext->GetDisplayDevice(); }

std::shared_ptr<Surface> TContextCursorDisplay::GetVisibleSurface() { return mContext->GetVisibleSurface(); }

std::shared_ptr<Surface> TContextCursorDisplay::GetDrawingSurface() { return mContext->GetDrawingSurface(); }

// A context without a device counts as windowed, so its own IsWindowed is asked only when a device
// exists.
bool TContextCursorDisplay::IsWindowed() { return !mContext->GetDisplayDevice() || mContext->IsWindowed(); }

bool TContextCursorDisplay::IsFlipDone() { return mContext->IsFlipDone(); }

bool TContextCursorDisplay::IsShellActive() { return GetDisplayHost().IsActive(); }

bool TContextCursorDisplay::IsHostedPq() { return GetDisplayHost().IsHostedPq(); }

float TContextCursorDisplay::GetZoom() { return GetDisplayHost().GetZoom(); }

// In full screen the display is the desktop; in a window only the thread's refresh draws.
TPoint TContextCursorDisplay::GetScreenPosition() { return TPoint(0, 0); }

// The visible surface gives the size, and (0, 0) stands for no surface. Holding the shared pointer
// keeps the surface alive across both reads.
TPoint TContextCursorDisplay::GetDesktopSize() {
    const std::shared_ptr<Surface> visible = GetVisibleSurface();
    return visible ? TPoint(visible->Width(), visible->Height()) : TPoint(0, 0);
}

TPoint TContextCursorDisplay::GetSystemMousePosition() {
    TPoint p;
    mContext->GetMousePosition(&p.x, &p.y);
    return p;
}

// Surface pixels are divided by the zoom and cut to whole numbers: 1600 by 1200 at zoom 2 gives
// 800 by 600. A zoom of zero or less counts as 1, which keeps the division valid.
TRect TContextCursorDisplay::GetScreenRect() {
    const std::shared_ptr<Surface> drawing = GetDrawingSurface();
    const float zoom = GetZoom() > 0 ? GetZoom() : 1.0f;
    return drawing ? TRect(0, 0, int(float(drawing->Width()) / zoom), int(float(drawing->Height()) / zoom))
                   : TRect(0, 0, 0, 0);
}

// The window tree belongs to the main thread: the request waits for its next mouse call.
void TContextCursorDisplay::InvalidateWindows() { mContext->RequestInvalidate(); }

uint32_t TContextCursorDisplay::GetTime() { return GetDisplayHost().GetTime(); }

bool TContextCursorDisplay::CopyFrontToBack() { return mContext->BlitFrontToBack(); }

void TContextCursorDisplay::ReportOutOfVideoMemory() { GetDisplayHost().ReportOutOfVideoMemory(); }

bool TContextCursorDisplay::IsMoviePlaying() { return GetDisplayHost().IsMoviePlaying(); }

bool TContextCursorDisplay::SetSystemCursor(const uint32_t* argb, int hotX, int hotY) {
    return mSystemCursor.SetPicture(argb, hotX, hotY);
}

void TContextCursorDisplay::ShowSystemCursor(bool shown) { mSystemCursor.Show(shown); }

// Without a device the count is 0, so a caller that compares counts can see it drop when the
// device goes away.
int TContextCursorDisplay::GetPresentedFrameCount() {
    const std::shared_ptr<DisplayDevice> device = GetDevice();
    return device ? device->PresentedFrameCount() : 0;
}
