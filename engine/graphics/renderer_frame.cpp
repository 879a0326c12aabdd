// The renderer's drawing side: frames, scopes, render states, vertex drawing, viewports, options.
#include "engine/core/log.h"
#include "engine/graphics/display_host.h"
#include "engine/graphics/dx_context.h"
#include "engine/graphics/dx_texture_data.h"
#include "engine/graphics/packed_color.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/texture.h"
#include <algorithm>
#include <cmath>

using namespace tw::platform;

namespace {

// Takes the device through a frame: BeginDraw opens a scene and clears depth, a 2D or 3D scope
// sets its render states, the draw calls send vertices, and EndDraw closes the scene and presents
// it. The setters record in mData what later steps read and skip the device call while there is no
// device. Viewport, clip rectangle and target rectangle together decide both the device viewport
// and the 2D projection, so a change to one of them has to reach both. Failed draws mark the
// renderer broken, while a lost surface leads to Restore.
Matrix4 ToDevice(const TMat4& m) {
    Matrix4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = m.m[r][c];
    return out;
}

uint32_t Arg(TextureArg arg, uint32_t modifiers = 0) { return static_cast<uint32_t>(arg) | modifiers; }

// Fewest vertices (or indices) that make one primitive of the type; 0 for an unknown type.
uint32_t MinimumVertices(int primitive) {
    switch (primitive) {
    case 1: return 1;
    case 2:
    case 3: return 2;
    case 4:
    case 5:
    case 6: return 3;
    // The draw methods turn this 0 into InvalidParams, so an unknown code does not reach their
    // cast to PrimitiveType.
    default: return 0;
    }
}

VertexFormat DeviceFormat(const TVertexArray& vertices) {
    // Lit is tested first, so it wins when an array reports both lit and transformed.
    if (vertices.IsLit())
        return VertexFormat::Lit;
    return vertices.IsTransformed() ? VertexFormat::Transformed : VertexFormat::Unlit;
}

}  // namespace

// Passes the result on for memory reporting, then reduces it to success or failure. Most state
// setters drop the answer, so a rejected state does not stop drawing; SetViewport, through
// ApplyViewport, relies on it to roll back.
bool TRenderer::Check(DisplayResult result) {
    ReportOutOfVideoMemory(result);
    return Succeeded(result);
}

// ---- initial states ----

void TRenderer::ApplyInitialStates() {
    RenderDevice* dev = mData->mDevice;
    if (!dev)
        return;
    const auto rs = [&](RenderState s, uint32_t v) { Check(dev->SetRenderState(s, v)); };
    const auto ts = [&](TextureStageState s, uint32_t v) { Check(dev->SetTextureStageState(0, s, v)); };
    rs(RenderState::Ambient, 0xFFFFFFFF);
    rs(RenderState::ZEnable, 1);
    rs(RenderState::ZWriteEnable, 1);
    // The Z states above are set directly and not through SetZEnable and SetZWrite, so their
    // recorded flags have to be brought in step here.
    mData->mZTest = mData->mZWrite = true;
    rs(RenderState::ColorVertex, 1);
    rs(RenderState::Lighting, 1);
    rs(RenderState::NormalizeNormals, 1);
    // All four lighting colours come from the material, so vertex colours do not affect lit
    // geometry even though ColorVertex is on.
    rs(RenderState::DiffuseMaterialSource, uint32_t(MaterialSource::Material));
    rs(RenderState::AmbientMaterialSource, uint32_t(MaterialSource::Material));
    rs(RenderState::SpecularMaterialSource, uint32_t(MaterialSource::Material));
    rs(RenderState::EmissiveMaterialSource, uint32_t(MaterialSource::Material));
    rs(RenderState::SourceBlend, uint32_t(BlendFactor::SrcAlpha));
    rs(RenderState::DestBlend, uint32_t(BlendFactor::InvSrcAlpha));
    rs(RenderState::AlphaBlendEnable, 1);
    rs(RenderState::Wrap0, 0);
    ts(TextureStageState::MagFilter, uint32_t(TextureFilter::Linear));
    ts(TextureStageState::MinFilter, uint32_t(TextureFilter::Linear));
    ts(TextureStageState::MipFilter, uint32_t(TextureFilter::Linear));
    // In stage 0 no earlier stage exists, so Current stands for the interpolated diffuse colour:
    // texture times diffuse, for colour and alpha alike.
    ts(TextureStageState::ColorArg1, Arg(TextureArg::Texture));
    ts(TextureStageState::ColorArg2, Arg(TextureArg::Current));
    ts(TextureStageState::ColorOp, uint32_t(TextureOp::Modulate));
    ts(TextureStageState::AlphaArg1, Arg(TextureArg::Texture));
    ts(TextureStageState::AlphaArg2, Arg(TextureArg::Current));
    ts(TextureStageState::AlphaOp, uint32_t(TextureOp::Modulate));
    // With reference 1 and GreaterEqual, a pixel of alpha 0 is dropped before it can write colour
    // or depth, while alpha 1 of 255 still passes.
    rs(RenderState::AlphaTestEnable, 1);
    rs(RenderState::AlphaRef, 1);
    rs(RenderState::AlphaFunc, uint32_t(CompareFunc::GreaterEqual));
    rs(RenderState::ShadeMode, uint32_t(ShadeMode::Gouraud));
}

