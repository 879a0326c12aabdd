// The display device and the process-wide display system: modes, surfaces, loss and test control.
#include "platform/display/display_device.h"
#include "platform/display/headless/headless_presenter.h"
#include "platform/display/presenter.h"
#include "platform/display/render_device.h"
#include "platform/window/window.h"
#include <algorithm>
#include <bit>

namespace tw::platform {
namespace {

// Models a display adapter in memory: one process-wide DisplaySystem hands out devices and holds
// the presenter and the test control, while each DisplayDevice keeps its mode, its count of video
// memory and weak references to its surfaces. Full-screen use needs an order: exclusive level,
// display mode, primary with its back buffer, then a render device on that buffer. Several device
// calls first take a scripted result and stop if it is a failure. Changes to the front reach the
// presenter through SurfaceChanged. The system's mutex guards the control and the presenter, the
// device's own mutex its surface list and memory count.
PixelFormat FormatForDepth(int bitsPerPixel) {
    switch (bitsPerPixel) {
    case 16: return PixelFormat::R5G6B5;
    case 24: return PixelFormat::R8G8B8;
    default: return PixelFormat::X8R8G8B8;
    }
}

// The sign test is needed because the most negative int, seen as unsigned, also has exactly one
// bit set.
bool IsPowerOfTwo(int v) { return v > 0 && std::has_single_bit(static_cast<unsigned>(v)); }

uint64_t SurfaceBytes(const Surface& s) {
    uint64_t bytes = s.ByteSize();
    return bytes;
}

}  // namespace

// ---------------------------------------------------------------- DisplaySystem

DisplaySystem& DisplaySystem::Get() {
    // Built on first use; the language lets only one thread run the initialisation while others
    // wait for it.
    static DisplaySystem system;
    return system;
}

DisplaySystem::DisplaySystem() {
    mPresenter = std::make_shared<HeadlessPresenter>();
    // The lambda looks the system up when it runs, not here: calling Get() inside this constructor
    // would re-enter the initialisation of its own static.
    SetFrameCaptureHook([](const std::string& path) { DisplaySystem::Get().CaptureFrame(path); });
}

DesktopInfo DisplaySystem::GetDesktop() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mControl.desktop;
}

void DisplaySystem::SetDesktop(const DesktopInfo& desktop) {
    std::lock_guard<std::mutex> lock(mMutex);
    mControl.desktop = desktop;
}

int DisplaySystem::AdapterCount() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mControl.adapterCount;
}

DisplayResult DisplaySystem::CreateDevice(int adapterIndex, std::shared_ptr<DisplayDevice>* out) {
    if (!out)
        return DisplayResult::InvalidParams;
    // Emptied before the checks, so a caller that reuses its pointer finds null after each failure
    // below.
    out->reset();
    std::lock_guard<std::mutex> lock(mMutex);
    if (adapterIndex < 0 || adapterIndex >= mControl.adapterCount)
        return DisplayResult::NotFound;
    const auto& failing = mControl.failingAdapters;
    if (std::find(failing.begin(), failing.end(), adapterIndex) != failing.end())
        return DisplayResult::Failed;
    std::shared_ptr<DisplayDevice> device(new DisplayDevice(adapterIndex));
    // Only a weak reference is kept: the caller's pointer owns the device, and CurrentDevice gives
    // null once the last owner is gone. A later device takes this place.
    mCurrent = device;
    *out = device;
    return DisplayResult::Ok;
}

std::shared_ptr<DisplayDevice> DisplaySystem::CurrentDevice() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mCurrent.lock();
}

void DisplaySystem::SetPresenter(std::shared_ptr<Presenter> presenter) {
    std::lock_guard<std::mutex> lock(mMutex);
    mPresenter = std::move(presenter);
}

std::shared_ptr<Presenter> DisplaySystem::GetPresenter() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mPresenter;
}

void DisplaySystem::SetFrontGuard(std::recursive_timed_mutex* guard) {
    std::lock_guard<std::mutex> lock(mMutex);
    // The pointer is not owned, so the mutex must stay alive until another pointer or null is set
    // here.
    mFrontGuard = guard;
}

std::recursive_timed_mutex* DisplaySystem::GetFrontGuard() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mFrontGuard;
}

