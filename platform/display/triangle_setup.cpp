// Triangle set-up: snapping, row walking by the top-left rule, attribute planes and sampler choice.
#include "platform/display/triangle_setup.h"
#include <algorithm>
#include <cmath>

namespace tw::platform {
namespace {

void Load(const ScreenVertex& v, bool perspective, double* out) {
    const double w = perspective ? v.rhw : 1.0;
    out[TriangleSetup::kZ] = v.z;
    out[TriangleSetup::kRhw] = v.rhw;
    out[TriangleSetup::kU] = v.u * w;
    out[TriangleSetup::kV] = v.v * w;
    out[TriangleSetup::kR] = v.r;
    out[TriangleSetup::kG] = v.g;
    out[TriangleSetup::kB] = v.b;
    out[TriangleSetup::kA] = v.a;
    out[TriangleSetup::kSr] = v.sr;
    out[TriangleSetup::kSg] = v.sg;
    out[TriangleSetup::kSb] = v.sb;
}

}  // namespace

int64_t FloorDiv(int64_t n, int64_t d) {
    int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

int ChannelByte(double v) {
    if (!(v > 0))
        return 0;
    if (v >= 255)
        return 255;
    return static_cast<int>(v + 0.5);
}

bool FiniteOnScreen(const ScreenVertex& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::fabs(v.x) < kMaxCoord && std::fabs(v.y) < kMaxCoord;
}

void EdgeWalker::Start(const FixedPoint& a, const FixedPoint& b, int64_t yRow) {
    const int64_t dy = b.y - a.y, dx = b.x - a.x;
    d = dy << kSubBits;
    const int64_t n = a.x * dy + ((yRow << kSubBits) - a.y) * dx;
    q = CeilDiv(n, d);
    r = q * d - n;
    const int64_t step = dx << kSubBits;  // n grows by this per row
    sq = FloorDiv(step, d);
    sr = step - sq * d;
}

bool SetUpTriangle(const PixelPipeline& pipe, const ScreenVertex& va, const ScreenVertex& vb, const ScreenVertex& vc,
                   bool flat, const ScreenVertex& provoking, TriangleSetup* out) {
    TriangleSetup& t = *out;
    if (pipe.clip.IsEmpty() || !FiniteOnScreen(va) || !FiniteOnScreen(vb) || !FiniteOnScreen(vc))
        return false;
    const ScreenVertex* v[3] = {&va, &vb, &vc};
    FixedPoint* f = t.corner;
    for (int i = 0; i < 3; ++i)
        f[i] = FixedPoint{RoundToInt(v[i]->x * kSubPixels), RoundToInt(v[i]->y * kSubPixels)};
    const int64_t area = (f[1].x - f[0].x) * (f[2].y - f[0].y) - (f[1].y - f[0].y) * (f[2].x - f[0].x);
    if (area == 0)
        return false;

    // Sort by y (then x) so that edges are always walked top to bottom from the same end.
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int i, int j) { return f[i].y != f[j].y ? f[i].y < f[j].y : f[i].x < f[j].x; });
    t.top = f[order[0]];
    t.mid = f[order[1]];
    t.bot = f[order[2]];
    // Which side the long edge (top-bottom) is on: mid right of it means the long edge is left.
    const int64_t side = (t.bot.x - t.top.x) * (t.mid.y - t.top.y) - (t.bot.y - t.top.y) * (t.mid.x - t.top.x);
    t.longIsLeft = side < 0;

    t.yStart = std::max<int64_t>(CeilDiv(t.top.y, 1 << kSubBits), pipe.clip.top);
    t.yEnd = std::min<int64_t>(CeilDiv(t.bot.y, 1 << kSubBits), pipe.clip.bottom);
    if (t.yStart >= t.yEnd)
        return false;

