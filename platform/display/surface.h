// A pixel surface of the display device: primary, back buffer, off-screen, texture or depth buffer.
#pragma once
#include "platform/display/display_result.h"
#include "platform/display/geometry.h"
#include "platform/display/pixel_format.h"
#include "platform/display/pixel_memory.h"
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tw::platform {

class DisplayDevice;

enum class SurfaceKind { Primary, BackBuffer, Offscreen, Texture, DepthBuffer };
enum class MemoryKind { Video, System };

struct SurfaceDesc {
    SurfaceKind kind = SurfaceKind::Offscreen;
    int width = 0, height = 0;                  // Primary: ignored in full screen (the display mode)
    PixelFormat format = PixelFormat::Unknown;  // Unknown: the display's format (depth: Depth16)
    MemoryKind memory = MemoryKind::Video;
    int backBufferCount = 0;     // Primary in full screen: 1 makes a flip chain
    int mipLevels = 1;           // Texture: 0 = the full chain down to 1 x 1
    bool renderTarget = false;   // may receive 3D drawing
    bool antialiasHint = false;  // accepted; changes nothing
};

struct LockedArea {
    uint8_t* bits = nullptr;  // first byte of the locked rectangle
    int pitch = 0;            // bytes from one row to the next
    int width = 0, height = 0;
    PixelFormat format = PixelFormat::Unknown;
};

// Blit options.
constexpr uint32_t kBlitWait = 1;       // accepted: the device never makes a caller wait
constexpr uint32_t kBlitColorFill = 2;  // fill the destination with `fillValue`, no source
constexpr uint32_t kBlitSourceKey = 4;  // skip source pixels equal to the source's colour key
constexpr uint32_t kBlitPresent = 8;    // this blit to the primary shows a finished frame

class Surface : public std::enable_shared_from_this<Surface> {
public:
    Surface(std::weak_ptr<DisplayDevice> owner, const SurfaceDesc& desc, PixelFormat format, int width, int height);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    PixelFormat Format() const { return mFormat; }
    const PixelFormatInfo& FormatInfo() const { return *mInfo; }
    SurfaceKind Kind() const { return mDesc.kind; }
    MemoryKind Memory() const { return mDesc.memory; }
    const SurfaceDesc& Desc() const { return mDesc; }
    int Pitch() const { return mPitch; }

    // Lost surfaces refuse every operation with SurfaceLost until restored (content then zero).
    bool IsLost() const { return mLost.load(); }
    DisplayResult Restore();

    // rect = nullptr locks the whole surface. A surface stays locked until Unlock.
    DisplayResult Lock(const Rect* rect, LockedArea* out);
    DisplayResult Unlock();

    // Copies (stretching by nearest pixel when the sizes differ) and converts between formats.
    // dstRect/srcRect nullptr mean the whole surface; with kBlitColorFill `source` may be null and
    // `fillValue` is a raw value in this surface's format. Rectangles must lie inside their surfaces.
    DisplayResult Blit(const Rect* dstRect, Surface* source, const Rect* srcRect, uint32_t flags,
                       uint32_t fillValue = 0);
    // Unstretched copy of srcRect (nullptr: whole source) to (x, y); flags kBlitSourceKey/kBlitWait.
    DisplayResult BlitFast(int x, int y, Surface* source, const Rect* srcRect, uint32_t flags);
    DisplayResult ColorFill(const Rect* rect, uint32_t rawValue);

    // Source colour key: a raw value in this surface's format (compared on the colour and alpha bits).
    void SetSourceColorKey(uint32_t rawValue);

    // Full-screen flip chain (called on the primary): the back buffer and the primary swap
    // contents, so the back buffer then holds the frame before last.
    DisplayResult Flip();
    // Ok, or StillDrawing while a flip is held pending by the test control.
    DisplayResult GetFlipStatus() const;
    std::shared_ptr<Surface> GetBackBuffer() const { return mBackBuffer; }

    // Depth buffer attached to a render target.
    DisplayResult AttachDepthBuffer(const std::shared_ptr<Surface>& depth);
    DisplayResult DetachDepthBuffer();
    std::shared_ptr<Surface> GetDepthBuffer() const { return mDepth; }
    Surface* DepthBufferPtr() const { return mDepth.get(); }

    // Mip chain of a texture: level 0 is this surface.
    int MipLevelCount() const { return 1 + static_cast<int>(mMips.size()); }
    Surface* MipLevel(int level);

    // Pixel access for tests and the device (no lock needed; coordinates must be inside).
    uint32_t ReadRaw(int x, int y) const;
    uint32_t ReadArgb(int x, int y) const;
    void WriteArgb(int x, int y, uint32_t argb);
    // The writable row also marks a texture changed (its premultiplied copy is made again).
    uint8_t* Row(int y) {
        if (mDesc.kind == SurfaceKind::Texture)
            ++mVersion;
        return mPixels.data() + static_cast<size_t>(y) * mPitch;
    }
    const uint8_t* Row(int y) const { return mPixels.data() + static_cast<size_t>(y) * mPitch; }
    size_t ByteSize() const { return mPixels.size(); }
    // 32-bit textures: the pixels with colour multiplied by alpha (rows of Width() pixels), kept
    // until the texture changes; nullptr for other formats.
    const uint32_t* Premultiplied() const;
    // Textures: changes with every write to the pixels (what was worked out from them is stale).
    uint64_t Version() const { return mVersion; }

    std::shared_ptr<DisplayDevice> Owner() const { return mOwner.lock(); }

private:
    friend class DisplayDevice;
    void MarkLost() { mLost.store(true); }
    void ForceUnusedBits(int x0, int y0, int x1, int y1);
    void NotifyChanged(bool presented);
    void SwapContents(Surface& other);

    std::weak_ptr<DisplayDevice> mOwner;
    SurfaceDesc mDesc;
    PixelFormat mFormat;
    const PixelFormatInfo* mInfo;
    int mWidth, mHeight, mPitch;
    std::vector<uint8_t, PixelAllocator<uint8_t>> mPixels;  // zero from the start
    std::atomic<bool> mLost{false};
    bool mLocked = false;
    Rect mLockedRect;
    bool mHasKey = false;
    uint32_t mKey = 0;
    std::shared_ptr<Surface> mBackBuffer;  // primary of a flip chain
    std::shared_ptr<Surface> mDepth;
    std::vector<std::shared_ptr<Surface>> mMips;  // levels 1..n of a texture
    uint64_t mVersion = 0;                        // textures: bumped by every write
    mutable std::vector<uint32_t> mPremultiplied;
    mutable uint64_t mPremultipliedVersion = ~0ull;
};

}  // namespace tw::platform
