// Triangle, line and point rasterisation with Direct3D 7 coverage rules.
#include "platform/display/rasterizer.h"
#include "platform/display/quad_blit.h"
#include "platform/display/span_kernels.h"
#include <vector>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tw::platform {
namespace {

constexpr int kSubBits = 8;  // vertex positions snap to 1/256 pixel
constexpr double kSub = 1 << kSubBits;
constexpr double kMaxCoord = 1 << 20;  // beyond this a primitive is dropped (no overflow)

int64_t FloorDiv(int64_t n, int64_t d) {  // d > 0
    int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}
int64_t CeilDiv(int64_t n, int64_t d) { return -FloorDiv(-n, d); }

struct Fixed {
    int64_t x, y;
};

// Walks an edge (a above b) row by row: the first pixel column at or right of the edge, exact,
// with one division at the start and none per row.
struct EdgeWalker {
    int64_t q = 0, r = 0, d = 1, sq = 0, sr = 0;  // column = q; remainder r in [0, d)

    void Start(const Fixed& a, const Fixed& b, int64_t yRow) {
        const int64_t dy = b.y - a.y, dx = b.x - a.x;
        d = dy << kSubBits;
        const int64_t n = a.x * dy + ((yRow << kSubBits) - a.y) * dx;
        q = CeilDiv(n, d);
        r = q * d - n;
        const int64_t step = dx << kSubBits;  // n grows by this per row
        sq = FloorDiv(step, d);
        sr = step - sq * d;
    }
    void Step() {
        q += sq;
        r -= sr;
        if (r < 0) {
            r += d;
            q += 1;
        }
    }
};

int ToByte(double v) {
    if (!(v > 0))
        return 0;
    if (v >= 255)
        return 255;
    return static_cast<int>(v + 0.5);
}

enum Attr { kZ, kRhw, kU, kV, kR, kG, kB, kA, kSr, kSg, kSb, kAttrCount };

void Load(const ScreenVertex& v, bool perspective, double* out) {
    const double w = perspective ? v.rhw : 1.0;
    out[kZ] = v.z;
    out[kRhw] = v.rhw;
    out[kU] = v.u * w;
    out[kV] = v.v * w;
    out[kR] = v.r;
    out[kG] = v.g;
    out[kB] = v.b;
    out[kA] = v.a;
    out[kSr] = v.sr;
    out[kSg] = v.sg;
    out[kSb] = v.sb;
}

bool Finite(const ScreenVertex& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::fabs(v.x) < kMaxCoord && std::fabs(v.y) < kMaxCoord;
}

}  // namespace

