// Aligned quads: the two halves of a screen-aligned rectangle fetched row by row into one block
// and blended with one kernel call, every pixel computed by the triangle that covers it.
#include "platform/display/aligned_quad.h"
#include "platform/display/span_kernels.h"
#include "platform/display/texel_rows.h"
#include "platform/display/triangle_setup.h"
#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <vector>

namespace tw::platform {
namespace {

using A = TriangleSetup::Attr;

constexpr int kBlockTexels = 4096;  // texels fetched before a blend

bool SameColour(const Rgba& a, const Rgba& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

bool SameSampler(const PixelPipeline::Sampler& a, const PixelPipeline::Sampler& b) {
    return a.level == b.level && a.linear == b.linear && a.next == b.next && a.nextWeight == b.nextWeight;
}

// Which corner of the rectangle [left, right] x [top, bottom] a point is (bit 0: right, bit 1:
// bottom), or -1 when it is none.
int CornerOf(const FixedPoint& p, int64_t left, int64_t right, int64_t top, int64_t bottom) {
    if ((p.x != left && p.x != right) || (p.y != top && p.y != bottom))
        return -1;
    return (p.x == right ? 1 : 0) | (p.y == bottom ? 2 : 0);
}

// The two corner sets split the rectangle along one diagonal: each triangle leaves out one
// corner, and the two corners left out are opposite.
bool HalvesOfOneRectangle(const TriangleSetup& a, const TriangleSetup& b) {
    int64_t left = a.corner[0].x, right = left, top = a.corner[0].y, bottom = top;
    for (const TriangleSetup* t : {&a, &b})
        for (const FixedPoint& p : t->corner) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
    int missing[2];
    int index = 0;
    for (const TriangleSetup* t : {&a, &b}) {
        int used = 0;
        for (const FixedPoint& p : t->corner) {
            const int corner = CornerOf(p, left, right, top, bottom);
            if (corner < 0)
                return false;
            used |= 1 << corner;
        }
        // Three different corners (the set-up refused triangles without area).
        const int unused = 0xF & ~used;
        if (unused == 0 || (unused & (unused - 1)) != 0)
            return false;
        missing[index++] = unused == 1 ? 0 : unused == 2 ? 1 : unused == 4 ? 2 : 3;
    }
    return (missing[0] ^ missing[1]) == 3;
}

// u grows along x alone and v along y alone, in both halves: no turn, flip or mirror.
bool AxisAlignedMapping(const TriangleSetup& t) {
    return t.dy[A::kU] == 0 && t.dx[A::kV] == 0 && t.dx[A::kU] > 0 && t.dy[A::kV] > 0;
}

struct RowSpans {
    int64_t left[2], right[2];  // each half's columns, clipped; empty when left >= right
};

}  // namespace

bool DrawAlignedQuad(const PixelPipeline& pipe, const TriangleSetup& a, const TriangleSetup& b) {
    if (!a.fastSpans || !b.fastSpans || !SameColour(a.diffuse, b.diffuse) || !SameSampler(a.sampler, b.sampler))
        return false;
    if (!HalvesOfOneRectangle(a, b))
        return false;
    if (pipe.usesTexture && (!AxisAlignedMapping(a) || !AxisAlignedMapping(b)))
        return false;
    if (a.yStart != b.yStart || a.yEnd != b.yEnd)
        return false;

    // Every row must be the rectangle's columns split in two runs that meet; checked for all
    // rows before anything is drawn.
    const int64_t rows = a.yEnd - a.yStart;
    static thread_local std::vector<RowSpans> spans;
    spans.resize(static_cast<size_t>(rows));
    TriangleRows walkA(a), walkB(b);
    int64_t first = 0, last = 0;  // the union of the runs, the same on every row
    for (int64_t i = 0; i < rows; ++i) {
        const int64_t y = a.yStart + i;
        RowSpans& r = spans[static_cast<size_t>(i)];
        walkA.Next(y, &r.left[0], &r.right[0]);
        walkB.Next(y, &r.left[1], &r.right[1]);
        int64_t lo = std::numeric_limits<int64_t>::max(), hi = std::numeric_limits<int64_t>::min(), covered = 0;
        for (int k = 0; k < 2; ++k) {
            if (r.left[k] >= r.right[k])
                continue;
            lo = std::min(lo, r.left[k]);
            hi = std::max(hi, r.right[k]);
            covered += r.right[k] - r.left[k];
        }
        if (covered == 0 || covered != hi - lo || (i > 0 && (lo != first || hi != last)))
            return false;
        first = lo;
        last = hi;
    }
    const int64_t x0 = std::max<int64_t>(first, pipe.clip.left), x1 = std::min<int64_t>(last, pipe.clip.right);
    if (x0 >= x1)
        return true;  // both halves lie beside the clip
    const int width = static_cast<int>(x1 - x0);
    const int top = static_cast<int>(a.yStart);
    if (!pipe.usesTexture) {
        pipe.BlendConstantIntoTarget(static_cast<int>(x0), top, width, static_cast<int>(rows), 0xFFFFFFFFu,
                                     a.spanParams);
        return true;
    }

    const int blockRows = std::max(1, kBlockTexels / width);
    static thread_local std::vector<uint32_t> block;
    block.resize(static_cast<size_t>(blockRows) * width);
    const PixelPipeline::Sampler& sampler = a.sampler;
    const int w = sampler.width, h = sampler.height;
    const bool linear = sampler.linear;
    const TriangleSetup* half[2] = {&a, &b};
    // u depends on the column alone and v on the row alone, so a half's start in u at the first
    // column is the same on every row; its steps are the same everywhere.
    int64_t du[2], dv[2], uAtFirst[2];
    for (int k = 0; k < 2; ++k) {
        du[k] = PixelPipeline::FixedStep(half[k]->dx[A::kU], w);
        dv[k] = PixelPipeline::FixedStep(half[k]->dx[A::kV], h);
        uAtFirst[k] = PixelPipeline::FixedTexel(half[k]->U(x0, a.yStart), w, linear);
    }
    // A block whose rows all read one run from the same u, one texel a pixel, filters each
    // texture row across once (the reference loops stay in use while scalar spans are forced).
    const bool unitStep = linear && !sampler.nextWeight && !ScalarSpansForced();
    static thread_local std::vector<int64_t> rowV;
    rowV.resize(static_cast<size_t>(blockRows));
    for (int64_t i0 = 0; i0 < rows; i0 += blockRows) {
        const int n = static_cast<int>(std::min<int64_t>(blockRows, rows - i0));
        // Per row: the run's start when the two halves read as one, else the halves apart.
        bool uniform = unitStep;
        int64_t blockU = 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (int j = 0; j < n; ++j) {
                const int64_t y = a.yStart + i0 + j;
                RowSpans& r = spans[static_cast<size_t>(i0 + j)];
                uint32_t* out = block.data() + static_cast<size_t>(j) * width;
                PixelPipeline::SpanStart start[2];
                int count[2] = {0, 0};
                for (int k = 0; k < 2; ++k) {
                    const int64_t left = std::max(r.left[k], x0), right = std::min(r.right[k], x1);
                    if (left >= right)
                        continue;
                    count[k] = static_cast<int>(right - left);
                    const TriangleSetup& t = *half[k];
                    start[k].fu = left == x0 ? uAtFirst[k] : PixelPipeline::FixedTexel(t.U(left, y), w, linear);
                    start[k].fv = PixelPipeline::FixedTexel(t.V(left, y), h, linear);
                    start[k].dfu = du[k];
                    start[k].dfv = dv[k];
                }
                // l: the half whose run comes first. When the other carries on where it ends, one fetch
                // reads both.
                const int l = !count[0] || (count[1] && std::max(r.left[1], x0) < std::max(r.left[0], x0)) ? 1 : 0;
                const int rt = 1 - l;
                const bool oneRun = count[l] && !sampler.nextWeight &&
                                    (!count[rt] || (start[l].dfu == start[rt].dfu && start[l].dfv == start[rt].dfv &&
                                                    start[l].fu + count[l] * start[l].dfu == start[rt].fu &&
                                                    start[l].fv + count[l] * start[l].dfv == start[rt].fv));
                if (pass == 0) {
                    // First pass: can the whole block be fetched as one?
                    constexpr int64_t kLimit = int64_t(1) << 40;  // texel positions far inside int
                    uniform = uniform && oneRun && start[l].dfu == 65536 && start[l].dfv == 0 &&
                              (j == 0 || start[l].fu == blockU) && std::abs(start[l].fu) < kLimit &&
                              std::abs(start[l].fv) < kLimit;
                    blockU = start[l].fu;
                    rowV[static_cast<size_t>(j)] = start[l].fv;
                    continue;
                }
                if (oneRun) {
                    pipe.FetchFixedSpan(sampler.level, w, h, linear, start[l], count[0] + count[1], out);
                    continue;
                }
                for (int k = 0; k < 2; ++k) {
                    if (!count[k])
                        continue;
                    const TriangleSetup& t = *half[k];
                    const int64_t left = std::max(r.left[k], x0);
                    pipe.FetchSpan(sampler, t.U(left, y), t.V(left, y), t.dx[A::kU], t.dx[A::kV], count[k],
                                   out + (left - x0));
                }
            }
            if (pass == 0 && uniform) {
                FetchUnitStepRows(sampler.level, pipe.addressU, pipe.addressV, blockU, rowV.data(), n, width,
                                  block.data(), width);
                break;
            }
        }
        pipe.BlendIntoTarget(static_cast<int>(x0), top + static_cast<int>(i0), width, n, block.data(), width,
                             a.spanParams);
    }
    return true;
}

}  // namespace tw::platform
