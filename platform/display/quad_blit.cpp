// Exact-texel quads drawn as rectangles: through the SIMD span kernels when the states allow,
// otherwise pixel by pixel through the same pipeline as triangles (identical results).
#include "platform/display/quad_blit.h"
#include "platform/display/pixel_pipeline.h"
#include "platform/display/rasterizer.h"
#include "platform/display/span_kernels.h"
#include "platform/display/vertex.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace tw::platform {
namespace {

bool Near(float a, float b) { return std::fabs(a - b) <= kBlitTolerance; }
bool Whole(float v, int* out) { return WholeWithinTolerance(v, out); }

int ToByte(float v) {
    if (!(v > 0))
        return 0;
    if (v >= 255)
        return 255;
    return static_cast<int>(v + 0.5f);
}

// Where a quad of n x m pixels takes its texels from (false: not exactly, or not inside).
bool TexelOrigin(const QuadCorner* c, bool horizontalFirst, const QuadCorner& l, const QuadCorner& r,
                 const QuadCorner& t, const QuadCorner& b, int w, int h, int n, int m, int* tx0, int* ty0) {
    // u must depend on x alone and v on y alone, one texel per pixel, increasing.
    const bool separable = horizontalFirst
                               ? (c[0].u == c[3].u && c[1].u == c[2].u && c[0].v == c[1].v && c[2].v == c[3].v)
                               : (c[0].u == c[1].u && c[2].u == c[3].u && c[1].v == c[2].v && c[3].v == c[0].v);
    if (!separable)
        return false;
    const float uL = l.u * w, uR = r.u * w, vT = t.v * h, vB = b.v * h;
    if (!Near(uR - uL, static_cast<float>(n)) || !Near(vB - vT, static_cast<float>(m)) || !Whole(uL, tx0) ||
        !Whole(vT, ty0))
        return false;
    return *tx0 >= 0 && *ty0 >= 0 && *tx0 + n <= w && *ty0 + m <= h;  // else addressing applies
}

// The last answer of TexelOrigin with what it was asked: sprites and particles drawn many times a
// frame ask the same for every copy. Coordinates are compared as bits.
struct TexelFit {
    bool valid = false;
    uint32_t uv[8];
    int w, h, n, m, corners;
    bool fits;
    int tx0, ty0;
};
thread_local TexelFit tLastFit;

bool CachedTexelOrigin(const QuadCorner* c, bool horizontalFirst, const QuadCorner& l, const QuadCorner& r,
                       const QuadCorner& t, const QuadCorner& b, int w, int h, int n, int m, int* tx0, int* ty0) {
    uint32_t uv[8];
    for (int i = 0; i < 4; ++i) {
        std::memcpy(&uv[2 * i], &c[i].u, sizeof(float));
        std::memcpy(&uv[2 * i + 1], &c[i].v, sizeof(float));
    }
    // Which corner is which side is decided by the positions: part of the question.
    const int corners = int(horizontalFirst) | int(&l == c) << 1 | int(&t == c) << 2;
    TexelFit& f = tLastFit;
    uint32_t differ = 0;
    for (int i = 0; i < 8; ++i)
        differ |= f.uv[i] ^ uv[i];
    if (f.valid && differ == 0 && f.w == w && f.h == h && f.n == n && f.m == m && f.corners == corners) {
        *tx0 = f.tx0;
        *ty0 = f.ty0;
        return f.fits;
    }
    f.fits = TexelOrigin(c, horizontalFirst, l, r, t, b, w, h, n, m, tx0, ty0);
    std::memcpy(f.uv, uv, sizeof uv);
    f.valid = true;
    f.w = w;
    f.h = h;
    f.n = n;
    f.m = m;
    f.corners = corners;
    f.tx0 = *tx0;
    f.ty0 = *ty0;
    return f.fits;
}

}  // namespace

