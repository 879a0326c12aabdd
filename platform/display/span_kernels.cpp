// Blend kernels over rows of 32-bit pixels. The vector versions are written once with GCC vector
// types and compiled for AVX2 and for the x86-64 baseline (mixed spans on AVX2 have a kernel of
// their own, in mixed_spans_avx2.cpp); every version rounds exactly as the scalar one (round(x /
// 255) with halves up), so the results are identical.
#include "platform/display/span_kernels.h"
#include "platform/display/pixel_pipeline.h"
#include "platform/display/texel_rows.h"
#include <algorithm>
#include <atomic>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#include <cstdlib>
#include <cstring>
#include <vector>

// gcc warns that 32-byte vector arguments are passed differently with and without AVX (an ABI
// change of gcc 4.6). Every function here that takes one is file-local, so its callers are
// compiled with it and no call can cross that difference.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace tw::platform {
namespace {

typedef uint32_t U32x8 __attribute__((vector_size(32)));
typedef uint16_t U16x16 __attribute__((vector_size(32)));
typedef int32_t I32x8 __attribute__((vector_size(32)));
typedef int16_t I16x16 __attribute__((vector_size(32)));
typedef uint8_t U8x32 __attribute__((vector_size(32)));

TW_ALWAYS_INLINE U16x16 Div255x(U16x16 t) {
    t += 128;
    return (t + (t >> 8)) >> 8;
}

// Pixels at any 4-byte boundary, read and written as plain loads and stores: a memcpy of 16 or
// more bytes can stay a library call under the address sanitizer, checked out of line on every
// group of pixels.
typedef uint32_t U32x8Unaligned __attribute__((vector_size(32), aligned(4), may_alias));
typedef uint32_t U32x4Unaligned __attribute__((vector_size(16), aligned(4), may_alias));
typedef uint64_t U64Unaligned __attribute__((aligned(4), may_alias));

TW_ALWAYS_INLINE U32x8 Load8(const uint32_t* p) { return *reinterpret_cast<const U32x8Unaligned*>(p); }
TW_ALWAYS_INLINE void Store8(uint32_t* p, U32x8 v) { *reinterpret_cast<U32x8Unaligned*>(p) = v; }

// Up to seven pixels in fixed-size pieces, which the compiler copies inline (a library call
// costs more than the pixels in the short spans of particles and text).
TW_ALWAYS_INLINE void CopyFew(uint32_t* to, const uint32_t* from, int count) {
    int at = 0;
    if (count & 4) {
        *reinterpret_cast<U32x4Unaligned*>(to) = *reinterpret_cast<const U32x4Unaligned*>(from);
        at = 4;
    }
    if (count & 2) {
        std::memcpy(to + at, from + at, 2 * sizeof(uint32_t));
        at += 2;
    }
    if (count & 1)
        to[at] = from[at];
}

// A span's last pixels into a group of eight, the rest transparent (stored as a vector: zeroing the
// array would be a memset call under the address sanitizer).
TW_ALWAYS_INLINE void PadFew(uint32_t* group, const uint32_t* from, int count) {
    Store8(group, U32x8{});
    CopyFew(group, from, count);
}

// Asks for a row further down the target ahead of time (address arithmetic on integers: the row
// may lie past the target, and a prefetch never faults).
TW_ALWAYS_INLINE void PrefetchRow(const uint32_t* row, ptrdiff_t offset, int w) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(row) + static_cast<uintptr_t>(offset) * sizeof(uint32_t);
    __builtin_prefetch(reinterpret_cast<const void*>(at), 1);
    __builtin_prefetch(reinterpret_cast<const void*>(at + static_cast<uintptr_t>(w - 1) * sizeof(uint32_t)), 1);
}

struct SpanConstants {
    U32x8 mask00FF, opaque, constAlpha;
    U16x16 mulRB, mulGA;
    I32x8 ref;
    bool fromTexel, test;
};

