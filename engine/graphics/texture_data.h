// The pixel store behind every texture: image and surface sizes, centring offsets, load options
// and the device operations a platform implements (surface creation, upload, lock, blit, clear,
// release and restore on device loss).
#pragma once
#include "engine/core/rect.h"
#include "engine/core/string.h"
#include <cstddef>
#include <cstdint>

// Option bits.
constexpr uint8_t kTextureAlpha = 0x02;          // the surface has an alpha channel
constexpr uint8_t kTextureAlphaFromFile = 0x04;  // a .png decides kTextureAlpha
constexpr uint8_t kTextureMipmap = 0x08;
constexpr uint8_t kTextureSimple = 0x10;  // kept at image size, never drawn, no render target
constexpr uint8_t kTextureSlow = 0x20;    // images above 1024 pixels are accepted

// While one is alive (on the thread that loads textures), a picture loaded from its file keeps only
// what its header says: sizes, offsets, alpha. The pixels are decoded when the texture is first
// drawn, locked or copied. A shop preloads hundreds of pictures (every floor, season, door, figure
// and pet colour), and one day shows a fraction of them: the rest would hold memory and cost decoding
// for nothing. A file that turns out damaged at that point is logged by its decoder and draws nothing.
class TDeferredTextureDecoding {
public:
    TDeferredTextureDecoding();
    ~TDeferredTextureDecoding();
    TDeferredTextureDecoding(const TDeferredTextureDecoding&) = delete;
    TDeferredTextureDecoding& operator=(const TDeferredTextureDecoding&) = delete;
    static bool IsActive();
};

class TTextureData {
public:
    TTextureData() = default;
    virtual ~TTextureData();
    TTextureData(const TTextureData&) = delete;
    TTextureData& operator=(const TTextureData&) = delete;

    virtual void ReleaseSurface() = 0;
    virtual bool Restore() = 0;
    // Pixels are B, G, R, A bytes in rows of bufferWidth pixels.
    virtual bool Upload(unsigned bufferWidth, unsigned bufferHeight, const uint8_t* pixels) = 0;
    virtual bool CreateSurface(unsigned width, unsigned height, bool clear) = 0;
    // Copies `source` (null: the whole image) to (x, y) of `target`, or of the screen when null.
    virtual void Blit(int x, int y, const TRect* source, TTextureData* target) = 0;
    virtual void Clear() = 0;
    // 32-bit ARGB pixels and the pitch in pixels until Unlock.
    virtual bool Lock(uint32_t** pixels, int* pitch) = 0;
    virtual void Unlock() = 0;
    // The surface's own pixels when they are stored as B, G, R, A bytes and a write needs nothing
    // after it (no mip levels to make): rows `pitch` bytes apart, width x height of them, until
    // Unlock. False otherwise: pixels then go through Upload.
    virtual bool LockBgraRows(uint8_t** rows, size_t* pitch, unsigned* width, unsigned* height) = 0;
    // False while the device has taken the pixels away (or before they were ever made). Pixels whose
    // decoding was deferred are decoded here: false when that failed.
    virtual bool HasSurface() = 0;

    // Loads the picture (and an optional alpha mask) from files; see texture.cpp.
    bool Load(const TString& name, const TString& alphaName);

    // Loaded with its decoding deferred, and not decoded yet.
    bool IsDeferred() const { return mDeferred; }

    // Pixels decoded from a file and never written since can be given back while nothing uses them:
    // the next use decodes the file again, as for a deferred load. A shop keeps every screen's and
    // season's pictures loaded, and a week shows each only for a while.
    // Notes a use (drawing, locking, copying) in the current frame.
    void NoteUse();
    // Pixels written by other code than the loader (a lock, a fill, a blit or drawing into it): kept.
    void NoteWritten();
    // Ends a frame: while the pixels that could be given back exceed the allowance, those unused for
    // at least the idle frames go back to their deferred state, least recently used first.
    static void EndFrame();
    static void SetPixelAllowance(size_t bytes, unsigned idleFrames);
    // Bytes of pixels that could be given back now (decoded from files and unchanged).
    static size_t GetReloadableBytes();

    bool HasOption(uint8_t bits) const { return (mOptions & bits) != 0; }
    void SetOption(uint8_t bits, bool on) { mOptions = on ? uint8_t(mOptions | bits) : uint8_t(mOptions & ~bits); }

    TString mName;       // the name that loaded, options included; empty for a created surface
    TString mAlphaName;  // second image whose red channel gives the alpha
    unsigned mImageWidth = 0, mImageHeight = 0;
    unsigned mSurfaceWidth = 0, mSurfaceHeight = 0;
    // The picture centred across its longest side's power of two (and its height's): the padded
    // size particles and sliders are laid out by, whatever width the surface has.
    int mOffsetX = 0, mOffsetY = 0;
    uint8_t mOptions = 0;

protected:
    // Decodes deferred pixels now (a load that defers nothing). False when there are none after it.
    bool DecodeDeferred();
    bool mDeferred = false;

private:
    // The pixels now on the surface are the file's: entered in the list of those that can be given back.
    void NoteLoadedFromFile();
    void ForgetReloadable();
    uint64_t mLastUse = 0;
    bool mReloadable = false;
    bool mDecodeNow = false;
    bool LoadOnce(const TString& path, const TString& options, const TString& alphaName);
    // A .png without a mask, its header already read and its size accepted.
    bool LoadPng(const TString& path, const TString& options, unsigned width, unsigned height, bool hasAlpha,
                 unsigned surfaceWidth, unsigned surfaceHeight);
};
