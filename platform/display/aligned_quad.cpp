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
#include <cstdlib>
#include <vector>

namespace tw::platform {
namespace {

constexpr int kBlockTexels = 4096;  // texels fetched before a blend

// One half's texture coordinate planes, as its triangle's set-up makes them.
struct Half {
    double x0 = 0, y0 = 0;
    double u0 = 0, dudx = 0, dudy = 0, v0 = 0, dvdx = 0, dvdy = 0;

    // u and v at the pixel centre (x, y), as TriangleSetup::At gives them.
    double U(int64_t x, int64_t y) const {
        const double px = static_cast<double>(x) - x0, py = static_cast<double>(y) - y0;
        return u0 + dudx * px + dudy * py;
    }
    double V(int64_t x, int64_t y) const {
        const double px = static_cast<double>(x) - x0, py = static_cast<double>(y) - y0;
        return v0 + dvdx * px + dvdy * py;
    }
};

struct Quad {
    FixedPoint diagonalTop, diagonalBottom;
    int64_t x0 = 0, x1 = 0, yStart = 0, yEnd = 0;  // pixels drawn, inside the clip
    Half half[2];                                  // left of the diagonal, right of it
    PixelPipeline::Sampler sampler;
    SpanParams params;
};

bool SameSampler(const PixelPipeline::Sampler& a, const PixelPipeline::Sampler& b) {
    return a.level == b.level && a.linear == b.linear && a.next == b.next && a.nextWeight == b.nextWeight;
}

// Everything but position and texture coordinates: one colour, no perspective.
bool SameShading(const ScreenVertex& a, const ScreenVertex& b) {
    return a.rhw == b.rhw && a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a && a.sr == b.sr && a.sg == b.sg &&
           a.sb == b.sb;
}

// Which corner of the rectangle [left, right] x [top, bottom] a point is (bit 0: right, bit 1:
// bottom), or -1 when it is none.
int CornerOf(const FixedPoint& p, int64_t left, int64_t right, int64_t top, int64_t bottom) {
    if ((p.x != left && p.x != right) || (p.y != top && p.y != bottom))
        return -1;
    return (p.x == right ? 1 : 0) | (p.y == bottom ? 2 : 0);
}

FixedPoint Snap(const ScreenVertex& v) { return FixedPoint{RoundToInt(v.x * kSubPixels), RoundToInt(v.y * kSubPixels)}; }

// The planes of a half, from its own corners (as SetUpTriangle would make them).
Half PlanesOf(const ScreenVertex* const* v, const PlaneBasis& basis) {
    Half h;
    h.x0 = basis.x0;
    h.y0 = basis.y0;
    const double u[3] = {v[0]->u, v[1]->u, v[2]->u}, t[3] = {v[0]->v, v[1]->v, v[2]->v};
    h.u0 = u[0];
    h.dudx = basis.Dx(u[1] - u[0], u[2] - u[0]);
    h.dudy = basis.Dy(u[1] - u[0], u[2] - u[0]);
    h.v0 = t[0];
    h.dvdx = basis.Dx(t[1] - t[0], t[2] - t[0]);
    h.dvdy = basis.Dy(t[1] - t[0], t[2] - t[0]);
    return h;
}

// u grows along x alone and v along y alone: no turn, flip or mirror.
bool AxisAligned(const Half& h) { return h.dudy == 0 && h.dvdx == 0 && h.dudx > 0 && h.dvdy > 0; }

bool SetUpQuad(const PixelPipeline& pipe, const ScreenVertex* first, const ScreenVertex* second, Quad* q) {
    if (pipe.clip.IsEmpty())
        return false;
    const ScreenVertex* v[2][3] = {{&first[0], &first[1], &first[2]}, {&second[0], &second[1], &second[2]}};
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i)
            if (!FiniteOnScreen(*v[k][i]) || !SameShading(*v[k][i], first[0]))
                return false;
    FixedPoint f[2][3];
    int64_t left = INT64_MAX, right = INT64_MIN, top = INT64_MAX, bottom = INT64_MIN;
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i) {
            f[k][i] = Snap(*v[k][i]);
            left = std::min(left, f[k][i].x);
            right = std::max(right, f[k][i].x);
            top = std::min(top, f[k][i].y);
            bottom = std::max(bottom, f[k][i].y);
        }
    // Each half is three different corners of the bounds, and the corners the two leave out are
    // opposite: they split the rectangle along the other diagonal.
    int missing[2];
    for (int k = 0; k < 2; ++k) {
        int used = 0;
        for (int i = 0; i < 3; ++i) {
            const int corner = CornerOf(f[k][i], left, right, top, bottom);
            if (corner < 0)
                return false;
            used |= 1 << corner;
        }
        const int unused = 0xF & ~used;
        if (unused == 0 || (unused & (unused - 1)) != 0)
            return false;
        missing[k] = unused == 1 ? 0 : unused == 2 ? 1 : unused == 4 ? 2 : 3;
    }
    if ((missing[0] ^ missing[1]) != 3 || left == right || top == bottom)
        return false;
    // The diagonal joins the two corners nobody leaves out; top-left to bottom-right when the
    // top-right corner is missing from one half.
    const bool fromTopLeft = missing[0] == 1 || missing[1] == 1;
    q->diagonalTop = FixedPoint{fromTopLeft ? left : right, top};
    q->diagonalBottom = FixedPoint{fromTopLeft ? right : left, bottom};

