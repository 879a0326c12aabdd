// Row kernels of the quad blit path for 32-bit textures on X8R8G8B8 targets, in SIMD where the
// processor has it (chosen at run time).
#pragma once
#include <algorithm>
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

// round(t / 255) with halves up, for the products of two channels.
inline uint32_t RoundDiv255(uint32_t t) {
    t += 128;
    return (t + (t >> 8)) >> 8;
}

// Whether the colour or alpha factors change a texel at all.
inline bool ModulatesTexels(const SpanParams& p) {
    return p.mulR != 255 || p.mulG != 255 || p.mulB != 255 || (p.alphaFromTexel && p.mulA != 255);
}

// A texel after the colour and alpha factors.
struct ShadedTexel {
    uint32_t r, g, b, a;
};

inline ShadedTexel ShadeTexel(uint32_t t, const SpanParams& p) {
    return ShadedTexel{RoundDiv255(((t >> 16) & 0xFF) * p.mulR), RoundDiv255(((t >> 8) & 0xFF) * p.mulG),
                       RoundDiv255((t & 0xFF) * p.mulB), p.alphaFromTexel ? RoundDiv255((t >> 24) * p.mulA) : p.mulA};
}

// The shaded texel blended over one target pixel (the caller has applied the alpha test); what
// every kernel computes.
inline uint32_t BlendShaded(const ShadedTexel& s, uint32_t d, const SpanParams& p) {
    uint32_t r = s.r, g = s.g, b = s.b;
    const uint32_t a = s.a;
    const uint32_t dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
    switch (p.blend) {
    case SpanBlend::None: break;
    case SpanBlend::Over:
        r = RoundDiv255(r * a + dr * (255 - a));
        g = RoundDiv255(g * a + dg * (255 - a));
        b = RoundDiv255(b * a + db * (255 - a));
        break;
    case SpanBlend::Add:
        r = std::min<uint32_t>(255, dr + RoundDiv255(r * a));
        g = std::min<uint32_t>(255, dg + RoundDiv255(g * a));
        b = std::min<uint32_t>(255, db + RoundDiv255(b * a));
        break;
    case SpanBlend::Factors: {
        // The target has no alpha (reads 255); sums may pass 65535, so round exactly.
        const uint32_t sc[3] = {r, g, b}, dc[3] = {dr, dg, db};
        uint32_t o[3];
        for (int c = 0; c < 3; ++c) {
            const uint32_t t = sc[c] * BlendFactorValue(p.srcFactor, sc[c], a, dc[c], 255) +
                               dc[c] * BlendFactorValue(p.dstFactor, sc[c], a, dc[c], 255);
            o[c] = std::min<uint32_t>(255, (2 * t + 255) / 510);
        }
        r = o[0];
        g = o[1];
        b = o[2];
        break;
    }
    }
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// n target pixels blended with one shaded texel (which has passed the alpha test): BlendShaded
// with the texel's share worked out once.
inline void BlendShadedRun(uint32_t* dst, int n, const ShadedTexel& s, const SpanParams& p) {
    if (p.blend == SpanBlend::Over) {
        const uint32_t ia = 255 - s.a, r = s.r * s.a, g = s.g * s.a, b = s.b * s.a;
        for (int i = 0; i < n; ++i) {
            const uint32_t d = dst[i];
            dst[i] = 0xFF000000u | RoundDiv255(r + ((d >> 16) & 0xFF) * ia) << 16 |
                     RoundDiv255(g + ((d >> 8) & 0xFF) * ia) << 8 | RoundDiv255(b + (d & 0xFF) * ia);
        }
        return;
    }
    for (int i = 0; i < n; ++i)
        dst[i] = BlendShaded(s, dst[i], p);
}

// dst and src hold n 0xAARRGGBB pixels; dst alpha bytes are written as 0xFF.
void BlendSpan(uint32_t* dst, const uint32_t* src, int n, const SpanParams& params);
void BlendSpanScalar(uint32_t* dst, const uint32_t* src, int n, const SpanParams& params);
// A w x h rectangle; pitches in pixels (a source pitch of 0 repeats one row).
void BlendRect(uint32_t* dst, ptrdiff_t dstPitch, const uint32_t* src, ptrdiff_t srcPitch, int w, int h,
               const SpanParams& params);

// What BlendRect runs for these parameters, chosen once for many rectangles of the same kind
// (the same pixels as BlendRect itself).
using RectKernel = void (*)(uint32_t* dst, ptrdiff_t dstPitch, const uint32_t* src, ptrdiff_t srcPitch, int w, int h,
                            const SpanParams& params);
RectKernel RectKernelFor(const SpanParams& params);

// A w x h rectangle whose every source texel is `texel`. When the result cannot depend on what
// is underneath (no blending, or an opaque source over it) the rows are filled with one value.
void BlendConstantRect(uint32_t* dst, ptrdiff_t dstPitch, uint32_t texel, int w, int h, const SpanParams& params);

// A span whose texels are mixed down from two rows of texels (bilinear filtering's second step)
// as it is blended: n target pixels at dst, texel j = MixTexels(top[j], bottom[j], weight).
struct MixedSpan {
    uint32_t* dst;
    const uint32_t* top;
    const uint32_t* bottom;
    int n;
    uint32_t weight;  // bottom's share, 0..256
};

// Every span of the list, in one pass over each (no row of texels is stored between the mix and
// the blend); the same pixels as mixing the rows and then blending them with BlendRect.
void BlendMixedSpans(const MixedSpan* spans, int count, const SpanParams& params);
// BlendMixedSpans' AVX2 kernel (the caller has checked the processor): false, with nothing drawn,
// for blends it does not take (premultiplied, factors). In mixed_spans_avx2.cpp.
bool BlendMixedSpansAvx2(const MixedSpan* spans, int count, const SpanParams& params);

struct UnitStepSpan;

// Unit-step bilinear spans (see texel_rows.h) of a quad at most 16 columns wide from a texture at
// most 16 texels wide, each span any part of a row of columns (a whole row, or either side of a
// row split where the halves' v differ): each texture row is filtered across in registers and
// mixed with the one above it as the span is blended, one pass a span. False, with nothing drawn,
// when these spans are not of that kind or no vector kernel takes them (the caller then draws
// them). In narrow_unit_step.cpp.
struct NarrowUnitStep {
    const uint32_t* texels;
    ptrdiff_t pitch;  // in texels
    int width, height;
    TextureAddress addressU, addressV;
    int x0;       // texture column under column 0's left texel (before addressing)
    uint32_t wx;  // the right texel's share, 0..255
    int columns;
};
bool BlendNarrowUnitStepSpans(const NarrowUnitStep& texture, const UnitStepSpan* spans, int count,
                              const SpanParams& params);

// Whether the processor runs AVX2 and TW_SPAN_KERNEL does not ask for the baseline.
bool Avx2Available();

// Which implementation BlendSpan uses: "avx2", "sse2" or "scalar".
const char* SpanKernelName();
void ForceScalarSpans(bool scalar);  // tests compare the SIMD kernels with the scalar one
bool ScalarSpansForced();

}  // namespace tw::platform
