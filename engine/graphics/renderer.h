// The device layer under the renderer front end: display modes with their fallbacks, device loss
// and restore, out-of-video-memory handling, and the drawing side (frames, render states, vertex
// drawing, fills, viewports, drawing into textures, pixel-offset calibration).
#pragma once
#include "engine/core/mat4.h"
#include "engine/core/rect.h"
#include "engine/core/string.h"
#include "engine/core/vec.h"
#include "engine/graphics/blend_mode.h"
#include "engine/graphics/render_target_mode.h"
#include "engine/graphics/vertex_array.h"
#include "platform/display/display_result.h"
#include "platform/display/geometry.h"
#include <cstdint>
#include <memory>
#include <vector>

// Declares the device layer as one renderer object over one block of state. Callers choose a mode
// with SetDisplay(), draw while IsDeviceReady() holds, and call Restore() after a loss. Both
// SetDisplay() and Restore() can replace the device and its surfaces, so nothing derived from them
// should be kept across those calls. The flags in TPlatformData carry decisions from one attempt
// to the next, such as a fallback already tried or a notice still to be shown.
class TDXContext;
class TTexture;
class TTextureData;
namespace tw::platform {
class DisplayDevice;
class RenderDevice;
class Surface;
}  // namespace tw::platform

// The renderer's device state.
struct TPlatformData {
    TPlatformData();
    ~TPlatformData();

    // Empty from the moment SetDisplay() drops the old display until a new one has been created;
    // Restore() takes an empty pointer as a reason to rebuild.
    std::shared_ptr<tw::platform::DisplayDevice> mDirectDraw;
    std::shared_ptr<tw::platform::Surface> mDrawingSurface;
    tw::platform::RenderDevice* mDevice = nullptr;  // owned by the context
    std::unique_ptr<TDXContext> mContext;
    std::shared_ptr<tw::platform::Surface> mRenderTarget;
    std::vector<TRect> mViewportStack;  // most recent last; keeps its memory, so a push allocates nothing
    TRect mViewport;
    TRect mTargetRect;
    TRect mClipRect;
    TRect mSavedViewport;
    // The target the device had right after creation. mRenderTarget starts out equal to it.
    std::shared_ptr<tw::platform::Surface> mInitialRenderTarget;
    // The mode last attempted, which can differ from the one asked for, because SetDisplay() may
    // force full screen and DisplayCreated() may fall back to a window.
    bool mFullScreen = false;
    // Stored before creation is tried, so that Restore() can repeat the same mode after a failure.
    int mWidth = 0, mHeight = 0;
    TBlendMode mBlendMode = kBlendKeep;
    // While set, IsDeviceReady() returns false without looking at the device.
    bool mLost = false;
    // Set by OutOfVideoMemory() and cleared once the player has been told; until then Restore()
    // always rebuilds the display.
    bool mReconfigureNotice = false;
    bool mZWrite = false, mZTest = false;
    TRenderTargetMode mTargetMode = TRenderTargetMode::kOpaque;
    std::shared_ptr<TTexture> mTargetTexture;
    // Limits the switching between window and full screen to one fallback. A successful creation
    // clears it; a failure while it is set ends the game.
    bool mFallbackTried = false;
    // Set when no display can be had; a later SetDisplay() that reaches its check exits the
    // process.
    bool mFatal = false;
    bool mSeparateTextureMemories = false;
    // The inverse of the device's Gouraud specular capability.
    bool mNoSpecular = false;
    // Also set when the device allows only moderately long textures, not just when it insists on
    // squares.
    bool mSquareTexturesOnly = false;
    // Zeroed by SetDisplay(), by a surface restore and by ResetWorkingCount(). Restore() needs at
    // least 3 here before it tries the existing surfaces.
    unsigned mWorkingCount = 0;
    // Host time in milliseconds. It serves both the 250 ms throttle and the one second wait
    // between attempts under a host.
    uint32_t mLostTime = 0;
    // Once full screen has worked, a later failure of it is treated as temporary and no window is
    // tried.
    bool mFullScreenReached = false;
    // Forces full screen and a 16 bit depth, and rules out running in a window.
    bool mLowVideoMemory = false;
    // Re-entry guards. Code that calls SetDisplay() again from inside it has to clear
    // mInSetDisplay first, or the inner call is dropped.
    bool mInSetDisplay = false, mInRestore = false;
    bool mInScene = false;
    bool mProjectionPending = true;
    TMat4 mProjection;
    float mNear = 0.1f, mFar = 1000.0f;
    // mHintAntialias is the request. When creation fails with it, it is cleared, so later modes do
    // not ask again.
    bool mAntialias = false, mHintAntialias = false, mNewSubtractive = false, mNewRenderBlend = false;
    bool mCalibrated = false;
    float mPixelOffset = -0.5f;
    bool mIn2d = false;
    bool mDefaultCursorChosen = false;
    float mSavedZoom = 1.0f;
};

