// Render device: state keeping, vertex transformation and lighting, clipping, primitive assembly.
#include "platform/display/render_device.h"
#include "platform/display/pixel_pipeline.h"
#include "platform/display/quad_blit.h"
#include "platform/display/colour_runs.h"
#include "platform/display/rasterizer.h"
#include "platform/display/sprite_blit.h"
#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <vector>

namespace tw::platform {
namespace {

// Smallest w taken as in front of the eye. ToScreen needs w above it, so 1 / w stays below 1e6 and
// can't divide by zero or change sign.
constexpr double kNearW = 1e-6;

// A vertex in clip space (or already on screen for transformed vertices).
struct ClipVertex {
    // While `screen` is set, w holds rhw (1 / w) instead of w, so look at the flag before dividing
    // by it.
    double x, y, z, w;
    // Colours are already scaled to 0..255 here, as in ScreenVertex, so moving to screen form
    // copies them unchanged.
    float r, g, b, a, sr, sg, sb, u, v;
    bool screen;  // x, y, z, rhw are screen values
};

// The point at fraction t from p (t = 0) to q (t = 1), blended before the division by w, so
// colours and texture coordinates stay right in perspective. The result is marked as a clip-space
// vertex, so screen-space input must not come here.
ClipVertex LerpClip(const ClipVertex& p, const ClipVertex& q, double t) {
    auto f = [&](float a, float b) { return static_cast<float>(a + t * (b - a)); };
    return ClipVertex{p.x + t * (q.x - p.x), p.y + t * (q.y - p.y),
                      p.z + t * (q.z - p.z), p.w + t * (q.w - p.w),
                      f(p.r, q.r),           f(p.g, q.g),
                      f(p.b, q.b),           f(p.a, q.a),
                      f(p.sr, q.sr),         f(p.sg, q.sg),
                      f(p.sb, q.sb),         f(p.u, q.u),
                      f(p.v, q.v),           false};
}

// Takes a 0..1 colour to 0..255 and cuts what lies beyond: 0.5 gives 127.5, and a sum of 1.3 gives
// 255.
float Channel(float v) { return std::clamp(v, 0.0f, 1.0f) * 255.0f; }

}  // namespace

// The target is moved into mTarget and read at once for its depth buffer and size, so it must not
// be null.
RenderDevice::RenderDevice(std::shared_ptr<DisplayDevice> owner, const RenderDeviceCaps& caps,
                           std::shared_ptr<Surface> target)
    : mOwner(std::move(owner)),
      mSystem(DisplaySystem::Get()),
      mCaps(caps),
      mTarget(std::move(target)),
      mPipe(std::make_unique<PixelPipeline>()),
      mShades(std::make_unique<ColourShades>()),
      mSprites(std::make_unique<SpriteBlit>()) {
    // The defaults go straight into the arrays, past the range checks of SetRenderState and
    // without touching mPipeDirty.
    auto set = [&](RenderState s, uint32_t v) { mStates[static_cast<size_t>(s)] = v; };
    set(RenderState::ZEnable, mTarget->GetDepthBuffer() ? 1 : 0);
    set(RenderState::ZWriteEnable, 1);
    set(RenderState::ZFunc, static_cast<uint32_t>(CompareFunc::LessEqual));
    set(RenderState::Lighting, 1);
    set(RenderState::ColorVertex, 1);
    set(RenderState::ShadeMode, static_cast<uint32_t>(ShadeMode::Gouraud));
    set(RenderState::Clipping, 1);
    set(RenderState::CullMode, static_cast<uint32_t>(CullMode::CounterClockwise));
    set(RenderState::SourceBlend, static_cast<uint32_t>(BlendFactor::One));
    set(RenderState::DestBlend, static_cast<uint32_t>(BlendFactor::Zero));
    set(RenderState::AlphaFunc, static_cast<uint32_t>(CompareFunc::Always));
    set(RenderState::TextureFactor, 0xFFFFFFFFu);
    auto stage = [&](TextureStageState s, uint32_t v) { mStageStates[static_cast<size_t>(s)] = v; };
    // By default colour is texture times the incoming colour, while alpha is the texture's alone:
    // SelectArg1 ignores AlphaArg2.
    stage(TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::Modulate));
    stage(TextureStageState::ColorArg1, static_cast<uint32_t>(TextureArg::Texture));
    stage(TextureStageState::ColorArg2, static_cast<uint32_t>(TextureArg::Current));
    stage(TextureStageState::AlphaOp, static_cast<uint32_t>(TextureOp::SelectArg1));
    stage(TextureStageState::AlphaArg1, static_cast<uint32_t>(TextureArg::Texture));
    stage(TextureStageState::AlphaArg2, static_cast<uint32_t>(TextureArg::Current));
    stage(TextureStageState::MinFilter, static_cast<uint32_t>(TextureFilter::Point));
    stage(TextureStageState::MagFilter, static_cast<uint32_t>(TextureFilter::Point));
    stage(TextureStageState::MipFilter, static_cast<uint32_t>(TextureFilter::None));
    stage(TextureStageState::AddressU, static_cast<uint32_t>(TextureAddress::Wrap));
    stage(TextureStageState::AddressV, static_cast<uint32_t>(TextureAddress::Wrap));
    // The viewport starts as the whole target with the full depth range.
    mViewport = Viewport{0, 0, mTarget->Width(), mTarget->Height(), 0, 1};
}

// Defined here because the unique_ptr members need their complete types to be destroyed.
RenderDevice::~RenderDevice() = default;

DisplayResult RenderDevice::CheckUsable() {
    if (mTarget->IsLost())
        return DisplayResult::SurfaceLost;
    return DisplayResult::Ok;
}

DisplayResult RenderDevice::BeginScene() {
    if (DisplayResult r = CheckUsable(); Failed(r))
        return r;
    // A scripted failure returns before mInScene is looked at or changed, so the scene state stays
    // as it was.
    if (DisplayResult r = mOwner->TakeScripted(&DisplayTestControl::beginSceneResults); Failed(r))
        return r;
    // Scenes don't nest: a second BeginScene fails and leaves the first one open.
    if (mInScene)
        return DisplayResult::Failed;
    mInScene = true;
    return DisplayResult::Ok;
}