// ---- frames ----

bool TRenderer::BeginDraw(bool copyFront) {
    TPlatformData& d = *mData;
    if (!d.mDevice || d.mLost)
        return false;
    // A pending flip is not an error: the method returns false without marking anything broken,
    // and the caller can try again. BeginRenderTarget waits for the flip beforehand for this
    // reason.
    const std::shared_ptr<Surface>& visible = d.mContext->GetVisibleSurface();
    if (visible && visible->GetFlipStatus() == DisplayResult::StillDrawing)
        return false;
    if (copyFront && !d.mContext->CopyFrontToBack()) {
        SetBroken();
        return false;
    }
    DisplayResult r = d.mDevice->BeginScene();
    if (r == DisplayResult::SurfaceLost) {
        LogPrintf("TRenderer::BeginDraw: DDERR_SURFACELOST on BeginScene");
        // When the loss happens while a restore is already running, calling Restore again would
        // recurse, so the renderer is marked broken instead.
        if (d.mInRestore) {
            SetBroken();
            return false;
        }
        Restore();
        // Restore may end with the device still lost or gone, so both are checked before the one
        // retry of BeginScene.
        if (d.mLost || !d.mDevice) {
            d.mInScene = false;
            return false;
        }
        r = d.mDevice->BeginScene();
        if (Failed(r)) {
            ReportOutOfVideoMemory(r);
            SetBroken();
            d.mInScene = false;
            return false;
        }
    } else if (Failed(r)) {
        ReportOutOfVideoMemory(r);
        d.mInScene = false;
        return false;
    }
    ++d.mWorkingCount;
    // A render target is drawn inside its own viewport, so only that part of the depth needs
    // clearing: the whole surface's, for a hit test's 4 x 4 target, cost more than the test.
    ApplyViewport(d.mTargetTexture ? IntersectRects(d.mViewport, d.mTargetRect) : d.mTargetRect, d.mTargetRect);
    // The clear works through the viewport set just before, which leaves out the clip rectangle,
    // so depth outside the clip is reset too. The clipped viewport for drawing is applied
    // afterwards.
    d.mContext->ClearZBuffer();
    ApplyViewportAndClip();
    // Set last, once the scene is really open; EndDraw does nothing without it.
    d.mInScene = true;
    return true;
}

