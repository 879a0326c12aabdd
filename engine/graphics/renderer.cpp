// The renderer's life cycle, device loss and restore, and out-of-video-memory handling.
#include "engine/graphics/renderer.h"
#include "engine/core/log.h"
#include "engine/graphics/display_host.h"
#include "engine/graphics/display_settings.h"
#include "engine/graphics/dx_context.h"
#include "engine/graphics/dx_texture_data.h"
#include "engine/graphics/texture.h"
#include "platform/display/texture_library.h"

using namespace tw::platform;

namespace {

// Keeps one device state alive across mode changes and losses. Failures set mLost, IsDeviceReady()
// reports it, and Restore() gets the device back, first by restoring the existing surfaces and
// otherwise by having SetDisplay() build everything again. A shortage of video memory takes the
// second way, because the mode itself has to change. The state lives in TPlatformData, which
// SetDisplay() refills after each successful creation, so pointers taken from the accessors do not
// outlive a mode change.
TRenderer* gRenderer = nullptr;

constexpr uint32_t kBrokenThrottleMs = 250;

}  // namespace

// Passes only a real shortage on to the host. Other failures return false and stay with the
// caller, as in Restore(), which reports and then rebuilds the display either way.
bool ReportOutOfVideoMemory(DisplayResult result) {
    if (result != DisplayResult::OutOfVideoMemory)
        return false;
    GetDisplayHost().ReportOutOfVideoMemory();
    return true;
}

// The saved setting is not read in the hosted case, so mLowVideoMemory then starts false.
TPlatformData::TPlatformData() : mContext(std::make_unique<TDXContext>()) {
    if (!GetDisplayHost().IsHostedPq() && ReadLowMemoryVideoSetting(&mLowVideoMemory) && mLowVideoMemory)
        LogPrintf("Low memory video card setting enabled!");
}

// The release order matters: textures and surfaces go before the display device, and the context
// goes last because it owns the device that mDevice points to.
TPlatformData::~TPlatformData() {
    mTargetTexture.reset();
    mViewportStack.clear();
    mDevice = nullptr;
    mDrawingSurface.reset();
    mRenderTarget.reset();
    mInitialRenderTarget.reset();
    mDirectDraw.reset();
    mContext.reset();
}

// The caller owns the returned object and must delete it.
TRenderer* TRenderer::Create() { return new TRenderer(); }

// Null until a renderer has been constructed and again after it is destroyed.
TRenderer* TRenderer::Get() { return gRenderer; }

TRenderer::TRenderer() {
    TextureLibraryInitialize();
    mData = std::make_unique<TPlatformData>();
    gRenderer = this;
}

TRenderer::~TRenderer() {
    // The device state is released while the texture library is still up; the library is shut down
    // last.
    mData.reset();
    // If a newer renderer has replaced this one, its pointer is kept.
    if (gRenderer == this)
        gRenderer = nullptr;
    TextureLibraryShutdown();
}

// ---- device loss ----

void TRenderer::SetBroken() {
    mData->mLost = true;
    mData->mLostTime = GetDisplayHost().GetTime();
}

// Within 250 ms of the last recorded loss the call changes nothing, not even mLost. After a loss
// at 1000, a call at 1200 is ignored and one at 1251 counts. The unsigned subtraction stays right
// when the clock wraps.
void TRenderer::SetBrokenThrottled() {
    const uint32_t now = GetDisplayHost().GetTime();
    if (now - mData->mLostTime > kBrokenThrottleMs) {
        mData->mLost = true;
        mData->mLostTime = now;
    }
}

// Not a plain query: when the display device, drawing surface or render device is missing, it also
// marks the device lost and records the time.
bool TRenderer::IsDeviceReady() {
    if (mData->mLost)
        return false;
    if (mData->mDirectDraw && mData->mDrawingSurface && mData->mDevice)
        return true;
    SetBroken();
    return false;
}