DisplayResult RenderDevice::EndScene() {
    if (!mInScene)
        return DisplayResult::Failed;
    // The scene is closed before the scripted result and the lost target are reported, so even a
    // failing EndScene lets the next BeginScene start afresh.
    mInScene = false;
    if (DisplayResult r = mOwner->TakeScripted(&DisplayTestControl::endSceneResults); Failed(r))
        return r;
    if (mTarget->IsLost())
        return DisplayResult::SurfaceLost;
    return DisplayResult::Ok;
}

// Fills the part of the target inside the viewport and needs no open scene. Colour goes first, so
// when both flags are set and there is no depth buffer, the colour is already filled when
// InvalidParams comes back.
DisplayResult RenderDevice::Clear(uint32_t flags, uint32_t argb, float z) {
    if (DisplayResult r = CheckUsable(); Failed(r))
        return r;
    const Rect area =
        Intersect(Rect{mViewport.x, mViewport.y, mViewport.x + mViewport.width, mViewport.y + mViewport.height},
                  Rect{0, 0, mTarget->Width(), mTarget->Height()});
    // An empty area succeeds before the flags are read, so a depth clear without a depth buffer
    // passes here too.
    if (area.IsEmpty())
        return DisplayResult::Ok;
    if (flags & kClearTarget) {
        if (DisplayResult r = mTarget->ColorFill(&area, FromArgb(mTarget->Format(), argb)); Failed(r))
            return r;
    }
    if (flags & kClearDepth) {
        auto depth = mTarget->GetDepthBuffer();
        if (!depth)
            return DisplayResult::InvalidParams;
        const int bits = depth->FormatInfo().depthBits;
        // The largest value the depth format holds, 65535 for 16 bits. The 32-bit case is written
        // out, and double keeps it exact where float would round it up to 2^32.
        const double zMax = bits >= 32 ? 4294967295.0 : static_cast<double>((1ull << bits) - 1);
        // Rounds to the nearest step: z = 0.5 at 16 bits is 32767.5 + 0.5 = 32768. At z = 1 and 32
        // bits the sum 4294967295.5 still fits once the fraction is dropped.
        const uint32_t value = static_cast<uint32_t>(std::clamp(static_cast<double>(z), 0.0, 1.0) * zMax + 0.5);
        if (DisplayResult r = depth->ColorFill(&area, value); Failed(r))
            return r;
    }
    return DisplayResult::Ok;
}

DisplayResult RenderDevice::SetRenderState(RenderState state, uint32_t value) {
    // Count itself is refused too, as it would index one past the valid states.
    if (state >= RenderState::Count)
        return DisplayResult::InvalidParams;
    // Many callers set states that are already set; the pixel states stay as they are.
    uint32_t& current = mStates[static_cast<size_t>(state)];
    // Or-ing keeps a change that is still pending when a later call sets another state to the
    // value it already has.
    mPipeDirty |= current != value;
    current = value;
    return DisplayResult::Ok;
}

DisplayResult RenderDevice::SetTextureStageState(int stage, TextureStageState state, uint32_t value) {
    // There is one texture stage, number 0; others are refused here and in SetTexture.
    if (stage != 0 || state >= TextureStageState::Count)
        return DisplayResult::InvalidParams;
    uint32_t& current = mStageStates[static_cast<size_t>(state)];
    mPipeDirty |= current != value;
    current = value;
    return DisplayResult::Ok;
}

DisplayResult RenderDevice::SetTexture(int stage, std::shared_ptr<Surface> texture) {
    if (stage != 0)
        return DisplayResult::InvalidParams;
    // The device shares ownership, so the texture lives at least as long as it stays set.
    mTexture = std::move(texture);
    // Raised even when the same texture is set again, unlike the states, which compare first.
    mPipeDirty = true;
    return DisplayResult::Ok;
}

DisplayResult RenderDevice::SetTransform(TransformKind kind, const Matrix4& matrix) {
    // The 2D layer sets the same projection before every batch: keep the combined transform.
    Matrix4& current = mTransforms[static_cast<size_t>(kind)];
    // Compares bytes, not numbers: 0.0 against -0.0 counts as a change, which merely costs one
    // more Prepare.
    if (std::memcmp(&current, &matrix, sizeof matrix) == 0)
        return DisplayResult::Ok;
    current = matrix;
    mCombinedDirty = true;
    return DisplayResult::Ok;
}

DisplayResult RenderDevice::SetViewport(const Viewport& vp) {
    // The depth range is tested by a negated condition, so a NaN in minZ or maxZ is refused as
    // well. A width or height of zero is accepted.
    if (vp.x < 0 || vp.y < 0 || vp.width < 0 || vp.height < 0 || vp.x + vp.width > mTarget->Width() ||
        vp.y + vp.height > mTarget->Height() || !(vp.minZ >= 0 && vp.maxZ <= 1 && vp.minZ <= vp.maxZ))
        return DisplayResult::InvalidParams;
    mViewport = vp;
    mPipeDirty = true;
    // The transform is also marked because mScreen has the viewport's size, position and depth
    // range built in.
    mCombinedDirty = true;
    return DisplayResult::Ok;
}

DisplayResult RenderDevice::SetMaterial(const Material& material) {
    // No dirty flag is needed: DrawGeneral reads the material afresh when it lights vertices.
    mMaterial = material;
    return DisplayResult::Ok;
}

// Draw copies the flag into the pipeline each time it gets that far, so no dirty flag is needed
// here.
void RenderDevice::SetFastPathsEnabled(bool enabled) { mFastPaths = enabled; }

DisplayResult RenderDevice::DrawPrimitive(PrimitiveType type, VertexFormat format, const void* vertices,
                                          uint32_t count) {
    // Null indices mean that the k-th listed vertex is vertex k, so the list length serves as the
    // vertex count too.
    return Draw(type, format, vertices, count, nullptr, count);
}