template <SpanBlend kBlend, bool kModulate>
TW_ALWAYS_INLINE SpanConstants MakeConstants(const SpanParams& p) {
    SpanConstants k;
    k.mask00FF = U32x8{} + 0x00FF00FFu;
    k.opaque = U32x8{} + 0xFF000000u;
    k.mulRB = (U16x16)(U32x8{} + ((p.mulR << 16) | p.mulB));
    k.mulGA = (U16x16)(U32x8{} + ((p.mulA << 16) | p.mulG));
    k.ref = I32x8{} + static_cast<int32_t>(p.alphaRef);
    k.constAlpha = U32x8{} + (kModulate ? 0xFF000000u : (p.mulA << 24));
    k.fromTexel = p.alphaFromTexel;
    // Blending by alpha 0 changes nothing, so a reference of 1 needs no per-pixel test.
    k.test = kBlend == SpanBlend::None ? p.alphaRef > 0 : p.alphaRef > 1;
    return k;
}

template <SpanBlend kBlend, bool kModulate>
TW_ALWAYS_INLINE void BlendParts8(uint32_t* dp, U32x8 rb, U32x8 ga, const SpanConstants& k);

// Eight pixels.
template <SpanBlend kBlend, bool kModulate>
TW_ALWAYS_INLINE void Span8(uint32_t* dp, const uint32_t* sp, const SpanConstants& k) {
    U32x8 s = Load8(sp);
    if (k.fromTexel && kBlend != SpanBlend::None) {
        // A run of fully transparent texels changes nothing (blended by 0, or refused by the
        // alpha test).
        const U64Unaligned* q = reinterpret_cast<const U64Unaligned*>(sp);
        if (((q[0] | q[1] | q[2] | q[3]) & 0xFF000000FF000000ull) == 0)
            return;
        // A run of opaque texels over is a copy.
        if (!kModulate && kBlend == SpanBlend::Over &&
            (q[0] & q[1] & q[2] & q[3] & 0xFF000000FF000000ull) == 0xFF000000FF000000ull) {
            Store8(dp, s);
            return;
        }
    }
    if (!k.fromTexel)
        s = (s & ~k.opaque) | k.constAlpha;
    BlendParts8<kBlend, kModulate>(dp, s & k.mask00FF, (s >> 8) & k.mask00FF, k);
}

// True when no lane has a bit set.
TW_ALWAYS_INLINE bool AllZeroBaseline(U32x8 v) {
    uint64_t q[4];
    std::memcpy(q, &v, sizeof q);
    return (q[0] | q[1] | q[2] | q[3]) == 0;
}
using AllZeroFn = bool (*)(U32x8);

// Eight texels mixed down from two rows (MixTexels in 16-bit lanes: no product or sum reaches
// 65536), left in their two halves, then blended as Span8 blends them. The vectors come by
// reference: clang refuses a by-value 256-bit argument of a function not itself compiled for AVX,
// even when the call is inlined into an AVX2 kernel.
template <SpanBlend kBlend, bool kModulate, AllZeroFn kAllZero>
TW_ALWAYS_INLINE void MixedSpan8(uint32_t* dp, const U32x8& top, const U32x8& bottom, const U16x16& w, const U16x16& iw,
                                 const SpanConstants& k) {
    const U32x8 rb = (U32x8)(((U16x16)(top & k.mask00FF) * iw + (U16x16)(bottom & k.mask00FF) * w + 128) >> 8);
    // Alpha and green to the low bytes of their 16-bit lanes in one shift.
    U32x8 ga = (U32x8)((((U16x16)top >> 8) * iw + ((U16x16)bottom >> 8) * w + 128) >> 8);
    if (k.fromTexel && kBlend != SpanBlend::None) {
        const U32x8 alpha = ga & 0x00FF0000u;
        if (kAllZero(alpha))
            return;
        if (!kModulate && kBlend == SpanBlend::Over && kAllZero(alpha ^ 0x00FF0000u)) {
            Store8(dp, rb | (ga << 8));
            return;
        }
    }
    if (!k.fromTexel)
        ga = (ga & 0xFFu) | (k.constAlpha >> 8);
    BlendParts8<kBlend, kModulate>(dp, rb, ga, k);
}