void TRenderer::EndDraw(bool present) {
    TPlatformData& d = *mData;
    if (!d.mDevice || !d.mInScene)
        return;
    // Cleared before the capture below, whose BeginRenderTarget opens a scene of its own and sets
    // the flag again.
    d.mInScene = false;
    DisplayResult r = d.mDevice->EndScene();
    // A scene that could not be ended is neither captured nor presented, and no restore is tried
    // here.
    if (r == DisplayResult::SceneEndFailed) {
        SetBroken();
        return;
    }
    ReportOutOfVideoMemory(r);

    TRenderFacade* facade = TRenderFacade::Get();
    // An empty render target pass copies the finished drawing surface into the capture texture.
    // The request is removed first because EndRenderTarget calls EndDraw again, which would
    // otherwise find it and recurse. If the pass cannot begin, the request is put back for a later
    // frame.
    std::shared_ptr<TTexture> capture = facade->GetCaptureTexture();
    if (capture) {
        facade->SetCaptureTexture(nullptr);
        if (BeginRenderTarget(capture, TRenderTargetMode::kOpaque))
            EndRenderTarget();
        else
            facade->SetCaptureTexture(capture);
    }

    // Present is skipped while a movie plays or when EndScene failed; in the latter case r keeps
    // the EndScene error for the handling below.
    if (present && !GetDisplayHost().IsMoviePlaying() && Succeeded(r))
        r = d.mContext->Present();
    // Texture frame accounting follows presented frames, so render target passes, which end with
    // present false, do not advance it. It runs even when a movie holds back Present.
    if (present)
        TTextureData::EndFrame();
    if (r == DisplayResult::SurfaceLost) {
        Restore();
    } else if (Failed(r)) {
        ReportOutOfVideoMemory(r);
        LogPrintf("TPlatform::EndDraw: Unexpected error (see above) on UpdateFrame or EndScene");
        Restore();
    }
}

// ---- scopes ----

bool TRenderer::Begin2d() {
    TPlatformData& d = *mData;
    d.mIn2d = true;
    if (RenderDevice* dev = d.mDevice) {
        Check(dev->SetRenderState(RenderState::SpecularEnable, 0));
        Check(dev->SetRenderState(RenderState::Clipping, 0));
    }
    // Mode 3 clamps, so filtering at the edge of a sprite does not pull in texels from the
    // opposite edge.
    SetTextureAddress(3, 3);
    SetBlendMode(kBlendNormal);
    SetFilter(1);
    SetZEnable(false);
    SetZWrite(false);
    // Mode 1 turns culling off, so a mirrored quad, whose winding is reversed, is still drawn.
    SetCullMode(1);
    SetWorldTransform(TMat4());
    SetViewTransform(TMat4());
    d.mProjectionPending = true;
    return true;
}

void TRenderer::End2d() {
    mData->mIn2d = false;
    TRenderFacade::Get()->SetTexture(nullptr);
    SetWorldTransform(TMat4());
    SetViewTransform(TMat4());
}

bool TRenderer::Begin3d() {
    TPlatformData& d = *mData;
    // With the flag off, PrepareVertices stops replacing the projection with the pixel projection,
    // and one set by SetPerspective stays in force.
    d.mIn2d = false;
    if (RenderDevice* dev = d.mDevice) {
        Check(dev->SetRenderState(RenderState::SpecularEnable, d.mNoSpecular ? 0 : 1));
        Check(dev->SetRenderState(RenderState::Clipping, 1));
    }
    SetZEnable(true);
    SetZWrite(true);
    SetBlendMode(kBlendNormal);
    SetFilter(1);
    // Here textures repeat, and the cull mode below drops counter-clockwise faces, the opposite of
    // the 2D choices.
    SetTextureAddress(1, 1);
    SetCullMode(3);
    return true;
}

// Nothing is undone here, because Begin2d sets each state that Begin3d changes.
void TRenderer::End3d() {}

// ---- states ----