// Tries to capture the present front at once and falls back to the next frame when there is no
// presenter, no primary, or CaptureNow declines. The getters each take and release the system's
// mutex, so it is not held during the capture; it is not recursive, and a presenter that called
// back into the system would otherwise block on it.
void DisplaySystem::CaptureFrame(const std::string& path) {
    std::shared_ptr<Presenter> presenter = GetPresenter();
    std::shared_ptr<DisplayDevice> device = CurrentDevice();
    std::shared_ptr<Surface> front = device ? device->GetPrimary() : nullptr;
    if (presenter && front) {
        // Declared outside the inner condition so that a lock taken there lasts through
        // CaptureNow. With no front guard set it stays empty and the capture runs without one.
        std::unique_lock<std::recursive_timed_mutex> guard;
        if (std::recursive_timed_mutex* mutex = GetFrontGuard())
            guard = std::unique_lock<std::recursive_timed_mutex>(*mutex);
        if (presenter->CaptureNow(*front, path))
            return;
    }
    CaptureNextFrame(path);
}

void DisplaySystem::CaptureNextFrame(const std::string& path) {
    if (auto presenter = GetPresenter())
        presenter->CaptureNextFrame(path);
    // Set even when there is no presenter, so the flag records that a capture was asked for, not
    // that one will be made.
    mCaptureRequested = true;
}

void DisplaySystem::ServicePresenter() {
    if (auto presenter = GetPresenter())
        presenter->Service();
}

// Puts the whole control back to its defaults, so desktop, modes, memory size and render devices
// return along with the emptied result queues.
void DisplaySystem::ResetTestControl() {
    std::lock_guard<std::mutex> lock(mMutex);
    mControl = DisplayTestControl{};
    mScripted.store(false);
}

// ---------------------------------------------------------------- DisplayDevice

DisplayDevice::DisplayDevice(int adapter) : mAdapter(adapter) {}

DisplayDevice::~DisplayDevice() = default;

// The argument is a pointer to member that picks which queue of the control to use. Each call
// takes one result from its front, and an empty queue means Ok: a queue of Failed, Ok makes the
// first call fail and lets the second and all later ones go on. With nothing scripted it returns
// before taking the lock.
DisplayResult DisplayDevice::TakeScripted(std::deque<DisplayResult> DisplayTestControl::*queue) {
    DisplaySystem& system = DisplaySystem::Get();
    if (!system.AnythingScripted())
        return DisplayResult::Ok;
    std::lock_guard<std::mutex> lock(system.Mutex());
    auto& q = system.TestControl().*queue;
    if (q.empty())
        return DisplayResult::Ok;
    DisplayResult r = q.front();
    q.pop_front();
    return r;
}

DisplayResult DisplayDevice::SetCooperativeLevel(CooperativeLevel level) {
    DisplayResult r = TakeScripted(&DisplayTestControl::cooperativeLevelResults);
    if (Failed(r))
        return r;
    mLevel = level;
    // Dropping the mode makes GetDisplayMode report the desktop's size and depth again.
    if (level == CooperativeLevel::Normal)
        mModeSet = false;
    return DisplayResult::Ok;
}

// Reports scripted results only; the device's level, mode and lost surfaces play no part in the
// answer.
DisplayResult DisplayDevice::TestCooperativeLevel() {
    return TakeScripted(&DisplayTestControl::testCooperativeResults);
}

std::vector<DisplayMode> DisplayDevice::EnumDisplayModes() const {
    DisplaySystem& system = DisplaySystem::Get();
    std::lock_guard<std::mutex> lock(system.Mutex());
    return system.ReadControl().modes;
}

// Every check comes before the first change, so a refused call leaves the old mode and its
// surfaces as they were. Width, height and depth must all match one listed mode; there is no
// nearest match.
DisplayResult DisplayDevice::SetDisplayMode(int width, int height, int bitsPerPixel) {
    DisplayResult r = TakeScripted(&DisplayTestControl::setModeResults);
    if (Failed(r))
        return r;
    if (mLevel != CooperativeLevel::ExclusiveFullScreen)
        return DisplayResult::NoExclusiveMode;
    const auto modes = EnumDisplayModes();
    bool known = std::any_of(modes.begin(), modes.end(), [&](const DisplayMode& m) {
        return m.width == width && m.height == height && m.bitsPerPixel == bitsPerPixel;
    });
    if (!known)
        return DisplayResult::UnsupportedMode;
    // Surfaces made for the old mode do not survive a mode change.
    if (mModeSet)
        LoseSurfaces();
    mMode = DisplayMode{width, height, bitsPerPixel};
    mModeSet = true;
    return DisplayResult::Ok;
}