// The rest of Span8 on a texel's red/blue and green/alpha halves (each channel in 16 bits).
template <SpanBlend kBlend, bool kModulate>
TW_ALWAYS_INLINE void BlendParts8(uint32_t* dp, U32x8 rb, U32x8 ga, const SpanConstants& k) {
    if (kModulate) {
        rb = (U32x8)Div255x((U16x16)rb * k.mulRB);
        ga = (U32x8)Div255x((U16x16)ga * k.mulGA);
    }
    const U32x8 a = ga >> 16;
    const I32x8 pass = (I32x8)a >= k.ref;
    if (kBlend == SpanBlend::None) {
        U32x8 out = rb | (ga << 8) | k.opaque;
        if (k.test) {
            const U32x8 d = Load8(dp);
            out = (out & (U32x8)pass) | ((d | k.opaque) & ~(U32x8)pass);
        }
        Store8(dp, out);
        return;
    }
    const U32x8 d = Load8(dp);
    const U16x16 a16 = (U16x16)(a | (a << 16));
    U32x8 out;
    if (kBlend == SpanBlend::Over) {
        const U32x8 drb = d & k.mask00FF;
        const U32x8 dg = (d >> 8) & 0xFFu;
        const U16x16 ia16 = 255 - a16;
        const U16x16 orb = Div255x((U16x16)rb * a16 + (U16x16)drb * ia16);
        const U16x16 og = Div255x((U16x16)(ga & 0xFFu) * a16 + (U16x16)dg * ia16);
        out = (U32x8)orb | (((U32x8)og & 0xFFu) << 8) | k.opaque;
    } else {
        // The source's red, green and blue (each below 256) in their bytes, alpha 0, added to
        // the destination byte by byte with saturation: min(s, 255 - d) + d never wraps and is
        // min(s + d, 255).
        const U8x32 add = (U8x32)((U32x8)Div255x((U16x16)rb * a16) | ((U32x8)Div255x((U16x16)(ga & 0xFFu) * a16) << 8));
        const U8x32 room = ~(U8x32)d;
        out = (U32x8)((add < room ? add : room) + (U8x32)d) | k.opaque;
    }
    if (k.test)
        out = (out & (U32x8)pass) | (d & ~(U32x8)pass);
    Store8(dp, out | k.opaque);
}

// 8 pixels at a time; the tail runs the same code on copies padded to 8 pixels.
template <SpanBlend kBlend, bool kModulate>
TW_ALWAYS_INLINE void VectorSpan(uint32_t* dst, const uint32_t* src, int n, const SpanConstants& k) {
    int i = 0;
    for (; i + 8 <= n; i += 8)
        Span8<kBlend, kModulate>(dst + i, src + i, k);
    if (i < n) {
        uint32_t s8[8], d8[8];
        const int rest = n - i;
        PadFew(s8, src + i, rest);
        PadFew(d8, dst + i, rest);
        Span8<kBlend, kModulate>(d8, s8, k);
        CopyFew(dst + i, d8, rest);
    }
}

// Mixed spans: each group of eight texels is mixed in registers and blended there.
template <SpanBlend kBlend, bool kModulate, AllZeroFn kAllZero>
TW_ALWAYS_INLINE void VectorMixedSpans(const MixedSpan* spans, int count, const SpanParams& p) {
    const SpanConstants k = MakeConstants<kBlend, kModulate>(p);
    for (int s = 0; s < count; ++s) {
        const MixedSpan& span = spans[s];
        const U16x16 w = U16x16{} + static_cast<uint16_t>(span.weight);
        const U16x16 iw = U16x16{} + static_cast<uint16_t>(256 - span.weight);
        int i = 0;
        for (; i + 8 <= span.n; i += 8)
            MixedSpan8<kBlend, kModulate, kAllZero>(span.dst + i, Load8(span.top + i), Load8(span.bottom + i), w, iw,
                                                    k);
        if (i < span.n) {
            // The rest on copies padded to eight (transparent padding, which no kernel writes back).
            uint32_t top[8], bottom[8], d8[8];
            const int rest = span.n - i;
            PadFew(top, span.top + i, rest);
            PadFew(bottom, span.bottom + i, rest);
            PadFew(d8, span.dst + i, rest);
            MixedSpan8<kBlend, kModulate, kAllZero>(d8, Load8(top), Load8(bottom), w, iw, k);
            CopyFew(span.dst + i, d8, rest);
        }
    }
}

