// Aligned quads: two triangles recognised as the halves of one screen-aligned rectangle from
// their snapped corners, set up once, and drawn row by row as the rectangle's columns split at
// the shared diagonal, every pixel computed with the plane of the triangle that covers it.
//
// Why the split is exact: under the top-left rule a row of either half runs from the first
// pixel centre at or right of its left edge to the last one left of its right edge. Both halves
// span the rectangle's rows, their outer edges are its vertical sides, and the diagonal is the
// right edge of one and the left edge of the other, walked from the same end in both set-ups;
// so each row is [ceil(left), split) and [split, ceil(right)), with the split one edge walk gives.
#include "platform/display/aligned_quad.h"
#include "platform/display/span_kernels.h"
#include "platform/display/texel_rows.h"
#include "platform/display/triangle_setup.h"
#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tw::platform {
namespace {

constexpr int kBlockTexels = 4096;  // texels fetched before a blend

thread_local uint64_t tEvenUnitStepQuads = 0;

// One half's texture coordinate planes, as its triangle's set-up makes them. Only quads whose u
// does not change along y nor v along x are taken, so u is a function of the column and v of the
// row (a change of exactly 0 leaves at most the sign of a zero sum, which no texel position sees).
struct Half {
    double x0, y0;
    double u0, dudx, v0, dvdy;