void TRenderer::SetBlendMode(TBlendMode mode) {
    TPlatformData& d = *mData;
    // Recorded even without a device, and before ApplyTextureStages at the end, which chooses its
    // stages from it.
    d.mBlendMode = mode;
    RenderDevice* dev = d.mDevice;
    if (!dev)
        return;
    const bool mask = d.mTargetTexture && d.mTargetMode == TRenderTargetMode::kAlphaMask;
    const auto blend = [&](BlendFactor source, BlendFactor dest, bool enable) {
        Check(dev->SetRenderState(RenderState::SourceBlend, uint32_t(source)));
        Check(dev->SetRenderState(RenderState::DestBlend, uint32_t(dest)));
        Check(dev->SetRenderState(RenderState::AlphaBlendEnable, enable ? 1 : 0));
    };
    switch (mode) {
    // On a mask target the colour channels hold coverage and the source alpha is 1, so a
    // destination factor of One adds coverage up: two layers of 0.5 give 1.0.
    case kBlendNormal: blend(BlendFactor::SrcAlpha, mask ? BlendFactor::One : BlendFactor::InvSrcAlpha, true); break;
    case kBlendOpaque: Check(dev->SetRenderState(RenderState::AlphaBlendEnable, 0)); break;
    case kBlendAdditive: blend(BlendFactor::SrcAlpha, BlendFactor::One, true); break;
    // Off a mask the result is destination times (1 - source colour): 0.8 under a source of 0.25
    // becomes 0.6. On a mask, the newer option adds to the coverage, while the older way replaces
    // it, since the alpha stage delivers 1.
    case kBlendSubtractive:
        if (!mask)
            blend(BlendFactor::Zero, BlendFactor::InvSrcColor, true);
        else if (d.mNewSubtractive)
            blend(BlendFactor::One, BlendFactor::One, true);
        else
            blend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha, true);
        break;
    case kBlendMultiply: blend(BlendFactor::Zero, BlendFactor::SrcColor, true); break;
    // An unknown mode leaves the blend factors as they were, though it has been recorded and the
    // stages are still refreshed.
    default: break;
    }
    ApplyTextureStages();
}

TBlendMode TRenderer::GetBlendMode() const { return mData->mBlendMode; }

// Sets up stage 0 from the blend mode, the target mode, the two blend options and whether the
// facade holds a texture. It has to run again when one of these changes; SetBlendMode and
// SetTexture do so.
void TRenderer::ApplyTextureStages() {
    TPlatformData& d = *mData;
    RenderDevice* dev = d.mDevice;
    if (!dev)
        return;
    const auto ts = [&](TextureStageState s, uint32_t v) { Check(dev->SetTextureStageState(0, s, v)); };
    const TBlendMode mode = d.mBlendMode;
    const bool mask = d.mTargetTexture && d.mTargetMode == TRenderTargetMode::kAlphaMask;
    const bool flatSubtract = mode == kBlendSubtractive && d.mNewSubtractive;
    // White makes TFactor a constant 1 in each channel, which the branches below use for full
    // alpha or full coverage.
    Check(dev->SetRenderState(RenderState::TextureFactor, TPackedColor::FromRGBA(255, 255, 255, 255).GetValue()));
    if (!mask) {
        ts(TextureStageState::ColorArg1, Arg(TextureArg::Texture));
        if (d.mNewRenderBlend)
            ts(TextureStageState::ColorArg2, Arg(TextureArg::Current));
        ts(TextureStageState::ColorOp, uint32_t(TextureOp::Modulate));
        // Alpha is fixed at 1 here, so transparent texels also pass the alpha test set in
        // ApplyInitialStates and cover the destination.
        if (mode == kBlendOpaque || flatSubtract) {
            ts(TextureStageState::AlphaArg1, Arg(TextureArg::TFactor));
            ts(TextureStageState::AlphaOp, uint32_t(TextureOp::SelectArg1));
        } else {
            ts(TextureStageState::AlphaArg1, Arg(TextureArg::Texture));
            ts(TextureStageState::AlphaOp, uint32_t(TextureOp::Modulate));
        }
        return;
    }
    // A mask target keeps only one channel: the colour channels carry the source alpha.
    if (flatSubtract) {
        ts(TextureStageState::ColorArg1, Arg(TextureArg::TFactor));
    } else if (TRenderFacade::Get()->GetTexture()) {
        // Alpha replicate copies alpha into the colour channels. With the newer blend it is
        // multiplied by the vertex alpha: a texel of 0.5 under a vertex alpha of 0.5 gives
        // coverage 0.25.
        ts(TextureStageState::ColorArg1, Arg(TextureArg::Texture, kTextureArgAlphaReplicate));
        if (d.mNewRenderBlend) {
            ts(TextureStageState::ColorArg2, Arg(TextureArg::Diffuse, kTextureArgAlphaReplicate));
            ts(TextureStageState::ColorOp, uint32_t(TextureOp::Modulate));
        }
    } else {
        ts(TextureStageState::ColorArg1, Arg(TextureArg::Diffuse, kTextureArgAlphaReplicate));
        if (d.mNewRenderBlend)
            ts(TextureStageState::ColorOp, uint32_t(TextureOp::SelectArg1));
    }
    // The older blend takes the first argument alone, so the vertex alpha does not scale the
    // coverage of a textured shape.
    if (!d.mNewRenderBlend)
        ts(TextureStageState::ColorOp, uint32_t(TextureOp::SelectArg1));
    // Full alpha keeps a SrcAlpha blend factor from scaling the coverage a second time.
    ts(TextureStageState::AlphaArg1, Arg(TextureArg::TFactor));
    ts(TextureStageState::AlphaOp, uint32_t(TextureOp::SelectArg1));
}