DisplayResult DisplayDevice::RestoreDisplayMode() {
    mModeSet = false;
    return DisplayResult::Ok;
}

DisplayMode DisplayDevice::GetDisplayMode() const {
    if (mModeSet)
        return mMode;
    DesktopInfo desktop = DisplaySystem::Get().GetDesktop();
    return DisplayMode{desktop.width, desktop.height, desktop.bitsPerPixel};
}

uint64_t DisplayDevice::GetTotalVideoMemory() const {
    DisplaySystem& system = DisplaySystem::Get();
    std::lock_guard<std::mutex> lock(system.Mutex());
    return system.ReadControl().videoMemory;
}

// The total is read before the device's mutex is taken, so the two locks are not held together
// here. The control can set a total below what is already used; the comparison then gives 0 where
// the unsigned difference would wrap to a huge number.
uint64_t DisplayDevice::GetFreeVideoMemory() const {
    uint64_t total = GetTotalVideoMemory();
    std::lock_guard<std::mutex> lock(mMutex);
    return total > mVideoUsed ? total - mVideoUsed : 0;
}

DisplayResult DisplayDevice::CreateSurface(const SurfaceDesc& desc, std::shared_ptr<Surface>* out) {
    if (!out)
        return DisplayResult::InvalidParams;
    out->reset();
    DisplayResult r = TakeScripted(&DisplayTestControl::createSurfaceResults);
    if (Failed(r))
        return r;

    const DisplayMode mode = GetDisplayMode();
    SurfaceDesc d = desc;
    PixelFormat format = d.format;
    if (format == PixelFormat::Unknown)
        format = d.kind == SurfaceKind::DepthBuffer ? PixelFormat::Depth16 : FormatForDepth(mode.bitsPerPixel);
    // The two sides must agree: a depth buffer needs a depth format, and no other kind may have
    // one.
    if ((d.kind == SurfaceKind::DepthBuffer) != DescribeFormat(format).isDepth)
        return DisplayResult::InvalidParams;
    int width = d.width, height = d.height;

    if (d.kind == SurfaceKind::Primary) {
        if (GetPrimary())
            return DisplayResult::Failed;  // one primary per device
        // The primary follows the display mode whatever format was asked for; in full screen its
        // size does too, while otherwise the caller's size stands.
        format = FormatForDepth(mode.bitsPerPixel);
        if (mLevel == CooperativeLevel::ExclusiveFullScreen) {
            width = mode.width;
            height = mode.height;
        } else if (d.backBufferCount > 0) {
            return DisplayResult::NoExclusiveMode;  // flip chains exist only in full screen
        }
        d.memory = MemoryKind::Video;
    } else if (d.kind == SurfaceKind::BackBuffer) {
        return DisplayResult::InvalidParams;  // back buffers come with the primary
    }
    // The upper bound also keeps the int arithmetic of the row size below far from overflow.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return DisplayResult::InvalidParams;

    int mipLevels = 1;
    if (d.kind == SurfaceKind::Texture) {
        const auto devices = EnumRenderDevices();
        // Texture limits come from the first listed render device, since no render device is named
        // in this call; an empty list leaves the default caps.
        const RenderDeviceCaps caps = devices.empty() ? RenderDeviceCaps{} : devices.front();
        if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || width > caps.maxTextureWidth ||
            height > caps.maxTextureHeight || (caps.squareTexturesOnly && width != height))
            return DisplayResult::InvalidParams;
        // The length of a full chain down to 1x1: for 256x64 the larger side is 256, whose bit
        // width is 9, giving the levels 256, 128 and so on to 1. Zero or fewer asked levels mean
        // the full chain, and larger requests are cut to it.
        const int full = std::bit_width(static_cast<unsigned>(std::max(width, height)));
        mipLevels = d.mipLevels <= 0 ? full : std::min(d.mipLevels, full);
        d.mipLevels = mipLevels;
    }

    // Memory: the surface and its whole chain.
    uint64_t bytes = 0;
    {
        int w = width, h = height;
        const int bpp = DescribeFormat(format).bytesPerPixel;
        for (int level = 0; level < mipLevels; ++level) {
            // Rows are rounded up to a multiple of 4 bytes: 5 pixels of 3 bytes take 15, counted
            // as 16.
            bytes += static_cast<uint64_t>((w * bpp + 3) & ~3) * h;
            // The shorter side stays at 1 while the longer one goes on halving: 8x2, 4x1, 2x1,
            // 1x1.
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
        }
        // One back buffer is made however many are asked for, so the bytes double once.
        if (d.kind == SurfaceKind::Primary && d.backBufferCount > 0)
            bytes *= 2;
    }
    if (d.memory == MemoryKind::Video) {
        const uint64_t free = GetFreeVideoMemory();
        if (bytes > free)
            return DisplayResult::OutOfVideoMemory;
    }

    // Surfaces get a weak reference to the device, so the device itself must be owned by a shared
    // pointer when this runs.
    auto surface = std::make_shared<Surface>(weak_from_this(), d, format, width, height);
    std::vector<std::shared_ptr<Surface>> chain;
    if (d.kind == SurfaceKind::Texture) {
        int w = width, h = height;
        for (int level = 1; level < mipLevels; ++level) {
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
            SurfaceDesc md = d;
            md.mipLevels = 1;
            auto mip = std::make_shared<Surface>(weak_from_this(), md, format, w, h);
            // The top surface owns its smaller levels; the chain vector only gathers them for
            // registration below.
            surface->mMips.push_back(mip);
            chain.push_back(mip);
        }
    }
    if (d.kind == SurfaceKind::Primary && d.backBufferCount > 0 && mLevel == CooperativeLevel::ExclusiveFullScreen) {
        SurfaceDesc bd = d;
        bd.kind = SurfaceKind::BackBuffer;
        bd.backBufferCount = 0;
        bd.renderTarget = true;
        surface->mBackBuffer = std::make_shared<Surface>(weak_from_this(), bd, format, width, height);
        chain.push_back(surface->mBackBuffer);
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (d.memory == MemoryKind::Video)
            mVideoUsed += bytes;
        // Entries of freed surfaces are dropped at each creation, which keeps the list from
        // growing without end.
        std::erase_if(mSurfaces, [](const std::weak_ptr<Surface>& w) { return w.expired(); });
        mSurfaces.push_back(surface);
        // Mip levels and the back buffer are listed on their own, so LoseSurfaces and
        // RestoreAllSurfaces reach them without walking the chain.
        for (auto& s : chain)
            mSurfaces.push_back(s);
        if (d.kind == SurfaceKind::Primary)
            mPrimary = surface;
    }
    *out = surface;
    return DisplayResult::Ok;
}