    // u and v at the pixel centre (x, y), as TriangleSetup::At gives them.
    double U(int64_t x) const { return u0 + dudx * (static_cast<double>(x) - x0); }
    double V(int64_t y) const { return v0 + dvdy * (static_cast<double>(y) - y0); }
    bool SameV(const Half& o) const { return v0 == o.v0 && dvdy == o.dvdy && y0 == o.y0; }
};

struct Quad {
    FixedPoint diagonalTop, diagonalBottom;
    int64_t x0, x1, yStart, yEnd;  // pixels drawn, inside the clip
    Half half[2];                  // left of the diagonal, right of it
    const PixelPipeline::Sampler* sampler;  // the draw call's shading holds these
    const SpanParams* params;
    bool unitStepTarget;
    AlignedQuadShading::Shape* shape;  // the slopes' verdicts are kept here (null: not kept)
};

bool SameSampler(const PixelPipeline::Sampler& a, const PixelPipeline::Sampler& b) {
    return a.level == b.level && a.linear == b.linear && a.next == b.next && a.nextWeight == b.nextWeight;
}

// Everything but position and texture coordinates: one colour, no perspective. (NaN is refused
// apart; a float at a time, as the vertices were just written: a wider read would wait for the
// writes.)
bool SameShading(const ScreenVertex& a, const ScreenVertex& b) {
    return (a.rhw == b.rhw) & (a.r == b.r) & (a.g == b.g) & (a.b == b.b) & (a.a == b.a) & (a.sr == b.sr) &
           (a.sg == b.sg) & (a.sb == b.sb);
}
// The same of listed screen-space vertices, from their packed colours (equal words are equal
// channels; the specular's alpha is never read).
bool SameShading(const TransformedVertex& a, const TransformedVertex& b) {
    return (a.rhw == b.rhw) & (a.diffuse == b.diffuse) & (((a.specular ^ b.specular) & 0x00FFFFFFu) == 0);
}

// No value of the shading is NaN (which equal bits would not refuse).
bool ShadingIsNumber(const ScreenVertex& v) {
    return v.rhw == v.rhw && v.r == v.r && v.g == v.g && v.b == v.b && v.a == v.a && v.sr == v.sr && v.sg == v.sg &&
           v.sb == v.sb;
}
bool ShadingIsNumber(const TransformedVertex& v) { return v.rhw == v.rhw; }  // colours are bytes

// Whether the draw call's shading was made from this one.
bool ShadingKept(const AlignedQuadShading& s, const ScreenVertex& c) {
    return s.valid && c.rhw == s.rhw && c.r == s.r && c.g == s.g && c.b == s.b && c.a == s.a && c.sr == s.sr &&
           c.sg == s.sg && c.sb == s.sb;
}
bool ShadingKept(const AlignedQuadShading& s, const TransformedVertex& c) {
    return s.packedValid && c.rhw == s.rhw && c.diffuse == s.diffuse && (c.specular & 0x00FFFFFFu) == s.specular;
}

// The shading's values as the triangles see them, and the packed words where there are some.
const ScreenVertex& ShadingValues(const ScreenVertex& c, ScreenVertex*) { return c; }
const ScreenVertex& ShadingValues(const TransformedVertex& c, ScreenVertex* held) {
    *held = ScreenFromTransformed(c);
    return *held;
}
void KeepPacked(AlignedQuadShading*, const ScreenVertex&) {}
void KeepPacked(AlignedQuadShading* s, const TransformedVertex& c) {
    s->packedValid = true;
    s->diffuse = c.diffuse;
    s->specular = c.specular & 0x00FFFFFFu;
}

template <typename V>
FixedPoint Snap(const V& v) {
    return FixedPoint{RoundToInt(v.x * kSubPixels), RoundToInt(v.y * kSubPixels)};
}

// The texture planes of a half from its own corners (as SetUpTriangle makes them); false when u
// changes along y or v along x, or either does not grow: a turn, flip or mirror. A change is
// exactly 0 when its numerator is.
template <typename V>
bool AxisAlignedPlanes(const V* const* v, const PlaneBasis& b, Half* h) {
    const double u[3] = {v[0]->u, v[1]->u, v[2]->u}, t[3] = {v[0]->v, v[1]->v, v[2]->v};
    const double du1 = u[1] - u[0], du2 = u[2] - u[0], dv1 = t[1] - t[0], dv2 = t[2] - t[0];
    if (du2 * b.e1x - du1 * b.e2x != 0 || dv1 * b.e2y - dv2 * b.e1y != 0)
        return false;
    h->x0 = b.x0;
    h->y0 = b.y0;
    h->u0 = u[0];
    h->dudx = b.Dx(du1, du2);
    h->v0 = t[0];
    h->dvdy = b.Dy(dv1, dv2);
    return h->dudx > 0 && h->dvdy > 0;
}

enum class QuadSetUp { kNotAQuad, kNothingToDraw, kReady };

// The texture coordinates of a vertex as one word (u and v lie side by side in both layouts).
template <typename V>
uint64_t TexturePair(const V& v) {
    static_assert(offsetof(V, v) == offsetof(V, u) + sizeof(float));
    uint64_t bits;
    std::memcpy(&bits, &v.u, sizeof bits);
    return bits;
}

// The set-up from the four distinct vertices p (p[0] is the first triangle's first) and which of
// them each half's corners are: every check and rounding is made once a vertex.
//
// What does not depend on where the quad lies (which vertex is which corner, the diagonal, the
// planes' slopes) is kept in the call's shading and taken again by the next quads with the same
// corner offsets (in 1/256 pixel), texture coordinates (bit for bit) and sharing: the same
// numbers, as the planes see the corners only through their differences (f / 256 is exact, and
// so is the difference of two of them) and the texture coordinates.
template <typename V>
QuadSetUp SetUpCorners(const PixelPipeline& pipe, const V* const* p, const int (*corners)[3],
                       const V* const* const* v, AlignedQuadShading* shading, Quad* q) {
    constexpr QuadSetUp kNo = QuadSetUp::kNotAQuad;
    constexpr int N = 4;
    const V& c = *p[0];
    bool usable = ShadingIsNumber(c);
    for (int i = 0; i < N; ++i) {
        const bool finite = FiniteOnScreen(*p[i]), same = i == 0 || SameShading(*p[i], c);
        usable &= finite & same;
    }
    if (!usable)
        return kNo;
    FixedPoint f[N];
    for (int i = 0; i < N; ++i)
        f[i] = Snap(*p[i]);
    AlignedQuadShading& s = *shading;
    if (!s.callKnown) {
        s.callKnown = true;
        s.oneSampler = !pipe.usesTexture || pipe.SamplerIgnoresRatio();
        s.unitStepTarget = pipe.targetFormat == PixelFormat::X8R8G8B8 && !ScalarSpansForced();
    }
    const bool oneSampler = s.oneSampler;
    AlignedQuadShading::Shape& shape = s.shape;
    const int sharing = corners[1][0] | corners[1][1] << 2 | corners[1][2] << 4;
    bool known = shape.valid && shape.sharing == sharing;
    for (int i = 1; i < N; ++i)
        known &= (f[i].x - f[0].x == shape.offsetX[i - 1]) & (f[i].y - f[0].y == shape.offsetY[i - 1]);
    for (int i = 0; i < N; ++i)
        known &= TexturePair(*p[i]) == shape.texture[i];
    int64_t left, right, top, bottom;
    bool fromTopLeft;
    int leftHalf;
    if (known) {
        left = f[0].x + shape.left;
        right = f[0].x + shape.right;
        top = f[0].y + shape.top;
        bottom = f[0].y + shape.bottom;
        fromTopLeft = shape.fromTopLeft;
        leftHalf = shape.leftHalf;
    } else {
        left = f[0].x, right = f[0].x, top = f[0].y, bottom = f[0].y;
        for (int i = 1; i < N; ++i) {
            left = std::min(left, f[i].x);
            right = std::max(right, f[i].x);
            top = std::min(top, f[i].y);
            bottom = std::max(bottom, f[i].y);
        }
        // Which corner of the bounds each vertex is (bit 0: right, bit 1: bottom); each half is
        // three different corners, and the corners the two leave out are opposite: they split the
        // rectangle along the other diagonal.
        int bit[N];
        bool onCorners = true;
        for (int i = 0; i < N; ++i) {
            const bool l = f[i].x == left, r = f[i].x == right, t = f[i].y == top, b = f[i].y == bottom;
            onCorners &= (l | r) & (t | b);
            bit[i] = 1 << (int(r) | int(b) << 1);
        }
        if (!onCorners)
            return kNo;
        int missing[2];
        for (int k = 0; k < 2; ++k) {
            const int used = bit[corners[k][0]] | bit[corners[k][1]] | bit[corners[k][2]];
            const int unused = 0xF & ~used;
            if (unused == 0 || (unused & (unused - 1)) != 0)
                return kNo;
            missing[k] = unused == 1 ? 0 : unused == 2 ? 1 : unused == 4 ? 2 : 3;
        }
        if ((missing[0] ^ missing[1]) != 3 || left == right || top == bottom)
            return kNo;
        // The diagonal joins the two corners nobody leaves out; top-left to bottom-right when the
        // top-right corner is missing from one half. The half whose left-out corner is on the
        // right lies left of the diagonal.
        fromTopLeft = missing[0] == 1 || missing[1] == 1;
        leftHalf = (missing[0] & 1) ? 0 : 1;
    }
    const int64_t columnStart = CeilToPixel(left), columnEnd = CeilToPixel(right);
    const int64_t rowStart = CeilToPixel(top), rowEnd = CeilToPixel(bottom);
    if (rowStart >= rowEnd || columnStart >= columnEnd)
        return kNo;  // no pixel centre inside: left to the triangles, which draw nothing either
    q->x0 = std::max<int64_t>(columnStart, pipe.clip.left);
    q->x1 = std::min<int64_t>(columnEnd, pipe.clip.right);
    q->yStart = std::max<int64_t>(rowStart, pipe.clip.top);
    q->yEnd = std::min<int64_t>(rowEnd, pipe.clip.bottom);
    if (q->x0 >= q->x1 || q->yStart >= q->yEnd)
        return QuadSetUp::kNothingToDraw;  // beside the clip: so is every pixel of both halves
    q->diagonalTop = FixedPoint{fromTopLeft ? left : right, top};
    q->diagonalBottom = FixedPoint{fromTopLeft ? right : left, bottom};

    auto basis = [&](int k) { return PlaneBasis(f[corners[k][0]], f[corners[k][1]], f[corners[k][2]]); };
    if (known) {
        for (int k = 0; k < 2; ++k) {
            const FixedPoint& origin = f[shape.origin[k]];
            q->half[k] = Half{origin.x / kSubPixels, origin.y / kSubPixels, shape.u0[k], shape.dudx[k], shape.v0[k],
                              shape.dvdy[k]};
        }
    } else {
        if (pipe.usesTexture)
            for (int k = 0; k < 2; ++k)
                if (!AxisAlignedPlanes(v[k], basis(k), &q->half[k == leftHalf ? 0 : 1]))
                    return kNo;
        shape.valid = true;
        shape.sharing = sharing;
        for (int i = 1; i < N; ++i) {
            shape.offsetX[i - 1] = f[i].x - f[0].x;
            shape.offsetY[i - 1] = f[i].y - f[0].y;
        }
        for (int i = 0; i < N; ++i)
            shape.texture[i] = TexturePair(*p[i]);
        shape.left = left - f[0].x;
        shape.right = right - f[0].x;
        shape.top = top - f[0].y;
        shape.bottom = bottom - f[0].y;
        shape.fromTopLeft = fromTopLeft;
        shape.leftHalf = leftHalf;
        shape.unitStepKnown = false;
        for (int k = 0; k < 2; ++k) {
            const int side = k == leftHalf ? 0 : 1;
            shape.origin[side] = corners[k][0];
            if (pipe.usesTexture) {
                const Half& h = q->half[side];
                shape.u0[side] = h.u0;
                shape.dudx[side] = h.dudx;
                shape.v0[side] = h.v0;
                shape.dvdy[side] = h.dvdy;
            }
        }
    }
    if (!oneSampler || !ShadingKept(s, c)) {
        // Worked out only where the level depends on the ratio.
        PixelPipeline::Sampler sampler;
        if (!oneSampler) {
            sampler = TriangleSampler(pipe, v[0], basis(0));
            if (!SameSampler(sampler, TriangleSampler(pipe, v[1], basis(1))))
                return kNo;
        } else {
            sampler = pipe.ChooseSampler(1.0f);
        }
        ScreenVertex held;
        const ScreenVertex& values = ShadingValues(c, &held);
        s.valid = true;
        s.rhw = values.rhw;
        s.r = values.r;
        s.g = values.g;
        s.b = values.b;
        s.a = values.a;
        s.sr = values.sr;
        s.sg = values.sg;
        s.sb = values.sb;
        s.sampler = sampler;
        s.packedValid = false;
        KeepPacked(&s, c);
        double attr[TriangleSetup::kAttrCount];
        LoadAttributes(values, false, attr);
        Rgba diffuse, spec;
        ConstantColours(attr, &diffuse, &spec);
        s.params = SpanParams{};
        s.spans = ConstantSpans(pipe, diffuse, spec, s.sampler, &s.params);
    }
    q->sampler = &s.sampler;
    q->params = &s.params;
    q->unitStepTarget = s.unitStepTarget;
    q->shape = oneSampler ? &shape : nullptr;  // the verdicts depend on the sampler's size
    return s.spans ? QuadSetUp::kReady : kNo;
}

template <typename V>
QuadSetUp SetUpQuad(const PixelPipeline& pipe, const V* const* first, const V* const* second,
                    AlignedQuadShading* shading, Quad* q) {
    if (pipe.clip.IsEmpty())
        return QuadSetUp::kNotAQuad;
    // The halves must share two vertices by pointer (as every listing does): four distinct ones.
    // The caller's pointer arrays are read as they stand (copying them whole would read across
    // the separate writes that just made them).
    const V* const* v[2] = {first, second};
    const V* p[4] = {first[0], first[1], first[2], nullptr};
    int corners[2][3] = {{0, 1, 2}, {}};
    int added = 0;
    for (int i = 0; i < 3; ++i) {
        const V* s = second[i];
        const int j = s == p[0] ? 0 : s == p[1] ? 1 : s == p[2] ? 2 : -1;
        if (j < 0 && added++ == 0)
            p[3] = s;
        corners[1][i] = j < 0 ? 3 : j;
    }
    if (added != 1)
        return QuadSetUp::kNotAQuad;
    return SetUpCorners(pipe, p, corners, v, shading, q);
}

// The columns where each row's left half ends and right half begins.
class DiagonalSplit {
public:
    explicit DiagonalSplit(const Quad& q) { mWalk.Start(q.diagonalTop, q.diagonalBottom, q.yStart); }
    int64_t Next() {
        const int64_t split = mWalk.q;
        mWalk.Step();
        return split;
    }

private:
    EdgeWalker mWalk;
};

// Rounded as the filter rounds a span's start: 1/65536 texel to 1/256.
int64_t Rounded(int64_t fixed) { return (fixed + 128) >> 8; }

// Positions along one axis of a half: m(p) = FixedTexel of the plane at pixel p, in 1/65536
// texel. Whether Rounded(m(p)) is base + step * (p - p0) at every p from p0 to p0 + n, told from
// m at the two ends alone. Why that is enough: m(p) rounds c(p), the plane's double arithmetic,
// which lies within E of the exact value a(p), and a(p) is affine in p. Where both ends' m lie
// within kMargin of 256 times their wanted rounded value, so does a (less 1/2 + E) at the ends
// and, being affine, everywhere between; then c(p) lies within kMargin + 1/2 + 2E < 127 of it,
// m(p) (rounding is monotone and keeps whole numbers) within 127, and Rounded(m(p)) is the
// wanted value. E stays below 1 where the ends' |m| are below 2^40 and |texels a pixel| below
// 2^14 (pixel distances to the plane's origin are below 2^22): the caller makes sure of both.
constexpr int64_t kMargin = 120;
bool StepsEvenly(int64_t mStart, int64_t mEnd, int64_t base, int64_t step, int64_t n) {
    const int64_t startOff = mStart - 256 * base, endOff = mEnd - 256 * (base + step * n);
    return (startOff >= -kMargin) & (startOff <= kMargin) & (endOff >= -kMargin) & (endOff <= kMargin);
}

// One texel a pixel along u (in both halves), linear, one level, a 32-bit target: texels are
// filtered and blended in one pass. False, with nothing drawn, when a half's start would not
// continue the other's exactly in the filter's 1/256 texel steps (rounding in the planes).
bool DrawUnitStepQuad(const PixelPipeline& pipe, const Quad& q) {
    const PixelPipeline::Sampler& s = *q.sampler;
    if (!q.unitStepTarget || !s.linear || s.nextWeight)
        return false;
    const int w = s.width, h = s.height;
    const Half& left = q.half[0];
    const Half& right = q.half[1];
    // What the slopes say, kept with the quad's shape.
    AlignedQuadShading::Shape* const kept = q.shape;
    bool unitStep, sameV, evenV;
    int64_t rvStep;
    if (kept && kept->unitStepKnown) {
        unitStep = kept->unitStep;
        sameV = kept->sameV;
        evenV = kept->evenV;
        rvStep = kept->rvStep;
    } else {
        unitStep =
            PixelPipeline::FixedStep(left.dudx, w) == 65536 && PixelPipeline::FixedStep(right.dudx, w) == 65536;
        sameV = left.SameV(right);
        constexpr double kMaxTexelsAPixel = 16384;  // see StepsEvenly
        evenV = right.dvdy * h < kMaxTexelsAPixel && left.dvdy * h < kMaxTexelsAPixel;
        rvStep = Rounded(PixelPipeline::FixedStep(right.dvdy, h));
        if (kept) {
            kept->unitStepKnown = true;
            kept->unitStep = unitStep;
            kept->sameV = sameV;
            kept->evenV = evenV;
            kept->rvStep = rvStep;
        }
    }
    if (!unitStep)
        return false;
    constexpr int64_t kLimit = int64_t(1) << 40;  // positions in 1/65536 texel far inside int
    auto inside = [](int64_t m) { return m > -kLimit && m < kLimit; };
    // u depends on the column alone: the left half's run, which always starts at x0, starts at
    // the same texel on every row, and each right half's run must carry on from there.
    const int64_t leftU = PixelPipeline::FixedTexel(left.U(q.x0), w, true);
    const int64_t ruAtX0 = Rounded(leftU);
    // Positions grow with the column and the row: those at the rectangle's ends bound the rest.
    const int64_t rightU0 = PixelPipeline::FixedTexel(right.U(q.x0), w, true);
    const int64_t rightU1 = PixelPipeline::FixedTexel(right.U(q.x1), w, true);
    const int64_t v0 = PixelPipeline::FixedTexel(right.V(q.yStart), h, true);
    const int64_t v1 = PixelPipeline::FixedTexel(right.V(q.yEnd), h, true);
    if (!inside(leftU) || !inside(rightU0) || !inside(rightU1) || !inside(v0) || !inside(v1))
        return false;
    const int width = static_cast<int>(q.x1 - q.x0);
    const int64_t rows = q.yEnd - q.yStart;
    uint32_t* const firstRow = reinterpret_cast<uint32_t*>(pipe.target->Row(static_cast<int>(q.yStart)));
    const ptrdiff_t pitch = pipe.target->Pitch() / 4;
    static thread_local std::vector<UnitStepSpan> spanStore;
    if (spanStore.size() < 2 * static_cast<size_t>(rows))
        spanStore.resize(2 * static_cast<size_t>(rows));
    UnitStepSpan* spans = spanStore.data();

    // Most quads: the right half's u carries on the left's at every column, and every row's v
    // steps evenly from the first row's in both halves (shown from the ends, see StepsEvenly):
    // each row is one span across, without walking the diagonal.
    const int64_t rvStart = Rounded(v0);
    bool even = evenV && StepsEvenly(rightU0, rightU1, ruAtX0, 256, width) &&
                StepsEvenly(v0, v1, rvStart, rvStep, rows);
    if (even && !sameV) {
        const int64_t lv0 = PixelPipeline::FixedTexel(left.V(q.yStart), h, true);
        const int64_t lv1 = PixelPipeline::FixedTexel(left.V(q.yEnd), h, true);
        even = inside(lv0) && inside(lv1) && StepsEvenly(lv0, lv1, rvStart, rvStep, rows);
    }
    if (even) {
        ++tEvenUnitStepQuads;
        uint32_t* row = firstRow + q.x0;
        int64_t rv = rvStart;
        for (int64_t i = 0; i < rows; ++i, row += pitch, rv += rvStep)
            spans[i] = UnitStepSpan{row, 0, width, rv};
        BlendUnitStepSpans(s.level, pipe.addressU, pipe.addressV, ruAtX0, width, spans, static_cast<int>(rows),
                           *q.params);
        return true;
    }

    // The others row by row, each value worked out as the triangles work it out.
    for (const Half& half : q.half) {
        const int64_t ends[4] = {PixelPipeline::FixedTexel(half.U(q.x0), w, true),
                                 PixelPipeline::FixedTexel(half.U(q.x1), w, true),
                                 PixelPipeline::FixedTexel(half.V(q.yStart), h, true),
                                 PixelPipeline::FixedTexel(half.V(q.yEnd), h, true)};
        for (int64_t end : ends)
            if (!inside(end))
                return false;
    }
    int count = 0;
    if (sameV) {
        // Both halves' v is the same number on each row: one span across a row. The right halves'
        // starts are checked first, in a loop of their own (independent computations).
        DiagonalSplit split(q);
        for (int64_t y = q.yStart; y < q.yEnd; ++y) {
            const int64_t rightStart = std::max(split.Next(), q.x0);
            if (rightStart < q.x1 && Rounded(PixelPipeline::FixedTexel(right.U(rightStart), w, true)) !=
                                         ruAtX0 + (rightStart - q.x0) * 256)
                return false;
        }
        for (int64_t y = q.yStart; y < q.yEnd; ++y)
            spans[count++] = UnitStepSpan{firstRow + (y - q.yStart) * pitch + q.x0, 0, width,
                                          Rounded(PixelPipeline::FixedTexel(right.V(y), h, true))};
        BlendUnitStepSpans(s.level, pipe.addressU, pipe.addressV, ruAtX0, width, spans, count, *q.params);
        return true;
    }
    DiagonalSplit split(q);
    for (int64_t y = q.yStart; y < q.yEnd; ++y) {
        uint32_t* row = firstRow + (y - q.yStart) * pitch;
        const int64_t at = split.Next();
        const int64_t leftEnd = std::min(at, q.x1), rightStart = std::max(at, q.x0);
        const bool hasLeft = q.x0 < leftEnd, hasRight = rightStart < q.x1;
        if (hasRight && Rounded(PixelPipeline::FixedTexel(right.U(rightStart), w, true)) !=
                            ruAtX0 + (rightStart - q.x0) * 256)
            return false;
        int64_t leftV = 0;
        if (hasLeft) {
            leftV = Rounded(PixelPipeline::FixedTexel(left.V(y), h, true));
            spans[count++] = UnitStepSpan{row + q.x0, 0, static_cast<int>(leftEnd - q.x0), leftV};
        }
        if (hasRight) {
            const int64_t rv = Rounded(PixelPipeline::FixedTexel(right.V(y), h, true));
            const int n = static_cast<int>(q.x1 - rightStart);
            // A right half at the same v carries on the left half's span.
            if (hasLeft && rv == leftV)
                spans[count - 1].n += n;
            else
                spans[count++] = UnitStepSpan{row + rightStart, static_cast<int>(rightStart - q.x0), n, rv};
        }
    }
    BlendUnitStepSpans(s.level, pipe.addressU, pipe.addressV, ruAtX0, width, spans, count, *q.params);
    return true;
}

// Scaled quads (linear, one level, a 32-bit target): a row's texels depend on its column through
// u and on its row through v alone, so each texture row a group of rows reads is filtered across
// once by a table of columns, and each span mixes two such rows down as it is blended
// (BlendMixedSpans): the same pixels as fetching each run on its own. The table is the left
// half's, whose runs all start at x0. A right half's run starts where the diagonal lies and steps
// as the left's does only up to a shift of its positions; the shifts that keep every rounded
// column the table's are known for each start from the table's end. Runs shifted past them get
// a table of their own, shared by the group's runs of that shift (a few tables; runs beyond them
// are fetched and blended on their own). False, with nothing drawn, when the quad is not of this
// kind.
bool DrawScaledQuad(const PixelPipeline& pipe, const Quad& q) {
    const PixelPipeline::Sampler& s = *q.sampler;
    if (!q.unitStepTarget || !s.linear || s.nextWeight)
        return false;
    const int w = s.width, h = s.height;
    const Half& left = q.half[0];
    const Half& right = q.half[1];
    const int width = static_cast<int>(q.x1 - q.x0);
    const int64_t leftU = PixelPipeline::FixedTexel(left.U(q.x0), w, true);
    const int64_t rightU = PixelPipeline::FixedTexel(right.U(q.x0), w, true);
    const int64_t leftStep = PixelPipeline::FixedStep(left.dudx, w), rightStep = PixelPipeline::FixedStep(right.dudx, w);
    // Positions in 1/65536 texel stay far inside int64 and their columns inside int.
    constexpr int64_t kLimit = int64_t(1) << 40;
    auto inside = [](int64_t m) { return m > -kLimit && m < kLimit; };
    if (!inside(leftU) || !inside(rightU) || !inside(leftStep * width) || !inside(rightStep * width) ||
        !inside(leftU + leftStep * width) || !inside(rightU + rightStep * width))
        return false;
    // v grows with the row: the ends bound every row's. Quads minified far down the texture read
    // few of the rows between and keep to the runs.
    int64_t firstTexelRow = INT64_MAX, lastTexelRow = INT64_MIN;
    for (const Half& half : q.half) {
        const int64_t top = PixelPipeline::FixedTexel(half.V(q.yStart), h, true);
        const int64_t bottom = PixelPipeline::FixedTexel(half.V(q.yEnd), h, true);
        if (!inside(top) || !inside(bottom))
            return false;
        firstTexelRow = std::min(firstTexelRow, ((top + 128) >> 8) >> 8);
        lastTexelRow = std::max(lastTexelRow, ((bottom + 128) >> 8) >> 8);
    }
    if (lastTexelRow - firstTexelRow > 2 * (q.yEnd - q.yStart) + 2)
        return false;
    const TextureAddress addressU = pipe.addressU, addressV = pipe.addressV;
    const size_t padded = (static_cast<size_t>(width) + 7) & ~size_t(7);
    constexpr int kShiftTables = 4;  // shifted right runs of a group of rows with tables of their own
    struct Scratch {
        ColumnTable tables[1 + kShiftTables];  // the left half's, then the shifted runs'
        std::vector<int> slotOf;
        struct Slot {
            int table, row;  // row: from the group's lowest texture row
        };
        std::vector<Slot> slotRows;  // the filtered rows, in the order of their slots
        std::vector<uint32_t> filtered, fetched;
        std::vector<int64_t> lowest, highest;  // shifts of a right run from each column that keep table 0
        std::vector<MixedSpan> mixed;
        struct Row {
            int64_t leftEnd, rightStart;
            int64_t leftV, rightV;  // rounded v, 1/256 texel
            int64_t shift;          // of the right run's positions from table 0's right plane
            int table;              // the right run's table; -1: fetched on its own
        };
        std::vector<Row> rows;
        int64_t shifts[1 + kShiftTables];
        int from[1 + kShiftTables];
    };
    static thread_local Scratch t;
    auto fill = [&](ColumnTable& k, int64_t start, int64_t step, int from) {
        FillColumnTable(&k, start, step, from, width, w, addressU);
    };
    fill(t.tables[0], leftU, leftStep, 0);
    if (t.lowest.size() < static_cast<size_t>(width)) {
        t.lowest.resize(static_cast<size_t>(width));
        t.highest.resize(static_cast<size_t>(width));
    }
    for (int c = 0; c < width; ++c) {
        // A right run whose positions are rightU + rightStep * c + d rounds to the table's column
        // for every d in [low, low + 255].
        const int64_t low = 256 * ((leftU + leftStep * c + 128) >> 8) - 128 - (rightU + rightStep * c);
        t.lowest[static_cast<size_t>(c)] = low;
        t.highest[static_cast<size_t>(c)] = low + 255;
    }
    for (int c = width - 2; c >= 0; --c) {
        t.lowest[static_cast<size_t>(c)] = std::max(t.lowest[static_cast<size_t>(c)], t.lowest[static_cast<size_t>(c) + 1]);
        t.highest[static_cast<size_t>(c)] =
            std::min(t.highest[static_cast<size_t>(c)], t.highest[static_cast<size_t>(c) + 1]);
    }
    auto roundedV = [&](const Half& half, int64_t y) {
        return (PixelPipeline::FixedTexel(half.V(y), h, true) + 128) >> 8;
    };
    const uint32_t* const texels = reinterpret_cast<const uint32_t*>(s.level->Row(0));
    const ptrdiff_t texturePitch = s.level->Pitch() / 4;
    uint32_t* const firstRow = reinterpret_cast<uint32_t*>(pipe.target->Row(static_cast<int>(q.yStart)));
    const ptrdiff_t pitch = pipe.target->Pitch() / 4;
    const SpanParams& params = *q.params;
    const TexelRowFilter filter = ChooseTexelRowFilter();
    DiagonalSplit split(q);
    // Groups of rows keep the filtered texture rows within a few thousand texels.
    const int group = std::max(1, 4096 / static_cast<int>(padded));
    for (int64_t y0 = q.yStart; y0 < q.yEnd; y0 += group) {
        const int rows = static_cast<int>(std::min<int64_t>(group, q.yEnd - y0));
        if (t.rows.size() < static_cast<size_t>(rows))
            t.rows.resize(static_cast<size_t>(rows));
        int64_t lowestRow = INT64_MAX, highestRow = INT64_MIN;
        int tables = 1;
        t.from[0] = 0;
        for (int j = 0; j < rows; ++j) {
            const int64_t y = y0 + j, at = split.Next();
            Scratch::Row& r = t.rows[static_cast<size_t>(j)];
            r.leftEnd = std::min(at, q.x1);
            r.rightStart = std::max(at, q.x0);
            r.table = -1;
            if (q.x0 < r.leftEnd) {
                r.leftV = roundedV(left, y);
                lowestRow = std::min(lowestRow, r.leftV >> 8);
                highestRow = std::max(highestRow, r.leftV >> 8);
            }
            if (r.rightStart < q.x1) {
                const int c = static_cast<int>(r.rightStart - q.x0);
                r.shift = PixelPipeline::FixedTexel(right.U(r.rightStart), w, true) - (rightU + rightStep * c);
                if (r.shift >= t.lowest[static_cast<size_t>(c)] && r.shift <= t.highest[static_cast<size_t>(c)]) {
                    r.table = 0;
                } else {
                    // Runs of one shift round alike at every column: they share a table.
                    for (int k = 1; k < tables && r.table < 0; ++k)
                        if (t.shifts[k] == r.shift)
                            r.table = k;
                    if (r.table < 0 && tables < 1 + kShiftTables) {
                        r.table = tables++;
                        t.shifts[r.table] = r.shift;
                        t.from[r.table] = c;
                    }
                    if (r.table > 0)
                        t.from[r.table] = std::min(t.from[r.table], c);
                }
                r.rightV = roundedV(right, y);
                if (r.table >= 0) {
                    lowestRow = std::min(lowestRow, r.rightV >> 8);
                    highestRow = std::max(highestRow, r.rightV >> 8);
                }
            }
        }
        for (int k = 1; k < tables; ++k) {
            t.from[k] &= ~7;
            fill(t.tables[k], rightU + t.shifts[k], rightStep, t.from[k]);
        }
        // The texture rows (before addressing) each table's runs read, each filtered once by it.
        const int64_t range = lowestRow <= highestRow ? highestRow - lowestRow + 2 : 0;
        t.slotOf.assign(static_cast<size_t>(range * tables), -1);
        // (Grown only: a vector resized down and up again would clear what it gains each time.)
        if (t.slotRows.size() < static_cast<size_t>(range * tables))
            t.slotRows.resize(static_cast<size_t>(range * tables));
        int* const slotOf = t.slotOf.data();
        Scratch::Slot* const slotRows = t.slotRows.data();
        int slots = 0;
        for (int j = 0; j < rows; ++j) {
            const Scratch::Row& r = t.rows[static_cast<size_t>(j)];
            const bool hasLeft = q.x0 < r.leftEnd, hasRight = r.rightStart < q.x1 && r.table >= 0;
            for (int side = 0; side < 2; ++side) {
                if (!(side ? hasRight : hasLeft))
                    continue;
                const int table = side ? r.table : 0;
                const int first = static_cast<int>(((side ? r.rightV : r.leftV) >> 8) - lowestRow);
                for (int row = first; row <= first + 1; ++row) {
                    int& at = slotOf[row + range * table];
                    if (at < 0) {
                        at = slots;
                        slotRows[slots++] = Scratch::Slot{table, row};
                    }
                }
            }
        }
        if (t.filtered.size() < static_cast<size_t>(slots) * padded)
            t.filtered.resize(static_cast<size_t>(slots) * padded);
        uint32_t* const filtered = t.filtered.data();
        for (int k = 0; k < slots; ++k) {
            const Scratch::Slot& entry = slotRows[k];
            const int ty = AddressFast(static_cast<int>(lowestRow + entry.row), h, addressV);
            filter(texels + ty * texturePitch, t.tables[entry.table], t.from[entry.table], static_cast<int>(padded),
                   filtered + static_cast<size_t>(k) * padded);
        }
        auto slot = [filtered, slotOf, lowestRow, padded, range](int table, int64_t textureRow) {
            return filtered + static_cast<size_t>(slotOf[textureRow - lowestRow + range * table]) * padded;
        };
        if (t.mixed.size() < 2 * static_cast<size_t>(rows))
            t.mixed.resize(2 * static_cast<size_t>(rows));
        MixedSpan* const mixed = t.mixed.data();
        int count = 0;
        for (int j = 0; j < rows; ++j) {
            const Scratch::Row& r = t.rows[static_cast<size_t>(j)];
            uint32_t* row = firstRow + (y0 + j - q.yStart) * pitch;
            const bool hasLeft = q.x0 < r.leftEnd;
            if (hasLeft) {
                const int64_t ty = r.leftV >> 8;
                mixed[count++] = MixedSpan{row + q.x0, slot(0, ty), slot(0, ty + 1), static_cast<int>(r.leftEnd - q.x0),
                                           static_cast<uint32_t>(r.leftV & 255)};
            }
            if (r.rightStart >= q.x1)
                continue;
            const int c = static_cast<int>(r.rightStart - q.x0), n = static_cast<int>(q.x1 - r.rightStart);
            if (r.table < 0) {
                // More shifts than tables: fetched as the triangle fetches them.
                if (t.fetched.size() < static_cast<size_t>(n))
                    t.fetched.resize(static_cast<size_t>(n));
                pipe.FetchSpan(s, right.U(r.rightStart), right.V(y0 + j), right.dudx, 0.0, n, t.fetched.data());
                BlendSpan(row + r.rightStart, t.fetched.data(), n, params);
                continue;
            }
            if (hasLeft && r.table == 0 && r.rightV == r.leftV) {
                mixed[count - 1].n += n;  // the right run carries on the left one
                continue;
            }
            const int64_t ty = r.rightV >> 8;
            mixed[count++] = MixedSpan{row + r.rightStart, slot(r.table, ty) + c, slot(r.table, ty + 1) + c, n,
                                       static_cast<uint32_t>(r.rightV & 255)};
        }
        BlendMixedSpans(mixed, count, params);
    }
    return true;
}

// Any other textured quad: each row's two runs fetched as the triangles fetch them into a block,
// blended a block at a time.
void DrawQuadRows(const PixelPipeline& pipe, const Quad& q) {
    const int width = static_cast<int>(q.x1 - q.x0);
    const int blockRows = std::max(1, kBlockTexels / width);
    static thread_local std::vector<uint32_t> block;
    if (block.size() < static_cast<size_t>(blockRows) * width)
        block.resize(static_cast<size_t>(blockRows) * width);
    DiagonalSplit split(q);
    for (int64_t y0 = q.yStart; y0 < q.yEnd; y0 += blockRows) {
        const int rows = static_cast<int>(std::min<int64_t>(blockRows, q.yEnd - y0));
        for (int j = 0; j < rows; ++j) {
            const int64_t y = y0 + j, at = split.Next();
            const int64_t start[2] = {q.x0, std::max(at, q.x0)}, end[2] = {std::min(at, q.x1), q.x1};
            uint32_t* out = block.data() + static_cast<size_t>(j) * width;
            for (int k = 0; k < 2; ++k) {
                if (start[k] >= end[k])
                    continue;
                const Half& half = q.half[k];
                pipe.FetchSpan(*q.sampler, half.U(start[k]), half.V(y), half.dudx, 0.0,
                               static_cast<int>(end[k] - start[k]), out + (start[k] - q.x0));
            }
        }
        pipe.BlendIntoTarget(static_cast<int>(q.x0), static_cast<int>(y0), width, rows, block.data(), width,
                             *q.params);
    }
}

template <typename V>
bool DrawQuad(const PixelPipeline& pipe, const V* const* first, const V* const* second, AlignedQuadShading* shading) {
    Quad q;
    const QuadSetUp state = SetUpQuad(pipe, first, second, shading, &q);
    if (state != QuadSetUp::kReady)
        return state == QuadSetUp::kNothingToDraw;
    const int width = static_cast<int>(q.x1 - q.x0), top = static_cast<int>(q.yStart);
    if (!pipe.usesTexture) {
        pipe.BlendConstantIntoTarget(static_cast<int>(q.x0), top, width, static_cast<int>(q.yEnd - q.yStart),
                                     0xFFFFFFFFu, *q.params);
        return true;
    }
    if (!DrawUnitStepQuad(pipe, q) && !DrawScaledQuad(pipe, q))
        DrawQuadRows(pipe, q);
    return true;
}

}  // namespace

uint64_t EvenUnitStepQuads() { return tEvenUnitStepQuads; }

bool DrawAlignedQuad(const PixelPipeline& pipe, const ScreenVertex* const* first, const ScreenVertex* const* second,
                     AlignedQuadShading* shading) {
    return DrawQuad(pipe, first, second, shading);
}

bool DrawAlignedQuad(const PixelPipeline& pipe, const TransformedVertex* const* first,
                     const TransformedVertex* const* second, AlignedQuadShading* shading) {
    return DrawQuad(pipe, first, second, shading);
}

}  // namespace tw::platform