void TRenderer::SetFilter(int filter) {
    RenderDevice* dev = mData->mDevice;
    // Values other than 0 (point) and 1 (linear) are ignored and leave the current filter in
    // place.
    if (!dev || (filter != 0 && filter != 1))
        return;
    const uint32_t f = uint32_t(filter == 0 ? TextureFilter::Point : TextureFilter::Linear);
    Check(dev->SetTextureStageState(0, TextureStageState::MinFilter, f));
    Check(dev->SetTextureStageState(0, TextureStageState::MagFilter, f));
    Check(dev->SetTextureStageState(0, TextureStageState::MipFilter, f));
}

void TRenderer::SetTextureAddress(int u, int v) {
    RenderDevice* dev = mData->mDevice;
    if (!dev)
        return;
    // 1 wraps and 2 mirrors; any other value clamps, including the 3 that Begin2d passes.
    const auto mode = [](int a) {
        return uint32_t(a == 1 ? TextureAddress::Wrap : a == 2 ? TextureAddress::Mirror : TextureAddress::Clamp);
    };
    Check(dev->SetTextureStageState(0, TextureStageState::AddressU, mode(u)));
    Check(dev->SetTextureStageState(0, TextureStageState::AddressV, mode(v)));
}

void TRenderer::SetCullMode(int cull) {
    // 2 culls clockwise faces and 3 counter-clockwise ones; any other value turns culling off.
    if (RenderDevice* dev = mData->mDevice)
        Check(dev->SetRenderState(RenderState::CullMode, uint32_t(cull == 2   ? CullMode::Clockwise
                                                                  : cull == 3 ? CullMode::CounterClockwise
                                                                              : CullMode::None)));
}

void TRenderer::SetShadeMode(int shade) {
    if (RenderDevice* dev = mData->mDevice)
        Check(dev->SetRenderState(RenderState::ShadeMode, uint32_t(shade == 2 ? ShadeMode::Gouraud : ShadeMode::Flat)));
}

void TRenderer::SetZEnable(bool on) {
    mData->mZTest = on;
    if (RenderDevice* dev = mData->mDevice)
        Check(dev->SetRenderState(RenderState::ZEnable, on ? 1 : 0));
}

void TRenderer::SetZWrite(bool on) {
    mData->mZWrite = on;
    if (RenderDevice* dev = mData->mDevice)
        Check(dev->SetRenderState(RenderState::ZWriteEnable, on ? 1 : 0));
}

void TRenderer::SetAmbientLight(const TVec4& colour) {
    if (RenderDevice* dev = mData->mDevice)
        Check(dev->SetRenderState(RenderState::Ambient, TPackedColor::FromVec4(colour).GetValue()));
}

void TRenderer::SetMaterial(const Material& material) {
    if (RenderDevice* dev = mData->mDevice)
        Check(dev->SetMaterial(material));
}

void TRenderer::SetWorldTransform(const TMat4& matrix) {
    if (RenderDevice* dev = mData->mDevice)
        Check(dev->SetTransform(TransformKind::World, ToDevice(matrix)));
}

