// AVX2 pieces shared by the bilinear kernels: the exact lerp of MixTexels in 16-bit lanes, picking
// texels of a 16-texel window, and the modulate, alpha test and blend of eight mixed pixels (red/blue
// and green/alpha in 16-bit lanes) into the target. Every step rounds exactly as the scalar
// reference (MixTexels, BlendShaded) rounds. Include only in x86 files.
#pragma once
#include "platform/display/span_kernels.h"
#include <immintrin.h>
#include <cstdint>

namespace tw::platform::avx2 {

#define TW_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

// a + (b - a) x w / 256 in 16-bit lanes holding 0..255, with w7 = w << 7 and w in 0..255: exactly
// (a x (256 - w) + b x w + 128) >> 8, MixTexels' rounding (mulhrs rounds (x x w7) >> 15 half up).
TW_AVX2_INLINE __m256i Lerp(__m256i a, __m256i b, __m256i w7) {
    return _mm256_add_epi16(a, _mm256_mulhrs_epi16(_mm256_sub_epi16(b, a), w7));
}

// Lane j of the 16 texels t0:t1 named by lane j of idx: its low three bits the lane, its bit 31
// the register (set: t1).
TW_AVX2_INLINE __m256i PickTexels(__m256i t0, __m256i t1, __m256i idx) {
    return _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(t0, idx)),
                                                _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(t1, idx)),
                                                _mm256_castsi256_ps(idx)));
}

struct BlendConstants {
    __m256i mask00FF, low8, all255, alphaWords, alphaFull, opaque, half, by257, spreadAlpha, mulRB, mulGA, constAlpha, refBelow;
    bool fromTexel, test;
};

// v, its value hidden from the compiler: a constant it cannot rebuild is kept in a register or
// read from the stack (one instruction) instead of being made again in the loop (three).
TW_AVX2_INLINE __m256i Held(__m256i v) {
    asm("" : "+x"(v));
    return v;
}

template <bool kModulate>
TW_AVX2_INLINE BlendConstants MakeBlendConstants(const SpanParams& p, SpanBlend blend) {
    BlendConstants k;
    k.mask00FF = Held(_mm256_set1_epi32(0x00FF00FF));
    k.low8 = Held(_mm256_set1_epi32(0xFF));
    k.all255 = Held(_mm256_set1_epi16(255));
    k.alphaWords = Held(_mm256_set1_epi32(static_cast<int>(0xFFFF0000u)));
    k.alphaFull = Held(_mm256_set1_epi32(0x00FF0000));
    k.opaque = Held(_mm256_set1_epi32(static_cast<int>(0xFF000000u)));
    k.half = Held(_mm256_set1_epi16(128));
    k.by257 = Held(_mm256_set1_epi16(257));
    // Each pixel's alpha (its 16-bit lane 1) into both of its 16-bit lanes.
    k.spreadAlpha = Held(_mm256_setr_epi8(2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15, 2, 3, 2, 3, 6, 7, 6, 7, 10,
                                     11, 10, 11, 14, 15, 14, 15));
    k.mulRB = Held(_mm256_set1_epi32(static_cast<int>((p.mulR << 16) | p.mulB)));
    k.mulGA = Held(_mm256_set1_epi32(static_cast<int>((p.mulA << 16) | p.mulG)));
    // A constant alpha in lane 1 of green/alpha: opaque before the modulation, which brings it to mulA.
    k.constAlpha = Held(_mm256_set1_epi32(static_cast<int>((kModulate ? 0xFFu : p.mulA) << 16)));
    k.refBelow = Held(_mm256_set1_epi32(static_cast<int>(p.alphaRef) - 1));
    k.fromTexel = p.alphaFromTexel;
    // Blending by alpha 0 changes nothing, so a reference of 1 needs no per-pixel test.
    k.test = blend == SpanBlend::None ? p.alphaRef > 0 : p.alphaRef > 1;
    return k;
}