bool QuadBlit(const PixelPipeline& pipe, const QuadCorner* c, uint32_t diffuseArgb, uint32_t specularArgb, float z,
              QuadBlitPlan* plan) {
    if (pipe.zTest)
        return false;
    // Axis-aligned rectangle in either winding; c[0] and c[2] are opposite corners.
    const bool horizontalFirst = c[0].y == c[1].y && c[1].x == c[2].x && c[2].y == c[3].y && c[3].x == c[0].x;
    const bool verticalFirst = c[0].x == c[1].x && c[1].y == c[2].y && c[2].x == c[3].x && c[3].y == c[0].y;
    if (!horizontalFirst && !verticalFirst)
        return false;
    const bool leftFirst = c[0].x < c[2].x, topFirst = c[0].y < c[2].y;
    const QuadCorner& l = leftFirst ? c[0] : c[2];
    const QuadCorner& r = leftFirst ? c[2] : c[0];
    const QuadCorner& t = topFirst ? c[0] : c[2];
    const QuadCorner& b = topFirst ? c[2] : c[0];
    if (l.x == r.x || t.y == b.y)
        return true;  // degenerate: nothing to draw
    int px0, px1, py0, py1;
    if (!PixelEdge(l.x, &px0) || !PixelEdge(r.x, &px1) || !PixelEdge(t.y, &py0) || !PixelEdge(b.y, &py1))
        return false;

    const bool textured = pipe.usesTexture;
    int tx0 = 0, ty0 = 0;
    if (textured && !CachedTexelOrigin(c, horizontalFirst, l, r, t, b, pipe.texture->Width(), pipe.texture->Height(),
                                       px1 - px0, py1 - py0, &tx0, &ty0))
        return false;

    const Rect area = Intersect(Rect{px0, py0, px1, py1}, pipe.clip);
    if (area.IsEmpty())
        return true;

    const Rgba diffuse = Unpack(diffuseArgb);
    Rgba spec = Unpack(specularArgb);
    spec.a = 0;
    const bool specularAdds = pipe.specular && (spec.r || spec.g || spec.b);
    SpanParams params;
    const bool kernel =
        pipe.fastPaths && !specularAdds && pipe.SpanParamsFor(diffuse, textured ? pipe.texture : nullptr, &params);
    const int n = area.Width();
    const int tx = tx0 + (area.left - px0), ty = ty0 + (area.top - py0);
    const Surface* texture = pipe.texture;
    if (kernel && !textured) {
        pipe.BlendConstantIntoTarget(area.left, area.top, n, area.Height(), 0xFFFFFFFFu, params);
        return true;
    }
    if (kernel) {
        const uint32_t* src = reinterpret_cast<const uint32_t*>(texture->Row(ty)) + tx;
        ptrdiff_t srcPitch = texture->Pitch() / 4;
        // Adding untinted texels: their premultiplied copy turns the blend into a saturating add.
        if (params.blend == SpanBlend::Add && params.alphaFromTexel && params.mulR == 255 && params.mulG == 255 &&
            params.mulB == 255 && params.mulA == 255) {
            if (const uint32_t* pre = texture->Premultiplied()) {
                params.premultiplied = true;
                src = pre + static_cast<ptrdiff_t>(ty) * texture->Width() + tx;
                srcPitch = texture->Width();
            }
        }
        pipe.BlendIntoTarget(area.left, area.top, n, area.Height(), src, srcPitch, params);
        if (plan && pipe.targetFormat == PixelFormat::X8R8G8B8) {
            const ptrdiff_t rowBytes = params.premultiplied ? srcPitch * 4 : texture->Pitch();
            plan->kernel = true;
            plan->horizontalFirst = horizontalFirst;
            plan->leftFirst = leftFirst;
            plan->topFirst = topFirst;
            plan->width = px1 - px0;
            plan->height = py1 - py0;
            plan->texels = reinterpret_cast<const uint8_t*>(src) - (ty - ty0) * rowBytes - (tx - tx0) * 4;
            plan->texelRowBytes = rowBytes;
            plan->texelPitch = srcPitch;
            plan->params = params;
        }
        return true;
    }
    const int tbpp = textured ? texture->FormatInfo().bytesPerPixel : 0;
    const PixelFormat tf = textured ? texture->Format() : PixelFormat::Unknown;
    for (int y = area.top; y < area.bottom; ++y) {
        const uint8_t* texRow = textured ? texture->Row(ty + (y - area.top)) + tx * tbpp : nullptr;
        for (int x = area.left; x < area.right; ++x) {
            const uint32_t texel =
                textured ? ToArgb(tf, LoadPixel(texRow + (x - area.left) * tbpp, tbpp)) : 0xFFFFFFFFu;
            pipe.Shade(x, y, z, diffuse, spec, texel);
        }
    }
    return true;
}

namespace {

// The depth, rhw and colours every corner must share (the specular only where it is used), and
// the packed colours: from the values of a screen vertex or the words of a listed one (equal
// words are equal channels; the specular's alpha is never read).
bool SameBlitShading(const ScreenVertex& a, const ScreenVertex& b, bool specular) {
    return a.rhw == b.rhw && a.z == b.z && a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a &&
           (!specular || (a.sr == b.sr && a.sg == b.sg && a.sb == b.sb));
}
bool SameBlitShading(const TransformedVertex& a, const TransformedVertex& b, bool specular) {
    return a.rhw == b.rhw && a.z == b.z && a.diffuse == b.diffuse &&
           (!specular || ((a.specular ^ b.specular) & 0x00FFFFFFu) == 0);
}
uint32_t PackedDiffuse(const ScreenVertex& c) {
    return uint32_t(ToByte(c.a)) << 24 | uint32_t(ToByte(c.r)) << 16 | uint32_t(ToByte(c.g)) << 8 |
           uint32_t(ToByte(c.b));
}
uint32_t PackedDiffuse(const TransformedVertex& c) { return c.diffuse; }
uint32_t PackedSpecular(const ScreenVertex& c) {
    return uint32_t(ToByte(c.sr)) << 16 | uint32_t(ToByte(c.sg)) << 8 | uint32_t(ToByte(c.sb));
}
uint32_t PackedSpecular(const TransformedVertex& c) { return c.specular & 0x00FFFFFFu; }

template <typename V>
bool BlitCorners(const PixelPipeline& pipe, const V* const* c) {
    // A rectangle with area (c[0] and c[2] are opposite corners) whose first corner is off the
    // pixel edges is no blit: said before the colours are looked at (sprites and particles at
    // fractional positions ask every time).
    int edge;
    if (c[0]->x != c[2]->x && c[0]->y != c[2]->y && !PixelEdge(c[0]->x, &edge))
        return false;
    for (int i = 1; i < 4; ++i)
        if (!SameBlitShading(*c[i], *c[0], pipe.specular))
            return false;
    const QuadCorner corners[4] = {{c[0]->x, c[0]->y, c[0]->u, c[0]->v},
                                   {c[1]->x, c[1]->y, c[1]->u, c[1]->v},
                                   {c[2]->x, c[2]->y, c[2]->u, c[2]->v},
                                   {c[3]->x, c[3]->y, c[3]->u, c[3]->v}};
    return QuadBlit(pipe, corners, PackedDiffuse(*c[0]), PackedSpecular(*c[0]), c[0]->z);
}

}  // namespace

bool QuadBlit(const PixelPipeline& pipe, const ScreenVertex* const* c) { return BlitCorners(pipe, c); }

bool QuadBlit(const PixelPipeline& pipe, const TransformedVertex* const* c) { return BlitCorners(pipe, c); }

}  // namespace tw::platform