void DisplayDevice::SurfaceFreed(const Surface& surface) {
    // The front keeps the last presented frame: a capture that waits for a next one (the
    // program is ending) takes it.
    if (surface.Kind() == SurfaceKind::Primary)
        if (auto presenter = DisplaySystem::Get().GetPresenter())
            presenter->FrontClosing(surface);
    if (surface.Memory() != MemoryKind::Video)
        return;
    // The chain's bytes were counted on its first surface; count each surface's own bytes back.
    std::lock_guard<std::mutex> lock(mMutex);
    const uint64_t bytes = SurfaceBytes(surface);
    // Stops at zero: a wrapped count would look enormous and make GetFreeVideoMemory report
    // nothing free.
    mVideoUsed = mVideoUsed > bytes ? mVideoUsed - bytes : 0;
}

std::shared_ptr<Surface> DisplayDevice::GetPrimary() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mPrimary.lock();
}

// Marks only surfaces in video memory; those in other memory keep their pixels and stay usable
// across a mode change.
void DisplayDevice::LoseSurfaces() {
    std::lock_guard<std::mutex> lock(mMutex);
    for (auto& weak : mSurfaces)
        if (auto s = weak.lock())
            if (s->Memory() == MemoryKind::Video)
                s->MarkLost();
}

DisplayResult DisplayDevice::RestoreAllSurfaces() {
    DisplayResult r = TakeScripted(&DisplayTestControl::restoreResults);
    if (Failed(r))
        return r;
    // Strong references are gathered under the lock and keep the surfaces alive while they are
    // cleared after it is released.
    std::vector<std::shared_ptr<Surface>> lost;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (auto& weak : mSurfaces)
            if (auto s = weak.lock())
                if (s->IsLost())
                    lost.push_back(s);
    }
    for (auto& s : lost) {
        // The old picture does not come back: a restored surface holds zeros, apart from what
        // ForceUnusedBits sets, and must be drawn again. That call has to follow the fill, which
        // would overwrite its work.
        std::fill(s->mPixels.begin(), s->mPixels.end(), 0);
        ++s->mVersion;
        s->ForceUnusedBits(0, 0, s->Width(), s->Height());
        // Cleared last, so the surface still counts as lost while its pixels are being rewritten.
        s->mLost.store(false);
    }
    return DisplayResult::Ok;
}


