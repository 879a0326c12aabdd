// The AVX2 kernel of mixed spans (bilinear filtering's second step as the texels are blended):
// each group of eight texels is mixed from its two rows with the exact lerp and blended in
// registers; a span's last few pixels are read and written through a lane mask instead of being
// copied out and back.
#include "platform/display/span_kernels.h"
#if defined(__x86_64__) || defined(__i386__)
#include "platform/display/avx2_blend.h"
#endif

namespace tw::platform {
namespace {

#if defined(__x86_64__) || defined(__i386__)
using namespace avx2;

// Red/blue and green/alpha of eight texels mixed down from top and bottom (MixTexels in lanes).
TW_AVX2_INLINE void MixGroup(__m256i top, __m256i bottom, __m256i w7, const BlendConstants& k, __m256i* rb,
                             __m256i* ga) {
    *rb = Lerp(_mm256_and_si256(top, k.mask00FF), _mm256_and_si256(bottom, k.mask00FF), w7);
    // Alpha and green to the low bytes of their 16-bit lanes in one shift.
    *ga = Lerp(_mm256_srli_epi16(top, 8), _mm256_srli_epi16(bottom, 8), w7);
}

template <SpanBlend kBlend, bool kModulate, bool kPlain>
__attribute__((target("avx2"))) void MixedSpansAvx2(const MixedSpan* spans, int count, const SpanParams& p) {
    const BlendConstants k = MakeBlendConstants<kModulate>(p, kBlend);
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (int s = 0; s < count; ++s) {
        const MixedSpan& span = spans[s];
        uint32_t* const dst = span.dst;
        const uint32_t* top = span.top;
        const uint32_t* const bottom = span.bottom;
        uint32_t weight = span.weight;
        if (weight >= 256) {  // all of the bottom row (the lerp's weights stop at 255)
            top = bottom;
            weight = 0;
        }
        const __m256i w7 = _mm256_set1_epi16(static_cast<short>(weight << 7));
        const int n = span.n;
        __m256i rb, ga;
        int i = 0;
        for (; i + 8 <= n; i += 8) {
            MixGroup(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + i)),
                     _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + i)), w7, k, &rb, &ga);
            BlendGroup<kBlend, kModulate, kPlain, false>(dst + i, rb, ga, k.opaque, k);
        }
        if (i < n) {
            const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lane);
            MixGroup(_mm256_maskload_epi32(reinterpret_cast<const int*>(top + i), lanes),
                     _mm256_maskload_epi32(reinterpret_cast<const int*>(bottom + i), lanes), w7, k, &rb, &ga);
            BlendGroup<kBlend, kModulate, kPlain, true>(dst + i, rb, ga, lanes, k);
        }
    }
}

template <bool kModulate, bool kPlain>
void MixedSpansBlend(const MixedSpan* spans, int count, const SpanParams& p) {
    switch (p.blend) {
    case SpanBlend::None: MixedSpansAvx2<SpanBlend::None, kModulate, kPlain>(spans, count, p); break;
    case SpanBlend::Over: MixedSpansAvx2<SpanBlend::Over, kModulate, kPlain>(spans, count, p); break;
    case SpanBlend::Add: MixedSpansAvx2<SpanBlend::Add, kModulate, kPlain>(spans, count, p); break;
    case SpanBlend::Factors: break;  // refused before
    }
}
#endif

}  // namespace

bool BlendMixedSpansAvx2(const MixedSpan* spans, int count, const SpanParams& params) {
#if defined(__x86_64__) || defined(__i386__)
    if (params.premultiplied || params.blend == SpanBlend::Factors)
        return false;
    // Alpha from the texel and no test that blending by 0 does not already make: no test at all.
    const bool plain = params.alphaFromTexel && params.alphaRef <= (params.blend == SpanBlend::None ? 0u : 1u);
    const bool modulate = ModulatesTexels(params);
    if (modulate && plain)
        MixedSpansBlend<true, true>(spans, count, params);
    else if (modulate)
        MixedSpansBlend<true, false>(spans, count, params);
    else if (plain)
        MixedSpansBlend<false, true>(spans, count, params);
    else
        MixedSpansBlend<false, false>(spans, count, params);
    return true;
#else
    (void)spans;
    (void)count;
    (void)params;
    return false;
#endif
}

}  // namespace tw::platform
