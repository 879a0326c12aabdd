// Surface memory, locks, converting and colour-keyed blits, fills and the full-screen flip.
#include "platform/display/surface.h"
#include "platform/display/display_device.h"
#include <algorithm>
#include <cstring>

namespace tw::platform {
namespace {

// Keeps a surface's pixels in one block of padded rows and carries out locks, fills, blits and
// flips on it. Lock and Blit refuse a lost surface before they look at rectangles. ColorFill and
// BlitFast both end in Blit, which chooses between a fill, whole-row copies and pixel-by-pixel
// conversion. Finished changes to a primary reach the owning device through NotifyChanged, while
// mVersion lets Premultiplied tell whether its kept copy is stale.
bool Inside(const Rect& r, int width, int height) {
    // Right and bottom are exclusive, and empty rectangles pass: {64, 0, 64, 48} is inside a 64 x
    // 48 surface.
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && r.left <= r.right &&
           r.top <= r.bottom;
}

}  // namespace

Surface::Surface(std::weak_ptr<DisplayDevice> owner, const SurfaceDesc& desc, PixelFormat format, int width, int height)
    : mOwner(std::move(owner)),
      mDesc(desc),
      mFormat(format),
      mInfo(&DescribeFormat(format)),
      mWidth(width),
      mHeight(height) {
    mDesc.width = width;
    mDesc.height = height;
    mDesc.format = format;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 2 bytes take 10, and (10 + 3) & ~3
    // gives 12.
    mPitch = (mWidth * mInfo->bytesPerPixel + 3) & ~3;
    mPixels.resize(static_cast<size_t>(mPitch) * mHeight);  // zeroed by its allocator
    // Zeroed memory has the unused bits clear, but blits and unlocks leave them set, so new pixels
    // must start that way too.
    ForceUnusedBits(0, 0, mWidth, mHeight);
}

Surface::~Surface() {
    // The surface holds its device weakly and may outlive it; then there is nobody to tell.
    if (auto owner = mOwner.lock())
        owner->SurfaceFreed(*this);
}

void Surface::ForceUnusedBits(int x0, int y0, int x1, int y1) {
    const uint32_t unused = mInfo->unusedMask;
    // Returning here also avoids the writable Row, which would count a change on a texture.
    if (!unused)
        return;
    const int bpp = mInfo->bytesPerPixel;
    for (int y = y0; y < y1; ++y) {
        uint8_t* row = Row(y);
        if (bpp == 4) {
            // Whole pixels, so the loop vectorises (a byte store every fourth byte does not).
            for (int x = x0; x < x1; ++x) {
                uint32_t pixel;
                std::memcpy(&pixel, row + x * 4, 4);
                pixel |= unused;
                std::memcpy(row + x * 4, &pixel, 4);
            }
        } else {
            for (int x = x0; x < x1; ++x)
                StorePixel(row + x * bpp, bpp, LoadPixel(row + x * bpp, bpp) | unused);
        }
    }
}

void Surface::NotifyChanged(bool presented) {
    if (mDesc.kind != SurfaceKind::Primary)
        return;
    if (auto owner = mOwner.lock())
        owner->SurfaceChanged(*this, presented);
}

DisplayResult Surface::Restore() {
    if (auto owner = mOwner.lock()) {
        // A result scripted by the test control comes first, so a scripted failure leaves the
        // surface lost and its pixels untouched.
        DisplayResult r = owner->TakeScripted(&DisplayTestControl::restoreResults);
        if (Failed(r))
            return r;
    }
    if (mLost.load()) {
        std::fill(mPixels.begin(), mPixels.end(), 0);
        ++mVersion;
        ForceUnusedBits(0, 0, mWidth, mHeight);
        for (auto& mip : mMips)
            mip->Restore();
        if (mBackBuffer)
            mBackBuffer->Restore();
        // Cleared last, so Lock and Blit keep refusing until the pixels are reset.
        mLost.store(false);
    }
    return DisplayResult::Ok;
}

DisplayResult Surface::Lock(const Rect* rect, LockedArea* out) {
    if (mLost.load())
        return DisplayResult::SurfaceLost;
    if (mLocked)
        return DisplayResult::AlreadyLocked;
    Rect r = rect ? *rect : Rect{0, 0, mWidth, mHeight};
    if (!Inside(r, mWidth, mHeight) || !out)
        return DisplayResult::InvalidParams;
    mLocked = true;
    // Kept for Unlock, which repairs the unused bits only inside this rectangle.
    mLockedRect = r;
    // With 4-byte pixels and a pitch of 256, a rectangle at left 3, top 2 starts at byte 2 * 256 +
    // 3 * 4 = 524. The caller must step rows by the pitch, not by the locked width.
    out->bits = Row(r.top) + r.left * mInfo->bytesPerPixel;
    out->pitch = mPitch;
    out->width = r.Width();
    out->height = r.Height();
    out->format = mFormat;
    return DisplayResult::Ok;
}

DisplayResult Surface::Unlock() {
    if (!mLocked)
        return DisplayResult::NotLocked;
    mLocked = false;
    // The caller wrote through a raw pointer after Lock had called Row, so a premultiplied copy
    // made while locked would otherwise pass as current.
    ++mVersion;
    ForceUnusedBits(mLockedRect.left, mLockedRect.top, mLockedRect.right, mLockedRect.bottom);
    NotifyChanged(false);
    return DisplayResult::Ok;
}

DisplayResult Surface::ColorFill(const Rect* rect, uint32_t rawValue) {
    return Blit(rect, nullptr, nullptr, kBlitColorFill, rawValue);
}

DisplayResult Surface::Blit(const Rect* dstRect, Surface* source, const Rect* srcRect, uint32_t flags,
                            uint32_t fillValue) {
    if (mLost.load())
        return DisplayResult::SurfaceLost;
    Rect d = dstRect ? *dstRect : Rect{0, 0, mWidth, mHeight};
    if (!Inside(d, mWidth, mHeight))
        return DisplayResult::InvalidParams;
    const int bpp = mInfo->bytesPerPixel;
    // Handled before the source checks, because a fill may come with a null source.
    if (flags & kBlitColorFill) {
        const uint32_t raw = fillValue | mInfo->unusedMask;
        if (d.IsEmpty())
            return DisplayResult::Ok;
        // Fill one row, then copy it: the library's block copy stores faster than a fill loop.
        uint8_t* first = Row(d.top) + d.left * bpp;
        for (int x = 0; x < d.Width(); ++x)
            StorePixel(first + x * bpp, bpp, raw);
        const size_t bytes = static_cast<size_t>(d.Width()) * bpp;
        for (int y = d.top + 1; y < d.bottom; ++y)
            std::memcpy(Row(y) + d.left * bpp, first, bytes);
        NotifyChanged(false);
        return DisplayResult::Ok;
    }
    if (!source || source->mInfo->isDepth != mInfo->isDepth)
        return DisplayResult::InvalidParams;
    if (source->mLost.load())
        return DisplayResult::SurfaceLost;
    Rect s = srcRect ? *srcRect : Rect{0, 0, source->mWidth, source->mHeight};
    if (!Inside(s, source->mWidth, source->mHeight))
        return DisplayResult::InvalidParams;
    // Besides having nothing to copy, an empty destination would divide by zero in the scaling
    // below.
    if (d.IsEmpty() || s.IsEmpty())
        return DisplayResult::Ok;

    // A copy within one surface may overlap: read from a snapshot.
    std::vector<uint8_t> snapshot;
    // Read directly, since the writable Row would mark a source texture as changed.
    const uint8_t* srcBase = source->mPixels.data();
    if (source == this) {
        snapshot.assign(mPixels.begin(), mPixels.end());
        srcBase = snapshot.data();
    }
    const int sbpp = source->mInfo->bytesPerPixel;
    const bool keyed = (flags & kBlitSourceKey) && source->mHasKey;
    // Unused bits stay out of the comparison: an X8R8G8B8 key of 0x00FF00FF still matches a stored
    // 0xFFFF00FF. Depth values compare on all 32 bits.
    const uint32_t keyMask = source->mInfo->redMask | source->mInfo->greenMask | source->mInfo->blueMask |
                             source->mInfo->alphaMask | (source->mInfo->isDepth ? 0xFFFFFFFFu : 0u);
    const uint32_t key = source->mKey & keyMask;
    const bool sameFormat = source->mFormat == mFormat;
    // X8R8G8B8 and A8R8G8B8 share their colour bytes: between them a pixel keeps its value with
    // the top byte 0xFF (the X byte reads 0xFF, and alpha from a format without it is opaque).
    const auto argb32 = [](PixelFormat f) { return f == PixelFormat::X8R8G8B8 || f == PixelFormat::A8R8G8B8; };
    const bool opaqueCopy = !sameFormat && argb32(mFormat) && argb32(source->mFormat);
    const int dw = d.Width(), dh = d.Height(), sw = s.Width(), sh = s.Height();
    for (int y = 0; y < dh; ++y) {
        // Nearest source row, rounded down: 2 rows stretched to 4 read rows 0, 0, 1, 1, and 8
        // shrunk to 4 read 0, 2, 4, 6. The product is 64-bit so large sizes cannot overflow.
        const int sy = s.top + static_cast<int>(static_cast<int64_t>(y) * sh / dh);
        const uint8_t* srow = srcBase + static_cast<size_t>(sy) * source->mPitch;
        uint8_t* drow = Row(d.top + y) + d.left * bpp;
        // Only the widths must match; a vertical stretch still copies whole rows, because sy has
        // already picked the source row.
        if ((sameFormat || opaqueCopy) && !keyed && dw == sw) {
            std::memcpy(drow, srow + s.left * sbpp, static_cast<size_t>(dw) * bpp);
            for (int x = 0; opaqueCopy && x < dw; ++x) {
                uint32_t pixel;
                std::memcpy(&pixel, drow + x * 4, 4);
                pixel |= 0xFF000000u;
                std::memcpy(drow + x * 4, &pixel, 4);
            }
            continue;
        }
        for (int x = 0; x < dw; ++x) {
            const int sx = s.left + static_cast<int>(static_cast<int64_t>(x) * sw / dw);
            uint32_t raw = LoadPixel(srow + sx * sbpp, sbpp);
            // Compared before conversion, as the key is a raw value in the source's format.
            if (keyed && (raw & keyMask) == key)
                continue;
            if (!sameFormat)
                raw = FromArgb(mFormat, ToArgb(source->mFormat, raw));
            StorePixel(drow + x * bpp, bpp, raw | mInfo->unusedMask);
        }
    }
    NotifyChanged((flags & kBlitPresent) != 0);
    return DisplayResult::Ok;
}

DisplayResult Surface::BlitFast(int x, int y, Surface* source, const Rect* srcRect, uint32_t flags) {
    if (!source)
        return DisplayResult::InvalidParams;
    Rect s = srcRect ? *srcRect : Rect{0, 0, source->mWidth, source->mHeight};
    // The destination takes the source's size, so nothing is scaled. Blit rejects an overhang
    // rather than clipping it: 16 pixels at x = 56 on a 64-wide surface end at 72 and fail.
    Rect d{x, y, x + s.Width(), y + s.Height()};
    // Masking drops the fill and present flags, so this call can do neither.
    return Blit(&d, source, &s, flags & (kBlitSourceKey | kBlitWait));
}

void Surface::SetSourceColorKey(uint32_t rawValue) {
    mHasKey = true;
    mKey = rawValue;
}


void Surface::SwapContents(Surface& other) {
    // Only the storage changes hands and no pixel is copied. Both surfaces must share size and
    // format, and a row pointer taken earlier now points into the other surface.
    mPixels.swap(other.mPixels);
    ++mVersion;
    ++other.mVersion;
}

const uint32_t* Surface::Premultiplied() const {
    if (mFormat != PixelFormat::A8R8G8B8 && mFormat != PixelFormat::X8R8G8B8)
        return nullptr;
    // mPremultipliedVersion starts at the largest value and mVersion at 0, so the first call
    // builds the copy.
    if (mPremultipliedVersion == mVersion)
        return mPremultiplied.data();
    mPremultiplied.resize(static_cast<size_t>(mWidth) * mHeight);
    for (int y = 0; y < mHeight; ++y) {
        const uint8_t* row = Row(y);
        uint32_t* out = mPremultiplied.data() + static_cast<size_t>(y) * mWidth;
        for (int x = 0; x < mWidth; ++x) {
            const uint32_t p = LoadPixel(row + x * 4, 4), a = p >> 24;
            auto mul = [&](int shift) {
                // Divides by 255 with rounding, without a division: channel 200 at alpha 128 gives
                // t = 25728, then (25728 + 100) >> 8 = 100. At alpha 255 a channel keeps its
                // value.
                const uint32_t t = ((p >> shift) & 0xFF) * a + 128;
                return ((t + (t >> 8)) >> 8) << shift;
            };
            out[x] = (a << 24) | mul(16) | mul(8) | mul(0);
        }
    }
    mPremultipliedVersion = mVersion;
    return mPremultiplied.data();
}

DisplayResult Surface::Flip() {
    if (mDesc.kind != SurfaceKind::Primary || !mBackBuffer)
        return DisplayResult::InvalidParams;
    if (mLost.load() || mBackBuffer->mLost.load())
        return DisplayResult::SurfaceLost;
    SwapContents(*mBackBuffer);
    NotifyChanged(true);
    return DisplayResult::Ok;
}

DisplayResult Surface::GetFlipStatus() const {
    if (mLost.load())
        return DisplayResult::SurfaceLost;
    auto owner = mOwner.lock();
    // Once the device is gone no flip can be pending, so the answer is Ok.
    return owner && owner->IsFlipPending() ? DisplayResult::StillDrawing : DisplayResult::Ok;
}

DisplayResult Surface::AttachDepthBuffer(const std::shared_ptr<Surface>& depth) {
    if (!depth || depth->Kind() != SurfaceKind::DepthBuffer || depth->Width() != mWidth || depth->Height() != mHeight)
        return DisplayResult::InvalidParams;
    mDepth = depth;
    return DisplayResult::Ok;
}

DisplayResult Surface::DetachDepthBuffer() {
    if (!mDepth)
        return DisplayResult::NotFound;
    mDepth.reset();
    return DisplayResult::Ok;
}

Surface* Surface::MipLevel(int level) {
    if (level == 0)
        return this;
    if (level < 0 || level > static_cast<int>(mMips.size()))
        return nullptr;
    // Level 1 is stored at index 0, so three stored mips make levels 0 to 3 valid.
    return mMips[level - 1].get();
}

uint32_t Surface::ReadRaw(int x, int y) const {
    // The const Row leaves the version alone, so reading never makes a premultiplied copy stale.
    return LoadPixel(Row(y) + x * mInfo->bytesPerPixel, mInfo->bytesPerPixel);
}

uint32_t Surface::ReadArgb(int x, int y) const { return ToArgb(mFormat, ReadRaw(x, y)); }

void Surface::WriteArgb(int x, int y, uint32_t argb) {
    // On a texture each call advances the version through Row. The device is not notified, even
    // for a primary.
    StorePixel(Row(y) + x * mInfo->bytesPerPixel, mInfo->bytesPerPixel, FromArgb(mFormat, argb));
}

}  // namespace tw::platform