void Rasterizer::DrawTriangle(const ScreenVertex& va, const ScreenVertex& vb, const ScreenVertex& vc, bool flat,
                              const ScreenVertex& provoking) {
    PixelPipeline& pipe = mPipe;
    if (pipe.clip.IsEmpty() || !Finite(va) || !Finite(vb) || !Finite(vc))
        return;
    const ScreenVertex* v[3] = {&va, &vb, &vc};
    Fixed f[3];
    for (int i = 0; i < 3; ++i)
        f[i] = Fixed{RoundToInt(v[i]->x * kSub), RoundToInt(v[i]->y * kSub)};
    const int64_t area = (f[1].x - f[0].x) * (f[2].y - f[0].y) - (f[1].y - f[0].y) * (f[2].x - f[0].x);
    if (area == 0)
        return;

    // Sort by y (then x) so that edges are always walked top to bottom from the same end.
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int i, int j) { return f[i].y != f[j].y ? f[i].y < f[j].y : f[i].x < f[j].x; });
    const Fixed top = f[order[0]], mid = f[order[1]], bot = f[order[2]];
    // Which side the long edge (top-bottom) is on: mid right of it means the long edge is left.
    const int64_t side = (bot.x - top.x) * (mid.y - top.y) - (bot.y - top.y) * (mid.x - top.x);
    const bool longIsLeft = side < 0;

    int64_t yStart = CeilDiv(top.y, 1 << kSubBits), yEnd = CeilDiv(bot.y, 1 << kSubBits);
    yStart = std::max<int64_t>(yStart, pipe.clip.top);
    yEnd = std::min<int64_t>(yEnd, pipe.clip.bottom);
    if (yStart >= yEnd)
        return;

    // Attribute planes from the snapped positions.
    bool perspective = !(va.rhw == vb.rhw && vb.rhw == vc.rhw);
    double attr[3][kAttrCount];
    for (int i = 0; i < 3; ++i)
        Load(*v[i], perspective, attr[i]);
    if (flat) {
        double p[kAttrCount];
        Load(provoking, perspective, p);
        for (int i = 0; i < 3; ++i)
            for (int k = kR; k < kAttrCount; ++k)
                attr[i][k] = p[k];
    }
    const double x0 = f[0].x / kSub, y0 = f[0].y / kSub;
    const double e1x = f[1].x / kSub - x0, e1y = f[1].y / kSub - y0;
    const double e2x = f[2].x / kSub - x0, e2y = f[2].y / kSub - y0;
    const double det = e1x * e2y - e2x * e1y;
    double dx[kAttrCount], dy[kAttrCount];
    bool colorConstant = true;
    for (int k = 0; k < kAttrCount; ++k) {
        const double d1 = attr[1][k] - attr[0][k], d2 = attr[2][k] - attr[0][k];
        dx[k] = (d1 * e2y - d2 * e1y) / det;
        dy[k] = (d2 * e1x - d1 * e2x) / det;
        if (k >= kR && (dx[k] != 0 || dy[k] != 0))
            colorConstant = false;
    }

    // Texel-to-pixel ratio for the mip level and filter (affine estimate).
    PixelPipeline::Sampler sampler;
    if (pipe.usesTexture) {
        double du[2], dv[2];
        for (int axis = 0; axis < 2; ++axis) {
            const double uu1 = v[1]->u - v[0]->u, uu2 = v[2]->u - v[0]->u;
            const double vv1 = v[1]->v - v[0]->v, vv2 = v[2]->v - v[0]->v;
            if (axis == 0) {
                du[0] = (uu1 * e2y - uu2 * e1y) / det;
                dv[0] = (vv1 * e2y - vv2 * e1y) / det;
            } else {
                du[1] = (uu2 * e1x - uu1 * e2x) / det;
                dv[1] = (vv2 * e1x - vv1 * e2x) / det;
            }
        }
        const double w = pipe.texture->Width(), h = pipe.texture->Height();
        const double rx = std::hypot(du[0] * w, dv[0] * h), ry = std::hypot(du[1] * w, dv[1] * h);
        sampler = pipe.ChooseSampler(static_cast<float>(std::max(rx, ry)));
    }

    Rgba diffuse{}, spec{0, 0, 0, 0};
    if (colorConstant) {
        diffuse = Rgba{ToByte(attr[0][kR]), ToByte(attr[0][kG]), ToByte(attr[0][kB]), ToByte(attr[0][kA])};
        spec = Rgba{ToByte(attr[0][kSr]), ToByte(attr[0][kSg]), ToByte(attr[0][kSb]), 0};
    }

    // Constant colour, no depth, no perspective: whole spans of texels through the SIMD kernels.
    SpanParams spanParams;
    const bool fastSpans = pipe.fastPaths && colorConstant && !perspective && !pipe.zTest &&
                           !(pipe.specular && (spec.r || spec.g || spec.b)) &&
                           pipe.SpanParamsFor(diffuse, pipe.usesTexture ? sampler.level : nullptr, &spanParams);
    static thread_local std::vector<uint32_t> texels;

    EdgeWalker longEdge, shortEdge;
    longEdge.Start(top, bot, yStart);
    bool onUpper = (yStart << kSubBits) < mid.y;
    if (onUpper)
        shortEdge.Start(top, mid, yStart);
    else
        shortEdge.Start(mid, bot, yStart);
    for (int64_t y = yStart; y < yEnd; ++y, longEdge.Step(), shortEdge.Step()) {
        const int64_t yFix = y << kSubBits;
        if (onUpper && yFix >= mid.y) {
            onUpper = false;
            shortEdge.Start(mid, bot, y);
        }
        int64_t xl, xr;
        const int64_t xLong = longEdge.q, xShort = shortEdge.q;
        if (longIsLeft) {
            xl = xLong;
            xr = xShort;
        } else {
            xl = xShort;
            xr = xLong;
        }
        xl = std::max<int64_t>(xl, pipe.clip.left);
        xr = std::min<int64_t>(xr, pipe.clip.right);
        if (xl >= xr)
            continue;
        const double px = static_cast<double>(xl) - x0, py = static_cast<double>(y) - y0;
        if (fastSpans) {
            const int n = static_cast<int>(xr - xl);
            if (static_cast<int>(texels.size()) < n)
                texels.resize(n);
            if (pipe.usesTexture)
                pipe.FetchSpan(sampler, attr[0][kU] + dx[kU] * px + dy[kU] * py,
                               attr[0][kV] + dx[kV] * px + dy[kV] * py, dx[kU], dx[kV], n, texels.data());
            else
                std::fill(texels.begin(), texels.begin() + n, 0xFFFFFFFFu);
            pipe.BlendIntoTarget(static_cast<int>(xl), static_cast<int>(y), n, 1, texels.data(), 0, spanParams);
            continue;
        }
        double a[kAttrCount];
        for (int k = 0; k < kAttrCount; ++k)
            a[k] = attr[0][k] + dx[k] * px + dy[k] * py;
        for (int64_t x = xl; x < xr; ++x) {
            if (!colorConstant) {
                diffuse = Rgba{ToByte(a[kR]), ToByte(a[kG]), ToByte(a[kB]), ToByte(a[kA])};
                spec = Rgba{ToByte(a[kSr]), ToByte(a[kSg]), ToByte(a[kSb]), 0};
            }
            uint32_t texel = 0xFFFFFFFFu;
            if (pipe.usesTexture) {
                double u = a[kU], vv = a[kV];
                if (perspective && a[kRhw] != 0) {
                    u /= a[kRhw];
                    vv /= a[kRhw];
                }
                texel = pipe.Sample(sampler, static_cast<float>(u), static_cast<float>(vv));
            }
            pipe.Shade(static_cast<int>(x), static_cast<int>(y), static_cast<float>(a[kZ]), diffuse, spec, texel);
            for (int k = 0; k < kAttrCount; ++k)
                a[k] += dx[k];
        }
    }
}

