// Bilinear spans that step one texel a pixel along u and none along v, all from one column of
// the texture, each row at its own v (an unscaled, axis-aligned sprite or particle at any
// position): each texture row is filtered across once for all of them, then mixed down and
// blended in one pass. The same pixels as fetching every span on its own and blending it.
#pragma once
#include "platform/display/render_state.h"
#include "platform/display/span_kernels.h"
#include <cstddef>
#include <cstdint>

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

// Texture columns filtered across by a table, one entry a target column: a TexelRowFilter(row,
// left, right, weight, n, out) gives out[j] = MixTexels(row[left[j]], row[right[j]], weight[j] &
// 0xFFFF) for j < n, each weight the right texel's share (0..255) in both 16-bit halves. The
// tables are padded to a multiple of 8 entries (with columns inside the row) and so is out: the
// padding is filtered too. Chosen once (SIMD where there is) for the many rows of a quad.
using TexelRowFilter = void (*)(const uint32_t* row, const int* left, const int* right, const uint32_t* weight, int n,
                                uint32_t* out);
TexelRowFilter ChooseTexelRowFilter();

// ru: column 0's u in 1/256 texel, rounded likewise; every span lies inside columns
// 0 .. columns - 1. Positions must lie well inside int (|ru|, |rv| below 2^32).
void BlendUnitStepSpans(const Surface* level, TextureAddress addressU, TextureAddress addressV, int64_t ru,
                        int columns, const UnitStepSpan* spans, int count, const SpanParams& params);

}  // namespace tw::platform
