// Texture pixels on a display-device surface: creation, upload and conversion, locking, blits,
// release and restore.
#include "engine/graphics/dx_texture_data.h"
#include "engine/core/log.h"
#include "engine/core/path_map.h"
#include "engine/graphics/display_host.h"
#include "engine/graphics/dx_context.h"
#include "engine/graphics/image_decoder.h"
#include "engine/graphics/renderer.h"
#include "platform/display/display_device.h"
#include "platform/display/render_device.h"
#include "platform/display/texture_library.h"
#include <algorithm>
#include <cstring>

using namespace tw::platform;

namespace {

// The alpha texture format chosen for the current display; Unknown until chosen.
PixelFormat gAlphaFormat = PixelFormat::Unknown;

// Indexed by the kind of copy in Blit: 0 for the plain copy, 1 for the stretched one. Each flag is
// set at the first shortage of its kind and stays set, so a copy repeated every frame reports
// once.
bool gBlitOutOfMemoryReported[2] = {false, false};

// Position and width of a channel mask.
struct Channel {
    // Found by shifting the mask down to its lowest set bit, then counting the set bits that
    // follow. A green mask of 0x07E0 gives shift 5 and bits 6.
    int shift = 0;
    int bits = 0;
    explicit Channel(uint32_t mask) {
        // A zero mask has no set bit to find, so the first loop would never end. Leaving bits at 0
        // makes Pack and Unpack return 0 for a channel the format lacks.
        if (!mask)
            return;
        while (!(mask & 1u)) {
            mask >>= 1;
            ++shift;
        }
        while (mask & 1u) {
            mask >>= 1;
            ++bits;
        }
    }
    // An 8-bit value cut to the channel's width and put in place.
    uint32_t Pack(uint32_t c) const { return bits ? ((c >> (8 - std::min(bits, 8))) << shift) : 0; }
    // The channel's value with its top bit moved to bit 7 (low bits not replicated).
    uint32_t Unpack(uint32_t raw) const {
        // Five bits holding 31 come back as 31 << 3 = 248, not 255, so full intensity does not
        // survive a round trip through a narrow channel.
        if (!bits)
            return 0;
        // A 32-bit wide channel needs its own mask, because shifting 1u by 32 is undefined.
        const uint32_t v = (raw >> shift) & ((bits >= 32) ? 0xFFFFFFFFu : ((1u << bits) - 1));
        return bits >= 8 ? (v >> (bits - 8)) & 0xFF : (v << (8 - bits)) & 0xFF;
    }
};

// Cuts the name at the first '?' before looking on disk, then tries it as given and with each
// image extension. Restore uses the answer to tell a missing file, which it gives up on, from a
// load that may work later.
bool FileExistsWithImageExtension(const TString& nameWithOptions) {
    const int question = nameWithOptions.FindChar('?');
    const TString name = question >= 0 ? nameWithOptions.Substr(0, question) : nameWithOptions;
    return FileExists(name) || FileExists(name + ".png") || FileExists(name + ".jpg");
}

// Guards the per-pixel loops. For another depth WriteConverted leaves the surface as it was and
// still returns true, while CopyToBuffer returns false.
bool IsConvertibleDepth(int bytesPerPixel) { return bytesPerPixel == 2 || bytesPerPixel == 3 || bytesPerPixel == 4; }

}  // namespace

// CreateExplicitSurface notices by itself only a change of bit depth. A new display of the same
// depth needs this call before the formats are enumerated again.
void TDxTextureData::ForgetAlphaFormat() { gAlphaFormat = PixelFormat::Unknown; }

// The surface is shared and GetSurface hands it out, so it can outlive this object. The depth
// buffer is detached explicitly instead of being left to the surface's own end.
TDxTextureData::~TDxTextureData() {
    mLockBuffer.clear();
    if (mSurface && mSurface->GetDepthBuffer())
        mSurface->DetachDepthBuffer();
    mSurface.reset();
}

// Keeps the image size and the file names, which Restore needs to rebuild the pixels. Clearing the
// lock state as well keeps a late Unlock from touching a surface made afterwards.
void TDxTextureData::ReleaseSurface() {
    // Deferred pixels stay deferred: there is nothing to release.
    NoteWritten();
    mSurface.reset();
    mLockBuffer.clear();
    mLockedDirect = false;
}

// ---- creation ----