DisplayResult RenderDevice::DrawIndexedPrimitive(PrimitiveType type, VertexFormat format, const void* vertices,
                                                 uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount) {
    // Null indices must be caught here: Draw would take them for an unindexed list and read
    // indexCount vertices from an array of vertexCount.
    if (!indices && indexCount > 0)
        return DisplayResult::InvalidParams;
    // The largest index, without a branch an index (the loop goes in vector registers).
    uint16_t highest = 0;
    for (uint32_t i = 0; i < indexCount; ++i)
        highest = std::max(highest, indices[i]);
    // The list 0, 1, 2, 1, 3, 2 has highest index 3 and needs at least 4 vertices. The drawing
    // code reads vertices by index without further checks, so it rests on this test.
    if (indexCount > 0 && highest >= vertexCount)
        return DisplayResult::InvalidParams;
    return Draw(type, format, vertices, vertexCount, indices, indexCount);
}

namespace {

// The states the free functions below need, read once per draw call so they need no access to the
// device.
struct DrawContext {
    Viewport viewport;
    bool clipping;
    CullMode cull;
};

// A clip vertex's colours and texture coordinates at a screen position.
ScreenVertex WithPosition(const ClipVertex& v, double x, double y, double z, double rhw) {
    ScreenVertex out{};
    // Positions stay double through transformation and clipping and are narrowed to float at this
    // point.
    out.x = static_cast<float>(x);
    out.y = static_cast<float>(y);
    out.z = static_cast<float>(z);
    out.rhw = static_cast<float>(rhw);
    out.r = v.r;
    out.g = v.g;
    out.b = v.b;
    out.a = v.a;
    out.sr = v.sr;
    out.sg = v.sg;
    out.sb = v.sb;
    out.u = v.u;
    out.v = v.v;
    return out;
}

// Puts one vertex on screen. False means it lies behind the near limit or outside the depth range;
// *out is then unwritten and the caller must clip or drop the vertex.
bool ToScreen(const DrawContext& ctx, const ClipVertex& v, ScreenVertex* out) {
    // Vertices already on screen pass unchanged, with no clipping, and their w is handed on as
    // rhw.
    if (v.screen) {
        *out = WithPosition(v, v.x, v.y, v.z, v.w);
        return true;
    }
    // Written as a negated test so that a NaN w fails as well.
    if (!(v.w > kNearW))
        return false;
    // Depth alone is tested. Points beyond the sides of the viewport still get a screen position,
    // which may lie outside it.
    if (ctx.clipping && (v.z < 0 || v.z > v.w))
        return false;
    const double iw = 1.0 / v.w;
    const Viewport& vp = ctx.viewport;
    // Takes -1..1 to the viewport's width: with x = 0 and width = 640, x / w = -1 gives 0, 0 gives
    // 320 and 1 gives 640.
    const double sx = vp.x + (1.0 + v.x * iw) * vp.width * 0.5;
    // Clip-space y points up and screen y down, hence the minus: y / w = 1 lands on the top edge.
    const double sy = vp.y + (1.0 - v.y * iw) * vp.height * 0.5;
    const double sz = vp.minZ + v.z * iw * (vp.maxZ - vp.minZ);
    *out = WithPosition(v, sx, sy, sz, iw);
    return true;
}

// Clockwise on screen (y down) has a positive signed area.
template <typename V>
bool Culled(CullMode cull, const V& a, const V& b, const V& c) {
    // Values other than the two windings cull nothing.
    if (cull != CullMode::Clockwise && cull != CullMode::CounterClockwise)
        return false;
    // Twice the signed area. Corners (0, 0), (10, 0), (0, 10) give 10 * 10 - 0 * 0 = 100,
    // clockwise. A degenerate triangle gives 0 and passes both tests. The casts make the products
    // double, which keeps the sign reliable for thin triangles.
    const double area = (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
                        (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x);
    if (cull == CullMode::Clockwise)
        return area > 0;
    if (cull == CullMode::CounterClockwise)
        return area < 0;
    return false;
}

// Signed distances to the clip planes in use: w above the near limit, and 0 <= z <= w.
int PlaneCount(const DrawContext& ctx) { return ctx.clipping ? 3 : 1; }
// Zero or more is inside. The values are linear in the vertex, so the ratio of two distances tells
// where an edge crosses the plane.
double PlaneDistance(int plane, const ClipVertex& v) {
    switch (plane) {
    case 0: return v.w - kNearW;
    case 1: return v.z;
    default: return v.w - v.z;
    }
}

// Draws the triangle directly when its three corners can be put on screen; otherwise clips it by
// depth and draws what is left as a fan.
void DrawClippedTriangle(const DrawContext& ctx, Rasterizer& raster, const ClipVertex& a, const ClipVertex& b,
                         const ClipVertex& c, const ClipVertex& provokingClip, bool flat) {
    ScreenVertex provoking{};
    if (flat) {
        // Only this vertex's colours matter. It is passed off as a screen vertex with a dummy
        // position, so that ToScreen can't refuse it when it lies behind the near limit.
        ClipVertex p = provokingClip;
        p.screen = true;
        p.x = p.y = p.z = 0;
        p.w = 1;
        ToScreen(ctx, p, &provoking);
    }
    ScreenVertex s[3];
    // Corner a speaks for all three, since one draw call has one vertex format: either all are on
    // screen or none is.
    if (a.screen || (ToScreen(ctx, a, &s[0]) && ToScreen(ctx, b, &s[1]) && ToScreen(ctx, c, &s[2]))) {
        if (a.screen) {
            ToScreen(ctx, a, &s[0]);
            ToScreen(ctx, b, &s[1]);
            ToScreen(ctx, c, &s[2]);
        }
        if (!Culled(ctx.cull, s[0], s[1], s[2]))
            raster.DrawTriangle(s[0], s[1], s[2], flat, provoking);
        return;
    }
    // Sutherland-Hodgman against the planes, then a fan of the polygon.
    std::vector<ClipVertex> poly = {a, b, c}, next;
    // Each plane cuts what the one before it left. A convex polygon gains at most one corner per
    // plane, so a triangle ends with at most six.
    for (int plane = 0; plane < PlaneCount(ctx) && !poly.empty(); ++plane) {
        next.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            const ClipVertex& p = poly[i];
            // The modulo closes the polygon: the last corner's edge runs back to the first.
            const ClipVertex& q = poly[(i + 1) % poly.size()];
            const double dp = PlaneDistance(plane, p), dq = PlaneDistance(plane, q);
            if (dp >= 0)
                next.push_back(p);
            // The edge crosses the plane, so its crossing point joins the polygon. With dp = 3 and
            // dq = -1, t = 3 / 4. The signs differ, so dp - dq can't be zero.
            if ((dp >= 0) != (dq >= 0))
                next.push_back(LerpClip(p, q, dp / (dp - dq)));
        }
        poly.swap(next);
    }
    // Fewer than three corners enclose no area; a triangle wholly outside a plane ends here with
    // none.
    if (poly.size() < 3)
        return;
    std::vector<ScreenVertex> sv(poly.size());
    for (size_t i = 0; i < poly.size(); ++i) {
        poly[i].w = std::max(poly[i].w, kNearW);
        // Interpolation can leave z a rounding error outside 0..w, and ToScreen would then refuse
        // a corner that belongs on the plane.
        if (ctx.clipping)
            poly[i].z = std::clamp(poly[i].z, 0.0, poly[i].w);
        ToScreen(ctx, poly[i], &sv[i]);
    }
    // The clipped polygon is convex, so a fan from corner 0 covers it. Flat shading keeps the
    // provoking vertex of the whole triangle, whichever corners were cut away.
    for (size_t i = 1; i + 1 < sv.size(); ++i)
        if (!Culled(ctx.cull, sv[0], sv[i], sv[i + 1]))
            raster.DrawTriangle(sv[0], sv[i], sv[i + 1], flat, provoking);
}

// Cuts the line to the depth planes by moving whichever end lies outside; screen-space lines go
// straight to the rasteriser.
void DrawClippedLine(const DrawContext& ctx, Rasterizer& raster, const ClipVertex& a, const ClipVertex& b, bool flat) {
    ClipVertex p = a, q = b;
    if (!a.screen) {
        for (int plane = 0; plane < PlaneCount(ctx); ++plane) {
            const double dp = PlaneDistance(plane, p), dq = PlaneDistance(plane, q);
            // Both ends outside the same plane: no part of the line can be visible.
            if (dp < 0 && dq < 0)
                return;
            // t is counted from the end that moves: dp = -1 and dq = 3 give -1 / -4 = 0.25, a
            // quarter of the way towards q. The other branch swaps the ends for the same reason.
            if (dp < 0)
                p = LerpClip(p, q, dp / (dp - dq));
            else if (dq < 0)
                q = LerpClip(q, p, dq / (dq - dp));
        }
        p.w = std::max(p.w, kNearW);
        q.w = std::max(q.w, kNearW);
        // As for triangles, this removes rounding errors that would fail the depth test in
        // ToScreen.
        if (ctx.clipping) {
            p.z = std::clamp(p.z, 0.0, p.w);
            q.z = std::clamp(q.z, 0.0, q.w);
        }
    }
    ScreenVertex s0, s1;
    if (ToScreen(ctx, p, &s0) && ToScreen(ctx, q, &s1)) {
        if (flat) {
            s1.r = s0.r;
            s1.g = s0.g;
            s1.b = s0.b;
            s1.a = s0.a;
        }
        raster.DrawLine(s0, s1, flat);
    }
}

// Transformed vertices of the current draw, one buffer per thread, kept so that later draws reuse
// its memory. Old contents remain after the resize, so DrawGeneral has to write all fields of each
// element.
thread_local std::vector<ClipVertex> tScratch;

// Two triangles on screen drawn one after the other (together where they form an aligned quad,
// which *aligned tells); false when one is culled, which leaves them to the general path.
template <typename V>
bool DrawPair(const DrawContext& ctx, Rasterizer& raster, const V* const* first, const V* const* second,
              bool* aligned) {
    // Both halves are tested before either is drawn, so false means that nothing has reached the
    // target and the general path may draw the visible half.
    if (Culled(ctx.cull, *first[0], *first[1], *first[2]) || Culled(ctx.cull, *second[0], *second[1], *second[2]))
        return false;
    *aligned = raster.DrawTrianglePair(first, second);
    return true;
}

// kLeft: nothing drawn yet. kBlit: done as a blit. kPair: done as two triangles, whether or not
// they were joined as an aligned quad.
enum class ListedQuad { kLeft, kBlit, kPair };

// A quad (listed, or a fan or strip of four), corners in fan order: as a blit, else (`pair`) as
// its triangles (0, 1, 3) and (1, 2, 3) together; kLeft leaves it to the general path. Culled
// halves never blit.
template <typename V>
ListedQuad DrawListedQuad(const DrawContext& ctx, Rasterizer& raster, const V* const* c, bool pair, bool* aligned) {
    // The culling tests split the quad along corners 0 and 2 and come first, because a blit can't
    // leave out one half.
    if (!Culled(ctx.cull, *c[0], *c[1], *c[2]) && !Culled(ctx.cull, *c[0], *c[2], *c[3]) && raster.TryQuadBlit(c))
        return ListedQuad::kBlit;
    // This split runs along corners 1 and 3. For the listed triangles (a, b, c), (b, d, c), in fan
    // order a, b, d, c, it gives back exactly those two triangles.
    const V* first[3] = {c[0], c[1], c[3]};
    const V* second[3] = {c[1], c[2], c[3]};
    // *aligned is set only where the pair is drawn, so callers read it after kPair alone.
    return pair && DrawPair(ctx, raster, first, second, aligned) ? ListedQuad::kPair : ListedQuad::kLeft;
}

// The same in clip form (ToScreen gives ScreenFromTransformed's result back).
ClipVertex FromTransformed(const TransformedVertex& v) {
    const ScreenVertex s = ScreenFromTransformed(v);
    // rhw goes into the w slot, which the final `true` marks as a screen value.
    return ClipVertex{s.x, s.y, s.z, s.rhw, s.r, s.g, s.b, s.a, s.sr, s.sg, s.sb, s.u, s.v, true};
}

// A list of screen-space lines: runs of one colour along a row (text is made of them) go
// straight to the span path, the others through the general line path.
void DrawTransformedLines(const DrawContext& ctx, Rasterizer& raster, ColourShades& shades,
                          const TransformedVertex* vertices, const uint16_t* indices, uint32_t count, bool flat) {
    // The shades belong to the device and outlive this call; Prepare drops them when a pixel state
    // changes.
    ColourRuns runs(raster.Pipeline(), shades);
    // A last vertex without a partner is ignored: five vertices make two lines.
    for (uint32_t k = 0; k + 1 < count; k += 2) {
        const TransformedVertex& a = vertices[indices ? indices[k] : k];
        const TransformedVertex& b = vertices[indices ? indices[k + 1] : k + 1];
        // A run has a single diffuse colour, so a smooth line qualifies only when its ends agree;
        // a flat one takes the first end's. If the run is refused, the line falls through to the
        // general path.
        if ((flat || a.diffuse == b.diffuse) && runs.Draw(a.x, a.y, b.x, b.y, a.diffuse, a.specular))
            continue;
        DrawClippedLine(ctx, raster, FromTransformed(a), FromTransformed(b), flat);
    }
}

}  // namespace

