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
    uint32_t mulR = 255, mulG = 255, mulB = 255;  // colour = texel x mul / 255
    bool alphaFromTexel = true;                   // alpha = texel alpha x mulA / 255, else mulA
    uint32_t mulA = 255;
    uint32_t alphaRef = 0;  // pixels with alpha below it are not written
    SpanBlend blend = SpanBlend::Over;
    bool premultiplied = false;  // Add with src already multiplied by its alpha, no other factor
    BlendFactor srcFactor = BlendFactor::One, dstFactor = BlendFactor::Zero;  // for Factors
};

// A blend factor for one colour channel, 0..255: sc, sa the source's channel and alpha, dc, da the
// destination's.
inline uint32_t BlendFactorValue(BlendFactor f, uint32_t sc, uint32_t sa, uint32_t dc, uint32_t da) {
    switch (f) {
    case BlendFactor::Zero: return 0;
    case BlendFactor::One: return 255;
    case BlendFactor::SrcColor: return sc;
    case BlendFactor::InvSrcColor: return 255 - sc;
    case BlendFactor::SrcAlpha: return sa;
    case BlendFactor::InvSrcAlpha: return 255 - sa;
    case BlendFactor::DestAlpha: return da;
    case BlendFactor::InvDestAlpha: return 255 - da;
    case BlendFactor::DestColor: return dc;
    case BlendFactor::InvDestColor: return 255 - dc;
    }
    return 0;
}

// dst and src hold n 0xAARRGGBB pixels; dst alpha bytes are written as 0xFF.
void BlendSpan(uint32_t* dst, const uint32_t* src, int n, const SpanParams& params);
void BlendSpanScalar(uint32_t* dst, const uint32_t* src, int n, const SpanParams& params);
// A w x h rectangle; pitches in pixels (a source pitch of 0 repeats one row).
void BlendRect(uint32_t* dst, ptrdiff_t dstPitch, const uint32_t* src, ptrdiff_t srcPitch, int w, int h,
               const SpanParams& params);

// A w x h rectangle whose every source texel is `texel`. When the result cannot depend on what
// is underneath (no blending, or an opaque source over it) the rows are filled with one value.
void BlendConstantRect(uint32_t* dst, ptrdiff_t dstPitch, uint32_t texel, int w, int h, const SpanParams& params);

// Which implementation BlendSpan uses: "avx2", "sse2" or "scalar".
const char* SpanKernelName();
void ForceScalarSpans(bool scalar);  // tests compare the SIMD kernels with the scalar one
bool ScalarSpansForced();

}  // namespace tw::platform