void TRenderer::SetViewTransform(const TMat4& matrix) {
    if (RenderDevice* dev = mData->mDevice)
        Check(dev->SetTransform(TransformKind::View, ToDevice(matrix)));
}

void TRenderer::SetProjection(const TMat4& matrix) {
    mData->mProjection = matrix;
    mData->mProjectionPending = true;
    if (RenderDevice* dev = mData->mDevice)
        Check(dev->SetTransform(TransformKind::Projection, ToDevice(matrix)));
}

void TRenderer::SetPerspective(float zNear, float zFar, float fov, float aspect) {
    TPlatformData& d = *mData;
    if (!d.mDevice)
        return;
    // Kept even when the visible area turns out empty and the projection is left unchanged.
    d.mNear = zNear;
    d.mFar = zFar;
    const TRect s = IntersectRects(IntersectRects(d.mViewport, d.mTargetRect), d.mClipRect);
    const float vw = float(d.mViewport.Width()), vh = float(d.mViewport.Height());
    // Stops here before dividing by a zero size; the previous projection stays.
    if (s.Width() <= 0 || s.Height() <= 0 || vw <= 0 || vh <= 0)
        return;
    // An aspect of 0 asks for one derived from the visible area, as height over width: 640 x 480
    // gives 0.75.
    if (aspect == 0)
        aspect = float(s.Height()) / float(s.Width());
    const float e = float(s.Height()) / vh;
    // When clipping hides part of the height, the angle shrinks so that objects keep their size on
    // screen. With half the height visible, 90 degrees becomes 2 * atan(0.5), about 53.
    if (e != 1.0f)
        fov = 2.0f * std::atan(std::tan(fov / 2.0f) * e);
    // Measures how far the visible part is off the viewport's centre, and is 0 when nothing is
    // cut. A viewport from 0 to 800 cut to 0 to 400 gives (400 - 800) / 800 + 0 = -0.5.
    const TVec2 centre((s.right - d.mViewport.right) / vw + (s.left - d.mViewport.left) / vw,
                       (s.bottom - d.mViewport.bottom) / vh + (s.top - d.mViewport.top) / vh);
    TMat4 projection;
    projection.SetPerspective(zNear, zFar, fov, aspect, centre);
    SetProjection(projection);
}

void TRenderer::SetTexture(const std::shared_ptr<TTexture>& texture) {
    if (IsDeviceReady()) {
        std::shared_ptr<Surface> surface;
        // A null texture, or one whose data is of another kind, leaves the surface null, which
        // unbinds stage 0.
        if (texture)
            if (auto* data = dynamic_cast<TDxTextureData*>(texture->GetData()))
                surface = data->GetSurface();
        Check(mData->mDevice->SetTexture(0, surface));
    }
    // Mask targets use different stages with and without a texture. The stages read the facade's
    // texture and not this argument, so the facade has to hold the new one already.
    ApplyTextureStages();
}

void TRenderer::SetOption(const TString& name, const TString& value) {
    TPlatformData& d = *mData;
    // A value counts as on when its integer is above zero; unknown option names are ignored.
    const bool on = value.ToInt() > 0;
    if (name == "antialias") {
        d.mAntialias = on;
        if (d.mDevice)
            Check(d.mDevice->SetRenderState(RenderState::Antialias, on ? 1 : 0));
    } else if (name == "hint_antialias") {
        d.mHintAntialias = on;
    } else if (name == "new_subtractive") {
        // This option and the next are just recorded; the device sees them when the blend mode or
        // the texture stages are next applied.
        d.mNewSubtractive = on;
    } else if (name == "new_render_blend") {
        d.mNewRenderBlend = on;
    }
}

// ---- drawing ----