bool TDxTextureData::CreateSurface(unsigned width, unsigned height, bool clear) {
    mDeferred = false;  // a surface made for other pixels replaces the file's
    NoteWritten();
    // The size asked for is kept apart from the surface size, which may grow below or be changed
    // by the library. It is recorded before any failure can return, so Restore can try again with
    // the same numbers.
    mImageWidth = width;
    mImageHeight = height;
    TRenderer* renderer = TRenderer::Get();
    // Both sides take the larger of the two rounded sides: with 128 and 512 the surface becomes
    // 512 by 512. The image then fills only the top left part, which is why the conversions stop
    // at mImageWidth and mImageHeight.
    if (!HasOption(kTextureSimple) && renderer && renderer->RequiresSquareTextures() && width != height) {
        const unsigned side =
            std::max(tw_power_of_two_above(std::max(width, 2u)), tw_power_of_two_above(std::max(height, 2u)));
        width = height = side;
    }
    if (!renderer || !renderer->GetDevice() || !renderer->GetDisplayDevice())
        return false;
    // This object's hold on the old surface ends before the new one is requested, so the two need
    // not fit in memory together.
    mSurface.reset();
    mLockBuffer.clear();
    const bool made =
        HasOption(kTextureSimple) ? CreateExplicitSurface(width, height) : CreateLibrarySurface(width, height);
    // A true result does not promise a surface: both creators also return true when the device is
    // not ready, hence the separate test of mSurface.
    if (made && clear && mSurface)
        Clear();
    return made;
}

// Makes a plain surface in the display's own format, or in an alpha format of the same depth,
// going through fallbacks until one request succeeds. A true result can come without a surface, so
// callers must still test mSurface.
bool TDxTextureData::CreateExplicitSurface(unsigned width, unsigned height) {
    TRenderer& renderer = *TRenderer::Get();
    DisplayDevice& device = *renderer.GetDisplayDevice();
    const PixelFormatInfo& display = renderer.GetDrawingSurface()->FormatInfo();
    const bool systemMemory = !renderer.GetContext()->IsHardwareDevice() || HasOption(kTextureSlow);

    SurfaceDesc desc;
    desc.kind = SurfaceKind::Offscreen;
    desc.width = int(width);
    desc.height = int(height);
    desc.format = display.format;
    desc.memory = systemMemory ? MemoryKind::System : MemoryKind::Video;
    if (!systemMemory) {
        // A reported 0 skips the check. The cast comes first so the product is formed in 64 bits:
        // 1024 by 1024 at 32 bits needs 4,194,304 bytes. Running short tells the renderer but does
        // not stop the attempt below.
        const uint64_t free = device.GetFreeVideoMemory();
        if (free != 0 && display.bitsPerPixel == 32 && uint64_t(width) * display.bitsPerPixel * height / 8 >= free) {
            LogPrintf("TDxTextureData::CreateSurface: Out of Memory in 32 bit mode. Tagging to restart.");
            renderer.OutOfVideoMemory();
        }
    }

    DisplayResult r;
    if (HasOption(kTextureAlpha)) {
        // The choice is shared by all textures and reused while its depth matches the display's,
        // so the device's formats are not enumerated for each surface.
        if (gAlphaFormat == PixelFormat::Unknown || DescribeFormat(gAlphaFormat).bitsPerPixel != display.bitsPerPixel) {
            gAlphaFormat = PixelFormat::Unknown;
            for (PixelFormat f : device.EnumTextureFormats()) {
                const PixelFormatInfo& info = DescribeFormat(f);
                if (!info.hasAlpha || info.isDepth || info.bitsPerPixel != display.bitsPerPixel)
                    continue;
                if (gAlphaFormat == PixelFormat::Unknown) {
                    gAlphaFormat = f;
                    continue;
                }
                const PixelFormatInfo& chosen = DescribeFormat(gAlphaFormat);
                // More alpha bits win and a tie keeps the earlier format. The blue test stops a
                // format from winning on alpha at the cost of colour: at 16 bits A4R4G4B4 replaces
                // A1R5G5B5, but A8R3G3B2, with 2 blue bits, replaces neither.
                if (Channel(info.alphaMask).bits > Channel(chosen.alphaMask).bits && Channel(info.blueMask).bits > 2)
                    gAlphaFormat = f;
            }
        }
        // Starting from failure sends a device with no matching alpha format straight into the
        // fallbacks below.
        r = DisplayResult::Failed;
        if (gAlphaFormat != PixelFormat::Unknown) {
            desc.format = gAlphaFormat;
            r = device.CreateSurface(desc, &mSurface);
        }
        // Each step gives up a little more: first a fixed alpha format of the display's depth,
        // then video memory, and last a texture in the display's format. That last one may have no
        // alpha, so the result is checked and logged.
        if (Failed(r)) {
            desc.format = display.bitsPerPixel == 16 ? PixelFormat::A4R4G4B4 : PixelFormat::A8R8G8B8;
            r = device.CreateSurface(desc, &mSurface);
            if (Failed(r)) {
                desc.memory = MemoryKind::Video;
                r = device.CreateSurface(desc, &mSurface);
            }
            if (Failed(r)) {
                desc.kind = SurfaceKind::Texture;
                desc.format = display.format;
                r = device.CreateSurface(desc, &mSurface);
            }
        }
        if (Succeeded(r) && !mSurface->FormatInfo().hasAlpha)
            LogPrintf("SURFACE request FAILED to get DDPF_ALPHAPIXELS.");
    } else {
        r = device.CreateSurface(desc, &mSurface);
        if (Failed(r)) {
            // Without alpha the format stays fixed and only the memory kind is swapped, in either
            // direction, for one more try.
            desc.memory = desc.memory == MemoryKind::System ? MemoryKind::Video : MemoryKind::System;
            r = device.CreateSurface(desc, &mSurface);
        }
    }
    if (Succeeded(r)) {
        // Sizes are read back from the surface made, not taken from the request.
        mSurfaceWidth = unsigned(mSurface->Width());
        mSurfaceHeight = unsigned(mSurface->Height());
    } else {
        mSurface.reset();
    }
    mLibraryMade = false;
    mMipLevel = 0;
    // An unsupported mode or a device that is not ready counts as a wait, not a failure: no
    // shortage is reported and the texture stays without a surface until a later restore.
    if (Succeeded(r) || r == DisplayResult::UnsupportedMode || !renderer.IsDeviceReady())
        return true;
    ReportOutOfVideoMemory(r);
    return false;
}

