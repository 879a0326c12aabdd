// The one-pass kernel of narrow unit-step bilinear quads (a particle's, at most 16 columns from a
// texture at most 16 texels wide): each texture row is filtered across in registers and mixed with
// the row above it as the target pixels are blended; no row of texels is stored in between. AVX2
// only (the caller draws the spans its own way otherwise). Every step rounds exactly as MixTexels
// and the blend kernels round, so the pixels are those of filtering, mixing and blending apart.
#include "platform/display/pixel_pipeline.h"
#if defined(__x86_64__) || defined(__i386__)
#include "platform/display/avx2_blend.h"
#endif
#include "platform/display/span_kernels.h"
#include "platform/display/texel_rows.h"
#include <algorithm>
#include <cstdint>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace tw::platform {
namespace {

#if defined(__x86_64__) || defined(__i386__)
using namespace avx2;

constexpr int kNarrowColumns = 16;  // two registers of texels a row

// Where a quad's pairs of texels lie in a texture row: lane j of left[g] (right[g]) names the left
// (right) texel of column 8g + j, its low three bits the lane and its bit 31 the register (texels 8
// to 15 lie in the second).
struct NarrowColumns {
    __m256i left[2], right[2];
    __m256i load0, load1;  // the lanes of the row's two registers that lie inside the texture
    __m256i wx7;           // the right texel's share, shifted left by 7 (see Lerp)
    // Whether column j's left (right) texel is texel j of the row for every j < 16, as one of them
    // is for a quad that covers a 16-texel texture once: those need no picking.
    bool leftInPlace, rightInPlace;
};

// A texture row filtered across for eight columns, red/blue and green/alpha in 16-bit lanes.
struct FilteredGroup {
    __m256i rb, ga;
};


// Texel columns brought inside the texture. Wrap and mirror only for widths that are powers of two.
TW_AVX2_INLINE __m256i AddressColumns(__m256i at, int width, TextureAddress mode) {
    switch (mode) {
    case TextureAddress::Wrap: return _mm256_and_si256(at, _mm256_set1_epi32(width - 1));
    case TextureAddress::Mirror: {
        const __m256i period = _mm256_set1_epi32(2 * width - 1);
        const __m256i m = _mm256_and_si256(at, period);
        return _mm256_blendv_epi8(m, _mm256_sub_epi32(period, m), _mm256_cmpgt_epi32(m, _mm256_set1_epi32(width - 1)));
    }
    case TextureAddress::Clamp: break;
    }
    return _mm256_min_epi32(_mm256_max_epi32(at, _mm256_setzero_si256()), _mm256_set1_epi32(width - 1));
}

// A texel column 0..15 as PickTexels reads it: bit 3 copied to bit 31.
TW_AVX2_INLINE __m256i PickIndex(__m256i column) { return _mm256_or_si256(column, _mm256_slli_epi32(column, 28)); }

// Whether the texel columns at[0]:at[1] are 0..15.
TW_AVX2_INLINE bool RowInPlace(const __m256i* at) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i same = _mm256_and_si256(_mm256_cmpeq_epi32(at[0], lane),
                                          _mm256_cmpeq_epi32(at[1], _mm256_add_epi32(lane, _mm256_set1_epi32(8))));
    return _mm256_movemask_epi8(same) == -1;
}

TW_AVX2_INLINE void SetUpColumns(const NarrowUnitStep& t, NarrowColumns* c) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i column[4];  // of the left texels of columns 0..7, 8..15, then of the right ones
    if (t.addressU == TextureAddress::Clamp || (t.width & (t.width - 1)) == 0) {
        const __m256i at = _mm256_add_epi32(_mm256_set1_epi32(t.x0), lane);
        const int offsets[4] = {0, 8, 1, 9};
        for (int i = 0; i < 4; ++i)
            column[i] = AddressColumns(_mm256_add_epi32(at, _mm256_set1_epi32(offsets[i])), t.width, t.addressU);
    } else {
        alignas(32) int32_t index[kNarrowColumns + 1];
        for (int j = 0; j <= kNarrowColumns; ++j)
            index[j] = AddressFast(t.x0 + j, t.width, t.addressU);
        const int offsets[4] = {0, 8, 1, 9};
        for (int i = 0; i < 4; ++i)
            column[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + offsets[i]));
    }
    for (int g = 0; g < 2; ++g) {
        c->left[g] = PickIndex(column[g]);
        c->right[g] = PickIndex(column[2 + g]);
    }
    c->leftInPlace = RowInPlace(column);
    c->rightInPlace = RowInPlace(column + 2);
    c->load0 = _mm256_cmpgt_epi32(_mm256_set1_epi32(t.width), lane);
    c->load1 = _mm256_cmpgt_epi32(_mm256_set1_epi32(t.width - 8), lane);
    c->wx7 = _mm256_set1_epi16(static_cast<short>(t.wx << 7));
}