// Checks the call, brings derived state up to date, then tries the cheapest path first: the
// remembered sprite, a single quad blit, and at last the general path.
DisplayResult RenderDevice::Draw(PrimitiveType type, VertexFormat format, const void* vertices, uint32_t vertexCount,
                                 const uint16_t* indices, uint32_t count) {
    if (DisplayResult r = CheckUsable(); Failed(r))
        return r;
    if (!mInScene)
        return DisplayResult::Failed;
    if (mSystem.AnythingScripted())
        if (DisplayResult r = mOwner->TakeScripted(&DisplayTestControl::drawResults); Failed(r))
            return r;
    // Nothing to draw succeeds, even with a null vertex pointer; the pointer is checked only after
    // this.
    if (count == 0 || vertexCount == 0)
        return DisplayResult::Ok;
    if (!vertices)
        return DisplayResult::InvalidParams;
    if (type < PrimitiveType::PointList || type > PrimitiveType::TriangleFan)
        return DisplayResult::InvalidParams;
    // Prepare must come before the paths below, which use mCombined, mScreen and the configured
    // pipeline without looking at the dirty flags.
    if (mCombinedDirty || mPipeDirty)
        Prepare();
    // Done on each draw that gets here, unlike Configure, which waits for a changed state; the
    // clip test below needs its result.
    mPipe->Refresh();
    mPipe->fastPaths = mFastPaths;
    if (mPipe->clip.IsEmpty())
        return DisplayResult::Ok;
    // Four unindexed vertices are how a single sprite is drawn. Indexed quads get their chance in
    // DrawGeneral.
    if (count == 4 && !indices && mFastPaths) {
        // Tried ahead of TryQuad, which is what fills the memory used here. A hit counts as a fast
        // quad and as a repeated blit.
        if (mSprites->Draw(*mPipe, type, format, vertices, mScreen)) {
            ++mFastQuads;
            ++mRepeatedBlits;
            return DisplayResult::Ok;
        }
        if (TryQuad(type, format, vertices)) {
            ++mFastQuads;
            return DisplayResult::Ok;
        }
    }
    return DrawGeneral(type, format, vertices, vertexCount, indices, count);
}