void DisplayDevice::HoldFlipPending(bool pending) { mFlipPending.store(pending); }

std::vector<RenderDeviceCaps> DisplayDevice::EnumRenderDevices() const {
    DisplaySystem& system = DisplaySystem::Get();
    std::lock_guard<std::mutex> lock(system.Mutex());
    return system.ReadControl().renderDevices;
}

std::vector<PixelFormat> DisplayDevice::EnumDepthFormats() const {
    DisplaySystem& system = DisplaySystem::Get();
    std::lock_guard<std::mutex> lock(system.Mutex());
    return system.ReadControl().depthFormats;
}

std::vector<PixelFormat> DisplayDevice::EnumTextureFormats() const {
    DisplaySystem& system = DisplaySystem::Get();
    std::lock_guard<std::mutex> lock(system.Mutex());
    return system.ReadControl().textureFormats;
}

// The identifier is that of the first listed render device; with none listed it keeps its default
// value.
DeviceIdentifier DisplayDevice::GetDeviceIdentifier() const {
    DeviceIdentifier id;
    const auto devices = EnumRenderDevices();
    if (!devices.empty())
        std::copy(std::begin(devices[0].id), std::end(devices[0].id), id.guid);
    return id;
}

DisplayResult DisplayDevice::CreateRenderDevice(int deviceIndex, const std::shared_ptr<Surface>& target,
                                                std::unique_ptr<RenderDevice>* out) {
    if (!out)
        return DisplayResult::InvalidParams;
    out->reset();
    DisplayResult r = TakeScripted(&DisplayTestControl::createRenderDeviceResults);
    if (Failed(r))
        return r;
    // One copy of the list serves both the index check and the caps, so they agree even if the
    // control changes meanwhile.
    const auto devices = EnumRenderDevices();
    if (deviceIndex < 0 || deviceIndex >= static_cast<int>(devices.size()))
        return DisplayResult::NotFound;
    // Also refuses a target whose own device is already gone, as its owner is then null.
    if (!target || target->Owner().get() != this)
        return DisplayResult::InvalidParams;
    if (target->Kind() != SurfaceKind::BackBuffer &&
        !(target->Kind() == SurfaceKind::Offscreen && target->Desc().renderTarget))
        return DisplayResult::InvalidParams;
    if (target->IsLost())
        return DisplayResult::SurfaceLost;
    const RenderDeviceCaps& caps = devices[deviceIndex];
    const int depth = target->FormatInfo().bitsPerPixel;
    // The target's bits per pixel must be among the depths this render device lists, not merely a
    // depth the display can show.
    if (std::find(caps.renderDepths.begin(), caps.renderDepths.end(), depth) == caps.renderDepths.end())
        return DisplayResult::UnsupportedMode;
    *out = std::make_unique<RenderDevice>(shared_from_this(), caps, target);
    return DisplayResult::Ok;
}

void DisplayDevice::SurfaceChanged(const Surface& surface, bool presented) {
    // Frames are counted even when no presenter is set.
    if (presented)
        mPresentedFrames.fetch_add(1);
    // The shared pointer keeps the presenter alive through the call below even if SetPresenter
    // replaces it meanwhile, and the system's mutex is already released.
    auto presenter = DisplaySystem::Get().GetPresenter();
    if (!presenter)
        return;
    if (presented)
        presenter->FramePresented(surface);
    else
        presenter->FrontChanged(surface);
}

}  // namespace tw::platform