// round(x / 255) in 16-bit lanes for x up to 255 x 255: (x + 128) x 257 >> 16 is the
// (t + (t >> 8)) >> 8 of t = x + 128 that the other kernels take.
TW_AVX2_INLINE __m256i Div255(__m256i x, const BlendConstants& k) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, k.half), k.by257);
}

// Eight pixels of a mixed texture row (red/blue and green/alpha in 16-bit lanes) modulated, alpha
// tested and blended into dp as MixedSpan8 of the other kernels does. kMasked: only the lanes of
// `lanes` are read and written. kPlain: alpha comes from the texel and needs no test.
template <SpanBlend kBlend, bool kModulate, bool kPlain, bool kMasked>
TW_AVX2_INLINE void BlendGroup(uint32_t* dp, __m256i rb, __m256i ga, __m256i lanes, const BlendConstants& k) {
    const bool fromTexel = kPlain || k.fromTexel, test = !kPlain && k.test;
    if (fromTexel && kBlend != SpanBlend::None) {
        // Texels of alpha 0 change nothing; opaque ones over are a copy.
        if (_mm256_testz_si256(ga, kMasked ? _mm256_and_si256(k.alphaWords, lanes) : k.alphaWords))
            return;
        if (!kModulate && kBlend == SpanBlend::Over && _mm256_testc_si256(ga, k.alphaFull)) {
            const __m256i out = _mm256_or_si256(rb, _mm256_slli_epi32(ga, 8));
            if (kMasked)
                _mm256_maskstore_epi32(reinterpret_cast<int*>(dp), lanes, out);
            else
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dp), out);
            return;
        }
    }
    if (!fromTexel)
        ga = _mm256_or_si256(_mm256_and_si256(ga, k.low8), k.constAlpha);
    if (kModulate) {
        rb = Div255(_mm256_mullo_epi16(rb, k.mulRB), k);
        ga = Div255(_mm256_mullo_epi16(ga, k.mulGA), k);
    }
    const __m256i d = kMasked ? _mm256_maskload_epi32(reinterpret_cast<const int*>(dp), lanes)
                              : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dp));
    __m256i out;
    if (kBlend == SpanBlend::None) {
        out = _mm256_or_si256(rb, _mm256_slli_epi32(ga, 8));
    } else {
        const __m256i a16 = _mm256_shuffle_epi8(ga, k.spreadAlpha);
        // Lane 1 of the green/alpha results is whatever alpha gives; shifted it lands in the alpha
        // byte, which is written opaque.
        if (kBlend == SpanBlend::Over) {
            const __m256i ia16 = _mm256_sub_epi16(k.all255, a16);
            const __m256i orb = Div255(_mm256_add_epi16(_mm256_mullo_epi16(rb, a16),
                                                        _mm256_mullo_epi16(_mm256_and_si256(d, k.mask00FF), ia16)),
                                       k);
            const __m256i og =
                Div255(_mm256_add_epi16(_mm256_mullo_epi16(ga, a16), _mm256_mullo_epi16(_mm256_srli_epi16(d, 8), ia16)),
                       k);
            out = _mm256_or_si256(orb, _mm256_slli_epi32(og, 8));
        } else {
            // The source's share added to the destination byte by byte with saturation.
            const __m256i add = _mm256_or_si256(Div255(_mm256_mullo_epi16(rb, a16), k),
                                                _mm256_slli_epi32(Div255(_mm256_mullo_epi16(ga, a16), k), 8));
            out = _mm256_adds_epu8(d, add);
        }
    }
    if (test)
        out = _mm256_blendv_epi8(d, out, _mm256_cmpgt_epi32(_mm256_srli_epi32(ga, 16), k.refBelow));
    out = _mm256_or_si256(out, k.opaque);
    if (kMasked)
        _mm256_maskstore_epi32(reinterpret_cast<int*>(dp), lanes, out);
    else
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dp), out);
}

}  // namespace tw::platform::avx2
