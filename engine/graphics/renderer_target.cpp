// Rectangle fills, drawing into textures, and the pixel-offset calibration.
#include "engine/core/log.h"
#include "engine/graphics/display_host.h"
#include "engine/graphics/dx_context.h"
#include "engine/graphics/dx_texture_data.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/texture.h"
#include "platform/display/render_device.h"
#include <algorithm>

using namespace tw::platform;

namespace {

// Fills rectangles, redirects drawing into textures and measures the pixel offset that the 2D
// projection uses. A render target pass draws on the ordinary drawing surface: BeginRenderTarget
// saves zoom and viewport and opens a scene, and EndRenderTarget closes it, puts them back and
// copies the result into the texture. The target mode decides what is loaded beforehand and what
// happens to alpha in the copy. CalibratePixelOffset runs such a pass itself and reads the texture
// back.
constexpr int kFlipWaitLimitMs = 2000;

// Looking up the surface also marks the texture as written, so this is meant for textures about to
// be changed, not for plain reads.
std::shared_ptr<Surface> SurfaceOf(const std::shared_ptr<TTexture>& texture) {
    if (!texture)
        return nullptr;
    auto* data = dynamic_cast<TDxTextureData*>(texture->GetData());
    if (!data)
        return nullptr;
    data->NoteWritten();  // drawn or filled into: no longer the file's pixels
    return data->GetSurface();
}

// The fill value of a colour in a surface format: each component scaled by its mask.
uint32_t FillValue(const PixelFormatInfo& info, const TVec4& colour) {
    const auto part = [](float c, uint32_t mask) -> uint32_t {
        // A red mask of 0xF800 at 0.5 gives 0x7C00, and masking drops the bits below the field,
        // leaving 0x7800. Clamping first keeps values above 1 from spilling into the neighbouring
        // component.
        const double scaled = std::clamp(double(c), 0.0, 1.0) * double(mask);
        return uint32_t(uint64_t(scaled) & mask);
    };
    return part(colour.r, info.redMask) + part(colour.g, info.greenMask) + part(colour.b, info.blueMask) +
           part(colour.a, info.alphaMask);
}

}  // namespace

void TRenderer::FillRect(const TRect& rect, const TVec4& colour, const std::shared_ptr<TTexture>& texture) {
    TRenderFacade* facade = TRenderFacade::Get();
    // Textures, and the screen outside a frame, are filled directly on the surface, which
    // overwrites without blending. Inside a frame the fill is a blended quad.
    if (texture || !facade->IsDrawing()) {
        ColourFill(rect, colour, texture);
        return;
    }
    TPlatformData& d = *mData;
    if (!d.mDevice)
        return;
    // The quad needs the 2D states and projection, so an open 3D scope is closed first and
    // reopened at the end. A 2D scope is opened just when none is active.
    const bool was3d = facade->IsIn3d();
    if (was3d)
        facade->End3d();
    const bool opened = !facade->IsIn2d() && facade->Begin2d();
    TVec2 corners[4] = {TVec2(float(rect.left), float(rect.top)), TVec2(float(rect.right), float(rect.top)),
                        TVec2(float(rect.right), float(rect.bottom)), TVec2(float(rect.left), float(rect.bottom))};
    const TVec2 textureCorners[2] = {TVec2(0, 0), TVec2(1, 1)};
    const bool mask = d.mTargetTexture && d.mTargetMode == TRenderTargetMode::kAlphaMask;
    TLitVertex vertices[4];
    // The rectangle is in target coordinates but the 2D projection counts from the viewport's
    // corner, hence the negative origin: with a viewport at 100, a left edge of 130 becomes 30.
    BuildQuad(TVec2(float(-d.mViewport.left), float(-d.mViewport.top)), vertices, corners, textureCorners, TMat3(),
              mask ? colour.a : 1.0f, colour);
    const std::shared_ptr<TTexture> saved = facade->GetTexture();
    // Unbound so that the quad shows its plain colour and, on a mask target, the stages take
    // coverage from the vertex alpha.
    facade->SetTexture(nullptr);
    SetBlendMode(kBlendNormal);
    DrawVertices(kPrimitiveTriangleFan, TVertexArray::CreateLit(vertices, 4));
    facade->SetTexture(saved);
    if (opened)
        facade->End2d();
    if (was3d)
        facade->Begin3d();
}

