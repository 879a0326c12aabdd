// Triangle, line and point rasterisation with Direct3D 7 coverage rules.
#include "platform/display/rasterizer.h"
#include "platform/display/quad_blit.h"
#include "platform/display/span_kernels.h"
#include "platform/display/aligned_quad.h"
#include "platform/display/triangle_setup.h"
#include <vector>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tw::platform {

// Draws triangles, triangle pairs, lines and points through the pipeline in mPipe. A triangle is
// first reduced to a TriangleSetup, then DrawSetUp walks its rows, clips each one and sends it to
// the span kernels or shades it pixel by pixel. Pairs try the aligned-quad path first, and
// one-coloured horizontal lines try a single span; both fall back to the general path when
// refused. TryQuadBlit is a separate attempt whose false result leaves the drawing to the caller.
void Rasterizer::DrawTriangle(const ScreenVertex& va, const ScreenVertex& vb, const ScreenVertex& vc, bool flat,
                              const ScreenVertex& provoking) {
    TriangleSetup t;
    if (SetUpTriangle(mPipe, va, vb, vc, flat, provoking, &t))
        DrawSetUp(t);
}

// Channels keep the 0 to 255 scale and are not normalised: 0x80FF4000 gives a = 128, r = 255, g =
// 64, b = 0.
void UnpackColor(uint32_t argb, float* r, float* g, float* b, float* a) {
    *a = static_cast<float>(argb >> 24);
    *r = static_cast<float>((argb >> 16) & 0xFF);
    *g = static_cast<float>((argb >> 8) & 0xFF);
    *b = static_cast<float>(argb & 0xFF);
}

ScreenVertex ScreenFromTransformed(const TransformedVertex& v) {
    ScreenVertex o;
    o.x = v.x;
    o.y = v.y;
    o.z = v.z;
    o.rhw = v.rhw;
    UnpackColor(v.diffuse, &o.r, &o.g, &o.b, &o.a);
    // Receives the specular alpha only to drop it; the pixel paths here set that channel to 0.
    float sa;
    UnpackColor(v.specular, &o.sr, &o.sg, &o.sb, &sa);
    o.u = v.u;
    o.v = v.v;
    return o;
}

// The result tells which path drew the pair, not whether it was drawn: on false both triangles
// have already gone through DrawTwoTriangles, so drawing them again would blend them twice.
bool Rasterizer::DrawTrianglePair(const ScreenVertex* const* first, const ScreenVertex* const* second) {
    if (mAlignedQuads && DrawAlignedQuad(mPipe, first, second, &mQuadShading))
        return true;
    DrawTwoTriangles(first, second);
    return false;
}

bool Rasterizer::DrawTrianglePair(const TransformedVertex* const* first, const TransformedVertex* const* second) {
    if (mAlignedQuads && DrawAlignedQuad(mPipe, first, second, &mQuadShading))
        return true;
    DrawTwoTriangles(first, second);
    return false;
}

void Rasterizer::DrawTwoTriangles(const TransformedVertex* const* first, const TransformedVertex* const* second) {
    ScreenVertex s[6];
    for (int i = 0; i < 3; ++i) {
        s[i] = ScreenFromTransformed(*first[i]);
        s[3 + i] = ScreenFromTransformed(*second[i]);
    }
    const ScreenVertex* a[3] = {&s[0], &s[1], &s[2]};
    const ScreenVertex* b[3] = {&s[3], &s[4], &s[5]};
    DrawTwoTriangles(a, b);
}

// Each triangle is drawn or dropped on its own set-up result, so a rejected one does not suppress
// the other. The first is drawn before the second, which matters where blended pixels overlap.
void Rasterizer::DrawTwoTriangles(const ScreenVertex* const* first, const ScreenVertex* const* second) {
    const ScreenVertex& none = *first[0];  // the provoking vertex matters only for flat shading
    TriangleSetup a, b;
    const bool drawA = SetUpTriangle(mPipe, *first[0], *first[1], *first[2], false, none, &a);
    const bool drawB = SetUpTriangle(mPipe, *second[0], *second[1], *second[2], false, none, &b);
    if (drawA)
        DrawSetUp(a);
    if (drawB)
        DrawSetUp(b);
}