// Makes the texture through the library, which may alter the size and format it is given. As with
// the explicit surface, true can mean that the device was not ready and mSurface is empty.
bool TDxTextureData::CreateLibrarySurface(unsigned width, unsigned height) {
    TRenderer& renderer = *TRenderer::Get();
    const bool sixteen = renderer.GetDrawingSurface()->FormatInfo().bitsPerPixel == 16;
    const bool alpha = HasOption(kTextureAlpha);
    const PixelFormat requested = sixteen ? (alpha ? PixelFormat::A4R4G4B4 : PixelFormat::R5G6B5)
                                          : (alpha ? PixelFormat::A8R8G8B8 : PixelFormat::X8R8G8B8);
    int w = int(width), h = int(height);
    int mips = HasOption(kTextureMipmap) ? 0 : 1;
    PixelFormat format = requested;
    const DisplayResult r = CreateTexture(*renderer.GetDevice(), &w, &h, &mips, &format, &mSurface);
    mLibraryMade = true;
    // Upload hands this value to the library loader. The -1 of a mipmapped texture also makes
    // LockBgraRows refuse it.
    mMipLevel = HasOption(kTextureMipmap) ? -1 : 0;
    if (Succeeded(r)) {
        mSurfaceWidth = unsigned(w);
        mSurfaceHeight = unsigned(h);
        // On a 16-bit display another format is accepted quietly. At other depths it is treated as
        // a sign of short video memory and the renderer is told, but the texture is kept.
        if (format != requested && !sixteen)
            renderer.OutOfVideoMemory();
        return true;
    }
    mSurface.reset();
    if (r == DisplayResult::UnsupportedMode || !renderer.IsDeviceReady())
        return true;
    ReportOutOfVideoMemory(r);
    return false;
}

// ---- pixels ----

