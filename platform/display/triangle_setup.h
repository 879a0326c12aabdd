// One triangle made ready for rasterising: corners snapped to 1/256 pixel, the rows it covers by
// the top-left rule, its attribute planes, sampler and span-kernel state. Shared by the triangle
// path and the aligned-quad path so that both compute every pixel the same way.
#pragma once
#include "platform/display/pixel_pipeline.h"
#include "platform/display/rasterizer.h"
#include <cstdint>

namespace tw::platform {

constexpr int kSubBits = 8;  // vertex positions snap to 1/256 pixel
constexpr double kSubPixels = 1 << kSubBits;
constexpr double kMaxCoord = 1 << 20;  // beyond this a primitive is dropped (no overflow)

inline int64_t FloorDiv(int64_t n, int64_t d) {  // d > 0
    constexpr int64_t kExact = int64_t(1) << 52;
    if (n > -kExact && n < kExact && d < kExact) {
        // A quotient in doubles (both operands exact) is off by at most one, which the remainder
        // shows: cheaper than an integer division.
        int64_t q = FloorToInt(static_cast<double>(n) / static_cast<double>(d));
        const int64_t r = n - q * d;
        if (r < 0)
            --q;
        else if (r >= d)
            ++q;
        return q;
    }
    const int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}
inline int64_t CeilDiv(int64_t n, int64_t d) { return -FloorDiv(-n, d); }
// The first pixel centre at or after a snapped coordinate (CeilDiv by the sub-pixel count).
inline int64_t CeilToPixel(int64_t sub) { return -((-sub) >> kSubBits); }

// A colour channel 0..255 from an interpolated value, rounded.
int ChannelByte(double v);

// |x| and |y| below kMaxCoord (false for NaN, which fails every comparison).
template <typename V>
inline bool FiniteOnScreen(const V& v) {
    constexpr float kMax = static_cast<float>(kMaxCoord);
    return (__builtin_fabsf(v.x) < kMax) & (__builtin_fabsf(v.y) < kMax);
}

struct FixedPoint {
    int64_t x, y;
};

// Walks an edge (a above b) row by row: the first pixel column at or right of the edge, exact,
// with one division at the start and none per row.
struct EdgeWalker {
    int64_t q = 0, r = 0, d = 1, sq = 0, sr = 0;  // column = q; remainder r in [0, d)

    void Start(const FixedPoint& a, const FixedPoint& b, int64_t yRow);
    void Step() {
        q += sq;
        r -= sr;
        if (r < 0) {
            r += d;
            q += 1;
        }
    }
};

// The snapped corners of a triangle as the base of its attribute planes: an attribute's change
// per pixel comes from its differences along the two edges leaving the first corner.
struct PlaneBasis {
    double x0, y0;  // the first corner, pixels
    double e1x, e1y, e2x, e2y, det;

    explicit PlaneBasis(const FixedPoint* f) : PlaneBasis(f[0], f[1], f[2]) {}
    PlaneBasis(const FixedPoint& a, const FixedPoint& b, const FixedPoint& c)
        : x0(a.x / kSubPixels),
          y0(a.y / kSubPixels),
          e1x(b.x / kSubPixels - x0),
          e1y(b.y / kSubPixels - y0),
          e2x(c.x / kSubPixels - x0),
          e2y(c.y / kSubPixels - y0),
          det(e1x * e2y - e2x * e1y) {}
    // Differences d1 = a1 - a0 and d2 = a2 - a0 of the values at the corners.
    double Dx(double d1, double d2) const { return (d1 * e2y - d2 * e1y) / det; }
    double Dy(double d1, double d2) const { return (d2 * e1x - d1 * e2x) / det; }
};

struct TriangleSetup {
    enum Attr { kZ, kRhw, kU, kV, kR, kG, kB, kA, kSr, kSg, kSb, kAttrCount };

    FixedPoint corner[3];  // in the order given
    FixedPoint top, mid, bot;
    bool longIsLeft = false;
    int64_t yStart = 0, yEnd = 0;  // rows drawn, inside the clip
    bool perspective = false;
    // Attribute value at the first corner and its change per pixel along x and y.
    double x0 = 0, y0 = 0;
    double attr0[kAttrCount] = {}, dx[kAttrCount] = {}, dy[kAttrCount] = {};
    bool colorConstant = true;
    Rgba diffuse{}, spec{0, 0, 0, 0};
    PixelPipeline::Sampler sampler;
    // Constant colour, no depth, no perspective: whole spans of texels through the SIMD kernels.
    bool fastSpans = false;
    SpanParams spanParams;

    // u and v at the pixel centre (x, y), as the spans read them.
    double U(int64_t x, int64_t y) const { return At(kU, x, y); }
    double V(int64_t x, int64_t y) const { return At(kV, x, y); }
    double At(int k, int64_t x, int64_t y) const {
        const double px = static_cast<double>(x) - x0, py = static_cast<double>(y) - y0;
        return attr0[k] + dx[k] * px + dy[k] * py;
    }
};

// A vertex's attributes in TriangleSetup::Attr order (u and v multiplied by rhw with perspective).
void LoadAttributes(const ScreenVertex& v, bool perspective, double* out);

// The diffuse and specular bytes of a triangle of one colour from a corner's attributes.
void ConstantColours(const double* attr, Rgba* diffuse, Rgba* spec);

// The sampler a textured triangle reads through, from its texel-to-pixel ratio.
PixelPipeline::Sampler TriangleSampler(const PixelPipeline& pipe, const ScreenVertex* const* v, const PlaneBasis& b);
PixelPipeline::Sampler TriangleSampler(const PixelPipeline& pipe, const TransformedVertex* const* v,
                                       const PlaneBasis& b);

// Whether spans of one colour go whole through the SIMD kernels (no depth, no specular that
// adds, states the kernels take), and their parameters.
bool ConstantSpans(const PixelPipeline& pipe, const Rgba& diffuse, const Rgba& spec,
                   const PixelPipeline::Sampler& sampler, SpanParams* out);

// False when the triangle draws nothing (outside the clip, no area, not finite).
bool SetUpTriangle(const PixelPipeline& pipe, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                   bool flat, const ScreenVertex& provoking, TriangleSetup* out);

// The columns [left, right) of each row of a set-up triangle, unclipped, from yStart down.
class TriangleRows {
public:
    explicit TriangleRows(const TriangleSetup& t);
    // Rows are asked for in order, each once.
    void Next(int64_t y, int64_t* left, int64_t* right) {
        if (mOnUpper && (y << kSubBits) >= mTri.mid.y) {
            mOnUpper = false;
            mShort.Start(mTri.mid, mTri.bot, y);
        }
        *left = mTri.longIsLeft ? mLong.q : mShort.q;
        *right = mTri.longIsLeft ? mShort.q : mLong.q;
        mLong.Step();
        mShort.Step();
    }

private:
    const TriangleSetup& mTri;
    EdgeWalker mLong, mShort;
    bool mOnUpper = false;
};

}  // namespace tw::platform