void TRenderer::Rebuild2dProjection() {
    const TPlatformData& d = *mData;
    // 2D coordinates count from the viewport's corner, while the device viewport starts at the
    // clipped corner. A viewport at 100 clipped at 130 gives dx = 30, so x = 30 lands on the first
    // visible column.
    const float dx = float(std::max(0, d.mClipRect.left - d.mViewport.left));
    const float dy = float(std::max(0, d.mClipRect.top - d.mViewport.top));
    const TRect s = IntersectRects(IntersectRects(d.mViewport, d.mTargetRect), d.mClipRect);
    // An empty area draws nothing (the device viewport is empty too); keep the matrix finite.
    const float w = s.Width() > 0 ? float(s.Width()) : 1.0f;
    const float h = s.Height() > 0 ? float(s.Height()) : 1.0f;
    const float o = d.mPixelOffset;
    const float l = dx - o, r = dx + w - o, t = dy - o, b = dy + h - o;
    TMat4 m;
    for (auto& row : m.m)
        for (float& v : row)
            v = 0;
    // Maps l..r to -1..1, with the translation in the last row. For a width of 800, dx 0 and an
    // offset of -0.5, l is 0.5 and r is 800.5; x = 0.5 gives 0.00125 - 1.00125 = -1. As t - b is
    // negative, y grows downwards.
    m.m[0][0] = 2 / (r - l);
    m.m[1][1] = 2 / (t - b);
    m.m[2][2] = 1;
    m.m[3][0] = (l + r) / (l - r);
    m.m[3][1] = (t + b) / (b - t);
    m.m[3][3] = 1;
    SetProjection(m);
}

void TRenderer::PrepareVertices(const TVertexArray& vertices) {
    TPlatformData& d = *mData;
    // Lit and transformed vertices bring their final colours, so device lighting is on just for
    // the plain format. Callers must have checked mDevice first.
    Check(d.mDevice->SetRenderState(RenderState::Lighting, vertices.IsLit() || vertices.IsTransformed() ? 0 : 1));
    // Rebuilt for each 2D draw, so a new viewport, clip or pixel offset takes effect at once;
    // CalibratePixelOffset changes the offset between draws and depends on this.
    if (d.mIn2d)
        Rebuild2dProjection();
}

DisplayResult TRenderer::DrawVertices(int primitive, const TVertexArray& vertices) {
    TPlatformData& d = *mData;
    if (!d.mDevice)
        return DisplayResult::Failed;
    const uint32_t minimum = MinimumVertices(primitive);
    if (minimum == 0)
        return DisplayResult::InvalidParams;
    // Nothing to draw is not a device failure.
    if (!vertices.GetVertices() || vertices.GetCount() < minimum)
        return DisplayResult::Ok;
    PrepareVertices(vertices);
    const DisplayResult r = d.mDevice->DrawPrimitive(static_cast<PrimitiveType>(primitive), DeviceFormat(vertices),
                                                     vertices.GetVertices(), vertices.GetCount());
    // Running out of video memory is reported without marking the renderer broken; other failures
    // do mark it.
    if (r == DisplayResult::OutOfVideoMemory) {
        LogPrintf("DrawVertices out of video memory");
        ReportOutOfVideoMemory(r);
    } else if (Failed(r)) {
        SetBroken();
    }
    return r;
}

DisplayResult TRenderer::DrawIndexedVertices(int primitive, const TVertexArray& vertices, const uint16_t* indices,
                                             uint32_t indexCount) {
    TPlatformData& d = *mData;
    if (!d.mDevice)
        return DisplayResult::Failed;
    const uint32_t minimum = MinimumVertices(primitive);
    if (minimum == 0)
        return DisplayResult::InvalidParams;
    if (!vertices.GetVertices() || !indices || indexCount < minimum || vertices.GetCount() == 0)
        return DisplayResult::Ok;
    // The largest index, without a branch an index (the loop goes in vector registers).
    uint16_t highest = 0;
    for (uint32_t i = 0; i < indexCount; ++i)
        highest = std::max(highest, indices[i]);
    // Four vertices allow indices 0 to 3, so an index of 4 is refused here, before device state is
    // touched or memory past the array is read.
    if (highest >= vertices.GetCount())
        return DisplayResult::InvalidParams;  // a caller's mistake, not a lost device
    PrepareVertices(vertices);
    const DisplayResult r =
        d.mDevice->DrawIndexedPrimitive(static_cast<PrimitiveType>(primitive), DeviceFormat(vertices),
                                        vertices.GetVertices(), vertices.GetCount(), indices, indexCount);
    if (r == DisplayResult::OutOfVideoMemory) {
        LogPrintf("DrawVertices out of video memory");
        ReportOutOfVideoMemory(r);
    } else if (Failed(r)) {
        SetBroken();
    }
    return r;
}