class TRenderer {
public:
    static TRenderer* Create();
    static TRenderer* Get();
    ~TRenderer();

    // ---- display modes and device loss ----
    void SetDisplay(int width, int height, bool fullScreen, bool force, bool quiet, bool embedded);
    // True when the display is in the mode asked for afterwards.
    bool SetFullScreen(bool fullScreen);
    bool IsFullScreen() const;
    void GetDisplayInfo(int* width, int* height, bool* fullScreen) const;
    TRect GetDisplayRect();
    void ReadDesktopMode();
    bool CheckWindowMoved();
    void SetVSync(bool on);

    void SetBroken();
    void SetBrokenThrottled();
    bool IsDeviceReady();
    void ResetWorkingCount();
    void Restore();
    void RestoreAssets();
    void OutOfVideoMemory();
    bool IsLowVideoMemory() const;

    std::unique_ptr<TTextureData> CreateTextureData();

    // ---- mouse (positions in game coordinates) ----
    TPoint MouseMoved(int x, int y);
    void MouseLeft();
    TPoint GetMousePosition() const;

    // ---- frames and scopes ----
    bool BeginDraw(bool copyFront);
    void EndDraw(bool present);
    bool Begin2d();
    void End2d();
    bool Begin3d();
    void End3d();

    // ---- states ----
    void SetBlendMode(TBlendMode mode);
    TBlendMode GetBlendMode() const;
    void SetFilter(int filter);
    void SetTextureAddress(int u, int v);
    void SetCullMode(int cull);
    void SetShadeMode(int shade);
    void SetZEnable(bool on);
    void SetZWrite(bool on);
    void SetAmbientLight(const TVec4& colour);
    void SetMaterial(const tw::platform::Material& material);
    void SetWorldTransform(const TMat4& matrix);
    void SetViewTransform(const TMat4& matrix);
    void SetProjection(const TMat4& matrix);
    void SetPerspective(float zNear, float zFar, float fov, float aspect);
    void SetTexture(const std::shared_ptr<TTexture>& texture);

    // ---- drawing ----
    tw::platform::DisplayResult DrawVertices(int primitive, const TVertexArray& vertices);
    tw::platform::DisplayResult DrawIndexedVertices(int primitive, const TVertexArray& vertices,
                                                    const uint16_t* indices, uint32_t indexCount);
    void FillRect(const TRect& rect, const TVec4& colour, const std::shared_ptr<TTexture>& texture);

    // ---- viewport and clipping ----
    TRect GetViewport() const;
    void SetViewport(int left, int top, int right, int bottom);
    void PushViewport(const TRect& rect);
    void PopViewport();
    void SetClipRect(const TRect& rect);

    // ---- drawing into textures ----
    bool BeginRenderTarget(const std::shared_ptr<TTexture>& texture, TRenderTargetMode mode);
    void EndRenderTarget();

    void SetOption(const TString& name, const TString& value);
    void CalibratePixelOffset();
    float GetPixelOffset() const;
    bool RequiresSquareTextures() const;

    // ---- for the texture data and tests ----
    TDXContext* GetContext() const;
    // Null while there is no display, so check IsDeviceReady() first.
    tw::platform::RenderDevice* GetDevice() const;
    // These return references to the renderer's own pointers, which SetDisplay() resets. Copy the
    // pointer to hold on to the object.
    const std::shared_ptr<tw::platform::DisplayDevice>& GetDisplayDevice() const;
    const std::shared_ptr<tw::platform::Surface>& GetDrawingSurface() const;
    const std::shared_ptr<tw::platform::Surface>& GetInitialRenderTarget() const;
    TPlatformData& GetPlatformData() { return *mData; }

private:
    // Private, so instances come from Create().
    TRenderer();
    TRenderer(const TRenderer&) = delete;
    TRenderer& operator=(const TRenderer&) = delete;

    void SetDisplayUnguarded(int width, int height, bool fullScreen, bool force, bool quiet, bool embedded);
    // False means it handed over to a nested windowed SetDisplay(), which has already finished the
    // job.
    bool DisplayCreated(bool fullScreen, int width, int height);
    // Whether the current mode's size can be shown as a window on this desktop.
    bool CanRunInAWindow() const;
    void DisplayFailed(int width, int height, bool fullScreen, bool quiet);
    void ApplyInitialStates();
    void ApplyTextureStages();
    bool ApplyViewport(const TRect& rect, const TRect& bounds);
    bool ApplyViewportAndClip();
    void Rebuild2dProjection();
    void PrepareVertices(const TVertexArray& vertices);
    bool Check(tw::platform::DisplayResult result);
    void ColourFill(const TRect& rect, const TVec4& colour, const std::shared_ptr<TTexture>& texture);
    void CopyTargetIntoTexture(const TRect& copy);

    std::unique_ptr<TPlatformData> mData;
};

// Reports a device result of out-of-video-memory to the application; true when it was one.
bool ReportOutOfVideoMemory(tw::platform::DisplayResult result);