// MixTexels of eight pairs of texels (l, r).
TW_AVX2_INLINE FilteredGroup FilterPairs(__m256i l, __m256i r, __m256i mask, __m256i wx7) {
    // Alpha and green to the low bytes of their 16-bit lanes in one shift.
    return FilteredGroup{Lerp(_mm256_and_si256(l, mask), _mm256_and_si256(r, mask), wx7),
                         Lerp(_mm256_srli_epi16(l, 8), _mm256_srli_epi16(r, 8), wx7)};
}

// One texture row filtered across: MixTexels of each column's pair. kFullRows: the texture is 16
// texels wide, its rows read whole.
template <int kGroups, bool kFullRows>
TW_AVX2_INLINE void FilterRow(const uint32_t* row, const NarrowColumns& c, __m256i mask, FilteredGroup* out) {
    const __m256i t0 = kFullRows ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row))
                                 : _mm256_maskload_epi32(reinterpret_cast<const int*>(row), c.load0);
    const __m256i t1 = kFullRows ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 8))
                                 : _mm256_maskload_epi32(reinterpret_cast<const int*>(row + 8), c.load1);
    if (kFullRows && kGroups == 2 && c.leftInPlace) {
        for (int g = 0; g < kGroups; ++g)
            out[g] = FilterPairs(g ? t1 : t0, PickTexels(t0, t1, c.right[g]), mask, c.wx7);
    } else if (kFullRows && kGroups == 2 && c.rightInPlace) {
        for (int g = 0; g < kGroups; ++g)
            out[g] = FilterPairs(PickTexels(t0, t1, c.left[g]), g ? t1 : t0, mask, c.wx7);
    } else {
        for (int g = 0; g < kGroups; ++g)
            out[g] = FilterPairs(PickTexels(t0, t1, c.left[g]), PickTexels(t0, t1, c.right[g]), mask, c.wx7);
    }
}


// A span over all of kGroups registers of columns, mixed from two filtered texture rows.
template <SpanBlend kBlend, bool kModulate, bool kPlain, int kGroups>
TW_AVX2_INLINE void BlendWholeRow(const UnitStepSpan& span, const FilteredGroup* upper, const FilteredGroup* lower,
                                  const BlendConstants& k) {
    const __m256i w7 = _mm256_set1_epi16(static_cast<short>((span.rv & 255) << 7));
    for (int g = 0; g < kGroups; ++g)
        BlendGroup<kBlend, kModulate, kPlain, false>(span.dst + 8 * g, Lerp(upper[g].rb, lower[g].rb, w7),
                                                     Lerp(upper[g].ga, lower[g].ga, w7), k.opaque, k);
}

// Whether a span covers all of kGroups registers of columns at texture row y.
template <int kGroups>
inline bool WholeRowAt(const UnitStepSpan& span, int64_t y) {
    return span.n == 8 * kGroups && (span.rv >> 8) == y;
}

// kGroups registers of eight columns a row (the rows kept in registers). kWhole: the quad's
// columns fill them, so a span over all of them needs no lane mask. kFullRows: see FilterRow;
// kPlain: see BlendGroup.
template <SpanBlend kBlend, bool kModulate, int kGroups, bool kWhole, bool kFullRows, bool kPlain>
__attribute__((target("avx2"))) void NarrowUnitStepAvx2(const NarrowUnitStep& t, const UnitStepSpan* spans, int count,
                                                        const SpanParams& p) {
    const BlendConstants k = MakeBlendConstants<kModulate>(p, kBlend);
    NarrowColumns c;
    SetUpColumns(t, &c);
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // The last two texture rows filtered (by unaddressed row number): spans a row apart share one.
    FilteredGroup upper[kGroups] = {}, lower[kGroups] = {};
    int64_t upperRow = INT64_MIN, lowerRow = INT64_MIN;
    // Read once: the stores to the target could otherwise alias them.
    const uint32_t* const texels = t.texels;
    const ptrdiff_t pitch = t.pitch;
    const int height = t.height;
    const TextureAddress addressV = t.addressV;
    auto rowAt = [=](int64_t y) {
        const int at = static_cast<int>(y);
        const int addressed =
            addressV == TextureAddress::Clamp ? std::clamp(at, 0, height - 1) : AddressFast(at, height, addressV);
        return texels + addressed * pitch;
    };
    int s = 0;
    if (kWhole && count > 0) {
        // Whole rows a texture row apart (an unscaled quad's), two at a time so that each filtered
        // texture row serves as one span's lower row and the next one's upper row where it is.
        int64_t y = spans[0].rv >> 8;
        FilteredGroup a[kGroups], b[kGroups];
        FilterRow<kGroups, kFullRows>(rowAt(y), c, k.mask00FF, a);
        for (;;) {
            if (s == count || !WholeRowAt<kGroups>(spans[s], y)) {
                std::copy(a, a + kGroups, upper);
                break;
            }
            FilterRow<kGroups, kFullRows>(rowAt(++y), c, k.mask00FF, b);
            BlendWholeRow<kBlend, kModulate, kPlain, kGroups>(spans[s++], a, b, k);
            if (s == count || !WholeRowAt<kGroups>(spans[s], y)) {
                std::copy(b, b + kGroups, upper);
                break;
            }
            FilterRow<kGroups, kFullRows>(rowAt(++y), c, k.mask00FF, a);
            BlendWholeRow<kBlend, kModulate, kPlain, kGroups>(spans[s++], b, a, k);
        }
        upperRow = y;
    }
    for (; s < count; ++s) {
        const UnitStepSpan& span = spans[s];
        const int64_t y = span.rv >> 8;
        if (y != upperRow) {
            if (y == lowerRow) {
                for (int g = 0; g < kGroups; ++g)
                    upper[g] = lower[g];
            } else {
                FilterRow<kGroups, kFullRows>(rowAt(y), c, k.mask00FF, upper);
            }
            upperRow = y;
        }
        if (y + 1 != lowerRow) {
            FilterRow<kGroups, kFullRows>(rowAt(y + 1), c, k.mask00FF, lower);
            lowerRow = y + 1;
        }
        if (kWhole && span.n == 8 * kGroups) {
            BlendWholeRow<kBlend, kModulate, kPlain, kGroups>(span, upper, lower, k);
            continue;
        }
        // A part of the row (clipped quads, rows split where the halves' v differ): its lanes only.
        const __m256i w7 = _mm256_set1_epi16(static_cast<short>((span.rv & 255) << 7));
        // Column 0 of the quad in this row; group g starts at column 8g, a pixel of the quad.
        uint32_t* const row = span.dst - span.column;
        const __m256i first = _mm256_set1_epi32(span.column - 1), end = _mm256_set1_epi32(span.column + span.n);
        for (int g = 0; g < kGroups; ++g) {
            const __m256i column = _mm256_add_epi32(lane, _mm256_set1_epi32(8 * g));
            const __m256i lanes = _mm256_and_si256(_mm256_cmpgt_epi32(column, first), _mm256_cmpgt_epi32(end, column));
            if (_mm256_testz_si256(lanes, lanes))
                continue;
            BlendGroup<kBlend, kModulate, kPlain, true>(row + 8 * g, Lerp(upper[g].rb, lower[g].rb, w7),
                                                        Lerp(upper[g].ga, lower[g].ga, w7), lanes, k);
        }
    }
}

