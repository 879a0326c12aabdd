// Bilinear texels for a block of spans that all start at one u and step one texel a pixel along
// it, each row at its own v (an unscaled, axis-aligned sprite or particle at any position). Each
// texture row is filtered across once for the whole block, then rows are mixed down; the same
// texels as fetching every span on its own.
#pragma once
#include "platform/display/render_state.h"
#include <cstddef>
#include <cstdint>

namespace tw::platform {

class Surface;

// out[j] = MixTexels(a[j], b[j], w) for j < n (out apart from a and b), in SIMD where there is.
void MixTexelRows(const uint32_t* a, const uint32_t* b, int n, uint32_t w, uint32_t* out);

// fu and fv[row] are linear-filter positions in 1/65536 texel (as PixelPipeline::StartOfSpan
// gives them); n texels a row go to out + row x outPitch.
void FetchUnitStepRows(const Surface* level, TextureAddress addressU, TextureAddress addressV, int64_t fu,
                       const int64_t* fv, int rows, int n, uint32_t* out, ptrdiff_t outPitch);

}  // namespace tw::platform
