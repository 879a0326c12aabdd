// The display context: display creation for a mode, device choice, release and presentation.
#include "engine/graphics/dx_context.h"
#include "engine/core/log.h"
#include "engine/graphics/display_host.h"
#include "engine/graphics/vertical_blank.h"
#include <cmath>

using namespace tw::platform;

namespace {

// Builds the display for a mode, picks a renderer for it, shows frames and takes everything down
// again. CDisplay holds the device and its visible and drawing surfaces; TDXContext puts the depth
// buffer, render device and cursor on top of them. Create first releases whatever exists, then
// works upwards: display, renderer choice, depth buffer, render device. Each frame then goes
// through Present, which flips in full screen and blits in a window. The surfaces are shared with
// the cursor thread, so code that replaces or presents them holds the cursor mutex.
constexpr uint64_t kLowVideoMemory = 0x1000000;  // below this a 32-bit full screen drops to 16 bits
// Present sleeps 1 ms after each busy try, so a surface that stays busy is given up after roughly
// a second or more.
constexpr int kPresentRetries = 1000;

// Takes any result, so callers can pass every failure through it; only OutOfVideoMemory reaches
// the host and gives true.
bool ReportIfOutOfVideoMemory(DisplayResult r) {
    if (r != DisplayResult::OutOfVideoMemory)
        return false;
    GetDisplayHost().ReportOutOfVideoMemory();
    return true;
}

// Rounds to the nearest pixel, halves away from zero: 333 at zoom 1.5 is 499.5 and gives 500.
int ZoomScaled(int value, float zoom) { return static_cast<int>(std::lround(value * zoom)); }

}  // namespace

// ---- CDisplay ----

CDisplay::~CDisplay() { Cleanup(); }

// Works on an empty display too. The surfaces go before the device that made them, and the device
// returns to the normal cooperative level while there is still a pointer to ask it through.
void CDisplay::Cleanup() {
    mDrawing.reset();
    mVisible.reset();
    if (mDevice)
        mDevice->SetCooperativeLevel(CooperativeLevel::Normal);
    mDevice.reset();
}

// Tries adapters upwards from the one in the high bits of flags: 0x20004 starts at adapter 2 with
// kContextAntialias set. Adapters below the starting one are not tried.
DisplayResult CDisplay::CreateFullScreen(int width, int height, int depth, int flags) {
    for (int adapter = flags >> 16;; ++adapter) {
        // Drops what the previous adapter left half made. It comes before the end-of-list test, so
        // exclusive mode is given up before the message box appears.
        Cleanup();
        // Adapter 0 is tried whatever the count says. With two adapters and a start at 0, the loop
        // tries 0 and 1 and stops at 2.
        if (adapter > 0 && adapter >= DisplaySystem::Get().AdapterCount()) {
            LogPrintf("Failed to create a DirectDraw device after trying all GUIDs");
            // The box appears only if no display was ever created; a later failed mode change just
            // returns Failed to the caller.
            if (!mCreatedOnce)
                GetDisplayHost().ShowMessageBox(
                    "Sorry, but this product isn't compatible with your display. Try "
                    "using a different display, if you have the option.",
                    "Error", kBoxIconError, false);
            return DisplayResult::Failed;
        }
        const DisplayResult r = TryFullScreen(adapter, width, height, depth, flags);
        if (Succeeded(r))
            return r;
        ReportIfOutOfVideoMemory(r);
    }
}