void TRenderer::ColourFill(const TRect& rect, const TVec4& colour, const std::shared_ptr<TTexture>& texture) {
    TPlatformData& d = *mData;
    std::shared_ptr<Surface> target;
    TRect bounds;
    if (texture) {
        target = SurfaceOf(texture);
        bounds = TRect(0, 0, texture->GetWidth(), texture->GetHeight());
    } else {
        target = d.mDrawingSurface;
        bounds = IntersectRects(TRenderFacade::Get()->GetClipRect(), d.mTargetRect);
    }
    if (!target)
        return;
    TRect area = IntersectRects(rect, bounds);
    TDisplayHost& host = GetDisplayHost();
    // The drawing surface of an embedded host is in zoomed pixels, so the area is scaled with
    // truncation: 5 at zoom 1.5 becomes 7. Texture fills stay in texels.
    if (!texture && host.IsEmbedded()) {
        const float zoom = host.GetZoom();
        area = TRect(int(area.left * zoom), int(area.top * zoom), int(area.right * zoom), int(area.bottom * zoom));
    }
    // Limits the scaled area to the real surface size, which may differ from the logical bounds
    // used above.
    area = IntersectRects(area, TRect(0, 0, target->Width(), target->Height()));
    if (area.IsEmpty())
        return;
    const Rect fill{area.left, area.top, area.right, area.bottom};
    ReportOutOfVideoMemory(target->ColorFill(&fill, FillValue(target->FormatInfo(), colour)));
}

bool TRenderer::BeginRenderTarget(const std::shared_ptr<TTexture>& texture, TRenderTargetMode mode) {
    TPlatformData& d = *mData;
    if (!d.mDevice || d.mLost || !texture)
        return false;
    // Mode and texture are set before BeginDraw, which picks its depth-clearing viewport by them;
    // the blend and stage setup reads them too.
    d.mTargetMode = mode;
    d.mTargetTexture = texture;
    TDisplayHost& host = GetDisplayHost();
    const std::shared_ptr<Surface>& visible = d.mContext->GetVisibleSurface();
    // BeginDraw refuses to start during a flip, so this waits in 1 ms sleeps, up to 2000 of them,
    // and then goes on regardless.
    for (int waited = 0;
         visible && visible->GetFlipStatus() == DisplayResult::StillDrawing && waited < kFlipWaitLimitMs; ++waited)
        host.Sleep(1);
    d.mSavedZoom = host.GetZoom();
    // At zoom 1 one texel of the target matches one pixel of the drawing surface, as the unscaled
    // copy back requires.
    host.SetZoom(1.0f);

    PushViewport(TRect(0, 0, texture->GetWidth(), texture->GetHeight()));
    // Taken after the push, so it holds the target's own rectangle; EndRenderTarget needs it for
    // the copy once the viewport has been popped.
    d.mSavedViewport = d.mViewport;
    host.InvalidateWindows();

    const std::shared_ptr<Surface> surface = SurfaceOf(texture);
    if (mode == TRenderTargetMode::kOverTexture && surface && d.mDrawingSurface) {
        // The smallest of the sizes involved keeps the same rectangle inside both surfaces.
        const Rect area{
            0, 0, std::min({texture->GetWidth(), d.mTargetRect.Width(), surface->Width(), d.mDrawingSurface->Width()}),
            std::min({texture->GetHeight(), d.mTargetRect.Height(), surface->Height(), d.mDrawingSurface->Height()})};
        if (!area.IsEmpty())
            ReportOutOfVideoMemory(d.mDrawingSurface->Blit(&area, surface.get(), &area, kBlitWait));
    } else if (mode == TRenderTargetMode::kAlphaMask) {
        // A colour fill: no frame is open yet.
        ColourFill(TRect(0, 0, texture->GetWidth(), texture->GetHeight()), TVec4(0, 0, 0, 0), nullptr);
    }
    if (BeginDraw(false))
        return true;
    // Undoes the steps above, so after a false result the caller must not call EndRenderTarget to
    // balance it.
    d.mTargetTexture.reset();
    PopViewport();
    host.SetZoom(d.mSavedZoom);
    return false;
}