bool TDxTextureData::Upload(unsigned bufferWidth, unsigned bufferHeight, const uint8_t* pixels) {
    // Expects rows of bufferWidth pixels, 4 bytes each in the order B, G, R, A. Library textures
    // are filled by the loader, explicit surfaces by WriteConverted.
    if (!pixels || !MakePixels())
        return false;
    NoteWritten();
    if (mLibraryMade) {
        // The buffer is square but the surface may be shorter (or narrower): load only what fits,
        // so every row of a non-square surface arrives and the mip levels come from that area.
        const Rect area{0, 0, int(std::min<unsigned>(bufferWidth, unsigned(mSurface->Width()))),
                        int(std::min<unsigned>(bufferHeight, unsigned(mSurface->Height())))};
        if (area.IsEmpty())
            return true;
        // The result goes to ReportOutOfVideoMemory, and Upload returns true whatever it was.
        const DisplayResult r =
            LoadTextureFromMemory(*mSurface, mMipLevel, pixels, PixelFormat::A8R8G8B8, int(bufferWidth * 4), &area,
                                  HasOption(kTextureMipmap) ? LoadFilter::Linear : LoadFilter::Point);
        ReportOutOfVideoMemory(r);
        return true;
    }
    return WriteConverted(bufferWidth, pixels);
}

// Packs B, G, R, A rows into the surface's own format, for Upload and for the buffered path of
// Unlock. The caller must have checked that mSurface exists.
bool TDxTextureData::WriteConverted(unsigned bufferWidth, const uint8_t* pixels) {
    LockedArea area;
    if (Failed(mSurface->Lock(nullptr, &area)))
        return false;
    const PixelFormatInfo& info = mSurface->FormatInfo();
    if (IsConvertibleDepth(info.bytesPerPixel)) {
        const Channel red(info.redMask), green(info.greenMask), blue(info.blueMask), alpha(info.alphaMask);
        const bool keepAlpha = HasOption(kTextureAlpha);
        // The smallest of image, surface and buffer bounds the loop, so the padding of a squared
        // surface is not written and no row is read past its end.
        const unsigned w = std::min<unsigned>({mImageWidth, unsigned(area.width), bufferWidth});
        const unsigned h = std::min<unsigned>(mImageHeight, unsigned(area.height));
        for (unsigned y = 0; y < h; ++y) {
            const uint8_t* src = pixels + size_t(y) * bufferWidth * 4;
            // Rows are found by the pitch, in bytes, because a locked surface may pad its rows
            // beyond width times pixel size.
            uint8_t* dst = area.bits + size_t(y) * area.pitch;
            for (unsigned x = 0; x < w; ++x, src += 4, dst += info.bytesPerPixel) {
                uint32_t raw = red.Pack(src[2]) | green.Pack(src[1]) | blue.Pack(src[0]);
                // Without the alpha option all alpha bits are set, making the pixel opaque
                // whatever the source held. A format without alpha has a zero mask, so this adds
                // nothing.
                raw |= keepAlpha ? alpha.Pack(src[3]) : info.alphaMask;
                StorePixel(dst, info.bytesPerPixel, raw);
            }
        }
    }
    mSurface->Unlock();
    return true;
}

// The reverse of WriteConverted, with the same limits. Bytes of the buffer outside the image area
// are left as they were, so a caller that reads them must fill them first, as Lock does.
bool TDxTextureData::CopyToBuffer(unsigned bufferWidth, unsigned bufferHeight, uint8_t* pixels) {
    if (!MakePixels())
        return false;
    LockedArea area;
    if (Failed(mSurface->Lock(nullptr, &area)))
        return false;
    const PixelFormatInfo& info = mSurface->FormatInfo();
    if (!IsConvertibleDepth(info.bytesPerPixel)) {
        mSurface->Unlock();
        return false;
    }
    const Channel red(info.redMask), green(info.greenMask), blue(info.blueMask), alpha(info.alphaMask);
    const bool keepAlpha = HasOption(kTextureAlpha);
    const unsigned w = std::min<unsigned>({mImageWidth, unsigned(area.width), bufferWidth});
    const unsigned h = std::min<unsigned>({mImageHeight, unsigned(area.height), bufferHeight});
    for (unsigned y = 0; y < h; ++y) {
        const uint8_t* src = area.bits + size_t(y) * area.pitch;
        uint8_t* dst = pixels + size_t(y) * bufferWidth * 4;
        for (unsigned x = 0; x < w; ++x, src += info.bytesPerPixel, dst += 4) {
            const uint32_t raw = LoadPixel(src, info.bytesPerPixel);
            dst[0] = uint8_t(blue.Unpack(raw));
            dst[1] = uint8_t(green.Unpack(raw));
            dst[2] = uint8_t(red.Unpack(raw));
            dst[3] = keepAlpha ? uint8_t(alpha.Unpack(raw)) : 255;
        }
    }
    mSurface->Unlock();
    return true;
}