// ---- viewport and clipping ----

TRect TRenderer::GetViewport() const { return mData->mViewport; }

// Clamps the rectangle to the size of the bounds, scales it for an embedded host and hands it to
// the device. Without a device it reports success, so SetViewport keeps the new rectangle.
bool TRenderer::ApplyViewport(const TRect& rect, const TRect& bounds) {
    TPlatformData& d = *mData;
    if (!d.mDevice)
        return true;
    int left = std::max(0, rect.left), top = std::max(0, rect.top);
    int right = std::max(rect.right, left), bottom = std::max(rect.bottom, top);
    const int bw = bounds.Width(), bh = bounds.Height();
    // A start beyond the bounds is pulled back to the last column: with width 640, a left of 700
    // becomes 639 and the viewport ends up one pixel wide. For empty bounds this gives -1, which
    // the clamp to 0 below corrects.
    if (left >= bw)
        left = bw - 1;
    if (top >= bh)
        top = bh - 1;
    Viewport vp;
    vp.x = std::max(0, left);
    vp.y = std::max(0, top);
    vp.width = std::max(0, std::min(bw, right) - vp.x);
    vp.height = std::max(0, std::min(bh, bottom) - vp.y);
    TDisplayHost& host = GetDisplayHost();
    if (host.IsEmbedded()) {
        const float zoom = host.GetZoom();
        vp.x = int(std::lround(vp.x * zoom));
        vp.y = int(std::lround(vp.y * zoom));
        vp.width = int(std::lround(vp.width * zoom));
        vp.height = int(std::lround(vp.height * zoom));
        // Position and size are rounded separately, so their sum can pass the scaled surface edge;
        // the size is then cut to end at that edge.
        if ((vp.x + vp.width) / zoom > d.mWidth)
            vp.width = int(std::lround(d.mWidth * zoom)) - vp.x;
        if ((vp.y + vp.height) / zoom > d.mHeight)
            vp.height = int(std::lround(d.mHeight * zoom)) - vp.y;
    }
    vp.minZ = 0;
    vp.maxZ = 1;
    return Check(d.mDevice->SetViewport(vp));
}

bool TRenderer::ApplyViewportAndClip() {
    const TPlatformData& d = *mData;
    return ApplyViewport(IntersectRects(d.mViewport, d.mClipRect), d.mTargetRect);
}

void TRenderer::SetViewport(int left, int top, int right, int bottom) {
    TPlatformData& d = *mData;
    d.mProjectionPending = true;
    const TRect previous = d.mViewport;
    d.mViewport = TRect(left, top, right, bottom);
    // When the device refuses the rectangle, the previous one is put back and applied again, so
    // mViewport and the device agree.
    if (!ApplyViewportAndClip()) {
        LogPrintf("Bad viewport: %d, %d, %d, %d", left, top, right, bottom);
        d.mViewport = previous;
        ApplyViewportAndClip();
    }
}

void TRenderer::PushViewport(const TRect& rect) {
    // The old viewport is saved before SetViewport overwrites it; each push needs a matching
    // PopViewport.
    mData->mViewportStack.push_back(mData->mViewport);
    SetViewport(rect.left, rect.top, rect.right, rect.bottom);
}

void TRenderer::PopViewport() {
    TPlatformData& d = *mData;
    if (d.mViewportStack.empty())
        return;  // unbalanced; keep the current viewport
    d.mViewport = d.mViewportStack.back();
    d.mViewportStack.pop_back();
    ApplyViewportAndClip();
    d.mProjectionPending = true;
}

void TRenderer::SetClipRect(const TRect& rect) {
    mData->mClipRect = rect;
    // The clip moves the origin and size of the 2D projection as well as the device viewport, so
    // both are refreshed.
    mData->mProjectionPending = true;
    ApplyViewportAndClip();
}