void TRenderer::EndRenderTarget() {
    TPlatformData& d = *mData;
    GetDisplayHost().SetZoom(d.mSavedZoom);
    if (!d.mTargetTexture)
        return;
    EndDraw(false);
    PopViewport();
    const TRect copy(0, 0, std::min(d.mSavedViewport.right, d.mTargetRect.right),
                     std::min(d.mSavedViewport.bottom, d.mTargetRect.bottom));
    d.mSavedViewport = d.mTargetRect;
    // Runs after EndDraw, when the scene is closed, and before the reset below, because the copy
    // finds its destination in mTargetTexture.
    CopyTargetIntoTexture(copy);
    d.mTargetTexture.reset();
}

void TRenderer::CopyTargetIntoTexture(const TRect& copy) {
    TPlatformData& d = *mData;
    const std::shared_ptr<TTexture> texture = d.mTargetTexture;
    const std::shared_ptr<Surface> surface = SurfaceOf(texture);
    const std::shared_ptr<Surface>& drawing = d.mDrawingSurface;
    if (!surface || !drawing)
        return;
    const Rect area = Intersect(
        Intersect(Rect{copy.left, copy.top, copy.right, copy.bottom}, Rect{0, 0, surface->Width(), surface->Height()}),
        Rect{0, 0, drawing->Width(), drawing->Height()});
    if (area.IsEmpty())
        return;

    if (d.mTargetMode != TRenderTargetMode::kAlphaMask) {
        const DisplayResult r = surface->Blit(&area, drawing.get(), &area, kBlitWait);
        ReportOutOfVideoMemory(r);
        if (Failed(r))
            return;
        // The copied alpha stays in this mode. The remaining modes go on to set each texel of the
        // texture opaque.
        if (d.mTargetMode == TRenderTargetMode::kKeepAlpha)
            return;
        uint32_t* pixels = nullptr;
        int pitch = 0;
        if (!texture->Lock(&pixels, &pitch))
            return;
        const int width = texture->GetWidth(), height = texture->GetHeight();
        // The pitch from the texture's Lock counts 32-bit texels, unlike the byte pitch of the
        // drawing surface further down.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[size_t(y) * pitch + x] |= 0xFF000000u;
        texture->Unlock();
        return;
    }

    // Mask: the drawn coverage becomes the texture's alpha; its colours stay. Only the part that
    // is read is locked: a hit test's 4 x 4 mask would otherwise lock the whole drawing surface.
    const int height = std::min(area.bottom, texture->GetHeight());
    const int width = std::min(area.right, texture->GetWidth());
    if (width <= 0 || height <= 0)
        return;
    const Rect read{0, 0, width, height};
    LockedArea drawn;
    if (Failed(drawing->Lock(&read, &drawn)))
        return;
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (texture->Lock(&pixels, &pitch)) {
        const PixelFormatInfo& info = drawing->FormatInfo();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t raw = LoadPixel(drawn.bits + size_t(y) * drawn.pitch + size_t(x) * info.bytesPerPixel,
                                               info.bytesPerPixel);
                uint32_t alpha;
                // In a mask pass the colour channels carry the same coverage, so the lowest byte
                // of a 32-bit pixel is enough.
                if (info.bitsPerPixel == 32) {
                    alpha = raw & 0xFF;
                } else {
                    // For other depths the red field is located from its mask and widened to
                    // 0..255. With 0xF800, shift is 11 and bits is 5, so a field of 16 becomes 16
                    // * 255 / 31 = 131. An empty mask gives 0 and avoids dividing by zero.
                    uint32_t mask = info.redMask, shift = 0, bits = 0;
                    while (mask && !(mask & 1u)) {
                        mask >>= 1;
                        ++shift;
                    }
                    while (mask & 1u) {
                        mask >>= 1;
                        ++bits;
                    }
                    const uint32_t v = (raw >> shift) & ((1u << bits) - 1);
                    alpha = bits ? v * 255 / ((1u << bits) - 1) : 0;
                }
                uint32_t& texel = pixels[size_t(y) * pitch + x];
                texel = (texel & 0x00FFFFFFu) | (alpha << 24);
            }
        texture->Unlock();
    }
    // Reached even when the texture could not be locked, so the drawing surface is released either
    // way.
    drawing->Unlock();
}