// The combined transform and the pixel states, worked out again after a change.
void RenderDevice::Prepare() {
    if (mCombinedDirty) {
        mCombined = Multiply(Multiply(mTransforms[0], mTransforms[1]), mTransforms[2]);
        mCombinedDirty = false;
        const Matrix4& m = mCombined;
        // A last column of 0, 0, 0, 1 makes w exactly 1 for each point, so TryQuad can skip the
        // division.
        mAffine = m.m[0][3] == 0 && m.m[1][3] == 0 && m.m[2][3] == 0 && m.m[3][3] == 1;
        const double hw = mViewport.width * 0.5, hh = mViewport.height * 0.5, dz = mViewport.maxZ - mViewport.minZ;
        for (int r = 0; r < 4; ++r) {
            // mScreen joins transform and viewport for points with w = 1. Its rows are screen x, y
            // and z and its columns the factors of x, y, z and 1, so it lies transposed to
            // mCombined. With a width of 640, clip x is scaled by 320.
            mScreen[0][r] = m.m[r][0] * hw;
            mScreen[1][r] = -m.m[r][1] * hh;
            mScreen[2][r] = m.m[r][2] * dz;
        }
        // Moves the centre of clip space to the centre of the viewport: for x = 0 and width 640,
        // clip x = -1 gives -320 + 320 = 0. The offset belongs in column 3, the factor of 1.
        mScreen[0][3] += mViewport.x + hw;
        mScreen[1][3] += mViewport.y + hh;
        mScreen[2][3] += mViewport.minZ;
        // A remembered sprite is drawn with mScreen, so it can't outlast the transform it was
        // checked under.
        mSprites->Forget();
    }
    if (mPipeDirty) {
        // The pipeline takes over the new states, and the shades and sprites kept under the old
        // ones are dropped with them.
        mPipe->Configure(*this);
        mShades->Forget();
        mSprites->Forget();
        mPipeDirty = false;
    }
}