namespace {

// Columns (or rows) a line from s0 to s1 along its major axis draws, by the diamond-exit rule:
// the first pixel counts and the last one does not (half-open along the major axis).
void MajorExtent(double s0, double s1, int64_t* first, int64_t* last) {
    if (s1 > s0) {
        *first = FloorToInt(s0 - 0.5) + 1;
        *last = FloorToInt(s1 - 0.5);
    } else {
        *first = -FloorToInt(-(s1 + 0.5));
        *last = -FloorToInt(-(s0 + 0.5)) - 1;
    }
}

}  // namespace

bool Rasterizer::DrawRun(int64_t first, int64_t last, float y, const Rgba& diffuse, bool specularAdds) {
    PixelPipeline& pipe = mPipe;
    SpanParams params;
    if (!pipe.fastPaths || pipe.usesTexture || pipe.zTest || specularAdds || !pipe.SpanParamsFor(diffuse, nullptr, &params))
        return false;
    const int64_t row = FloorToInt(y + 0.5);
    const int64_t x0 = std::max<int64_t>(first, pipe.clip.left), x1 = std::min<int64_t>(last + 1, pipe.clip.right);
    if (row < pipe.clip.top || row >= pipe.clip.bottom || x0 >= x1)
        return true;
    pipe.BlendConstantIntoTarget(static_cast<int>(x0), static_cast<int>(row), static_cast<int>(x1 - x0), 1, 0xFFFFFFFFu,
                                 params);
    return true;
}

