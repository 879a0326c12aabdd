// Triangle set-up: snapping, row walking by the top-left rule, attribute planes and sampler choice.
#include "platform/display/triangle_setup.h"
#include <algorithm>
#include <cmath>

namespace tw::platform {

// Turns three screen vertices into what the rasteriser needs to fill them. SetUpTriangle snaps the
// corners to fixed point, sorts copies by height for the edges, fits attribute planes on the
// corners in their given order, then picks the sampler and tests for fast spans. TriangleRows
// takes the finished set-up and walks its long edge against the two short ones with EdgeWalker, in
// integers, giving each row's column range. The set-up must outlive the walker, which holds a
// reference to it.
void LoadAttributes(const ScreenVertex& v, bool perspective, double* out) {
    // u x rhw and v x rhw change linearly across the screen under perspective, where u and v
    // themselves do not. Depth and colours stay unscaled.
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

void ConstantColours(const double* attr, Rgba* diffuse, Rgba* spec) {
    *diffuse = Rgba{ChannelByte(attr[TriangleSetup::kR]), ChannelByte(attr[TriangleSetup::kG]),
                    ChannelByte(attr[TriangleSetup::kB]), ChannelByte(attr[TriangleSetup::kA])};
    *spec = Rgba{ChannelByte(attr[TriangleSetup::kSr]), ChannelByte(attr[TriangleSetup::kSg]),
                 ChannelByte(attr[TriangleSetup::kSb]), 0};
}

namespace {

template <typename V>
PixelPipeline::Sampler SamplerOf(const PixelPipeline& pipe, const V* const* v, const PlaneBasis& b) {
    if (!pipe.usesTexture)
        return PixelPipeline::Sampler{};
    // The ratio has no effect on the choice here, so any value will do and the work below is
    // saved.
    if (pipe.SamplerIgnoresRatio())
        return pipe.ChooseSampler(1.0f);
    // Texel-to-pixel ratio for the mip level and filter (affine estimate).
    const double uu1 = v[1]->u - v[0]->u, uu2 = v[2]->u - v[0]->u;
    const double vv1 = v[1]->v - v[0]->v, vv2 = v[2]->v - v[0]->v;
    // Index 0 is the change per pixel along x, index 1 along y. Scaled by the texture size they
    // become texels: u going from 0 to 1 over 128 pixels of a 256-wide texture gives 2.
    const double du[2] = {b.Dx(uu1, uu2), b.Dy(uu1, uu2)};
    const double dv[2] = {b.Dx(vv1, vv2), b.Dy(vv1, vv2)};
    const double w = pipe.texture->Width(), h = pipe.texture->Height();
    const double rx = std::hypot(du[0] * w, dv[0] * h), ry = std::hypot(du[1] * w, dv[1] * h);
    return pipe.ChooseSampler(static_cast<float>(std::max(rx, ry)));
}

}  // namespace

PixelPipeline::Sampler TriangleSampler(const PixelPipeline& pipe, const ScreenVertex* const* v, const PlaneBasis& b) {
    return SamplerOf(pipe, v, b);
}

PixelPipeline::Sampler TriangleSampler(const PixelPipeline& pipe, const TransformedVertex* const* v,
                                       const PlaneBasis& b) {
    return SamplerOf(pipe, v, b);
}

bool ConstantSpans(const PixelPipeline& pipe, const Rgba& diffuse, const Rgba& spec,
                   const PixelPipeline::Sampler& sampler, SpanParams* out) {
    // Specular of zero adds nothing, so it does not rule out the kernels. SpanParamsFor runs last,
    // so out is untouched when an earlier test fails.
    return pipe.fastPaths && !pipe.zTest && !(pipe.specular && (spec.r || spec.g || spec.b)) &&
           pipe.SpanParamsFor(diffuse, pipe.usesTexture ? sampler.level : nullptr, out);
}

int ChannelByte(double v) {
    // Written as a negation so that NaN also gives 0.
    if (!(v > 0))
        return 0;
    if (v >= 255)
        return 255;
    return static_cast<int>(v + 0.5);
}

// Needs b.y > a.y, since d is the divisor. The edge meets row yRow at column n / d, rounded up.
// From (0, 0) to (2, 4) pixels, row 1 crosses at 0.5, so q is 1 and r is half of d.
void EdgeWalker::Start(const FixedPoint& a, const FixedPoint& b, int64_t yRow) {
    const int64_t dy = b.y - a.y, dx = b.x - a.x;
    d = dy << kSubBits;
    const int64_t n = a.x * dy + ((yRow << kSubBits) - a.y) * dx;
    q = CeilDiv(n, d);
    // Keeps q x d - r equal to n with r in [0, d), which lets Step advance exactly without
    // dividing.
    r = q * d - n;
    const int64_t step = dx << kSubBits;  // n grows by this per row
    sq = FloorDiv(step, d);
    sr = step - sq * d;
}

bool SetUpTriangle(const PixelPipeline& pipe, const ScreenVertex& va, const ScreenVertex& vb, const ScreenVertex& vc,
                   bool flat, const ScreenVertex& provoking, TriangleSetup* out) {
    TriangleSetup& t = *out;
    // The coordinate bound also keeps the fixed-point products below within int64.
    if (pipe.clip.IsEmpty() || !FiniteOnScreen(va) || !FiniteOnScreen(vb) || !FiniteOnScreen(vc))
        return false;
    const ScreenVertex* v[3] = {&va, &vb, &vc};
    FixedPoint* f = t.corner;
    for (int i = 0; i < 3; ++i)
        f[i] = FixedPoint{RoundToInt(v[i]->x * kSubPixels), RoundToInt(v[i]->y * kSubPixels)};
    // Twice the signed area; either winding is accepted. Zero must stop here because PlaneBasis
    // divides by the same quantity.
    const int64_t area = (f[1].x - f[0].x) * (f[2].y - f[0].y) - (f[1].y - f[0].y) * (f[2].x - f[0].x);
    if (area == 0)
        return false;

    // Sort by y (then x) so that edges are always walked top to bottom from the same end.
    int order[3] = {0, 1, 2};
    // Indices are sorted, not the corners, because the planes below pair f[i] with v[i].
    std::sort(order, order + 3, [&](int i, int j) { return f[i].y != f[j].y ? f[i].y < f[j].y : f[i].x < f[j].x; });
    t.top = f[order[0]];
    t.mid = f[order[1]];
    t.bot = f[order[2]];
    // Which side the long edge (top-bottom) is on: mid right of it means the long edge is left.
    const int64_t side = (t.bot.x - t.top.x) * (t.mid.y - t.top.y) - (t.bot.y - t.top.y) * (t.mid.x - t.top.x);
    t.longIsLeft = side < 0;

    // The end row is excluded, so triangles meeting at a height do not both draw it: from y 2.25
    // to 5.0, rows 3 and 4 are covered.
    t.yStart = std::max<int64_t>(CeilToPixel(t.top.y), pipe.clip.top);
    t.yEnd = std::min<int64_t>(CeilToPixel(t.bot.y), pipe.clip.bottom);
    if (t.yStart >= t.yEnd)
        return false;

    // Attribute planes from the snapped positions.
    t.perspective = !(va.rhw == vb.rhw && vb.rhw == vc.rhw);
    double attr[3][TriangleSetup::kAttrCount];
    for (int i = 0; i < 3; ++i)
        LoadAttributes(*v[i], t.perspective, attr[i]);
    // Relies on the colours being last in Attr: everything from kR on is replaced, while depth, u
    // and v still vary.
    if (flat) {
        double p[TriangleSetup::kAttrCount];
        LoadAttributes(provoking, t.perspective, p);
        for (int i = 0; i < 3; ++i)
            for (int k = TriangleSetup::kR; k < TriangleSetup::kAttrCount; ++k)
                attr[i][k] = p[k];
    }
    const PlaneBasis basis(f);
    t.x0 = basis.x0;
    t.y0 = basis.y0;
    t.colorConstant = true;
    for (int k = 0; k < TriangleSetup::kAttrCount; ++k) {
        const double d1 = attr[1][k] - attr[0][k], d2 = attr[2][k] - attr[0][k];
        t.attr0[k] = attr[0][k];
        if (k >= TriangleSetup::kR && d1 == 0 && d2 == 0) {
            t.dx[k] = t.dy[k] = 0;  // a colour the corners share (the divisions would give zero)
            continue;
        }
        t.dx[k] = basis.Dx(d1, d2);
        t.dy[k] = basis.Dy(d1, d2);
        if (k >= TriangleSetup::kR && (t.dx[k] != 0 || t.dy[k] != 0))
            t.colorConstant = false;
    }

    // Takes the original vertices, as u and v in attr may already be multiplied by rhw. It must
    // precede ConstantSpans, which reads the sampler's level.
    t.sampler = TriangleSampler(pipe, v, basis);
    t.diffuse = Rgba{};
    t.spec = Rgba{0, 0, 0, 0};
    if (t.colorConstant)
        ConstantColours(attr[0], &t.diffuse, &t.spec);
    t.spanParams = SpanParams{};
    t.fastSpans = t.colorConstant && !t.perspective && ConstantSpans(pipe, t.diffuse, t.spec, t.sampler, &t.spanParams);
    return true;
}

TriangleRows::TriangleRows(const TriangleSetup& t) : mTri(t) {
    mLong.Start(t.top, t.bot, t.yStart);
    // A clipped or flat top can put the first row at or below mid, and the walk then begins on the
    // lower edge. Either way the chosen short edge has height, as Start needs.
    mOnUpper = (t.yStart << kSubBits) < t.mid.y;
    if (mOnUpper)
        mShort.Start(t.top, t.mid, t.yStart);
    else
        mShort.Start(t.mid, t.bot, t.yStart);
}

}  // namespace tw::platform