// Makes one attempt on one adapter. A failure may leave the device or a surface set;
// CreateFullScreen clears them at the top of its next round.
DisplayResult CDisplay::TryFullScreen(int adapter, int width, int height, int depth, int flags) {
    DisplayResult r = DisplaySystem::Get().CreateDevice(adapter, &mDevice);
    if (Failed(r))
        return r;
    r = mDevice->SetCooperativeLevel(CooperativeLevel::ExclusiveFullScreen);
    if (Failed(r))
        return r;
    if (mDevice->GetFreeVideoMemory() < kLowVideoMemory && depth > 16)
        depth = 16;

    // An exact depth match wins at once. Otherwise 16 bits is preferred, then the first mode of
    // the right size: asked for 32 with modes of 24 and 16 bits, chosen goes from 24 to 16.
    int chosen = 0;
    for (const DisplayMode& mode : mDevice->EnumDisplayModes()) {
        if (mode.width != width || mode.height != height || mode.bitsPerPixel <= 14)
            continue;
        if (mode.bitsPerPixel == depth) {
            chosen = depth;
            break;
        }
        if (chosen == 0 || (mode.bitsPerPixel == 16 && chosen != 16))
            chosen = mode.bitsPerPixel;
    }
    // No listed mode fits, so the requested depth is put to the device, and SetDisplayMode
    // decides.
    if (chosen == 0)
        chosen = depth;
    r = mDevice->SetDisplayMode(width, height, chosen);
    if (Failed(r)) {
        LogPrintf("Failed to create screen at %d bpp.", depth);
        return r;
    }
    LogPrintf("Created screen at %d bpp.", depth);

    SurfaceDesc desc;
    desc.kind = SurfaceKind::Primary;
    desc.backBufferCount = 1;
    desc.renderTarget = true;
    desc.antialiasHint = (flags & kContextAntialias) != 0;
    r = mDevice->CreateSurface(desc, &mVisible);
    // A primary surface refused with the antialias hint is tried once more without it before the
    // adapter is given up.
    if (Failed(r)) {
        LogPrintf("FAILED to create front buffer with DDSCAPS2_ENABLEALPHACHANNEL");
        desc.antialiasHint = false;
        r = mDevice->CreateSurface(desc, &mVisible);
        if (Failed(r))
            return r;
    }
    // The back buffer belongs to the primary's flip chain, so it is fetched from mVisible and not
    // created separately.
    mDrawing = mVisible->GetBackBuffer();
    if (!mDrawing)
        return DisplayResult::Failed;
    mWindowed = false;
    UpdateBounds();
    mVisible->ColorFill(nullptr, 0);
    mDrawing->ColorFill(nullptr, 0);
    mCreatedOnce = true;
    return DisplayResult::Ok;
}

// The sizes are already zoomed by the caller. Out of video memory is reported here, so Create only
// has to remember the result.
DisplayResult CDisplay::CreateWindowed(int width, int height, bool videoMemory, int flags) {
    Cleanup();
    DisplayResult r = DisplaySystem::Get().CreateDevice(0, &mDevice);
    if (Failed(r))
        return r;
    if (Failed(mDevice->SetCooperativeLevel(CooperativeLevel::Normal)))
        return DisplayResult::Failed;

    SurfaceDesc primary;
    primary.kind = SurfaceKind::Primary;
    primary.width = width;
    primary.height = height;
    r = mDevice->CreateSurface(primary, &mVisible);
    if (Failed(r)) {
        ReportIfOutOfVideoMemory(r);
        return r;
    }
    SurfaceDesc drawing;
    drawing.kind = SurfaceKind::Offscreen;
    drawing.width = width;
    drawing.height = height;
    drawing.renderTarget = true;
    // Without the video-memory request the device still prefers video memory, as DirectDraw does.
    drawing.memory = MemoryKind::Video;
    (void)videoMemory;
    drawing.antialiasHint = (flags & kContextAntialias) != 0;
    r = mDevice->CreateSurface(drawing, &mDrawing);
    if (Failed(r)) {
        ReportIfOutOfVideoMemory(r);
        // Keeps no visible surface without its drawing partner; Present and UpdateBounds need
        // both.
        mVisible.reset();
        return r;
    }
    mWindowed = true;
    UpdateBounds();
    mDrawing->ColorFill(nullptr, 0);
    mCreatedOnce = true;
    return DisplayResult::Ok;
}

DisplayResult CDisplay::CreateSurface(int width, int height, PixelFormat format, SurfaceKind kind, MemoryKind memory,
                                      std::shared_ptr<Surface>* out) {
    // Cleared first, so a caller reusing its pointer does not keep an old surface when there is no
    // device.
    out->reset();
    if (!mDevice)
        return DisplayResult::Failed;
    SurfaceDesc desc;
    desc.kind = kind;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.memory = memory;
    return mDevice->CreateSurface(desc, out);
}

