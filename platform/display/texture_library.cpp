// Texture creation fitted to the device's limits, and loading pixels with mip-level generation.
#include "platform/display/texture_library.h"
#include "platform/display/display_device.h"
#include "platform/display/render_device.h"
#include "platform/display/surface.h"
#include <algorithm>
#include <bit>
#include <vector>

namespace tw::platform {
namespace {

// Sizes and creates texture surfaces the device can take, then fills them with converted pixels.
// Creation settles width, height and format first, asks the render target's owner for the surface,
// and reports the result through the caller's pointers only once that has succeeded. Loading turns
// each source pixel into ARGB for one mip level, and a negative level also derives the smaller
// levels, each from the one above. No state is kept here between calls.
int FitPowerOfTwo(int v, int limit) {
    unsigned p = std::bit_ceil(static_cast<unsigned>(std::max(1, v)));
    // The limit is applied after rounding up: 300 becomes 512, but with a limit of 256 it becomes
    // 256.
    return std::min(static_cast<int>(p), limit);
}

// A supported format closest to `wanted`: same alpha-ness, then the same size.
PixelFormat ClosestFormat(PixelFormat wanted, const std::vector<PixelFormat>& supported) {
    if (supported.empty())
        return PixelFormat::Unknown;
    if (std::find(supported.begin(), supported.end(), wanted) != supported.end())
        return wanted;
    const PixelFormatInfo& w = DescribeFormat(wanted);
    // Matching alpha (4) outweighs matching size (2), so for a 32-bit alpha format a 16-bit one
    // with alpha beats a 32-bit one without. On a tie max_element keeps the earlier entry, so the
    // order of the supported list decides.
    auto score = [&](PixelFormat f) {
        const PixelFormatInfo& i = DescribeFormat(f);
        int s = 0;
        if (i.hasAlpha == w.hasAlpha)
            s += 4;
        if (i.bitsPerPixel == w.bitsPerPixel)
            s += 2;
        return s;
    };
    return *std::max_element(supported.begin(), supported.end(),
                             [&](PixelFormat a, PixelFormat b) { return score(a) < score(b); });
}

void DownsampleLevel(const Surface& src, Surface& dst, LoadFilter filter) {
    for (int y = 0; y < dst.Height(); ++y)
        for (int x = 0; x < dst.Width(); ++x) {
            // The clamps matter once a side has shrunk to one texel: the neighbour is then the
            // same texel, counted twice.
            const int sx = std::min(2 * x, src.Width() - 1), sy = std::min(2 * y, src.Height() - 1);
            if (filter == LoadFilter::Point) {
                dst.WriteArgb(x, y, src.ReadArgb(sx, sy));
                continue;
            }
            const int sx1 = std::min(sx + 1, src.Width() - 1), sy1 = std::min(sy + 1, src.Height() - 1);
            const uint32_t p[4] = {src.ReadArgb(sx, sy), src.ReadArgb(sx1, sy), src.ReadArgb(sx, sy1),
                                   src.ReadArgb(sx1, sy1)};
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                // Starting at 2 rounds the average to nearest: 10, 10, 11, 11 gives 44 / 4 = 11.
                // Four times 255 plus 2 still divides to 255, so no channel spills into the next.
                uint32_t sum = 2;
                for (uint32_t v : p)
                    sum += (v >> shift) & 0xFF;
                out |= (sum / 4) << shift;
            }
            dst.WriteArgb(x, y, out);
        }
}

}  // namespace

DisplayResult TextureLibraryInitialize() { return DisplayResult::Ok; }
DisplayResult TextureLibraryShutdown() { return DisplayResult::Ok; }

DisplayResult CreateTexture(RenderDevice& device, int* width, int* height, int* mipLevels, PixelFormat* format,
                            std::shared_ptr<Surface>* out) {
    if (!width || !height || !format || !out || *width <= 0 || *height <= 0)
        return DisplayResult::InvalidParams;
    out->reset();
    auto owner = device.GetRenderTarget()->Owner();
    if (!owner)
        return DisplayResult::Failed;
    const RenderDeviceCaps& caps = device.Caps();
    int w = FitPowerOfTwo(*width, caps.maxTextureWidth), h = FitPowerOfTwo(*height, caps.maxTextureHeight);
    if (caps.squareTexturesOnly)
        w = h = std::max(w, h);
    // The short side is doubled rather than the long one halved, so no detail is lost: 1024 x 16
    // at a ratio of 8 becomes 1024 x 128.
    while (w / h > caps.maxTextureAspectRatio)
        h *= 2;
    while (h / w > caps.maxTextureAspectRatio)
        w *= 2;
    const PixelFormat chosen = ClosestFormat(*format, owner->EnumTextureFormats());
    if (chosen == PixelFormat::Unknown)
        return DisplayResult::UnsupportedMode;
    SurfaceDesc desc;
    desc.kind = SurfaceKind::Texture;
    desc.width = w;
    desc.height = h;
    desc.format = chosen;
    desc.memory = MemoryKind::Video;
    desc.mipLevels = mipLevels ? *mipLevels : 1;
    std::shared_ptr<Surface> surface;
    DisplayResult r = owner->CreateSurface(desc, &surface);
    if (Failed(r))
        return r;
    *width = w;
    *height = h;
    *format = chosen;
    // Read back from the surface, because a request of 0 does not say how many levels were made.
    if (mipLevels)
        *mipLevels = surface->MipLevelCount();
    *out = std::move(surface);
    return DisplayResult::Ok;
}

DisplayResult LoadTextureFromMemory(Surface& texture, int level, const void* pixels, PixelFormat sourceFormat,
                                    int pitch, const Rect* dstRect, LoadFilter filter) {
    if (!pixels || sourceFormat == PixelFormat::Unknown || DescribeFormat(sourceFormat).isDepth)
        return DisplayResult::InvalidParams;
    if (texture.IsLost())
        return DisplayResult::SurfaceLost;
    Surface* target = texture.MipLevel(level < 0 ? 0 : level);
    if (!target)
        return DisplayResult::InvalidParams;
    const Rect whole{0, 0, target->Width(), target->Height()};
    const Rect d = dstRect ? *dstRect : whole;
    if (d.IsEmpty())
        return DisplayResult::Ok;
    const int sbpp = DescribeFormat(sourceFormat).bytesPerPixel;
    // Uses the full rectangle's width, not the clipped one, since the source holds the cut-off
    // pixels too.
    if (pitch <= 0)
        pitch = d.Width() * sbpp;
    const Rect area = Intersect(d, whole);
    const auto* src = static_cast<const uint8_t*>(pixels);
    for (int y = area.top; y < area.bottom; ++y) {
        // Source offsets count from d, not from the clipped area: with d.left at -2, column 0
        // reads the third source pixel of its row.
        const uint8_t* row = src + static_cast<size_t>(y - d.top) * pitch;
        for (int x = area.left; x < area.right; ++x)
            target->WriteArgb(x, y, ToArgb(sourceFormat, LoadPixel(row + (x - d.left) * sbpp, sbpp)));
    }
    // Ascending order is required, as each level reads the one just finished.
    if (level < 0)
        for (int l = 1; l < texture.MipLevelCount(); ++l)
            DownsampleLevel(*texture.MipLevel(l - 1), *texture.MipLevel(l), filter);
    return DisplayResult::Ok;
}

}  // namespace tw::platform