    // Attribute planes from the snapped positions.
    t.perspective = !(va.rhw == vb.rhw && vb.rhw == vc.rhw);
    double attr[3][TriangleSetup::kAttrCount];
    for (int i = 0; i < 3; ++i)
        Load(*v[i], t.perspective, attr[i]);
    if (flat) {
        double p[TriangleSetup::kAttrCount];
        Load(provoking, t.perspective, p);
        for (int i = 0; i < 3; ++i)
            for (int k = TriangleSetup::kR; k < TriangleSetup::kAttrCount; ++k)
                attr[i][k] = p[k];
    }
    t.x0 = f[0].x / kSubPixels;
    t.y0 = f[0].y / kSubPixels;
    const double e1x = f[1].x / kSubPixels - t.x0, e1y = f[1].y / kSubPixels - t.y0;
    const double e2x = f[2].x / kSubPixels - t.x0, e2y = f[2].y / kSubPixels - t.y0;
    const double det = e1x * e2y - e2x * e1y;
    t.colorConstant = true;
    for (int k = 0; k < TriangleSetup::kAttrCount; ++k) {
        const double d1 = attr[1][k] - attr[0][k], d2 = attr[2][k] - attr[0][k];
        t.attr0[k] = attr[0][k];
        if (k >= TriangleSetup::kR && d1 == 0 && d2 == 0) {
            t.dx[k] = t.dy[k] = 0;  // a colour the corners share (the divisions would give zero)
            continue;
        }
        t.dx[k] = (d1 * e2y - d2 * e1y) / det;
        t.dy[k] = (d2 * e1x - d1 * e2x) / det;
        if (k >= TriangleSetup::kR && (t.dx[k] != 0 || t.dy[k] != 0))
            t.colorConstant = false;
    }

    // Texel-to-pixel ratio for the mip level and filter (affine estimate).
    t.sampler = PixelPipeline::Sampler{};
    if (pipe.usesTexture && !pipe.SamplerIgnoresRatio()) {
        const double uu1 = v[1]->u - v[0]->u, uu2 = v[2]->u - v[0]->u;
        const double vv1 = v[1]->v - v[0]->v, vv2 = v[2]->v - v[0]->v;
        const double du[2] = {(uu1 * e2y - uu2 * e1y) / det, (uu2 * e1x - uu1 * e2x) / det};
        const double dv[2] = {(vv1 * e2y - vv2 * e1y) / det, (vv2 * e1x - vv1 * e2x) / det};
        const double w = pipe.texture->Width(), h = pipe.texture->Height();
        const double rx = std::hypot(du[0] * w, dv[0] * h), ry = std::hypot(du[1] * w, dv[1] * h);
        t.sampler = pipe.ChooseSampler(static_cast<float>(std::max(rx, ry)));
    } else if (pipe.usesTexture) {
        t.sampler = pipe.ChooseSampler(1.0f);
    }

    t.diffuse = Rgba{};
    t.spec = Rgba{0, 0, 0, 0};
    if (t.colorConstant) {
        t.diffuse = Rgba{ChannelByte(attr[0][TriangleSetup::kR]), ChannelByte(attr[0][TriangleSetup::kG]),
                         ChannelByte(attr[0][TriangleSetup::kB]), ChannelByte(attr[0][TriangleSetup::kA])};
        t.spec = Rgba{ChannelByte(attr[0][TriangleSetup::kSr]), ChannelByte(attr[0][TriangleSetup::kSg]),
                      ChannelByte(attr[0][TriangleSetup::kSb]), 0};
    }
    t.spanParams = SpanParams{};
    t.fastSpans = pipe.fastPaths && t.colorConstant && !t.perspective && !pipe.zTest &&
                  !(pipe.specular && (t.spec.r || t.spec.g || t.spec.b)) &&
                  pipe.SpanParamsFor(t.diffuse, pipe.usesTexture ? t.sampler.level : nullptr, &t.spanParams);
    return true;
}

TriangleRows::TriangleRows(const TriangleSetup& t) : mTri(t) {
    mLong.Start(t.top, t.bot, t.yStart);
    mOnUpper = (t.yStart << kSubBits) < t.mid.y;
    if (mOnUpper)
        mShort.Start(t.top, t.mid, t.yStart);
    else
        mShort.Start(t.mid, t.bot, t.yStart);
}

}  // namespace tw::platform
