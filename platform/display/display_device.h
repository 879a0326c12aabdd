// The display device: the desktop, display modes, cooperative level, surfaces, render devices,
// and the test control that scripts its failures. One DisplaySystem per process hands out devices.
#pragma once
#include "platform/display/display_result.h"
#include "platform/display/pixel_format.h"
#include "platform/display/surface.h"
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tw::platform {

class Presenter;
class RenderDevice;

struct DisplayMode {
    int width = 0, height = 0, bitsPerPixel = 0;
};

struct DesktopInfo {
    int width = 1024, height = 768;
    int bitsPerPixel = 32;
    int ColorCount() const { return bitsPerPixel > 8 ? -1 : (1 << bitsPerPixel); }  // -1: not palettised
};

enum class CooperativeLevel { Normal, ExclusiveFullScreen };

// What a render device can do. Tests change these through the test control.
struct RenderDeviceCaps {
    std::string name = "Tanglewood software rasteriser";
    uint32_t id[4] = {0x7a6e4c31, 0x52415354, 0x45524953, 0x45520001};
    bool hardwareRasterisation = true;
    bool hardwareTransformAndLight = false;
    bool gouraudColor = true;
    bool gouraudSpecular = true;
    bool separateTextureMemories = false;
    bool squareTexturesOnly = false;
    int maxTextureWidth = 2048, maxTextureHeight = 2048;
    int maxTextureAspectRatio = 2048;
    std::vector<int> renderDepths = {16, 24, 32};  // display depths it renders to
};

struct DeviceIdentifier {
    std::string driver = "tw_display";
    std::string description = "Tanglewood in-memory display device";
    uint32_t versionHigh = 1, versionLow = 0;
    uint32_t vendorId = 0, deviceId = 0, subsystemId = 0, revision = 0;
    uint32_t guid[4] = {0, 0, 0, 0};
};

// What tests can script. Every queue is consumed one entry per call; an empty queue means Ok.
struct DisplayTestControl {
    DesktopInfo desktop;
    int adapterCount = 1;              // adapter 0 is the default display
    std::vector<int> failingAdapters;  // CreateDevice(index) of these fails
    std::vector<DisplayMode> modes = {{640, 480, 16}, {640, 480, 32},  {800, 600, 16},
                                      {800, 600, 32}, {1024, 768, 16}, {1024, 768, 32}};
    uint64_t videoMemory = 256ull << 20;  // total; video-memory surfaces use it up
    std::vector<RenderDeviceCaps> renderDevices = {RenderDeviceCaps{}};
    std::vector<PixelFormat> textureFormats = {PixelFormat::A8R8G8B8, PixelFormat::X8R8G8B8, PixelFormat::A4R4G4B4,
                                               PixelFormat::A1R5G5B5, PixelFormat::R5G6B5,   PixelFormat::X1R5G5B5};
    std::vector<PixelFormat> depthFormats = {PixelFormat::Depth16, PixelFormat::Depth24X8};
    std::deque<DisplayResult> cooperativeLevelResults;    // SetCooperativeLevel
    std::deque<DisplayResult> testCooperativeResults;     // TestCooperativeLevel
    std::deque<DisplayResult> restoreResults;             // RestoreAllSurfaces and Surface::Restore
    std::deque<DisplayResult> setModeResults;             // SetDisplayMode
    std::deque<DisplayResult> createSurfaceResults;       // CreateSurface
    std::deque<DisplayResult> createRenderDeviceResults;  // CreateRenderDevice
    std::deque<DisplayResult> beginSceneResults, endSceneResults, drawResults;
};

class DisplayDevice : public std::enable_shared_from_this<DisplayDevice> {
public:
    ~DisplayDevice();

    DisplayResult SetCooperativeLevel(CooperativeLevel level);
    DisplayResult TestCooperativeLevel();

    std::vector<DisplayMode> EnumDisplayModes() const;
    DisplayResult SetDisplayMode(int width, int height, int bitsPerPixel);  // needs the exclusive level
    DisplayResult RestoreDisplayMode();
    DisplayMode GetDisplayMode() const;  // the set mode, else the desktop's
    uint64_t GetFreeVideoMemory() const;
    uint64_t GetTotalVideoMemory() const;

    // Primary: in full screen with backBufferCount 1 the flip chain (GetBackBuffer); windowed
    // (Normal level) the size given, standing for the window's client area.
    DisplayResult CreateSurface(const SurfaceDesc& desc, std::shared_ptr<Surface>* out);
    std::shared_ptr<Surface> GetPrimary() const;
    DisplayResult RestoreAllSurfaces();

    std::vector<RenderDeviceCaps> EnumRenderDevices() const;
    std::vector<PixelFormat> EnumDepthFormats() const;
    std::vector<PixelFormat> EnumTextureFormats() const;
    DeviceIdentifier GetDeviceIdentifier() const;
    // The target must be a render-target surface of this device (back buffer or off-screen).
    DisplayResult CreateRenderDevice(int deviceIndex, const std::shared_ptr<Surface>& target,
                                     std::unique_ptr<RenderDevice>* out);

    // --- test control (also used by the device itself) ---
    void LoseSurfaces();                 // every video-memory surface is lost
    void HoldFlipPending(bool pending);  // GetFlipStatus answers StillDrawing while set
    bool IsFlipPending() const { return mFlipPending.load(); }
    int PresentedFrameCount() const { return mPresentedFrames.load(); }

    // Internal: used by surfaces and render devices.
    DisplayResult TakeScripted(std::deque<DisplayResult> DisplayTestControl::*queue);
    void SurfaceFreed(const Surface& surface);
    void SurfaceChanged(const Surface& surface, bool presented);
    int AdapterIndex() const { return mAdapter; }

private:
    friend class DisplaySystem;
    explicit DisplayDevice(int adapter);

    int mAdapter;
    CooperativeLevel mLevel = CooperativeLevel::Normal;
    DisplayMode mMode;
    bool mModeSet = false;
    uint64_t mVideoUsed = 0;
    std::weak_ptr<Surface> mPrimary;
    std::vector<std::weak_ptr<Surface>> mSurfaces;
    std::atomic<bool> mFlipPending{false};
    std::atomic<int> mPresentedFrames{0};
    mutable std::mutex mMutex;
};

// Process-wide entry point: the desktop, the adapters, the presenter and the test control.
class DisplaySystem {
public:
    static DisplaySystem& Get();

    DesktopInfo GetDesktop() const;
    // The window back end reports the real desktop the window lies on.
    void SetDesktop(const DesktopInfo& desktop);
    int AdapterCount() const;
    // Adapter 0 is the default display; others are secondary displays.
    DisplayResult CreateDevice(int adapterIndex, std::shared_ptr<DisplayDevice>* out);
    std::shared_ptr<DisplayDevice> CurrentDevice() const;  // the last device created, if alive

    void SetPresenter(std::shared_ptr<Presenter> presenter);
    std::shared_ptr<Presenter> GetPresenter() const;
    // The input script's "capture FILE": the frame on the front surface as it stands now, or,
    // before any frame was shown, the first one presented.
    void CaptureFrame(const std::string& path);
    void CaptureNextFrame(const std::string& path);
    // The mutex under which the cursor thread draws on the front surface: a capture taken
    // between frames holds it while it reads. Null for none.
    void SetFrontGuard(std::recursive_timed_mutex* guard);
    std::recursive_timed_mutex* GetFrontGuard() const;
    // True once after each capture left waiting, so the engine can ask for a frame to capture.
    bool TakeCaptureRequest() { return mCaptureRequested.exchange(false); }
    void ServicePresenter();  // main thread, once per message-loop pass

    // Tests edit the control between calls; ResetTestControl brings back the defaults.
    DisplayTestControl& TestControl() {
        mScripted.store(true);
        return mControl;
    }
    void ResetTestControl();
    const DisplayTestControl& ReadControl() const { return mControl; }  // under Mutex()
    bool AnythingScripted() const { return mScripted.load(std::memory_order_relaxed); }
    std::mutex& Mutex() const { return mMutex; }

private:
    DisplaySystem();
    DisplayTestControl mControl;
    std::weak_ptr<DisplayDevice> mCurrent;
    std::shared_ptr<Presenter> mPresenter;
    std::atomic<bool> mScripted{false};  // the test control was touched: consult its queues
    std::atomic<bool> mCaptureRequested{false};
    std::recursive_timed_mutex* mFrontGuard = nullptr;
    mutable std::mutex mMutex;
};

}  // namespace tw::platform
