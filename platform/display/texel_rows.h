// Bilinear spans that step one texel a pixel along u and none along v, all from one column of
// the texture, each row at its own v (an unscaled, axis-aligned sprite or particle at any
// position): each texture row is filtered across once for all of them, then mixed down and
// blended in one pass. The same pixels as fetching every span on its own and blending it.
#pragma once
#include "platform/display/render_state.h"
#include "platform/display/span_kernels.h"
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tw::platform {

class Surface;

// out[j] = MixTexels(a[j], b[j], w) for j < n (out apart from a and b), in SIMD where there is.
void MixTexelRows(const uint32_t* a, const uint32_t* b, int n, uint32_t w, uint32_t* out);

// n target pixels at dst reading the columns from `column` on; rv is the span's v in 1/256
// texel, rounded as the linear filter rounds it ((fv + 128) >> 8 of PixelPipeline::StartOfSpan).
struct UnitStepSpan {
    uint32_t* dst;
    int column, n;
    int64_t rv;
};

// Texture columns filtered across by a table, one entry a target column: entry c reads texels
// left[c] and right[c] of a row and gives MixTexels(row[left[c]], row[right[c]], wx), wx the right
// texel's share (0..255), held shifted left by 7 in both 16-bit halves of weight[c] (as the exact
// lerp takes it). The entries are padded to a
// multiple of 8 (repeating the last column) and are read in groups of eight: where a group's
// texels all lie in 16 texels of the row, window[group] is the first of them and pickLeft,
// pickRight name each entry's texels inside it (bits 0..2 the texel of its half, bit 31 the
// second half), so the vector filter loads the window instead of gathering texel by texel;
// window[group] is -1 otherwise.
struct ColumnTable {
    std::vector<int> left, right;
    std::vector<uint32_t> weight;
    std::vector<int> window, pickLeft, pickRight;
};

// Fills the entries of `table` from `from` (a multiple of 8) up to `columns` padded to 8 (those
// before it are left as they were; the vectors are grown only): entry c for the position
// start + step x c in 1/65536 texel, rounded as the linear filter rounds it, its texels addressed
// inside a texture `textureWidth` wide. Positions must lie well inside int64 and their columns
// inside int.
void FillColumnTable(ColumnTable* table, int64_t start, int64_t step, int from, int columns, int textureWidth,
                     TextureAddress addressU);

// A TexelRowFilter(row, table, from, end, out) gives out[c] for from <= c < end (both multiples of
// 8) from the texture row `row`. Chosen once (SIMD where there is) for the many rows of a quad.
using TexelRowFilter = void (*)(const uint32_t* row, const ColumnTable& table, int from, int end, uint32_t* out);
TexelRowFilter ChooseTexelRowFilter();

// ru: column 0's u in 1/256 texel, rounded likewise; every span lies inside columns
// 0 .. columns - 1. Positions must lie well inside int (|ru|, |rv| below 2^32).
void BlendUnitStepSpans(const Surface* level, TextureAddress addressU, TextureAddress addressV, int64_t ru,
                        int columns, const UnitStepSpan* spans, int count, const SpanParams& params);

}  // namespace tw::platform
