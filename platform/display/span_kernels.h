// Row kernels of the quad blit path for 32-bit textures on X8R8G8B8 targets, in SIMD where the
// processor has it (chosen at run time).
#pragma once
#include <cstddef>
#include <cstdint>
#include "platform/display/render_state.h"

namespace tw::platform {

// off; SRCALPHA/INVSRCALPHA; SRCALPHA/ONE; any other pair of factors (scalar only)
enum class SpanBlend { None, Over, Add, Factors };

struct SpanParams {
    uint32_t mulR = 255, mulG = 255, mulB = 255;   // colour = texel x mul / 255
    bool alphaFromTexel = true;                    // alpha = texel alpha x mulA / 255, else mulA
    uint32_t mulA = 255;
    uint32_t alphaRef = 0;                         // pixels with alpha below it are not written
    SpanBlend blend = SpanBlend::Over;
    bool premultiplied = false;   // Add with src already multiplied by its alpha, no other factor
    BlendFactor srcFactor = BlendFactor::One, dstFactor = BlendFactor::Zero;   // for Factors
};

// dst and src hold n 0xAARRGGBB pixels; dst alpha bytes are written as 0xFF.
void BlendSpan(uint32_t* dst, const uint32_t* src, int n, const SpanParams& params);
void BlendSpanScalar(uint32_t* dst, const uint32_t* src, int n, const SpanParams& params);
// A w x h rectangle; pitches in pixels (a source pitch of 0 repeats one row).
void BlendRect(uint32_t* dst, ptrdiff_t dstPitch, const uint32_t* src, ptrdiff_t srcPitch, int w, int h,
               const SpanParams& params);

// Which implementation BlendSpan uses: "avx2", "sse2" or "scalar".
const char* SpanKernelName();
void ForceScalarSpans(bool scalar);   // tests compare the SIMD kernels with the scalar one
bool ScalarSpansForced();

}  // namespace tw::platform