DisplayResult CDisplay::Present() {
    if (!mVisible || !mDrawing)
        return DisplayResult::Failed;
    DisplayResult r = DisplayResult::Ok;
    // Only StillDrawing is worth another try; success or any other error ends the loop.
    for (int attempt = 0; attempt < kPresentRetries; ++attempt) {
        if (mWindowed)
            r = mVisible->Blit(nullptr, mDrawing.get(), nullptr, kBlitWait | kBlitPresent);
        else
            r = mVisible->Flip();
        if (r != DisplayResult::StillDrawing)
            break;
        GetDisplayHost().Sleep(1);
    }
    // Restores the surfaces for later frames, but this frame was not shown, so the caller still
    // receives SurfaceLost.
    if (r == DisplayResult::SurfaceLost) {
        mVisible->Restore();
        mDrawing->Restore();
    }
    return r;
}

// Stores the new rectangle as it compares, so a given move is reported once, to the first caller
// after it. In full screen the origin stays (0, 0) and only the size can differ.
bool CDisplay::UpdateBounds() {
    if (!mVisible || !mDrawing)
        return false;
    int x = 0, y = 0;
    if (mWindowed)
        GetDisplayHost().GetMainWindowPosition(x, y);
    const TRect rect(x, y, x + mDrawing->Width(), y + mDrawing->Height());
    const bool changed = rect.left != mWindowRect.left || rect.top != mWindowRect.top ||
                         rect.right != mWindowRect.right || rect.bottom != mWindowRect.bottom;
    mWindowRect = rect;
    return changed;
}

// ---- TDXContext ----

TDXContext::TDXContext() : mCursor(std::make_unique<TMouseCursor>(this)) {
    ReadDesktopMode();
}

// Runs while the members are still alive: ReleaseDevice needs mCursor and the mutex inside it.
TDXContext::~TDXContext() { ReleaseDevice(); }

void TDXContext::ReadDesktopMode() {
    const DesktopInfo desktop = DisplaySystem::Get().GetDesktop();
    SetDesktopMode(desktop.ColorCount(), desktop.width, desktop.height);
}

void TDXContext::SetDesktopMode(int colourCount, int width, int height) {
    mDesktopColours = colourCount;
    mDesktopWidth = width;
    mDesktopHeight = height;
}

// Takes things down in the reverse order of Create. The desktop mode is restored before Cleanup,
// which drops the device needed to do it.
void TDXContext::ReleaseDevice() {
    // The cursor thread reads the surfaces: it skips its refresh while they change.
    std::lock_guard<std::recursive_timed_mutex> lock(GetCursorMutex());
    mCursor->ResetMouse();  // its position and picture go with the surfaces
    mRenderDevice.reset();
    // Detached first, so the drawing surface does not hold on to the depth buffer when
    // mDepthBuffer lets go.
    if (mDisplay.GetDrawingSurface() && mDepthBuffer)
        mDisplay.GetDrawingSurface()->DetachDepthBuffer();
    mDepthBuffer.reset();
    if (mDisplay.GetDevice())
        mDisplay.GetDevice()->RestoreDisplayMode();
    mDisplay.Cleanup();
}

// Needs a display with a device. Hardware renderers qualify, and software ones only when embedded;
// later matches replace earlier ones until one with hardware transform and light ends the search.
bool TDXContext::ChooseDevice(int depth, bool embedded) {
    const std::vector<RenderDeviceCaps> devices = mDisplay.GetDevice()->EnumRenderDevices();
    // Unlisted depths count as 32, so a 15-bit surface needs a renderer that handles 32.
    const int required = depth == 8 || depth == 16 || depth == 24 ? depth : 32;
    mDeviceIndex = -1;
    mHardwareDevice = false;
    for (size_t i = 0; i < devices.size(); ++i) {
        const RenderDeviceCaps& caps = devices[i];
        bool rendersDepth = false;
        for (int d : caps.renderDepths)
            rendersDepth = rendersDepth || d == required;
        if (!((caps.hardwareRasterisation || embedded) && rendersDepth && caps.gouraudColor))
            continue;
        mDeviceIndex = static_cast<int>(i);
        mDeviceCaps = caps;
        mHardwareDevice = caps.hardwareRasterisation;
        if (caps.hardwareRasterisation && caps.hardwareTransformAndLight)
            break;
    }
    return mDeviceIndex >= 0;
}

