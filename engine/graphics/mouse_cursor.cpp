// The software cursor with its two save surfaces, the system cursor of a window, and the cursor
// mutex every step runs under. Every early return leaves through the lock's scope guard.
#include "engine/graphics/mouse_cursor.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/task.h"
#include "engine/graphics/display_host.h"
#include "engine/graphics/dx_texture_data.h"
#include "engine/graphics/texture.h"
#include "platform/display/display_device.h"
#include "platform/display/surface.h"
#include <algorithm>
#include <chrono>
#include <vector>

using namespace tw::platform;

namespace {

using CursorLock = std::unique_lock<std::recursive_timed_mutex>;

// The cursor thread draws again no sooner than this after the last draw, which caps it at about 62
// draws a second.
constexpr uint32_t kRefreshIntervalMs = 16;
constexpr auto kThreadLockWait = std::chrono::milliseconds(5);
constexpr int kSystemCursorSide = 32;

Rect ToRect(const TRect& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

class MouseTextureListener;

// The list does not own its entries: the listeners' constructor adds them and their destructor
// takes them out. Being a local static, it exists from the first use on.
std::vector<MouseTextureListener*>& Listeners() {
    static std::vector<MouseTextureListener*> listeners;
    return listeners;
}

// Rebuilds the cursor's surfaces after every device restore. The restore list owns it and may
// delete it at any time (a finished run, the application's end): it leaves the list of listeners
// then, so no later cursor reaches it.
class MouseTextureListener : public TTask {
public:
    explicit MouseTextureListener(TMouseCursor* cursor) : mCursor(cursor) { Listeners().push_back(this); }
    ~MouseTextureListener() override { std::erase(Listeners(), this); }
    // False tells the restore list that this listener is done, which is how one whose cursor is
    // gone gets dropped.
    bool Run() override {
        if (!mCursor)
            return false;
        mCursor->RestoreMouseImage();
        return true;
    }
    TMouseCursor* mCursor;
};

}  // namespace

TMouseCursor::TMouseCursor(TDXContext* context, TDisplayHost* host) : mContext(context), mHost(host) {
    // A capture between frames reads the front surface the cursor thread draws on.
    tw::platform::DisplaySystem::Get().SetFrontGuard(&mMutex);
}

// The host given to the constructor wins; without one the shared display host is asked anew on
// each call.
TDisplayHost& TMouseCursor::Host() { return mHost ? *mHost : GetDisplayHost(); }

TMouseCursor::~TMouseCursor() {
    tw::platform::DisplaySystem& display = tw::platform::DisplaySystem::Get();
    if (display.GetFrontGuard() == &mMutex)
        display.SetFrontGuard(nullptr);
    // The restore list owns the listener: detached, it removes itself on its next run.
    for (MouseTextureListener* listener : Listeners())
        if (listener->mCursor == this)
            listener->mCursor = nullptr;
    if (mHasSystemCursor)
        Host().SetSystemCursor(mContext, nullptr, 0, 0);
}

// True means that the surfaces are gone and the caller must stop drawing. Other failures are
// passed over as if the blit had worked. Once mSurfacesLost is set, UpdateCursor does nothing
// until BeforePresent or RestoreMouseImage has rebuilt the surfaces.
bool TMouseCursor::Lost(DisplayResult result) {
    if (result == DisplayResult::OutOfVideoMemory)
        Host().ReportOutOfVideoMemory();
    if (result != DisplayResult::SurfaceLost)
        return false;
    mSurfacesLost = true;
    mDrawn = false;
    return true;
}

// Tells whether the cursor may be drawn straight onto the visible surface, between frames. The
// whole picture must fit on the desktop: with the screen at 50, zoom 2, the mouse at 100 and a hot
// offset of -4, it starts at 50 + 200 - 4 = 246.
bool TMouseCursor::InsideDesktop(bool realCoordinates) {
    const float zoom = Host().GetZoom();
    const TPoint screen = Host().GetScreenPosition(mContext);
    const TPoint desktop = Host().GetDesktopSize(mContext);
    const int sx = screen.x + int(float(mMouse.x) * zoom) + mHotOffset.x;
    const int sy = screen.y + int(float(mMouse.y) * zoom) + mHotOffset.y;
    if (sx < 0 || sx + mWidth > desktop.x || sy < 0 || sy + mHeight > desktop.y)
        return false;
    // Real coordinates come with a frame of their own, except in full screen.
    if (realCoordinates && (Host().IsWindowed(mContext) || Host().IsHostedPq()))
        return false;
    // Without both saves the background could not be put back, so such a cursor is left to the
    // forced draw of each frame.
    return mSave[0] && mSave[1];
}

// The position (-1, -1) is a marker: the mouse is then read from the system. Unforced it is the
// cursor thread's refresh, forced it is BeforePresent drawing into the coming frame. Other
// coordinates are a mouse move. Unforced draws go to the visible surface, forced ones to the
// drawing surface.
TPoint TMouseCursor::UpdateCursor(int x, int y, bool force) {
    const bool threadRefresh = x == -1 && y == -1;
    // Everything below reads state the main thread writes, so the lock comes first. The cursor
    // thread's refresh never waits more than 5 ms: a slow frame holding the mutex makes it skip.
    CursorLock lock(mMutex, std::defer_lock);
    if (threadRefresh && !force) {
        if (!lock.try_lock_for(kThreadLockWait))
            return TPoint(-1, -1);
    } else {
        lock.lock();
    }
    // Checked under the lock, since Lost sets the flag on whichever thread was blitting.
    if (mSurfacesLost)
        return mMouse;
    // A frame shown since the cursor was drawn took its picture and the saved background along.
    if (mDrawn && Host().GetPresentedFrameCount(mContext) != mDrawnFrame)
        mDrawn = false;
    const bool windowed = Host().IsWindowed(mContext);
    // A switch between full screen and a window changes which cursor shows: the system one in a
    // window, the drawn one in full screen. The main thread's calls (the next frame, a mouse
    // move) follow it; the window system is not called from the cursor thread.
    if (mHasSystemCursor && (!threadRefresh || force) && mSystemCursorMode != (windowed ? 1 : 0))
        ApplyCursor(mCursorShown);
    // In a window the system cursor does the showing, so the position is tracked and nothing is
    // drawn.
    if (mHasSystemCursor && windowed) {
        mMouse = Host().GetSystemMousePosition(mContext);
        return mMouse;
    }
    if (!windowed && !Host().IsActive())
        return mMouse;
    if (!force) {
        // After HideCursor or ResetMouse the position is unknown, and the refresh stays idle until
        // a call with coordinates makes it known again. This keeps the cursor thread from bringing
        // back a cursor that was just hidden.
        if (!mPositionKnown) {
            if (threadRefresh)
                return TPoint(-1, -1);
            mMouse = Host().GetSystemMousePosition(mContext);
            mPositionKnown = true;
        }
        if (!threadRefresh)
            mMouse = TPoint(x, y);
        if (threadRefresh && Host().GetTime() - mLastRefresh < kRefreshIntervalMs)
            return mMouse;
        // A mouse move passes true here, which in a window refuses the direct draw and leaves the
        // cursor to the next frame.
        if (!InsideDesktop(!threadRefresh)) {
            Host().RequestRedraw(mContext);  // the next frame draws the cursor
            return mMouse;
        }
    }

    mMouse = threadRefresh ? Host().GetSystemMousePosition(mContext) : TPoint(x, y);
    if (!mCursorSurface || mWidth == 0)
        return TPoint(x, y);

    std::shared_ptr<Surface> target;
    // While a flip is still pending, the visible surface is not drawn on: an unforced call gives
    // up, and a forced one goes to the drawing surface as usual.
    if (windowed || Host().IsFlipDone(mContext)) {
        if (force) {
            // The drawing surface holds a new frame without the old cursor, so the saved
            // background must not be put back into it.
            mDrawn = false;
            target = Host().GetDrawingSurface(mContext);
        } else {
            target = Host().GetVisibleSurface(mContext);
        }
    } else {
        if (!force)
            return mMouse;
        mDrawn = false;
        target = Host().GetDrawingSurface(mContext);
    }
    if (!target)
        return mMouse;
    // An unmoved cursor that is still on the surface needs no new draw.
    if (mMouse.x == mLastDrawn.x && mMouse.y == mLastDrawn.y && mDrawn && !force && mPositionKnown)
        return mMouse;
    return DrawAt(mMouse, force, target);
}

// Saves the background under the new place, puts the old background back, draws the cursor and
// then mends the new save. The caller holds the lock. The state members are updated at the end,
// because the steps before need the old rectangle and the old save index.
TPoint TMouseCursor::DrawAt(const TPoint& position, bool force, const std::shared_ptr<Surface>& target) {
    const float zoom = Host().GetZoom();
    const TPoint scaled(int(float(position.x) * zoom), int(float(position.y) * zoom));
    const TRect surfaceRect(0, 0, target->Width(), target->Height());
    // Here the mouse itself is off the target, not merely part of the picture: the old cursor is
    // removed and the system's position handed back.
    if (!(scaled.x >= 0 && scaled.y >= 0 && scaled.x < surfaceRect.right && scaled.y < surfaceRect.bottom)) {
        HideCursor();
        mMouse = Host().GetSystemMousePosition(mContext);
        return mMouse;
    }
    TRect bounds = surfaceRect;
    // A forced draw is clipped to the screen's part of the drawing surface. Adding 0.5 rounds to
    // the nearest pixel: an edge at 3 with zoom 1.5 gives 4.5 and becomes 5.
    if (force) {
        const TRect screen = Host().GetScreenRect(mContext);
        bounds =
            IntersectRects(bounds, TRect(int(float(screen.left) * zoom + 0.5f), int(float(screen.top) * zoom + 0.5f),
                                    int(float(screen.right) * zoom + 0.5f), int(float(screen.bottom) * zoom + 0.5f)));
    }
    // The cursor's rectangle on the target, clipped together with its source rectangle.
    const TRect whole(scaled.x + mHotOffset.x, scaled.y + mHotOffset.y, scaled.x + mHotOffset.x + mWidth,
                      scaled.y + mHotOffset.y + mHeight);
    const TRect onTarget = IntersectRects(whole, bounds);
    // The picture can miss the bounds although the mouse is on the target. The old cursor is then
    // taken off, provided it was drawn on this same surface.
    if (onTarget.IsEmpty()) {
        if (mDrawn && mDrawnOn == target)
            PutBackSaved(target);
        mDrawn = false;
        return position;
    }
    // The visible part in the cursor picture's own coordinates. A 32 wide picture from -4 to 28,
    // clipped at 0, covers 0 to 28 on the target and 4 to 32 here.
    const TRect local(onTarget.left - whole.left, onTarget.top - whole.top, onTarget.right - whole.left,
                      onTarget.bottom - whole.top);
    // mSaveIndex names the save that holds the background under the cursor now shown; the other
    // one is free to be overwritten.
    const int fresh = 1 - mSaveIndex;
    const bool haveSaves = mSave[0] && mSave[1];
    const bool putBack = mDrawn && mDrawnOn == target && haveSaves;

    // The save has the cursor picture's size and is filled at the same local rectangle, so one
    // rectangle serves to save, draw and put back. This must come before the cursor is drawn, or
    // the save would contain it.
    if (haveSaves) {
        const Rect dst = ToRect(local), src = ToRect(onTarget);
        if (Lost(mSave[fresh]->Blit(&dst, target.get(), &src, kBlitWait)))
            return position;
    }
    if (putBack)
        PutBackSaved(target);
    // The source key leaves the background visible around the cursor's shape.
    const Rect dst = ToRect(onTarget), src = ToRect(local);
    if (Lost(target->Blit(&dst, mCursorSurface.get(), &src, kBlitWait | kBlitSourceKey)))
        return position;
    if (putBack) {
        // The fresh save was taken with the old cursor still there: mend the overlap from the
        // old save so the saved picture never holds a cursor.
        const TRect overlap = IntersectRects(mDrawnRect, onTarget);
        if (!overlap.IsEmpty()) {
            // The overlap is moved from target coordinates into those of each save. With unclipped
            // pictures, the old one at 100 to 132 and the new one at 110 to 142, the overlap 110
            // to 132 is 0 to 22 in the fresh save and 10 to 32 in the old one.
            const Rect to{overlap.left - onTarget.left + local.left, overlap.top - onTarget.top + local.top,
                          overlap.right - onTarget.left + local.left, overlap.bottom - onTarget.top + local.top};
            const Rect from{
                overlap.left - mDrawnRect.left + mDrawnLocal.left, overlap.top - mDrawnRect.top + mDrawnLocal.top,
                overlap.right - mDrawnRect.left + mDrawnLocal.left, overlap.bottom - mDrawnRect.top + mDrawnLocal.top};
            Lost(mSave[fresh]->Blit(&to, mSave[mSaveIndex].get(), &from, kBlitWait));
            LockedArea area;
            if (Succeeded(mSave[fresh]->Lock(nullptr, &area)))
                mSave[fresh]->Unlock();
        }
    }
    mLastDrawn = position;
    mDrawnRect = onTarget;
    mDrawnLocal = local;
    // A forced draw goes into the frame about to be shown: once shown, it is on the visible surface.
    mDrawnOn = force ? Host().GetVisibleSurface(mContext) : target;
    // One ahead for a forced draw: at a count of 10 it stores 11, so UpdateCursor still takes the
    // cursor as drawn once this frame is shown, and as gone after the next one.
    mDrawnFrame = Host().GetPresentedFrameCount(mContext) + (force ? 1 : 0);
    if (haveSaves) {
        // The two saves change roles: the fresh one now belongs to the cursor on the surface.
        mSaveIndex = fresh;
        mDrawn = true;
    } else {
        mDrawn = false;  // nothing to put back: the next frame draws over it
    }
    mLastRefresh = Host().GetTime();
    return position;
}

// Relies on mDrawnRect, mDrawnLocal and mSaveIndex still describing the cursor being removed, so
// it must run before they change. It leaves mDrawn as it is; the callers decide what counts as
// drawn.
void TMouseCursor::PutBackSaved(const std::shared_ptr<Surface>& target) {
    if (!target || !mSave[mSaveIndex])
        return;
    const Rect dst = ToRect(mDrawnRect), src = ToRect(mDrawnLocal);
    Lost(target->Blit(&dst, mSave[mSaveIndex].get(), &src, kBlitWait));
}

// Takes the cursor off the surface it was drawn on and forgets the position. The mutex is
// recursive, so DrawAt and SetMouseTexture can call this with the lock already held.
void TMouseCursor::HideCursor() {
    CursorLock lock(mMutex);
    if (mDrawn)
        PutBackSaved(mDrawnOn);
    mDrawn = false;
    if (mPositionKnown) {
        mPositionKnown = false;
        mMouse = mLastDrawn = TPoint(-1, -1);
    }
}

// Removes the cursor's picture from the drawing surface, where it arrives when the front is copied
// there. The visible surface is not touched, yet mDrawn is cleared; CopyFrontToBack sets it again
// for that reason.
void TMouseCursor::EraseCursorFromDrawingSurface() {
    CursorLock lock(mMutex);
    if (!mTexture)
        return;
    const std::shared_ptr<Surface> drawing = Host().GetDrawingSurface(mContext);
    if (mDrawn && drawing && mSave[mSaveIndex]) {
        const float zoom = Host().GetZoom();
        const TRect screen = Host().GetScreenRect(mContext);
        const TRect bounds =
            IntersectRects(TRect(0, 0, drawing->Width(), drawing->Height()),
                      TRect(int(float(screen.left) * zoom + 0.5f), int(float(screen.top) * zoom + 0.5f),
                            int(float(screen.right) * zoom + 0.5f), int(float(screen.bottom) * zoom + 0.5f)));
        const TRect area = IntersectRects(mDrawnRect, bounds);
        if (!area.IsEmpty()) {
            const Rect dst = ToRect(area);
            // Clipping may have cut the rectangle, so the source shifts by the same amount: with a
            // drawn rectangle from 100, a local one from 0 and an area from 110, the save is read
            // from 10.
            const Rect src{area.left - mDrawnRect.left + mDrawnLocal.left, area.top - mDrawnRect.top + mDrawnLocal.top,
                           area.right - mDrawnRect.left + mDrawnLocal.left,
                           area.bottom - mDrawnRect.top + mDrawnLocal.top};
            Lost(drawing->Blit(&dst, mSave[mSaveIndex].get(), &src, kBlitWait));
        }
    }
    mDrawn = false;
}

// Forgets the cursor without putting the background back, unlike HideCursor. A picture still on a
// surface stays there until something draws over it.
void TMouseCursor::ResetMouse() {
    CursorLock lock(mMutex);
    mMouse = mLastDrawn = TPoint(-1, -1);
    mPositionKnown = false;
    mDrawn = false;
    mSaveIndex = 0;
    mDrawToDrawingSurface = false;
}

void TMouseCursor::WindowMoved() {
    CursorLock lock(mMutex);
    // The saved background belongs to the old place, so it must not be put back after the move.
    mDrawn = false;
    mMouse = Host().GetSystemMousePosition(mContext);
}

TPoint TMouseCursor::GetMousePosition() {
    CursorLock lock(mMutex);
    mMouse = Host().GetSystemMousePosition(mContext);
    return mMouse;
}

// Remembers the mode the choice was made for, 1 for a window and 0 for full screen. UpdateCursor
// compares it with the current mode and calls this again after a switch.
bool TMouseCursor::ApplyCursor(bool shown) {
    const bool windowed = Host().IsWindowed(mContext);
    mCursorShown = shown;
    mSystemCursorMode = windowed ? 1 : 0;
    Host().ShowSystemCursor(mContext, shown && mHasSystemCursor && windowed);
    return true;
}

void TMouseCursor::SetCursorVisible(bool shown) {
    ApplyCursor(shown);
    // The system cursor has been switched by ApplyCursor already, so the drawn one keeps its
    // texture.
    if (mHasSystemCursor && Host().IsWindowed(mContext))
        return;
    if (shown) {
        if (mHiddenTexture)
            SetMouseTexture(mHiddenTexture, -mHotOffset.x, -mHotOffset.y, false);
    } else if (mTexture) {
        // The drawn cursor is hidden by taking its texture away, and this copy brings it back.
        // mHotOffset survives because SetMouseTexture leaves it alone for a null texture; negated,
        // it is the hot spot again.
        mHiddenTexture = mTexture;
        SetMouseTexture(nullptr, -mHotOffset.x, -mHotOffset.y, false);
    }
}

bool TMouseCursor::CopyFrontToBack() {
    CursorLock lock(mMutex);
    if (!Host().CopyFrontToBack(mContext))
        return false;
    if (mDrawn && !Host().IsWindowed(mContext)) {
        EraseCursorFromDrawingSurface();
        // Only the copy in the drawing surface was erased and the visible one still shows the
        // cursor, so it counts as drawn again, unless the erasing blit found the surfaces lost.
        mDrawn = !mSurfacesLost;
    }
    return true;
}

bool TMouseCursor::SetSystemCursorFrom(const std::shared_ptr<TTexture>& texture, int hotX, int hotY) {
    mSystemTexture = texture;
    mSystemHotSpot = TPoint(hotX, hotY);
    // A null texture, or one whose data is of another kind, removes the system cursor and gives
    // false.
    auto* data = texture ? dynamic_cast<TDxTextureData*>(texture->GetData()) : nullptr;
    if (!data) {
        Host().SetSystemCursor(mContext, nullptr, 0, 0);
        mHasSystemCursor = false;
        return false;
    }
    // Pictures above 32 x 32 show their top-left corner.
    std::vector<uint8_t> bgra(size_t(kSystemCursorSide) * kSystemCursorSide * 4, 0);
    if (!data->CopyToBuffer(kSystemCursorSide, kSystemCursorSide, bgra.data())) {
        mHasSystemCursor = false;
        return false;
    }
    std::vector<uint32_t> argb(size_t(kSystemCursorSide) * kSystemCursorSide);
    // The bytes come in the order blue, green, red, alpha: 10, 20, 30, FF in hexadecimal become
    // 0xFF302010.
    for (size_t i = 0; i < argb.size(); ++i)
        argb[i] = uint32_t(bgra[i * 4]) | uint32_t(bgra[i * 4 + 1]) << 8 | uint32_t(bgra[i * 4 + 2]) << 16 |
                  uint32_t(bgra[i * 4 + 3]) << 24;
    mHasSystemCursor = Host().SetSystemCursor(mContext, argb.data(), hotX, hotY);
    // A new picture is also made visible, even if the cursor had been switched off before.
    if (mHasSystemCursor)
        ApplyCursor(true);
    return mHasSystemCursor;
}

bool TMouseCursor::CreateSaveSurface(const std::shared_ptr<DisplayDevice>& device, std::shared_ptr<Surface>* out,
                                     DisplayResult* result) {
    // Same size and format as the cursor surface, so a rectangle of the picture has the same place
    // in the save and nothing is scaled or converted.
    SurfaceDesc desc;
    desc.kind = SurfaceKind::Offscreen;
    desc.width = mCursorSurface->Width();
    desc.height = mCursorSurface->Height();
    desc.format = mCursorSurface->Format();
    desc.memory = MemoryKind::Video;
    *result = device->CreateSurface(desc, out);
    return Succeeded(*result);
}

bool TMouseCursor::MakeCursorSurfaces(const std::shared_ptr<TTexture>& texture) {
    // The size stays 0 until everything has succeeded, and UpdateCursor draws nothing at width 0.
    // A failure on the way thus leaves no half-made cursor in use. A null texture ends here with
    // true: the surfaces are simply released.
    mWidth = mHeight = 0;
    mCursorSurface.reset();
    mSave[0].reset();
    mSave[1].reset();
    mDrawn = false;
    if (!texture)
        return true;
    auto* data = dynamic_cast<TDxTextureData*>(texture->GetData());
    const std::shared_ptr<Surface> source = data ? data->GetSurface() : nullptr;
    const std::shared_ptr<DisplayDevice> device = Host().GetDisplayDevice(mContext);
    const std::shared_ptr<Surface> drawing = Host().GetDrawingSurface(mContext);
    if (!source || !device || !drawing) {
        LogPrintf("Cursor surface missing!");
        return false;
    }
    // The cursor is kept in the display's own format, which has no alpha: the colour key then
    // compares colour bits alone, and the cursor's transparent magenta is skipped whatever its
    // alpha says.
    const int width = std::min(texture->GetWidth(), source->Width());
    // The smaller of the two sizes keeps the blit inside the source surface: a height of 32 on a
    // surface 64 high gives 32.
    const int height = std::min(texture->GetHeight(), source->Height());
    if (width <= 0 || height <= 0) {
        LogPrintf("Cursor surface missing!");
        return false;
    }
    SurfaceDesc desc;
    desc.kind = SurfaceKind::Offscreen;
    desc.width = width;
    desc.height = height;
    desc.format = drawing->Format();
    desc.memory = MemoryKind::Video;
    DisplayResult r = device->CreateSurface(desc, &mCursorSurface);
    // Evicting the managed textures may free enough video memory, so the creation is tried a
    // second time, but not a third.
    if (r == DisplayResult::OutOfVideoMemory) {
        Host().EvictManagedTextures();
        r = device->CreateSurface(desc, &mCursorSurface);
    }
    if (Failed(r)) {
        mCursorSurface.reset();
        return false;
    }
    const Rect area{0, 0, width, height};
    if (Failed(mCursorSurface->Blit(&area, source.get(), &area, kBlitWait))) {
        mCursorSurface.reset();
        return false;
    }
    // The saves come as a pair or not at all. Once memory ran out for them, mNoSaveSurfaces keeps
    // later rebuilds from trying again, and the cursor is then drawn into each frame before it is
    // shown.
    if (!mNoSaveSurfaces) {
        for (std::shared_ptr<Surface>& save : mSave) {
            if (CreateSaveSurface(device, &save, &r))
                continue;
            if (r == DisplayResult::OutOfVideoMemory) {
                Host().EvictManagedTextures();
                if (CreateSaveSurface(device, &save, &r))
                    continue;
            }
            mSave[0].reset();
            mSave[1].reset();
            // Lack of memory costs just the saves; another error gives up the cursor surface as
            // well.
            if (r != DisplayResult::OutOfVideoMemory) {
                mCursorSurface.reset();
                return false;
            }
            mNoSaveSurfaces = true;
            break;
        }
    }
    const PixelFormatInfo& info = mCursorSurface->FormatInfo();
    // All red and blue bits set and no green is magenta in whatever format the display has: with
    // 5-6-5 bits it is 0xF800 | 0x001F = 0xF81F.
    mColourKey = info.redMask | info.blueMask;
    mCursorSurface->SetSourceColorKey(mColourKey);
    mWidth = width;
    mHeight = height;
    return true;
}

bool TMouseCursor::SetMouseTexture(const std::shared_ptr<TTexture>& texture, int hotX, int hotY, bool hardware) {
    if (!Host().GetDisplayDevice(mContext))
        return false;
    CursorLock lock(mMutex);
    // The old cursor must leave the surface while its save still exists, because
    // MakeCursorSurfaces releases both saves.
    HideCursor();
    // A hardware cursor changes the system cursor alone; the drawn cursor's texture and surfaces
    // stay as they were.
    if (hardware)
        return SetSystemCursorFrom(texture, hotX, hotY);
    const bool hadTexture = mTexture != nullptr;
    mTexture = texture;
    if (!CopyFrontToBack())
        return false;
    mWidth = mHeight = 0;
    if (texture) {
        // One listener serves the cursor for its whole life, so later textures add no second one.
        // With no application yet, the next texture tries again.
        if (!mListenerAdded) {
            if (TApplication* application = TApplication::Get()) {
                application->AddRestoreTask(new MouseTextureListener(this));
                mListenerAdded = true;
            }
        }
        if (!MakeCursorSurfaces(texture))
            return false;
        // Stored negated, so that adding it to the mouse position gives the picture's top-left
        // corner: a hot spot of 5 puts the corner 5 pixels to the left.
        mHotOffset = TPoint(-hotX, -hotY);
        // In a window the system cursor shows the same picture at the mouse's own rate.
        SetSystemCursorFrom(texture, hotX, hotY);
        // A replaced cursor is drawn at once at the mouse's place. A first one waits for the next
        // mouse move or frame.
        if (hadTexture) {
            ResetMouse();
            const TPoint p = Host().GetSystemMousePosition(mContext);
            UpdateCursor(p.x, p.y, false);
        }
    } else {
        MakeCursorSurfaces(nullptr);
        SetSystemCursorFrom(nullptr, 0, 0);
    }
    return true;
}

void TMouseCursor::RestoreMouseImage() {
    // Tested before the lock, since the recursive mutex would let a nested call on the same thread
    // through.
    if (mRestoring) {
        LogPrintf("Second concurrent call to RestoreMouseImage");
        return;
    }
    CursorLock lock(mMutex);
    mRestoring = true;
    if (mCursorSurface || mSurfacesLost) {
        // During a movie nothing is rebuilt, and a set mSurfacesLost stays set, so a later call
        // still has its work to do.
        if (Host().IsMoviePlaying()) {
            mDrawn = false;
        } else if (mTexture && !(mHasSystemCursor && Host().IsWindowed(mContext))) {
            // The stored texture and hot spot go through the whole setup again. The loss is
            // cleared only on success, which leaves the drawing off after a failure.
            if (SetMouseTexture(mTexture, -mHotOffset.x, -mHotOffset.y, false))
                mSurfacesLost = false;
        }
    }
    mRestoring = false;
}

void TMouseCursor::BeforePresent() {
    CursorLock lock(mMutex);
    if (mSurfacesLost && mTexture) {
        // Rebuilt without copying the front: the frame about to be shown is in the back buffer.
        mDrawn = false;
        if (MakeCursorSurfaces(mTexture))
            mSurfacesLost = false;
    }
    // Forced with the marker position, this reads the mouse from the system and draws it into the
    // frame about to be shown. The recursive lock allows the nested call.
    UpdateCursor(-1, -1, true);
}

void TMouseCursor::AfterPresent() {
    CursorLock lock(mMutex);
    if (!Host().IsWindowed(mContext)) {
        mDrawToDrawingSurface = false;
        return;
    }
    // In a window the drawing surface still holds the cursor that BeforePresent drew, and it would
    // stay in the picture the next frame starts from. mDrawn is kept, as the visible surface goes
    // on showing the cursor.
    if (mDrawn)
        PutBackSaved(Host().GetDrawingSurface(mContext));
}

std::shared_ptr<TTexture> TMouseCursor::GetCursorTexture() const {
    // A texture of zero width counts as no cursor.
    if (!mTexture || mTexture->GetWidth() == 0)
        return nullptr;
    return mTexture;
}
