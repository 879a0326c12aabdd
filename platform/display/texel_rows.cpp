// Block fetch of unit-step bilinear spans: each texture row filtered across once, then mixed down.
#include "platform/display/texel_rows.h"
#include "platform/display/pixel_pipeline.h"
#include "platform/display/span_kernels.h"
#include <vector>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace tw::platform {
namespace {

#if defined(__x86_64__) || defined(__i386__)
// MixTexels of eight pairs in 16-bit lanes (every product and sum stays below 65536).
__attribute__((target("avx2"))) inline __m256i MixLanes(__m256i p, __m256i q, __m256i w, __m256i iw) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(p, iw), _mm256_mullo_epi16(q, w));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_set1_epi16(128)), 8);
}

__attribute__((target("avx2"))) inline void Mix8(const uint32_t* a, const uint32_t* b, __m256i w, __m256i iw,
                                                 uint32_t* out) {
    const __m256i m = _mm256_set1_epi32(0x00FF00FF);
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
    const __m256i rb = MixLanes(_mm256_and_si256(x, m), _mm256_and_si256(y, m), w, iw);
    const __m256i ag =
        MixLanes(_mm256_and_si256(_mm256_srli_epi32(x, 8), m), _mm256_and_si256(_mm256_srli_epi32(y, 8), m), w, iw);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_or_si256(rb, _mm256_slli_epi32(ag, 8)));
}

// Eight at a time, the last eight overlapping the group before (each texel depends on its own
// column only); n >= 8.
__attribute__((target("avx2"))) void MixRowsAvx2(const uint32_t* a, const uint32_t* b, int n, uint32_t w,
                                                 uint32_t* out) {
    const __m256i vw = _mm256_set1_epi16(static_cast<short>(w)), viw = _mm256_set1_epi16(static_cast<short>(256 - w));
    int j = 0;
    for (; j + 8 <= n; j += 8)
        Mix8(a + j, b + j, vw, viw, out + j);
    if (j < n)
        Mix8(a + n - 8, b + n - 8, vw, viw, out + n - 8);
}
#endif

void MixRowsScalar(const uint32_t* a, const uint32_t* b, int n, uint32_t w, uint32_t* out) {
    for (int j = 0; j < n; ++j)
        out[j] = MixTexels(a[j], b[j], w);
}

using MixRowsFn = void (*)(const uint32_t*, const uint32_t*, int, uint32_t, uint32_t*);

// The row mixer for spans of n texels.
MixRowsFn MixerFor(int n) {
#if defined(__x86_64__) || defined(__i386__)
    if (n >= 8 && Avx2Available() && !ScalarSpansForced())
        return MixRowsAvx2;
#endif
    return MixRowsScalar;
}

}  // namespace

void MixTexelRows(const uint32_t* a, const uint32_t* b, int n, uint32_t w, uint32_t* out) {
    MixerFor(n)(a, b, n, w, out);
}

void FetchUnitStepRows(const Surface* level, TextureAddress addressU, TextureAddress addressV, int64_t fu,
                       const int64_t* fv, int rows, int n, uint32_t* out, ptrdiff_t outPitch) {
    const int w = level->Width(), h = level->Height(), pitch = level->Pitch() / 4;
    const MixRowsFn mix = MixerFor(n);
    const uint32_t* base = reinterpret_cast<const uint32_t*>(level->Row(0));
    const int64_t ru = (fu + 128) >> 8;
    const int x0 = static_cast<int>(ru >> 8);
    const uint32_t wx = static_cast<uint32_t>(ru & 255);
    // Columns x0 .. x0 + n of a texture row, addressed once for the block.
    static thread_local std::vector<int> columns;
    static thread_local std::vector<uint32_t> scratch;
    columns.resize(static_cast<size_t>(n) + 1);
    for (int j = 0; j <= n; ++j)
        columns[static_cast<size_t>(j)] = AddressFast(x0 + j, w, addressU);
    // Scratch: one texture row's columns, then two filtered rows (the pair rows are mixed from).
    const size_t stride = static_cast<size_t>(n) + 1;
    scratch.resize(3 * stride);
    uint32_t* texels = scratch.data();
    uint32_t* filtered[2] = {texels + stride, texels + 2 * stride};
    int filteredRow[2] = {-1, -1};  // texture row each holds
    auto filteredFor = [&](int ty, int keep) -> const uint32_t* {
        for (int k = 0; k < 2; ++k)
            if (filteredRow[k] == ty)
                return filtered[k];
        const int slot = filteredRow[0] == keep ? 1 : 0;
        const uint32_t* row = base + static_cast<ptrdiff_t>(ty) * pitch;
        for (int j = 0; j <= n; ++j)
            texels[j] = row[columns[static_cast<size_t>(j)]];
        mix(texels, texels + 1, n, wx, filtered[slot]);
        filteredRow[slot] = ty;
        return filtered[slot];
    };
    for (int r = 0; r < rows; ++r) {
        const int64_t rv = (fv[r] + 128) >> 8;
        const int y0 = static_cast<int>(rv >> 8);
        const uint32_t wy = static_cast<uint32_t>(rv & 255);
        const int ya = AddressFast(y0, h, addressV), yb = AddressFast(y0 + 1, h, addressV);
        const uint32_t* top = filteredFor(ya, yb);
        const uint32_t* bottom = filteredFor(yb, ya);
        mix(top, bottom, n, wy, out + r * outPitch);
    }
}

}  // namespace tw::platform