    q->yStart = std::max<int64_t>(CeilDiv(top, 1 << kSubBits), pipe.clip.top);
    q->yEnd = std::min<int64_t>(CeilDiv(bottom, 1 << kSubBits), pipe.clip.bottom);
    const int64_t columnStart = CeilDiv(left, 1 << kSubBits), columnEnd = CeilDiv(right, 1 << kSubBits);
    if (q->yStart >= q->yEnd || columnStart >= columnEnd)
        return false;  // no pixel centre inside: the triangles draw nothing either
    q->x0 = std::max<int64_t>(columnStart, pipe.clip.left);
    q->x1 = std::min<int64_t>(columnEnd, pipe.clip.right);

    // The half whose left-out corner is on the right lies left of the diagonal.
    const int leftHalf = (missing[0] & 1) ? 0 : 1;
    PixelPipeline::Sampler sampler[2];
    for (int k = 0; k < 2; ++k) {
        const PlaneBasis basis(f[k]);
        Half& h = q->half[k == leftHalf ? 0 : 1];
        h = PlanesOf(v[k], basis);
        sampler[k] = TriangleSampler(pipe, v[k], basis);
        if (pipe.usesTexture && !AxisAligned(h))
            return false;
    }
    if (!SameSampler(sampler[0], sampler[1]))
        return false;
    q->sampler = sampler[0];
    double attr[TriangleSetup::kAttrCount];
    LoadAttributes(first[0], false, attr);
    Rgba diffuse, spec;
    ConstantColours(attr, &diffuse, &spec);
    q->params = SpanParams{};
    return ConstantSpans(pipe, diffuse, spec, q->sampler, &q->params);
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

// One texel a pixel along u (in both halves), linear, one level, a 32-bit target: texels are
// filtered and blended in one pass. False, with nothing drawn, when a half's start would not
// continue the other's exactly in the filter's 1/256 texel steps (rounding in the planes).
bool DrawUnitStepQuad(const PixelPipeline& pipe, const Quad& q) {
    const PixelPipeline::Sampler& s = q.sampler;
    if (pipe.targetFormat != PixelFormat::X8R8G8B8 || !s.linear || s.nextWeight || ScalarSpansForced())
        return false;
    const int w = s.width, h = s.height;
    for (const Half& half : q.half)
        if (PixelPipeline::FixedStep(half.dudx, w) != 65536)
            return false;
    constexpr int64_t kLimit = int64_t(1) << 40;  // positions in 1/65536 texel far inside int
    // Rounded as the filter rounds a span's start: (fixed + 128) >> 8.
    auto rounded = [](int64_t fixed) { return (fixed + 128) >> 8; };
    static thread_local std::vector<UnitStepSpan> spans;
    spans.clear();
    bool haveBase = false;
    int64_t ruAtX0 = 0;  // column x0's u, which every span continues
    int64_t leftU = 0;   // the left half's start, always at x0
    bool haveLeftU = false;
    DiagonalSplit split(q);
    for (int64_t y = q.yStart; y < q.yEnd; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(pipe.target->Row(static_cast<int>(y)));
        const int64_t at = split.Next();
        const int64_t start[2] = {q.x0, std::max(at, q.x0)}, end[2] = {std::min(at, q.x1), q.x1};
        int64_t rv[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            if (start[k] >= end[k])
                continue;
            const Half& half = q.half[k];
            // u depends on the column alone (no change along y), so the left half's start is the
            // same on every row.
            int64_t fu;
            if (k == 0 && haveLeftU) {
                fu = leftU;
            } else {
                fu = PixelPipeline::FixedTexel(half.U(start[k], y), w, true);
                if (k == 0) {
                    leftU = fu;
                    haveLeftU = true;
                }
            }
            const int64_t fv = PixelPipeline::FixedTexel(half.V(start[k], y), h, true);
            if (std::abs(fu) >= kLimit || std::abs(fv) >= kLimit)
                return false;
            const int64_t ru = rounded(fu) - (start[k] - q.x0) * 256;
            if (haveBase && ru != ruAtX0)
                return false;
            ruAtX0 = ru;
            haveBase = true;
            rv[k] = rounded(fv);
            const int column = static_cast<int>(start[k] - q.x0), n = static_cast<int>(end[k] - start[k]);
            // A right half at the same v carries on the left half's span.
            if (k == 1 && start[0] < end[0] && rv[0] == rv[1])
                spans.back().n += n;
            else
                spans.push_back(UnitStepSpan{row + start[k], column, n, rv[k]});
        }
    }
    BlendUnitStepSpans(s.level, pipe.addressU, pipe.addressV, ruAtX0, static_cast<int>(q.x1 - q.x0), spans.data(),
                       static_cast<int>(spans.size()), q.params);
    return true;
}

// Any other textured quad: each row's two runs fetched as the triangles fetch them into a block,
// blended a block at a time.
void DrawQuadRows(const PixelPipeline& pipe, const Quad& q) {
    const int width = static_cast<int>(q.x1 - q.x0);
    const int blockRows = std::max(1, kBlockTexels / width);
    static thread_local std::vector<uint32_t> block;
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
                pipe.FetchSpan(q.sampler, half.U(start[k], y), half.V(start[k], y), half.dudx, half.dvdx,
                               static_cast<int>(end[k] - start[k]), out + (start[k] - q.x0));
            }
        }
        pipe.BlendIntoTarget(static_cast<int>(q.x0), static_cast<int>(y0), width, rows, block.data(), width,
                             q.params);
    }
}

}  // namespace

bool DrawAlignedQuad(const PixelPipeline& pipe, const ScreenVertex* first, const ScreenVertex* second) {
    Quad q;
    if (!SetUpQuad(pipe, first, second, &q))
        return false;
    if (q.x0 >= q.x1)
        return true;  // beside the clip
    const int width = static_cast<int>(q.x1 - q.x0), top = static_cast<int>(q.yStart);
    if (!pipe.usesTexture) {
        pipe.BlendConstantIntoTarget(static_cast<int>(q.x0), top, width, static_cast<int>(q.yEnd - q.yStart),
                                     0xFFFFFFFFu, q.params);
        return true;
    }
    if (!DrawUnitStepQuad(pipe, q))
        DrawQuadRows(pipe, q);
    return true;
}

}  // namespace tw::platform