void Rasterizer::DrawSetUp(const TriangleSetup& t) {
    const PixelPipeline& pipe = mPipe;
    using A = TriangleSetup::Attr;
    // Kept between calls, one per thread, and only ever grown, so texels past the current n are
    // left over from earlier spans.
    static thread_local std::vector<uint32_t> texels;
    Rgba diffuse = t.diffuse, spec = t.spec;
    TriangleRows rows(t);
    for (int64_t y = t.yStart; y < t.yEnd; ++y) {
        int64_t xl, xr;
        // Called for each y in increasing order, even when the clip then leaves the row empty.
        // Only columns are clipped here; the row range is used as the setup gives it.
        rows.Next(y, &xl, &xr);
        // The span is half-open: 5 to 12 against a clip starting at 8 becomes 8 to 12, four
        // pixels.
        xl = std::max<int64_t>(xl, pipe.clip.left);
        xr = std::min<int64_t>(xr, pipe.clip.right);
        if (xl >= xr)
            continue;
        if (t.fastSpans) {
            const int n = static_cast<int>(xr - xl);
            if (static_cast<int>(texels.size()) < n)
                texels.resize(n);
            if (pipe.usesTexture) {
                pipe.FetchSpan(t.sampler, t.U(xl, y), t.V(xl, y), t.dx[A::kU], t.dx[A::kV], n, texels.data());
                pipe.BlendIntoTarget(static_cast<int>(xl), static_cast<int>(y), n, 1, texels.data(), 0, t.spanParams);
            } else {
                pipe.BlendConstantIntoTarget(static_cast<int>(xl), static_cast<int>(y), n, 1, 0xFFFFFFFFu,
                                             t.spanParams);
            }
            continue;
        }
        double a[A::kAttrCount];
        // Evaluated afresh at the clipped left end of each row, then stepped by dx, so rounding
        // error from the additions cannot carry over from one row to the next.
        for (int k = 0; k < A::kAttrCount; ++k)
            a[k] = t.At(k, xl, y);
        for (int64_t x = xl; x < xr; ++x) {
            // With a constant colour, diffuse and spec keep the values copied from the setup
            // before the loop.
            if (!t.colorConstant) {
                diffuse =
                    Rgba{ChannelByte(a[A::kR]), ChannelByte(a[A::kG]), ChannelByte(a[A::kB]), ChannelByte(a[A::kA])};
                spec = Rgba{ChannelByte(a[A::kSr]), ChannelByte(a[A::kSg]), ChannelByte(a[A::kSb]), 0};
            }
            uint32_t texel = 0xFFFFFFFFu;
            if (pipe.usesTexture) {
                double u = a[A::kU], vv = a[A::kV];
                // In perspective the interpolated u and v carry a factor of rhw, divided out at
                // each pixel: 0.25 with rhw 0.5 gives 0.5. The test for zero avoids dividing by
                // it.
                if (t.perspective && a[A::kRhw] != 0) {
                    u /= a[A::kRhw];
                    vv /= a[A::kRhw];
                }
                texel = pipe.Sample(t.sampler, static_cast<float>(u), static_cast<float>(vv));
            }
            pipe.Shade(static_cast<int>(x), static_cast<int>(y), static_cast<float>(a[A::kZ]), diffuse, spec, texel);
            for (int k = 0; k < A::kAttrCount; ++k)
                a[k] += t.dx[k];
        }
    }
}

// Draws the pixels first to last, both included, as one span. False means nothing was drawn and
// the caller must go pixel by pixel; true also covers a run that lies wholly outside the clip.
bool Rasterizer::DrawRun(int64_t first, int64_t last, float y, const Rgba& diffuse, bool specularAdds) {
    PixelPipeline& pipe = mPipe;
    SpanParams params;
    if (!pipe.fastPaths || pipe.usesTexture || pipe.zTest || specularAdds ||
        !pipe.SpanParamsFor(diffuse, nullptr, &params))
        return false;
    const int64_t row = FloorToInt(y + 0.5);
    // Adding 1 to last makes the range half-open like the clip: 10 to 14 becomes 10 to 15, five
    // pixels.
    const int64_t x0 = std::max<int64_t>(first, pipe.clip.left), x1 = std::min<int64_t>(last + 1, pipe.clip.right);
    if (row < pipe.clip.top || row >= pipe.clip.bottom || x0 >= x1)
        return true;
    pipe.BlendConstantIntoTarget(static_cast<int>(x0), static_cast<int>(row), static_cast<int>(x1 - x0), 1, 0xFFFFFFFFu,
                                 params);
    return true;
}