void TRenderer::ResetWorkingCount() { mData->mWorkingCount = 0; }

bool TRenderer::IsLowVideoMemory() const { return mData->mLowVideoMemory; }

void TRenderer::Restore() {
    TPlatformData& d = *mData;
    TDisplayHost& host = GetDisplayHost();
    // A call made from inside a running restore must not start a second one, so it marks the
    // device lost, waits briefly and leaves.
    if (d.mInRestore) {
        SetBroken();
        host.Sleep(50);
        return;
    }
    d.mInRestore = true;
    // Clears the flag on each of the many return paths below; a flag left set would block later
    // restores.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{d.mInRestore};

    // A full screen game in the background leaves the device alone, and this check comes before
    // any assets are released.
    if (d.mFullScreen && !host.IsActive()) {
        host.Sleep(50);
        return;
    }
    host.ReleaseAllAssets();
    // After a video memory shortage the surfaces may still be fine, but the mode has to change, so
    // restoring them would not help.
    if (!d.mDirectDraw || d.mReconfigureNotice) {
        LogPrintf("TPlatformData::Restore: mDirectDraw NULL. Calling SetDisplay()");
        SetDisplay(d.mWidth, d.mHeight, d.mFullScreen, true, true, false);
        return;
    }

    DisplayResult r = d.mDirectDraw->TestCooperativeLevel();
    bool resetMode = false;
    // Waits for the device to become available, 100 ms per pass, and gives up on the fifth pass
    // (tries is 4). A wrong mode leaves the loop at once, since waiting cannot cure it.
    for (int tries = 0; Failed(r); ++tries) {
        if (r == DisplayResult::WrongMode) {
            resetMode = true;
            break;
        }
        if (!host.IsShown())
            return;
        host.Sleep(100);
        if (r == DisplayResult::ExclusiveModeAlreadySet)
            return;
        if (r == DisplayResult::NoExclusiveMode)
            r = d.mDirectDraw->SetCooperativeLevel(CooperativeLevel::ExclusiveFullScreen);
        if (tries > 3)
            return;
        // Getting exclusive mode back leads to a full rebuild, not to a surface restore.
        if (Succeeded(r)) {
            LogPrintf("Restore: Test Cooperative level failed. Calling SetDisplay");
            SetDisplay(d.mWidth, d.mHeight, d.mFullScreen, true, false, false);
            return;
        }
    }

    if (!resetMode) {
        // A count below 3 means the device was lost again soon after the last reset, so restoring
        // surfaces is not trusted and the display is rebuilt.
        if (d.mWorkingCount < 3) {
            if (host.IsShown()) {
                LogPrintf("TPlatformData::Restore: Working count too small (%d). Calling SetDisplay()",
                          static_cast<int>(d.mWorkingCount));
                SetDisplay(d.mWidth, d.mHeight, d.mFullScreen, true, false, false);
            } else {
                SetBroken();
            }
            return;
        }
        d.mWorkingCount = 0;
        // Must be cleared before RestoreAssets(), which gives up while IsDeviceReady() sees mLost.
        d.mLost = false;
        r = d.mDirectDraw->RestoreAllSurfaces();
        if (Succeeded(r)) {
            RestoreAssets();
            host.InvalidateWindows();
            return;
        }
        ReportOutOfVideoMemory(r);
        if (r == DisplayResult::WrongMode)
            LogPrintf("Restore: RestoreAllSurfaces resulted in DDERR_WRONGMODE. Calling SetDisplay.");
        else
            LogPrintf("RestoreAllSurfaces failed!");
    }
    SetDisplay(d.mWidth, d.mHeight, d.mFullScreen, true, false, false);
}

void TRenderer::RestoreAssets() {
    TDisplayHost& host = GetDisplayHost();
    if (!IsDeviceReady()) {
        LogPrintf("RestoreAssets: DX broken");
        return;
    }
    host.RestoreAllAssets();
    host.RunRestoreTasks();
    host.InvalidateWindows();
}