template <bool kModulate, AllZeroFn kAllZero>
TW_ALWAYS_INLINE void VectorMixedDispatch(const MixedSpan* spans, int count, const SpanParams& p) {
    switch (p.blend) {
    case SpanBlend::None: VectorMixedSpans<SpanBlend::None, kModulate, kAllZero>(spans, count, p); break;
    case SpanBlend::Over: VectorMixedSpans<SpanBlend::Over, kModulate, kAllZero>(spans, count, p); break;
    case SpanBlend::Add: VectorMixedSpans<SpanBlend::Add, kModulate, kAllZero>(spans, count, p); break;
    case SpanBlend::Factors: break;  // not taken here
    }
}

// Saturating byte add of 8 pixels (a per-target helper: the vector types alone would not give
// the baseline its unsigned saturating add).
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) inline U32x8 AddSaturateAvx2(U32x8 a, U32x8 b) {
    return (U32x8)_mm256_adds_epu8((__m256i)a, (__m256i)b);
}
inline U32x8 AddSaturateBaseline(U32x8 a, U32x8 b) {
    __m128i lo[2], hi[2];
    std::memcpy(lo, &a, sizeof lo);
    std::memcpy(hi, &b, sizeof hi);
    const __m128i out[2] = {_mm_adds_epu8(lo[0], hi[0]), _mm_adds_epu8(lo[1], hi[1])};
    U32x8 r;
    std::memcpy(&r, out, sizeof r);
    return r;
}
#else
inline U32x8 AddSaturateBaseline(U32x8 a, U32x8 b) {
    U32x8 r;
    for (int i = 0; i < 8; ++i) {
        uint32_t v = 0;
        for (int shift = 0; shift < 32; shift += 8)
            v |= std::min<uint32_t>(255, ((a[i] >> shift) & 0xFF) + ((b[i] >> shift) & 0xFF)) << shift;
        r[i] = v;
    }
    return r;
}
#endif

// Add of premultiplied texels: a saturating byte add (alpha 0 adds nothing, so a reference of
// 1 needs no test). A whole group of eight that fails the test keeps its pixels with alpha 255;
// a pixel of the tail that fails is left alone.
template <U32x8 (*kAdd)(U32x8, U32x8), bool kTest>
TW_ALWAYS_INLINE void PremultipliedAdd8(uint32_t* dst, const uint32_t* src, U32x8 opaque, I32x8 ref) {
    const U32x8 s = Load8(src), d = Load8(dst);
    U32x8 out = kAdd(s, d) | opaque;
    if (kTest) {
        const U32x8 pass = (U32x8)((I32x8)(s >> 24) >= ref);
        out = (out & pass) | ((d | opaque) & ~pass);
    }
    Store8(dst, out);
}

// Rows of premultiplied texels added: the constants set once for the rectangle, kWidth a width
// known at compile time (0: w). Small sprites and particles are 16 wide, two groups a row.
template <U32x8 (*kAdd)(U32x8, U32x8), bool kTest, int kWidth, bool kPrefetch>
TW_ALWAYS_INLINE void PremultipliedAddRows(uint32_t* dst, ptrdiff_t dstPitch, const uint32_t* src, ptrdiff_t srcPitch,
                                           int w, int h, const SpanParams& p) {
    const int n = kWidth ? kWidth : w;
    const U32x8 opaque = U32x8{} + 0xFF000000u;
    const I32x8 ref = I32x8{} + static_cast<int32_t>(p.alphaRef);
    for (int y = 0; y < h; ++y, dst += dstPitch, src += srcPitch) {
        // Rows lie a target pitch apart: fetch the next ones ahead.
        if (kPrefetch)
            PrefetchRow(dst, 2 * dstPitch, n);
        int i = 0;
        for (; i + 8 <= n; i += 8)
            PremultipliedAdd8<kAdd, kTest>(dst + i, src + i, opaque, ref);
        for (; i < n; ++i) {
            const uint32_t s = src[i], d = dst[i];
            if ((s >> 24) < p.alphaRef)
                continue;
            uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8)
                out |= std::min<uint32_t>(255, ((s >> shift) & 0xFF) + ((d >> shift) & 0xFF)) << shift;
            dst[i] = out;
        }
    }
}