void Rasterizer::DrawLine(const ScreenVertex& a, const ScreenVertex& b, bool flat) {
    PixelPipeline& pipe = mPipe;
    if (pipe.clip.IsEmpty() || !FiniteOnScreen(a) || !FiniteOnScreen(b))
        return;
    const double ddx = static_cast<double>(b.x) - a.x, ddy = static_cast<double>(b.y) - a.y;
    if (ddx == 0 && ddy == 0)
        return;
    // Stepping along the longer axis gives one pixel per step and leaves no gaps; a tie goes to x.
    const bool xMajor = std::fabs(ddx) >= std::fabs(ddy);
    const double s0 = xMajor ? a.x : a.y, s1 = xMajor ? b.x : b.y;
    int64_t first, last;
    MajorExtent(s0, s1, &first, &last);
    // A horizontal run of one colour (text is drawn this way): one span through the kernels.
    if (xMajor && ddy == 0 && (flat || (a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a))) {
        const Rgba diffuse{ChannelByte(a.r), ChannelByte(a.g), ChannelByte(a.b), ChannelByte(a.a)};
        const bool specularAdds = pipe.specular && (ChannelByte(a.sr) || ChannelByte(a.sg) || ChannelByte(a.sb));
        if (DrawRun(first, last, a.y, diffuse, specularAdds))
            return;
    }
    PixelPipeline::Sampler sampler;
    if (pipe.usesTexture)
        sampler = pipe.ChooseSampler(1.0f);
    // Cannot be zero, because the longer axis of a line with some length has a nonzero difference.
    // The sign is kept, so a line running from 20 to 10 still has t = 0.5 at 15.
    const double len = s1 - s0;
    for (int64_t major = first; major <= last; ++major) {
        const double t = (static_cast<double>(major) - s0) / len;
        const double minorValue = xMajor ? a.y + t * ddy : a.x + t * ddx;
        // Halves round up, as for the row in DrawRun, so both paths choose the same row. From
        // (0,0) to (4,2), x = 1 gives 0.5 and lands on y = 1.
        const int64_t minor = static_cast<int64_t>(std::floor(minorValue + 0.5));
        const int64_t x = xMajor ? major : minor, y = xMajor ? minor : major;
        // Skipping a pixel disturbs no later one, because t is computed from major each time
        // rather than accumulated.
        if (x < pipe.clip.left || x >= pipe.clip.right || y < pipe.clip.top || y >= pipe.clip.bottom)
            continue;
        // Flat shading takes the colours of a, while depth and texture coordinates below are still
        // interpolated.
        auto lerp = [&](float p, float q) { return flat ? p : static_cast<float>(p + t * (q - p)); };
        const Rgba diffuse{ChannelByte(lerp(a.r, b.r)), ChannelByte(lerp(a.g, b.g)), ChannelByte(lerp(a.b, b.b)),
                           ChannelByte(lerp(a.a, b.a))};
        const Rgba spec{ChannelByte(lerp(a.sr, b.sr)), ChannelByte(lerp(a.sg, b.sg)), ChannelByte(lerp(a.sb, b.sb)), 0};
        uint32_t texel = 0xFFFFFFFFu;
        if (pipe.usesTexture)
            texel = pipe.Sample(sampler, static_cast<float>(a.u + t * (b.u - a.u)),
                                static_cast<float>(a.v + t * (b.v - a.v)));
        pipe.Shade(static_cast<int>(x), static_cast<int>(y), static_cast<float>(a.z + t * (b.z - a.z)), diffuse, spec,
                   texel);
    }
}

void Rasterizer::DrawPoint(const ScreenVertex& a) {
    PixelPipeline& pipe = mPipe;
    // Must come before the casts below: converting a NaN or an out-of-range value to an integer is
    // undefined.
    if (!FiniteOnScreen(a))
        return;
    // Halves round down here, unlike in DrawLine: 3.5 gives pixel 3 and 3.6 gives pixel 4.
    const int64_t x = static_cast<int64_t>(std::ceil(a.x - 0.5)), y = static_cast<int64_t>(std::ceil(a.y - 0.5));
    if (x < pipe.clip.left || x >= pipe.clip.right || y < pipe.clip.top || y >= pipe.clip.bottom)
        return;
    PixelPipeline::Sampler sampler;
    if (pipe.usesTexture)
        sampler = pipe.ChooseSampler(1.0f);
    const uint32_t texel = pipe.usesTexture ? pipe.Sample(sampler, a.u, a.v) : 0xFFFFFFFFu;
    pipe.Shade(static_cast<int>(x), static_cast<int>(y), a.z,
               Rgba{ChannelByte(a.r), ChannelByte(a.g), ChannelByte(a.b), ChannelByte(a.a)},
               Rgba{ChannelByte(a.sr), ChannelByte(a.sg), ChannelByte(a.sb), 0}, texel);
}

// The corners come in fan order. False means nothing was drawn; true can also mean there was
// nothing to draw, as for a quad without area or outside the clip.
bool Rasterizer::TryQuadBlit(const ScreenVertex* const* c) { return QuadBlit(mPipe, c); }

// Compares and uses the packed colour words directly, without going through ScreenFromTransformed.
bool Rasterizer::TryQuadBlit(const TransformedVertex* const* c) { return QuadBlit(mPipe, c); }

}  // namespace tw::platform