// Gives 32-bit pixels either straight from the surface or from a converted copy that Unlock writes
// back. The pitch is counted in pixels, not bytes. Each successful call needs an Unlock, or the
// surface stays locked or the edits are lost.
bool TDxTextureData::Lock(uint32_t** pixels, int* pitch) {
    if (!MakePixels())
        return false;
    NoteWritten();
    if (mSurface->Format() == PixelFormat::A8R8G8B8) {
        LockedArea area;
        if (Failed(mSurface->Lock(nullptr, &area)))
            return false;
        // Tells Unlock that the surface itself is locked and that there is no copy to write back.
        mLockedDirect = true;
        *pixels = reinterpret_cast<uint32_t*>(area.bits);
        *pitch = area.pitch / 4;
        return true;
    }
    // Covers the whole surface and starts at zero, since CopyToBuffer fills only the image area.
    mLockBuffer.assign(size_t(mSurfaceWidth) * mSurfaceHeight, 0);
    if (!CopyToBuffer(mSurfaceWidth, mSurfaceHeight, reinterpret_cast<uint8_t*>(mLockBuffer.data()))) {
        mLockBuffer.clear();
        return false;
    }
    *pixels = mLockBuffer.data();
    *pitch = int(mSurfaceWidth);
    return true;
}

// Offers the raw rows for decoding in place, with a pitch in bytes and the surface's size. False
// means the caller must take another way, such as Upload.
bool TDxTextureData::LockBgraRows(uint8_t** rows, size_t* pitch, unsigned* width, unsigned* height) {
    // Writing rows directly fills only the locked level, so a surface with further levels is
    // refused.
    if (!MakePixels() || mMipLevel != 0 || mSurface->MipLevelCount() != 1)
        return false;
    NoteWritten();
    // Both 32-bit formats store B, G, R, then alpha or an unused byte that Unlock sets. An explicit
    // surface without the alpha option is written opaque by Upload, so it cannot take the file's alpha.
    const PixelFormat format = mSurface->Format();
    const bool alphaKept = mLibraryMade || HasOption(kTextureAlpha);
    if (format != PixelFormat::X8R8G8B8 && !(format == PixelFormat::A8R8G8B8 && alphaKept))
        return false;
    LockedArea area;
    if (Failed(mSurface->Lock(nullptr, &area)))
        return false;
    mLockedDirect = true;
    *rows = area.bits;
    *pitch = size_t(area.pitch);
    *width = unsigned(area.width);
    *height = unsigned(area.height);
    return true;
}

// Ends whichever lock is open and does nothing when none is. A direct lock is released; a buffered
// one is converted back into the surface.
void TDxTextureData::Unlock() {
    if (mLockedDirect) {
        mLockedDirect = false;
        if (mSurface)
            mSurface->Unlock();
        return;
    }
    if (mLockBuffer.empty())
        return;
    // If the surface was dropped in the meantime, the edited copy is simply discarded.
    if (mSurface)
        WriteConverted(mSurfaceWidth, reinterpret_cast<const uint8_t*>(mLockBuffer.data()));
    mLockBuffer.clear();
}

void TDxTextureData::Clear() {
    if (!MakePixels())
        return;
    NoteWritten();
    // A lost surface is restored and filled once more; the second result is not looked at.
    if (mSurface->ColorFill(nullptr, 0) == DisplayResult::SurfaceLost) {
        mSurface->Restore();
        mSurface->ColorFill(nullptr, 0);
    }
}

// ---- restore ----

