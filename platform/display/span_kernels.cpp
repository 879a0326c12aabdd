// Blend kernels over rows of 32-bit pixels. The vector versions are written once with GCC vector
// types and compiled for AVX2 and for the x86-64 baseline; every version rounds exactly as the
// scalar one (round(x / 255) with halves up), so the results are identical.
#include "platform/display/span_kernels.h"
#include <algorithm>
#include <atomic>
#include <cstring>

#pragma GCC diagnostic ignored "-Wpsabi"

namespace tw::platform {
namespace {

inline uint32_t Div255(uint32_t t) {
    t += 128;
    return (t + (t >> 8)) >> 8;
}

typedef uint32_t U32x8 __attribute__((vector_size(32)));
typedef uint16_t U16x16 __attribute__((vector_size(32)));
typedef int32_t I32x8 __attribute__((vector_size(32)));

#define TW_ALWAYS_INLINE inline __attribute__((always_inline))

TW_ALWAYS_INLINE U16x16 Div255x(U16x16 t) {
    t += 128;
    return (t + (t >> 8)) >> 8;
}

TW_ALWAYS_INLINE U32x8 Load8(const uint32_t* p) {
    U32x8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
TW_ALWAYS_INLINE void Store8(uint32_t* p, U32x8 v) { std::memcpy(p, &v, sizeof v); }

// 8 pixels at a time; the tail goes to the scalar kernel.
template <SpanBlend kBlend, bool kModulate>
TW_ALWAYS_INLINE void VectorSpan(uint32_t* dst, const uint32_t* src, int n, const SpanParams& p) {
    const U32x8 mask00FF = U32x8{} + 0x00FF00FFu;
    const U32x8 opaque = U32x8{} + 0xFF000000u;
    const U16x16 mulRB = (U16x16)(U32x8{} + ((p.mulR << 16) | p.mulB));
    const U16x16 mulGA = (U16x16)(U32x8{} + ((p.mulA << 16) | p.mulG));
    const I32x8 ref = I32x8{} + static_cast<int32_t>(p.alphaRef);
    const U32x8 constAlpha = U32x8{} + (kModulate ? 0xFF000000u : (p.mulA << 24));
    const bool fromTexel = p.alphaFromTexel;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        U32x8 s = Load8(src + i);
        if (fromTexel && kBlend != SpanBlend::None) {
            // A run of fully transparent texels changes nothing (blended by 0, or refused by the
            // alpha test).
            uint64_t q[4];
            std::memcpy(q, src + i, sizeof q);
            if (((q[0] | q[1] | q[2] | q[3]) & 0xFF000000FF000000ull) == 0) continue;
        }
        if (!fromTexel) s = (s & ~opaque) | constAlpha;
        U32x8 rb = s & mask00FF;
        U32x8 ga = (s >> 8) & mask00FF;
        if (kModulate) {
            rb = (U32x8)Div255x((U16x16)rb * mulRB);
            ga = (U32x8)Div255x((U16x16)ga * mulGA);
        }
        const U32x8 a = ga >> 16;
        const I32x8 pass = (I32x8)a >= ref;
        U32x8 out;
        if (kBlend == SpanBlend::None) {
            out = rb | (ga << 8) | opaque;
        } else {
            const U32x8 d = Load8(dst + i);
            const U32x8 drb = d & mask00FF;
            const U32x8 dg = (d >> 8) & 0xFFu;
            const U16x16 a16 = (U16x16)(a | (a << 16));
            if (kBlend == SpanBlend::Over) {
                const U16x16 ia16 = 255 - a16;
                const U16x16 orb = Div255x((U16x16)rb * a16 + (U16x16)drb * ia16);
                const U16x16 og = Div255x((U16x16)(ga & 0xFFu) * a16 + (U16x16)dg * ia16);
                out = (U32x8)orb | (((U32x8)og & 0xFFu) << 8) | opaque;
            } else {
                U16x16 orb = Div255x((U16x16)rb * a16) + (U16x16)drb;
                U16x16 og = Div255x((U16x16)(ga & 0xFFu) * a16) + (U16x16)dg;
                orb = orb > 255 ? 255 : orb;
                og = og > 255 ? 255 : og;
                out = (U32x8)orb | (((U32x8)og & 0xFFu) << 8) | opaque;
            }
            out = (out & (U32x8)pass) | (d & ~(U32x8)pass) ;
            Store8(dst + i, out | opaque);
            continue;
        }
        const U32x8 d = Load8(dst + i);
        Store8(dst + i, (out & (U32x8)pass) | ((d | opaque) & ~(U32x8)pass));
    }
    if (i < n) BlendSpanScalar(dst + i, src + i, n - i, p);
}

template <bool kModulate>
TW_ALWAYS_INLINE void VectorDispatch(uint32_t* dst, const uint32_t* src, int n, const SpanParams& p) {
    switch (p.blend) {
    case SpanBlend::None: VectorSpan<SpanBlend::None, kModulate>(dst, src, n, p); break;
    case SpanBlend::Over: VectorSpan<SpanBlend::Over, kModulate>(dst, src, n, p); break;
    case SpanBlend::Add: VectorSpan<SpanBlend::Add, kModulate>(dst, src, n, p); break;
    }
}

TW_ALWAYS_INLINE void VectorKernel(uint32_t* dst, const uint32_t* src, int n, const SpanParams& p) {
    const bool modulate = p.mulR != 255 || p.mulG != 255 || p.mulB != 255 || (p.alphaFromTexel && p.mulA != 255);
    if (modulate)
        VectorDispatch<true>(dst, src, n, p);
    else
        VectorDispatch<false>(dst, src, n, p);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void SpanAvx2(uint32_t* dst, const uint32_t* src, int n, const SpanParams& p) {
    VectorKernel(dst, src, n, p);
}
#endif
void SpanBaseline(uint32_t* dst, const uint32_t* src, int n, const SpanParams& p) { VectorKernel(dst, src, n, p); }

using SpanFn = void (*)(uint32_t*, const uint32_t*, int, const SpanParams&);

struct Choice {
    SpanFn fn;
    const char* name;
};

Choice Detect() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return {SpanAvx2, "avx2"};
    return {SpanBaseline, "sse2"};
#else
    return {SpanBaseline, "vector"};
#endif
}

const Choice& Chosen() {
    static const Choice choice = Detect();
    return choice;
}

std::atomic<bool> gForceScalar{false};

}  // namespace

void BlendSpanScalar(uint32_t* dst, const uint32_t* src, int n, const SpanParams& p) {
    for (int i = 0; i < n; ++i) {
        const uint32_t t = src[i];
        uint32_t r = (t >> 16) & 0xFF, g = (t >> 8) & 0xFF, b = t & 0xFF;
        r = Div255(r * p.mulR);
        g = Div255(g * p.mulG);
        b = Div255(b * p.mulB);
        const uint32_t a = p.alphaFromTexel ? Div255((t >> 24) * p.mulA) : p.mulA;
        if (a < p.alphaRef) continue;
        const uint32_t d = dst[i];
        const uint32_t dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
        switch (p.blend) {
        case SpanBlend::None: break;
        case SpanBlend::Over:
            r = Div255(r * a + dr * (255 - a));
            g = Div255(g * a + dg * (255 - a));
            b = Div255(b * a + db * (255 - a));
            break;
        case SpanBlend::Add:
            r = std::min<uint32_t>(255, dr + Div255(r * a));
            g = std::min<uint32_t>(255, dg + Div255(g * a));
            b = std::min<uint32_t>(255, db + Div255(b * a));
            break;
        }
        dst[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
}

void BlendSpan(uint32_t* dst, const uint32_t* src, int n, const SpanParams& params) {
    if (gForceScalar.load(std::memory_order_relaxed))
        BlendSpanScalar(dst, src, n, params);
    else
        Chosen().fn(dst, src, n, params);
}

const char* SpanKernelName() { return gForceScalar.load() ? "scalar" : Chosen().name; }

void ForceScalarSpans(bool scalar) { gForceScalar.store(scalar); }

}  // namespace tw::platform