template <U32x8 (*kAdd)(U32x8, U32x8), bool kTest>
TW_ALWAYS_INLINE void PremultipliedAddRect(uint32_t* dst, ptrdiff_t dstPitch, const uint32_t* src, ptrdiff_t srcPitch,
                                           int w, int h, const SpanParams& p) {
    // A short rectangle has all its rows asked for at once, and needs no asking row by row.
    if (h > 32) {
        PremultipliedAddRows<kAdd, kTest, 0, true>(dst, dstPitch, src, srcPitch, w, h, p);
        return;
    }
    for (int y = 0; y < h; ++y)
        PrefetchRow(dst, y * dstPitch, w);
    if (w == 16)
        PremultipliedAddRows<kAdd, kTest, 16, false>(dst, dstPitch, src, srcPitch, w, h, p);
    else
        PremultipliedAddRows<kAdd, kTest, 0, false>(dst, dstPitch, src, srcPitch, w, h, p);
}

template <SpanBlend kBlend, bool kModulate>
TW_ALWAYS_INLINE void VectorRectT(uint32_t* dst, ptrdiff_t dstPitch, const uint32_t* src, ptrdiff_t srcPitch, int w,
                                  int h, const SpanParams& p) {
    const SpanConstants k = MakeConstants<kBlend, kModulate>(p);
    for (int y = 0; y < h; ++y, dst += dstPitch, src += srcPitch) {
        PrefetchRow(dst, 2 * dstPitch, w);
        VectorSpan<kBlend, kModulate>(dst, src, w, k);
    }
}

template <bool kModulate>
TW_ALWAYS_INLINE void VectorRectDispatch(uint32_t* dst, ptrdiff_t dstPitch, const uint32_t* src, ptrdiff_t srcPitch,
                                         int w, int h, const SpanParams& p) {
    switch (p.blend) {
    case SpanBlend::None: VectorRectT<SpanBlend::None, kModulate>(dst, dstPitch, src, srcPitch, w, h, p); break;
    case SpanBlend::Over: VectorRectT<SpanBlend::Over, kModulate>(dst, dstPitch, src, srcPitch, w, h, p); break;
    case SpanBlend::Add: VectorRectT<SpanBlend::Add, kModulate>(dst, dstPitch, src, srcPitch, w, h, p); break;
    case SpanBlend::Factors:
        for (int y = 0; y < h; ++y, dst += dstPitch, src += srcPitch)
            BlendSpanScalar(dst, src, w, p);
        break;
    }
}

template <U32x8 (*kAdd)(U32x8, U32x8)>
TW_ALWAYS_INLINE void VectorRect(uint32_t* dst, ptrdiff_t dstPitch, const uint32_t* src, ptrdiff_t srcPitch, int w,
                                 int h, const SpanParams& p) {
    if (p.premultiplied) {
        if (w <= 0 || h <= 0)
            return;
        if (p.alphaRef > 1)
            PremultipliedAddRect<kAdd, true>(dst, dstPitch, src, srcPitch, w, h, p);
        else
            PremultipliedAddRect<kAdd, false>(dst, dstPitch, src, srcPitch, w, h, p);
        return;
    }
    if (ModulatesTexels(p))
        VectorRectDispatch<true>(dst, dstPitch, src, srcPitch, w, h, p);
    else
        VectorRectDispatch<false>(dst, dstPitch, src, srcPitch, w, h, p);
}

// Mixed spans for the blends the eight-pixel kernel takes whole (not premultiplied, not factors).
template <AllZeroFn kAllZero>
TW_ALWAYS_INLINE void VectorMixed(const MixedSpan* spans, int count, const SpanParams& p) {
    if (ModulatesTexels(p))
        VectorMixedDispatch<true, kAllZero>(spans, count, p);
    else
        VectorMixedDispatch<false, kAllZero>(spans, count, p);
}