template <bool kModulate, int kGroups, bool kWhole, bool kFullRows = false, bool kPlain = false>
void NarrowUnitStepBlend(const NarrowUnitStep& t, const UnitStepSpan* spans, int count, const SpanParams& p) {
    constexpr SpanBlend kNone = SpanBlend::None, kOver = SpanBlend::Over, kAdd = SpanBlend::Add;
    switch (p.blend) {
    case kNone: NarrowUnitStepAvx2<kNone, kModulate, kGroups, kWhole, kFullRows, kPlain>(t, spans, count, p); break;
    case kOver: NarrowUnitStepAvx2<kOver, kModulate, kGroups, kWhole, kFullRows, kPlain>(t, spans, count, p); break;
    case kAdd: NarrowUnitStepAvx2<kAdd, kModulate, kGroups, kWhole, kFullRows, kPlain>(t, spans, count, p); break;
    case SpanBlend::Factors: break;  // refused before
    }
}

template <bool kModulate>
void NarrowUnitStepDispatch(const NarrowUnitStep& t, const UnitStepSpan* spans, int count, const SpanParams& p) {
    // Sixteen columns from a texture sixteen wide (the particles' case) has a kernel of its own.
    // (Blending skips alpha 0 as the test would, so a reference of 1 needs none.)
    const bool plain = p.alphaFromTexel && p.alphaRef <= (p.blend == SpanBlend::None ? 0u : 1u);
    if (t.columns == 16 && t.width == 16 && plain)
        NarrowUnitStepBlend<kModulate, 2, true, true, true>(t, spans, count, p);
    else if (t.columns == 16 && t.width == 16)
        NarrowUnitStepBlend<kModulate, 2, true, true>(t, spans, count, p);
    else if (t.columns == 16)
        NarrowUnitStepBlend<kModulate, 2, true>(t, spans, count, p);
    else if (t.columns > 8)
        NarrowUnitStepBlend<kModulate, 2, false>(t, spans, count, p);
    else if (t.columns == 8)
        NarrowUnitStepBlend<kModulate, 1, true>(t, spans, count, p);
    else
        NarrowUnitStepBlend<kModulate, 1, false>(t, spans, count, p);
}
#endif

}  // namespace

bool BlendNarrowUnitStepSpans(const NarrowUnitStep& texture, const UnitStepSpan* spans, int count,
                              const SpanParams& params) {
#if defined(__x86_64__) || defined(__i386__)
    if (!Avx2Available() || ScalarSpansForced() || params.premultiplied || params.blend == SpanBlend::Factors ||
        texture.width > kNarrowColumns || texture.columns > kNarrowColumns || texture.columns <= 0)
        return false;
    if (ModulatesTexels(params))
        NarrowUnitStepDispatch<true>(texture, spans, count, params);
    else
        NarrowUnitStepDispatch<false>(texture, spans, count, params);
    return true;
#else
    (void)texture;
    (void)spans;
    (void)count;
    (void)params;
    return false;
#endif
}

}  // namespace tw::platform