// Acts once: with the low memory setting already on, or no drawing surface, it returns. It does
// not switch modes itself; mReconfigureNotice sends the next Restore() to SetDisplay(), which then
// uses 16 bits and full screen.
void TRenderer::OutOfVideoMemory() {
    TPlatformData& d = *mData;
    if (d.mLowVideoMemory || !d.mDrawingSurface)
        return;
    LogPrintf("OutOfVideoMemory triggered!");
    d.mLowVideoMemory = true;
    SetBroken();
    d.mReconfigureNotice = true;
    WriteLowMemoryVideoSetting();
}

std::unique_ptr<TTextureData> TRenderer::CreateTextureData() { return std::make_unique<TDxTextureData>(); }

// ---- display information ----

bool TRenderer::IsFullScreen() const { return mData->mFullScreen; }

void TRenderer::GetDisplayInfo(int* width, int* height, bool* fullScreen) const {
    *width = mData->mWidth;
    *height = mData->mHeight;
    *fullScreen = mData->mFullScreen;
}

TRect TRenderer::GetDisplayRect() { return mData->mContext->GetDisplayOrigin(); }

void TRenderer::ReadDesktopMode() { mData->mContext->ReadDesktopMode(); }

bool TRenderer::CheckWindowMoved() { return mData->mContext->CheckWindowMoved(); }

void TRenderer::SetVSync(bool on) { mData->mContext->SetVSync(on); }

bool TRenderer::CanRunInAWindow() const {
    const TPlatformData& d = *mData;
    const TDXContext& context = *d.mContext;
    // The size must be strictly smaller than the desktop: 800x600 on an 800x600 desktop is
    // refused. A colour count other than -1 marks a palettised desktop.
    return context.GetDesktopColourCount() == -1 && d.mWidth < context.GetDesktopWidth() &&
           d.mHeight < context.GetDesktopHeight() && !context.WindowDoesNotFit() && !d.mLowVideoMemory;
}

bool TRenderer::SetFullScreen(bool fullScreen) {
    TPlatformData& d = *mData;
    if (!fullScreen && !CanRunInAWindow())
        return false;
    SetDisplay(d.mWidth, d.mHeight, fullScreen, false, false, false);
    // A window that cannot go full screen leaves the display windowed.
    return d.mFullScreen == fullScreen;
}

// ---- mouse ----

TPoint TRenderer::MouseMoved(int x, int y) {
    const float zoom = GetDisplayHost().IsEmbedded() ? GetDisplayHost().GetZoom() : 1.0f;
    // A zoom of 2 turns x = 301 into 150, as the cast drops the fraction. A zoom of zero or less
    // is ignored, which avoids the division.
    if (zoom > 0 && zoom != 1.0f) {
        x = static_cast<int>(x / zoom);
        y = static_cast<int>(y / zoom);
    }
    mData->mContext->MouseMoved(x, y);
    return TPoint(x, y);
}

void TRenderer::MouseLeft() { mData->mContext->MouseLeft(); }

TPoint TRenderer::GetMousePosition() const {
    TPoint p;
    mData->mContext->GetMousePosition(&p.x, &p.y);
    return p;
}

// ---- accessors ----

TDXContext* TRenderer::GetContext() const { return mData->mContext.get(); }

RenderDevice* TRenderer::GetDevice() const { return mData->mDevice; }

const std::shared_ptr<DisplayDevice>& TRenderer::GetDisplayDevice() const { return mData->mDirectDraw; }

const std::shared_ptr<Surface>& TRenderer::GetDrawingSurface() const { return mData->mDrawingSurface; }

const std::shared_ptr<Surface>& TRenderer::GetInitialRenderTarget() const { return mData->mInitialRenderTarget; }


bool TRenderer::RequiresSquareTextures() const { return mData->mSquareTexturesOnly; }

float TRenderer::GetPixelOffset() const { return mData->mPixelOffset; }