#if defined(__x86_64__) || defined(__i386__)
void MixedAvx2(const MixedSpan* spans, int count, const SpanParams& p) { BlendMixedSpansAvx2(spans, count, p); }
#endif
void MixedBaseline(const MixedSpan* spans, int count, const SpanParams& p) {
    VectorMixed<AllZeroBaseline>(spans, count, p);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void RectAvx2(uint32_t* dst, ptrdiff_t dstPitch, const uint32_t* src,
                                              ptrdiff_t srcPitch, int w, int h, const SpanParams& p) {
    VectorRect<AddSaturateAvx2>(dst, dstPitch, src, srcPitch, w, h, p);
}
#endif
void RectBaseline(uint32_t* dst, ptrdiff_t dstPitch, const uint32_t* src, ptrdiff_t srcPitch, int w, int h,
                  const SpanParams& p) {
    VectorRect<AddSaturateBaseline>(dst, dstPitch, src, srcPitch, w, h, p);
}

// Premultiplied adds entered directly, with or without the alpha test (what VectorRect picks).
template <U32x8 (*kAdd)(U32x8, U32x8), bool kTest>
TW_ALWAYS_INLINE void AddRect(uint32_t* dst, ptrdiff_t dstPitch, const uint32_t* src, ptrdiff_t srcPitch, int w, int h,
                              const SpanParams& p) {
    if (w > 0 && h > 0)
        PremultipliedAddRect<kAdd, kTest>(dst, dstPitch, src, srcPitch, w, h, p);
}
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void AddRectAvx2(uint32_t* dst, ptrdiff_t dstPitch, const uint32_t* src,
                                                 ptrdiff_t srcPitch, int w, int h, const SpanParams& p) {
    AddRect<AddSaturateAvx2, false>(dst, dstPitch, src, srcPitch, w, h, p);
}
__attribute__((target("avx2"))) void AddRectTestedAvx2(uint32_t* dst, ptrdiff_t dstPitch, const uint32_t* src,
                                                       ptrdiff_t srcPitch, int w, int h, const SpanParams& p) {
    AddRect<AddSaturateAvx2, true>(dst, dstPitch, src, srcPitch, w, h, p);
}
#endif
void AddRectBaseline(uint32_t* dst, ptrdiff_t dstPitch, const uint32_t* src, ptrdiff_t srcPitch, int w, int h,
                     const SpanParams& p) {
    AddRect<AddSaturateBaseline, false>(dst, dstPitch, src, srcPitch, w, h, p);
}
void AddRectTestedBaseline(uint32_t* dst, ptrdiff_t dstPitch, const uint32_t* src, ptrdiff_t srcPitch, int w, int h,
                           const SpanParams& p) {
    AddRect<AddSaturateBaseline, true>(dst, dstPitch, src, srcPitch, w, h, p);
}

using SpanFn = void (*)(uint32_t*, ptrdiff_t, const uint32_t*, ptrdiff_t, int, int, const SpanParams&);
using MixedFn = void (*)(const MixedSpan*, int, const SpanParams&);

struct Choice {
    SpanFn fn;
    MixedFn mixed;
    const char* name;
    SpanFn add, addTested;  // premultiplied adds
};

Choice Detect() {
#if defined(__x86_64__) || defined(__i386__)
    if (Avx2Available())
        return {RectAvx2, MixedAvx2, "avx2", AddRectAvx2, AddRectTestedAvx2};
    return {RectBaseline, MixedBaseline, "sse2", AddRectBaseline, AddRectTestedBaseline};
#else
    return {RectBaseline, MixedBaseline, "vector", AddRectBaseline, AddRectTestedBaseline};
#endif
}

const Choice& Chosen() {
    static const Choice choice = Detect();
    return choice;
}

std::atomic<bool> gForceScalar{false};

// Below this width a constant rectangle is cheaper pixel by pixel than through a kernel.
constexpr int kShortRun = 16;

}  // namespace

bool Avx2Available() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool available = [] {
        // TW_SPAN_KERNEL=sse2 keeps to the x86-64 baseline (for comparing the two).
        const char* forced = std::getenv("TW_SPAN_KERNEL");
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && !(forced && std::strcmp(forced, "sse2") == 0);
    }();
    return available;