// Every primitive the quad short cuts leave, through the general transformation, clipping and
// rasterisation.
DisplayResult RenderDevice::DrawGeneral(PrimitiveType type, VertexFormat format, const void* vertices,
                                        uint32_t vertexCount, const uint16_t* indices, uint32_t count) {
    // This path reads the vertices as listed and returns before the scratch buffer is touched.
    if (type == PrimitiveType::LineList && format == VertexFormat::Transformed && mFastPaths && mColourRuns) {
        Rasterizer raster(*mPipe);
        const DrawContext ctx{mViewport, GetRenderState(RenderState::Clipping) != 0,
                              static_cast<CullMode>(GetRenderState(RenderState::CullMode))};
        const bool flat = static_cast<ShadeMode>(GetRenderState(RenderState::ShadeMode)) == ShadeMode::Flat;
        DrawTransformedLines(ctx, raster, *mShades, static_cast<const TransformedVertex*>(vertices), indices, count,
                             flat);
        return DisplayResult::Ok;
    }

    // Transform every vertex once. Screen-space vertices need no transformation: they go to the
    // screen form as they are used, without a pass over the list.
    const bool screenList = format == VertexFormat::Transformed;
    const auto* transformed = static_cast<const TransformedVertex*>(vertices);
    std::vector<ClipVertex>& cv = tScratch;
    // A screen-space list leaves the buffer empty, so the loop below doesn't run. Other formats
    // transform all vertices, including those no index names, so that shared ones are done once.
    cv.resize(screenList ? 0 : vertexCount);
    const Matrix4& m = mCombined;
    const bool lighting = GetRenderState(RenderState::Lighting) != 0;
    for (uint32_t i = 0; i < cv.size(); ++i) {
        ClipVertex& o = cv[i];
        double px, py, pz;
        switch (format) {
        case VertexFormat::Lit: {
            const auto& v = static_cast<const LitVertex*>(vertices)[i];
            px = v.x;
            py = v.y;
            pz = v.z;
            UnpackColor(v.diffuse, &o.r, &o.g, &o.b, &o.a);
            float sa;
            // The alpha of the specular colour has no field in ClipVertex and is dropped.
            UnpackColor(v.specular, &o.sr, &o.sg, &o.sb, &sa);
            o.u = v.u;
            o.v = v.v;
            break;
        }
        case VertexFormat::Unlit:
        default: {
            const auto& v = static_cast<const UnlitVertex*>(vertices)[i];
            px = v.x;
            py = v.y;
            pz = v.z;
            o.u = v.u;
            o.v = v.v;
            o.sr = o.sg = o.sb = 0;
            if (lighting) {
                // No lights are used: ambient light times the material's ambient, plus emissive.
                const uint32_t amb = GetRenderState(RenderState::Ambient);
                // Red, green and blue of 0xAARRGGBB as 0..1: a byte of 0x80 gives 128 / 255, about
                // 0.502. The top byte is ignored.
                const float ar = ((amb >> 16) & 0xFF) / 255.0f, ag = ((amb >> 8) & 0xFF) / 255.0f,
                            ab = (amb & 0xFF) / 255.0f;
                // Emissive 0.2 plus ambient light 1.0 times material 0.5 makes 0.7, stored as
                // 178.5. Sums above 1 are cut by Channel.
                o.r = Channel(mMaterial.emissive.r + ar * mMaterial.ambient.r);
                o.g = Channel(mMaterial.emissive.g + ag * mMaterial.ambient.g);
                o.b = Channel(mMaterial.emissive.b + ab * mMaterial.ambient.b);
                // Alpha comes from the material's diffuse colour; ambient and emissive don't
                // affect it.
                o.a = Channel(mMaterial.diffuse.a);
            } else {
                // Without lighting the vertex is opaque white, which leaves a modulated texture
                // unchanged.
                o.r = o.g = o.b = o.a = 255;
            }
            break;
        }
        }
        // Points are row vectors: x, y, z multiply the matrix rows, and row 3 holds the
        // translation.
        o.x = px * m.m[0][0] + py * m.m[1][0] + pz * m.m[2][0] + m.m[3][0];
        o.y = px * m.m[0][1] + py * m.m[1][1] + pz * m.m[2][1] + m.m[3][1];
        o.z = px * m.m[0][2] + py * m.m[1][2] + pz * m.m[2][2] + m.m[3][2];
        o.w = px * m.m[0][3] + py * m.m[1][3] + pz * m.m[2][3] + m.m[3][3];
        o.screen = false;
    }

    PixelPipeline& pipe = *mPipe;
    Rasterizer raster(pipe);
    raster.SetAlignedQuadsEnabled(mAlignedQuads);
    bool aligned = false;
    const DrawContext ctx{mViewport, GetRenderState(RenderState::Clipping) != 0,
                          static_cast<CullMode>(GetRenderState(RenderState::CullMode))};
    auto index = [&](uint32_t k) -> uint32_t { return indices ? indices[k] : k; };
    // The k-th listed vertex in clip form; `held` keeps it for screen-space lists.
    auto at = [&](uint32_t k, ClipVertex* held) -> const ClipVertex& {
        // The result refers either into cv or to *held, so corners used together each need a
        // holder of their own; a shared one would be overwritten by the next call.
        if (!screenList)
            return cv[index(k)];
        *held = FromTransformed(transformed[index(k)]);
        return *held;
    };
    auto screenAt = [&](uint32_t k, ScreenVertex* out) -> bool {
        if (screenList) {
            *out = ScreenFromTransformed(transformed[index(k)]);
            return true;
        }
        // False means that the vertex needs clipping; for screen-space lists the answer is always
        // true.
        return ToScreen(ctx, cv[index(k)], out);
    };
    const bool flat = static_cast<ShadeMode>(GetRenderState(RenderState::ShadeMode)) == ShadeMode::Flat;

    switch (type) {
    case PrimitiveType::PointList:
        for (uint32_t k = 0; k < count; ++k) {
            ScreenVertex s;
            if (screenAt(k, &s))
                raster.DrawPoint(s);
        }
        break;
    case PrimitiveType::LineList:
    case PrimitiveType::LineStrip: {
        const bool strip = type == PrimitiveType::LineStrip;
        ClipVertex held[2];
        // A strip reuses the end of one line as the start of the next: four vertices make three
        // lines, against two in a list.
        for (uint32_t k = 0; k + 1 < count; k += strip ? 1 : 2)
            DrawClippedLine(ctx, raster, at(k, &held[0]), at(k + 1, &held[1]), flat);
        break;
    }
    case PrimitiveType::TriangleFan:
    case PrimitiveType::TriangleStrip:
        if (count == 4 && indices && mFastPaths) {
            const bool fan = type == PrimitiveType::TriangleFan;
            // Corners in order round the quad. A strip lists them in a zigzag, so its last two
            // swap: 0, 1, 3, 2.
            const uint32_t q[4] = {0, 1, fan ? 2u : 3u, fan ? 3u : 2u};
            ScreenVertex s[4];
            bool ok = true;
            // One corner that can't be projected ends the attempt, and the clipping path below
            // takes the quad.
            for (int i = 0; i < 4 && ok; ++i)
                ok = screenAt(q[i], &s[i]);
            const ScreenVertex* corners[4] = {&s[0], &s[1], &s[2], &s[3]};
            // Pairs are switched off here, so the result is a blit or nothing; the fan and strip
            // pair is tried in the loop below.
            if (ok && DrawListedQuad(ctx, raster, corners, false, &aligned) == ListedQuad::kBlit) {
                ++mFastQuads;
                break;
            }
        }
        [[fallthrough]];
    case PrimitiveType::TriangleList:
    default:
        // k moves on inside the body, by 6 for a quad, 3 for a listed triangle and 1 in a fan or
        // strip. Leftover vertices that make no triangle are ignored.
        for (uint32_t k = 0; k + 2 < count;) {
            // Two listed triangles (a, b, c), (b, d, c) sharing an edge form a quad (the particle
            // renderer's layout): try it as a blit, then as a pair. Screen-space corners are
            // taken as they are listed.
            if (type == PrimitiveType::TriangleList && indices && mFastPaths && k + 5 < count &&
                indices[k + 3] == indices[k + 1] && indices[k + 5] == indices[k + 2]) {
                // Positions in the index list, not vertex numbers. For indices 0, 1, 2, 1, 3, 2
                // they pick vertices 0, 1, 3, 2, which is the order round the quad.
                const uint32_t q[4] = {k, k + 1, k + 4, k + 2};
                // A pair is smooth-shaded, as DrawTrianglePair takes no provoking vertex, so flat
                // shading leaves it out.
                const bool pair = !flat && mAlignedQuads;
                ListedQuad drawn = ListedQuad::kLeft;
                if (screenList) {
                    const TransformedVertex* c[4];
                    for (int i = 0; i < 4; ++i)
                        c[i] = &transformed[indices[q[i]]];
                    drawn = DrawListedQuad(ctx, raster, c, pair, &aligned);
                } else {
                    ScreenVertex sq[4];
                    bool ok = true;
                    for (int i = 0; i < 4 && ok; ++i)
                        ok = screenAt(q[i], &sq[i]);
                    const ScreenVertex* c[4] = {&sq[0], &sq[1], &sq[2], &sq[3]};
                    if (ok)
                        drawn = DrawListedQuad(ctx, raster, c, pair, &aligned);
                }
                if (drawn != ListedQuad::kLeft) {
                    // A quad adds to one counter at most. A pair that was drawn but not joined as
                    // an aligned quad adds to neither.
                    mFastQuads += drawn == ListedQuad::kBlit;
                    mAlignedQuadCount += drawn == ListedQuad::kPair && aligned;
                    k += 6;
                    continue;
                }
            }
            // A fan or strip of four vertices: its two triangles as a pair.
            if (k == 0 && count == 4 && type != PrimitiveType::TriangleList && mFastPaths && mAlignedQuads && !flat) {
                const bool fan = type == PrimitiveType::TriangleFan;
                ScreenVertex sq[4];
                bool ok = true;
                for (uint32_t i = 0; i < 4 && ok; ++i)
                    ok = screenAt(i, &sq[i]);
                const ScreenVertex* first[3] = {&sq[0], &sq[1], &sq[2]};
                // A strip's second triangle is (1, 3, 2), turned round to keep the winding just as
                // in the odd case below; a fan's is (0, 2, 3).
                const ScreenVertex* second[3] = {fan ? &sq[0] : &sq[1], fan ? &sq[2] : &sq[3], fan ? &sq[3] : &sq[2]};
                if (ok && DrawPair(ctx, raster, first, second, &aligned)) {
                    mAlignedQuadCount += aligned;
                    // Both triangles are drawn, so this ends the loop over the list.
                    break;
                }
            }
            // The provoking vertex is always a (lists, strips) or b (fans).
            uint32_t ia, ib, ic;
            bool provokingIsB = false;
            if (type == PrimitiveType::TriangleList) {
                ia = k;
                ib = k + 1;
                ic = k + 2;
                k += 3;
            } else if (type == PrimitiveType::TriangleStrip) {
                // Every other triangle is reversed to keep the winding.
                ia = k;
                // For k = 1 this gives (1, 3, 2). Swapping b and c keeps a, the provoking vertex,
                // in place.
                ib = (k & 1) ? k + 2 : k + 1;
                ic = (k & 1) ? k + 1 : k + 2;
                k += 1;
            } else {
                // All triangles of a fan share vertex 0, so the provoking colour has to come from
                // b for each to have its own.
                ia = 0;
                ib = k + 1;
                ic = k + 2;
                provokingIsB = true;
                k += 1;
            }
            ClipVertex held[3];
            const ClipVertex& a = at(ia, &held[0]);
            const ClipVertex& b = at(ib, &held[1]);
            const ClipVertex& c = at(ic, &held[2]);
            DrawClippedTriangle(ctx, raster, a, b, c, provokingIsB ? b : a, flat);
        }
        break;
    }
    return DisplayResult::Ok;
}