// Returns true only with a render device ready. A false return can leave the display's surfaces in
// place; the next ReleaseDevice, which Create itself calls, drops them.
bool TDXContext::Create(bool fullScreen, int width, int height, int depth, int flags) {
    // ReleaseDevice locks the same mutex again below, which works only because it is recursive.
    std::lock_guard<std::recursive_timed_mutex> lock(GetCursorMutex());  // see ReleaseDevice
    TDisplayHost& host = GetDisplayHost();
    // Inside a host window full screen is never used, and an earlier out-of-memory verdict on
    // windows is forgotten so that one can be tried again.
    if (host.HasHost()) {
        mWindowDoesNotFit = false;
        fullScreen = false;
    }
    ReleaseDevice();
    ReadDesktopMode();
    const bool embedded = host.IsEmbedded();
    // A window must be smaller than the desktop both ways: on 1920 x 1080, a 1920 x 600 window is
    // refused.
    if (!embedded && !fullScreen && (width >= mDesktopWidth || height >= mDesktopHeight))
        return false;
    // A window is made only when the colour count is -1. With 256 colours full screen may go on;
    // with 16 or fewer both are refused.
    if (mDesktopColours != -1) {
        if (mDesktopColours <= 16) {
            mPalettisedPrimary = true;
            return false;
        }
        if (!fullScreen)
            return false;
    }

    DisplayResult r;
    if (fullScreen) {
        r = mDisplay.CreateFullScreen(width, height, depth, flags);
    } else {
        // Set after a window ran out of video memory; further windowed attempts stop here until a
        // host window is present.
        if (mWindowDoesNotFit)
            return false;
        const float zoom = embedded ? host.GetZoom() : 1.0f;
        r = mDisplay.CreateWindowed(ZoomScaled(width, zoom), ZoomScaled(height, zoom), mBackBufferInVideoMemory, flags);
        if (r == DisplayResult::OutOfVideoMemory) {
            mWindowDoesNotFit = true;
            return false;  // already reported by the display
        }
    }
    if (Failed(r)) {
        ReportIfOutOfVideoMemory(r);
        return false;
    }

    const std::shared_ptr<DisplayDevice>& device = mDisplay.GetDevice();
    mDisplayMode = device->GetDisplayMode();
    const std::shared_ptr<Surface>& drawing = mDisplay.GetDrawingSurface();
    // Read from the surface itself, since TryFullScreen may have settled on another depth than the
    // one asked for.
    const int displayDepth = drawing->FormatInfo().bitsPerPixel;
    if (!ChooseDevice(displayDepth, embedded) || (!mHardwareDevice && !embedded)) {
        LogPrintf("TDXContext::Create failed! Could not find a hardware renderer.");
        return false;
    }

    mDepthFormat = PixelFormat::Unknown;
    // The first format with at least 16 depth bits wins, not the deepest: a list of 16 then 24
    // gives 16.
    for (PixelFormat format : device->EnumDepthFormats())
        if (DescribeFormat(format).isDepth && DescribeFormat(format).depthBits >= 16) {
            mDepthFormat = format;
            break;
        }
    // Matches the drawing surface's size and lives where the renderer works: video memory for
    // hardware, system memory for software.
    r = mDisplay.CreateSurface(drawing->Width(), drawing->Height(), mDepthFormat, SurfaceKind::DepthBuffer,
                               mHardwareDevice ? MemoryKind::Video : MemoryKind::System, &mDepthBuffer);
    if (Failed(r)) {
        if (r == DisplayResult::OutOfVideoMemory && !fullScreen)
            mWindowDoesNotFit = true;
        ReportIfOutOfVideoMemory(r);
        return false;
    }

    const PixelFormatInfo& info = drawing->FormatInfo();
    // All red, blue and alpha bits with no green: magenta. In a 5-6-5 format this is 0xF800 |
    // 0x001F = 0xF81F.
    mCursorColourKey = info.redMask | info.blueMask | info.alphaMask;
    r = drawing->AttachDepthBuffer(mDepthBuffer);
    if (Failed(r)) {
        ReportIfOutOfVideoMemory(r);
        return false;
    }

    r = device->CreateRenderDevice(mDeviceIndex, drawing, &mRenderDevice);
    if (Succeeded(r)) {
        // The last position belonged to the old mode, so it stays at (-1, -1) until the shell
        // reports the mouse again.
        MouseLeft();
        // Both sides must reach 1024: a limit of 2048 x 512 fails, and the new render device is
        // dropped.
        if (mDeviceCaps.maxTextureWidth < 1024 || mDeviceCaps.maxTextureHeight < 1024) {
            LogPrintf("TDXContext::Create - context does not support 1024x1024 textures! Failing!");
            mRenderDevice.reset();
            return false;
        }
        LogDeviceIdentifier();
        return true;
    }
    if (r == DisplayResult::NotInVideoMemory)
        mBackBufferInVideoMemory = true;
    else if (r == DisplayResult::NoPaletteAttached)
        mDesktopColours = 32;
    ReportIfOutOfVideoMemory(r);
    return false;
}