bool Rasterizer::TryColourRun(float ax, float ay, float bx, float by, uint32_t diffuse, uint32_t specular) {
    if (ay != by || ax == bx)
        return false;
    if (!(std::isfinite(ax) && std::isfinite(ay) && std::isfinite(bx) && std::fabs(ax) < kMaxCoord &&
          std::fabs(ay) < kMaxCoord && std::fabs(bx) < kMaxCoord))
        return false;
    if (mPipe.clip.IsEmpty())
        return true;
    int64_t first, last;
    MajorExtent(ax, bx, &first, &last);
    const Rgba colour{static_cast<int>((diffuse >> 16) & 0xFF), static_cast<int>((diffuse >> 8) & 0xFF),
                      static_cast<int>(diffuse & 0xFF), static_cast<int>(diffuse >> 24)};
    const bool specularAdds = mPipe.specular && (specular & 0xFFFFFFu) != 0;
    return DrawRun(first, last, ay, colour, specularAdds);
}

void Rasterizer::DrawLine(const ScreenVertex& a, const ScreenVertex& b, bool flat) {
    PixelPipeline& pipe = mPipe;
    if (pipe.clip.IsEmpty() || !Finite(a) || !Finite(b))
        return;
    const double ddx = static_cast<double>(b.x) - a.x, ddy = static_cast<double>(b.y) - a.y;
    if (ddx == 0 && ddy == 0)
        return;
    const bool xMajor = std::fabs(ddx) >= std::fabs(ddy);
    const double s0 = xMajor ? a.x : a.y, s1 = xMajor ? b.x : b.y;
    int64_t first, last;
    MajorExtent(s0, s1, &first, &last);
    // A horizontal run of one colour (text is drawn this way): one span through the kernels.
    if (xMajor && ddy == 0 && (flat || (a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a))) {
        const Rgba diffuse{ToByte(a.r), ToByte(a.g), ToByte(a.b), ToByte(a.a)};
        const bool specularAdds = pipe.specular && (ToByte(a.sr) || ToByte(a.sg) || ToByte(a.sb));
        if (DrawRun(first, last, a.y, diffuse, specularAdds))
            return;
    }
    PixelPipeline::Sampler sampler;
    if (pipe.usesTexture)
        sampler = pipe.ChooseSampler(1.0f);
    const double len = s1 - s0;
    for (int64_t major = first; major <= last; ++major) {
        const double t = (static_cast<double>(major) - s0) / len;
        const double minorValue = xMajor ? a.y + t * ddy : a.x + t * ddx;
        const int64_t minor = static_cast<int64_t>(std::floor(minorValue + 0.5));
        const int64_t x = xMajor ? major : minor, y = xMajor ? minor : major;
        if (x < pipe.clip.left || x >= pipe.clip.right || y < pipe.clip.top || y >= pipe.clip.bottom)
            continue;
        auto lerp = [&](float p, float q) { return flat ? p : static_cast<float>(p + t * (q - p)); };
        const Rgba diffuse{ToByte(lerp(a.r, b.r)), ToByte(lerp(a.g, b.g)), ToByte(lerp(a.b, b.b)),
                           ToByte(lerp(a.a, b.a))};
        const Rgba spec{ToByte(lerp(a.sr, b.sr)), ToByte(lerp(a.sg, b.sg)), ToByte(lerp(a.sb, b.sb)), 0};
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
    if (!Finite(a))
        return;
    const int64_t x = static_cast<int64_t>(std::ceil(a.x - 0.5)), y = static_cast<int64_t>(std::ceil(a.y - 0.5));
    if (x < pipe.clip.left || x >= pipe.clip.right || y < pipe.clip.top || y >= pipe.clip.bottom)
        return;
    PixelPipeline::Sampler sampler;
    if (pipe.usesTexture)
        sampler = pipe.ChooseSampler(1.0f);
    const uint32_t texel = pipe.usesTexture ? pipe.Sample(sampler, a.u, a.v) : 0xFFFFFFFFu;
    pipe.Shade(static_cast<int>(x), static_cast<int>(y), a.z, Rgba{ToByte(a.r), ToByte(a.g), ToByte(a.b), ToByte(a.a)},
               Rgba{ToByte(a.sr), ToByte(a.sg), ToByte(a.sb), 0}, texel);
}

bool Rasterizer::TryQuadBlit(const ScreenVertex* c) { return QuadBlit(mPipe, c); }

}  // namespace tw::platform