bool TDxTextureData::Restore() {
    TRenderer* renderer = TRenderer::Get();
    if (mDeferred)
        return true;  // decoded when first used, on the device of that moment
    // A texture with a name gets its pixels from the file again. One without a name can only get a
    // blank surface of its old size, so its owner has to draw it anew.
    if (!mName.IsEmpty()) {
        // Copies, so the arguments stay steady while Load works on this same object.
        const TString name = mName, alphaName = mAlphaName;
        if (!alphaName.IsEmpty()) {
            if (Load(name, alphaName))
                return true;
            LogPrintf("TDxTextureData::Restore: Failed to restore from file %s and %s.", name.CStr(), alphaName.CStr());
            // With a file gone, another attempt would not help, so false is returned. If the files
            // exist, control goes on to mark the renderer broken and returns true.
            if (!FileExistsWithImageExtension(name) || !FileExistsWithImageExtension(alphaName))
                return false;
        } else {
            if (Load(name, TString()))
                return true;
            LogPrintf("TDxTextureData::Restore: Failed to restore from file %s.", name.CStr());
            if (!FileExistsWithImageExtension(name))
                return false;
        }
    } else {
        if (CreateSurface(mImageWidth, mImageHeight, true))
            return true;
        LogPrintf("TDxTextureData::Restore: Failed to restore %dx%d texture (%d,%d)", int(mImageWidth),
                  int(mImageHeight), int(mSurfaceWidth), int(mSurfaceHeight));
    }
    // Try again at the next restore.
    if (renderer)
        renderer->SetBrokenThrottled();
    return true;
}

// ---- blits ----

void TDxTextureData::Blit(int x, int y, const TRect* source, TTextureData* target) {
    if (!MakePixels())
        return;
    TRenderer* renderer = TRenderer::Get();
    std::shared_ptr<Surface> destination;
    // A target of another class leaves the destination empty and the call does nothing. GetSurface
    // also decodes the target's deferred pixels, so the copy lands on top of them.
    if (target) {
        if (auto* dx = dynamic_cast<TDxTextureData*>(target)) {
            destination = dx->GetSurface();
            dx->NoteWritten();
        }
    } else if (renderer) {
        destination = renderer->GetInitialRenderTarget();
    }
    if (!destination)
        return;
    Rect src = source ? Rect{source->left, source->top, source->right, source->bottom}
                      : Rect{0, 0, int(mImageWidth), int(mImageHeight)};
    // Keep both rectangles inside their surfaces.
    src = Intersect(src, Rect{0, 0, mSurface->Width(), mSurface->Height()});
    TDisplayHost& host = GetDisplayHost();
    // Zoom applies only to copies that go to the screen of an embedded host; texture to texture
    // copies stay at their own scale.
    const bool zoomed = !target && host.IsEmbedded();
    DisplayResult r;
    if (zoomed) {
        const float zoom = host.GetZoom();
        const auto scale = [zoom](int v) { return int(std::lround(v * zoom)); };
        // Corners are scaled, not the size, so neighbouring copies meet without gaps. At zoom 1.5
        // a copy at x 1 and 3 wide covers 2 to 6, and the next one, at x 4, starts at 6.
        Rect dst{scale(x), scale(y), scale(x + src.Width()), scale(y + src.Height())};
        const Rect bounds{0, 0, destination->Width(), destination->Height()};
        if (Intersect(dst, bounds).Width() != dst.Width() || Intersect(dst, bounds).Height() != dst.Height() ||
            src.IsEmpty())
            return;  // a stretched copy cannot be cut exactly; the engine's copies stay on screen
        r = destination->Blit(&dst, mSurface.get(), &src, kBlitWait);
    } else {
        if (x < 0) {
            // x is negative here, so this moves the source edge right: x = -5 skips the first 5
            // columns and the copy starts at 0.
            src.left -= x;
            x = 0;
        }
        if (y < 0) {
            src.top -= y;
            y = 0;
        }
        // Cuts what would pass the far edge: at x 790 on a destination 800 wide, a source from 0
        // to 32 ends at 10.
        src.right = std::min(src.right, src.left + destination->Width() - x);
        src.bottom = std::min(src.bottom, src.top + destination->Height() - y);
        // A copy wholly outside ends up with its right or bottom edge at or before the opposite
        // one.
        if (src.IsEmpty())
            return;
        r = destination->BlitFast(x, y, mSurface.get(), &src, kBlitWait);
    }
    // No retry here: the renderer is marked broken so that a restore can follow, and this copy is
    // dropped.
    if (r == DisplayResult::SurfaceLost) {
        if (renderer)
            renderer->SetBrokenThrottled();
        return;
    }
    if (r == DisplayResult::OutOfVideoMemory && !gBlitOutOfMemoryReported[zoomed ? 1 : 0]) {
        gBlitOutOfMemoryReported[zoomed ? 1 : 0] = true;
        ReportOutOfVideoMemory(r);
    }
    // There is no desktop drawing system to fall back to: a failed copy is skipped.
}