void TRenderer::CalibratePixelOffset() {
    TPlatformData& d = *mData;
    if (d.mCalibrated)
        return;
    // Set before the work starts, so calibration is tried once even if it fails; the offset then
    // stays at the default of -0.5.
    d.mCalibrated = true;
    TRenderFacade* facade = TRenderFacade::Get();

    std::shared_ptr<TTexture> marker = TTexture::Create(16, 16, false);
    std::shared_ptr<TTexture> target = TTexture::Create(1024, 512, true);
    float offset = -0.5f;
    if (marker && target) {
        FillRect(TRect(0, 0, 16, 16), TVec4(1, 1, 1, 1), marker);
        uint32_t* pixels = nullptr;
        int pitch = 0;
        if (marker->Lock(&pixels, &pitch)) {
            // Two opposite corners of the white marker turn black, with alpha kept. Both show up
            // in place when texels and pixels line up.
            pixels[0] &= 0xFF000000u;
            pixels[size_t(15) * pitch + 15] &= 0xFF000000u;
            marker->Unlock();
        }
        // Red does not pass the black test below, so texels that the pass leaves untouched cannot
        // be mistaken for marker corners.
        FillRect(TRect(0, 0, 512, 512), TVec4(1, 0, 0, 1), target);

        bool drawn = false;
        if (BeginRenderTarget(target, TRenderTargetMode::kOpaque)) {
            const bool opened = facade->Begin2d();
            // Point sampling keeps a corner texel from mixing with its white neighbours, which
            // would hide an exact match.
            SetFilter(0);
            for (int i = 0; i < 10; ++i) {
                // Tries offsets from -0.5 to 0.4 in steps of 0.1, each in its own 16-pixel column;
                // the fourth, at x = 48, uses -0.2.
                d.mPixelOffset = float(i) * 0.1f - 0.5f;
                DrawParams p(TVec2(float(16 * i), 0), 1.0f, 1.0f, kDrawCentre);
                marker->Draw(p);
            }
            SetFilter(1);
            if (opened)
                facade->End2d();
            EndRenderTarget();
            drawn = true;
        }
        if (drawn && target->Lock(&pixels, &pitch)) {
            const auto black = [&](int x, int y) { return (pixels[size_t(y) * pitch + x] & 0x00FFFFFFu) == 0; };
            for (int i = 0; i < 10; ++i)
                if (black(16 * i, 0) && black(16 * i + 15, 15)) {
                    offset = float(i) * 0.1f - 0.5f;
                    break;
                }
            target->Unlock();
        }
    }
    // Also replaces the trial value that the drawing loop left in mPixelOffset.
    d.mPixelOffset = offset;

    // Paints over the test pattern left on the drawing surface; the clip is widened to the whole
    // target so that none of it is missed.
    facade->PushClipRect(d.mTargetRect);
    FillRect(d.mTargetRect, TVec4(0, 0, 0, 1), nullptr);
    facade->PopClipRect();
}