#else
    return false;
#endif
}

void BlendSpanScalar(uint32_t* dst, const uint32_t* src, int n, const SpanParams& p) {
    for (int i = 0; i < n; ++i) {
        const ShadedTexel s = ShadeTexel(src[i], p);
        if (s.a < p.alphaRef)
            continue;
        dst[i] = BlendShaded(s, dst[i], p);
    }
}

void BlendSpan(uint32_t* dst, const uint32_t* src, int n, const SpanParams& params) {
    BlendRect(dst, 0, src, 0, n, 1, params);
}

void BlendRect(uint32_t* dst, ptrdiff_t dstPitch, const uint32_t* src, ptrdiff_t srcPitch, int w, int h,
               const SpanParams& params) {
    if (gForceScalar.load(std::memory_order_relaxed) && !params.premultiplied) {
        for (int y = 0; y < h; ++y)
            BlendSpanScalar(dst + y * dstPitch, src + y * srcPitch, w, params);
        return;
    }
    Chosen().fn(dst, dstPitch, src, srcPitch, w, h, params);
}

RectKernel RectKernelFor(const SpanParams& params) {
    // Premultiplied adds never take the scalar kernel; the rest ask BlendRect, which looks at
    // the forced choice on every call.
    if (!params.premultiplied)
        return BlendRect;
    return params.alphaRef > 1 ? Chosen().addTested : Chosen().add;
}

void BlendMixedSpans(const MixedSpan* spans, int count, const SpanParams& params) {
    if (!gForceScalar.load(std::memory_order_relaxed) && !params.premultiplied && params.blend != SpanBlend::Factors) {
        Chosen().mixed(spans, count, params);
        return;
    }
    // The reference: each span's row of texels mixed, then blended as any other.
    static thread_local std::vector<uint32_t> row;
    for (int s = 0; s < count; ++s) {
        const MixedSpan& span = spans[s];
        if (static_cast<int>(row.size()) < span.n)
            row.resize(static_cast<size_t>(span.n));
        for (int j = 0; j < span.n; ++j)
            row[static_cast<size_t>(j)] = MixTexels(span.top[j], span.bottom[j], span.weight);
        BlendRect(span.dst, 0, row.data(), 0, span.n, 1, params);
    }
}

void BlendConstantRect(uint32_t* dst, ptrdiff_t dstPitch, uint32_t texel, int w, int h, const SpanParams& params) {
    if (w <= 0 || h <= 0)
        return;
    if (w < kShortRun && !params.premultiplied) {
        // Short runs (text is made of them): the texel is shaded once, no kernel set-up.
        const ShadedTexel s = ShadeTexel(texel, params);
        if (s.a < params.alphaRef)
            return;
        for (int y = 0; y < h; ++y, dst += dstPitch)
            BlendShadedRun(dst, w, s, params);
        return;
    }
    // Over and Add grow with the destination, so a result equal on black and on white is the same
    // on every destination; blending off ignores it.
    if (!params.premultiplied && params.blend != SpanBlend::Factors) {
        uint32_t onBlack = 0xFF000000u, onWhite = 0xFFFFFFFFu;
        BlendSpanScalar(&onBlack, &texel, 1, params);
        BlendSpanScalar(&onWhite, &texel, 1, params);
        if (onBlack == onWhite) {
            for (int y = 0; y < h; ++y, dst += dstPitch)
                std::fill(dst, dst + w, onBlack);
            return;
        }
    }
    static thread_local std::vector<uint32_t> row;
    if (static_cast<int>(row.size()) < w)
        row.resize(static_cast<size_t>(w));
    std::fill(row.begin(), row.begin() + w, texel);
    BlendRect(dst, dstPitch, row.data(), 0, w, h, params);
}

const char* SpanKernelName() { return gForceScalar.load() ? "scalar" : Chosen().name; }

void ForceScalarSpans(bool scalar) { gForceScalar.store(scalar); }

bool ScalarSpansForced() { return gForceScalar.load(std::memory_order_relaxed); }

}  // namespace tw::platform