void TDXContext::LogDeviceIdentifier() {
    const DeviceIdentifier id = mDisplay.GetDevice()->GetDeviceIdentifier();
    mInfo = TString::Format(
        "Device identifier:  \n  Driver: '%s'\n  Description: '%s'\n  Version: %x:%x\n  Vendor ID: %x (%d)\n"
        "  Device ID: %x (%d)\n  SubSys:  : %x (%d)\n  Revision:  %x (%d)\n  GUID:      %x:%x:%x:%x",
        id.driver.c_str(), id.description.c_str(), id.versionHigh, id.versionLow, id.vendorId, id.vendorId, id.deviceId,
        id.deviceId, id.subsystemId, id.subsystemId, id.revision, id.revision, id.guid[0], id.guid[1], id.guid[2],
        id.guid[3]);
    // Passed as an argument, so a percent sign in a driver's name is not read as a format.
    LogPrintf("%s", mInfo.CStr());
}

// A depth of 1.0 is the far end of the range, so whatever is drawn next passes a nearer-wins test.
void TDXContext::ClearZBuffer() {
    if (mRenderDevice)
        ReportIfOutOfVideoMemory(mRenderDevice->Clear(kClearDepth, 0, 1.0f));
}

// A window has no flip to wait for; without a visible surface the answer is false.
bool TDXContext::IsFlipDone() {
    if (mDisplay.IsWindowed())
        return true;
    return mDisplay.GetVisibleSurface() && Succeeded(mDisplay.GetVisibleSurface()->GetFlipStatus());
}

bool TDXContext::CopyFrontToBack() { return mCursor->CopyFrontToBack(); }

bool TDXContext::BlitFrontToBack() {
    // A window blit leaves the drawing surface's picture intact, while a flip swaps the buffers
    // and needs the copy.
    if (mDisplay.IsWindowed())
        return true;
    std::lock_guard<std::recursive_timed_mutex> lock(GetCursorMutex());
    const std::shared_ptr<Surface>& drawing = mDisplay.GetDrawingSurface();
    const std::shared_ptr<Surface>& visible = mDisplay.GetVisibleSurface();
    if (!drawing || !visible)
        return false;
    const DisplayResult r = drawing->BlitFast(0, 0, visible.get(), nullptr, kBlitWait);
    if (Failed(r)) {
        ReportIfOutOfVideoMemory(r);
        return false;
    }
    return true;
}

DisplayResult TDXContext::Present() {
    // The cursor thread must not draw between the cursor going into the frame and the frame
    // being shown.
    std::lock_guard<std::recursive_timed_mutex> lock(GetCursorMutex());
    // Comes before the cursor is drawn and the blit is made, so both work from the window's
    // current place.
    mDisplay.UpdateBounds();
    mCursor->BeforePresent();
    // Only a window blit waits; a full-screen flip is left as it is.
    if (mVSync && mDisplay.IsWindowed())
        WaitForVerticalBlank(GetDisplayHost());
    const DisplayResult r = mDisplay.Present();
    mCursor->AfterPresent();
    return r;
}

// Holds the mutex across the comparison and WindowMoved, so the cursor thread cannot act between
// the new rectangle and the cursor's reset.
bool TDXContext::CheckWindowMoved() {
    std::lock_guard<std::recursive_timed_mutex> lock(GetCursorMutex());
    if (!mDisplay.UpdateBounds())
        return false;
    mCursor->WindowMoved();
    return true;
}

// Refreshes before reading, so the caller gets the window's place now and not that of the last
// frame.
TRect TDXContext::GetDisplayOrigin() {
    mDisplay.UpdateBounds();
    return mDisplay.GetWindowRect();
}