// Four lit or transformed vertices of one colour forming a fan or strip: straight to the blit
// path, without the general transformation. False leaves everything to the general path.
bool RenderDevice::TryQuad(PrimitiveType type, VertexFormat format, const void* vertices) {
    // Unlit vertices carry no colour of their own, and other primitive types don't make a quad of
    // four vertices.
    if (format == VertexFormat::Unlit || (type != PrimitiveType::TriangleFan && type != PrimitiveType::TriangleStrip))
        return false;
    const bool transformed = format == VertexFormat::Transformed;
    // Both layouts keep diffuse, specular, u and v at the same offsets.
    static_assert(offsetof(LitVertex, diffuse) == offsetof(TransformedVertex, diffuse) &&
                  offsetof(LitVertex, u) == offsetof(TransformedVertex, u));
    // Colours and texture coordinates are read through `lit` for both formats, which also needs
    // the two structs to be of equal size, as lit[i] steps by it.
    const auto* lit = static_cast<const LitVertex*>(vertices);
    const auto* tv = static_cast<const TransformedVertex*>(vertices);
    const uint32_t diffuse = lit[0].diffuse, specular = lit[0].specular;
    // Differing specular colours matter only while the pipeline adds specular; otherwise they
    // don't stop the blit.
    const bool specularMatters = mPipe->specular;
    for (int i = 1; i < 4; ++i)
        if (lit[i].diffuse != diffuse || (specularMatters && lit[i].specular != specular))
            return false;
    // Fan order, as QuadCorner entries go round the quad: a strip's last two vertices change
    // places.
    const int order[4] = {0, 1, type == PrimitiveType::TriangleFan ? 2 : 3, type == PrimitiveType::TriangleFan ? 3 : 2};
    QuadCorner corners[4];
    float z = 0, rhw = 0;
    const Matrix4& m = mCombined;
    const bool clipping = GetRenderState(RenderState::Clipping) != 0;
    for (int k = 0; k < 4; ++k) {
        const int i = order[k];
        float sx, sy, sz, srhw;
        if (transformed) {
            sx = tv[i].x;
            sy = tv[i].y;
            sz = tv[i].z;
            srhw = tv[i].rhw;
        } else if (mAffine) {
            const double px = lit[i].x, py = lit[i].y, pz = lit[i].z;
            // With w = 1 the depth range 0 <= z <= w becomes 0..1. A corner outside it needs real
            // clipping, so the quad is left to the general path.
            if (clipping) {
                const double zc = px * m.m[0][2] + py * m.m[1][2] + pz * m.m[2][2] + m.m[3][2];
                if (zc < 0 || zc > 1)
                    return false;
            }
            // One product per axis gives the pixel position: transform and viewport are both in
            // mScreen.
            sx = static_cast<float>(px * mScreen[0][0] + py * mScreen[0][1] + pz * mScreen[0][2] + mScreen[0][3]);
            sy = static_cast<float>(px * mScreen[1][0] + py * mScreen[1][1] + pz * mScreen[1][2] + mScreen[1][3]);
            sz = static_cast<float>(px * mScreen[2][0] + py * mScreen[2][1] + pz * mScreen[2][2] + mScreen[2][3]);
            srhw = 1.0f;
        } else {
            const double px = lit[i].x, py = lit[i].y, pz = lit[i].z;
            const double x = px * m.m[0][0] + py * m.m[1][0] + pz * m.m[2][0] + m.m[3][0];
            const double y = px * m.m[0][1] + py * m.m[1][1] + pz * m.m[2][1] + m.m[3][1];
            const double zc = px * m.m[0][2] + py * m.m[1][2] + pz * m.m[2][2] + m.m[3][2];
            const double w = px * m.m[0][3] + py * m.m[1][3] + pz * m.m[2][3] + m.m[3][3];
            // The same tests as in ToScreen, negated for w so that NaN fails; the projection below
            // repeats its formulas too.
            if (!(w > kNearW) || (clipping && (zc < 0 || zc > w)))
                return false;
            const double iw = 1.0 / w;
            sx = static_cast<float>(mViewport.x + (1.0 + x * iw) * mViewport.width * 0.5);
            sy = static_cast<float>(mViewport.y + (1.0 - y * iw) * mViewport.height * 0.5);
            sz = static_cast<float>(mViewport.minZ + zc * iw * (mViewport.maxZ - mViewport.minZ));
            srhw = static_cast<float>(iw);
        }
        // The first corner sets depth and rhw, and the others must match exactly. One z then
        // serves the whole quad, and equal rhw means that the texture needs no perspective
        // correction.
        if (k == 0) {
            z = sz;
            rhw = srhw;
        } else if (sz != z || srhw != rhw) {
            return false;
        }
        corners[k] = QuadCorner{sx, sy, lit[i].u, lit[i].v};
    }
    // A rectangle has one winding; a culled one draws nothing.
    const CullMode cull = static_cast<CullMode>(GetRenderState(RenderState::CullMode));
    if (cull != CullMode::None) {
        const double area =
            (static_cast<double>(corners[1].x) - corners[0].x) * (static_cast<double>(corners[2].y) - corners[0].y) -
            (static_cast<double>(corners[1].y) - corners[0].y) * (static_cast<double>(corners[2].x) - corners[0].x);
        // Returning false draws nothing here; the general path then finds the same winding and
        // culls the triangles itself.
        if ((cull == CullMode::Clockwise && area > 0) || (cull == CullMode::CounterClockwise && area < 0))
            return false;
    }
    // QuadBlit gets the sprite memory's candidate plan along with the quad, so a successful blit
    // can be remembered from it without being worked out again.
    QuadBlitPlan* plan = mSprites->Candidate();
    if (!QuadBlit(*mPipe, corners, diffuse, specular, z, plan))
        return false;
    // The sprite short cut repeats the blit without culling or depth clipping, and only for a
    // transform that keeps w = 1.
    if (plan->kernel && cull == CullMode::None && (transformed || (mAffine && !clipping)))
        mSprites->Remember(*mPipe, type, format, vertices);
    // The quad is drawn at this point, whether or not it was remembered.
    return true;
}

}  // namespace tw::platform
