// Unit-step bilinear spans: each texture row filtered across once, then mixed down as it is blended.
#include "platform/display/texel_rows.h"
#include "platform/display/pixel_pipeline.h"
#include "platform/display/span_kernels.h"
#include <algorithm>
#include <vector>
#if defined(__x86_64__) || defined(__i386__)
#include "platform/display/avx2_blend.h"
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
    // Alpha and green to the low bytes of their 16-bit lanes in one shift.
    const __m256i ag = MixLanes(_mm256_srli_epi16(x, 8), _mm256_srli_epi16(y, 8), w, iw);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_or_si256(rb, _mm256_slli_epi32(ag, 8)));
}

// Eight at a time, the last eight overlapping the group before (each texel depends on its own
// column only); n >= 8.
__attribute__((target("avx2"))) inline void MixRowsAvx2(const uint32_t* a, const uint32_t* b, int n, uint32_t w,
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

// Texture rows filtered across: out + k x stride gets, for j < n, the mix of columns x0 + j and
// x0 + j + 1 of row rows[k]. Columns j in [lo, hi) have both inside the texture and are read in
// place; the others through `addressed` (the addressed column of x0 + j, j <= n).
struct RowFilter {
    const uint32_t* base;
    ptrdiff_t pitch;
    int x0, n, lo, hi;
    uint32_t wx;
    const int* addressed;
};

inline void FilterEdges(const RowFilter& f, const uint32_t* row, uint32_t* out) {
    for (int j = 0; j < f.lo; ++j)
        out[j] = MixTexels(row[f.addressed[j]], row[f.addressed[j + 1]], f.wx);
    for (int j = f.hi; j < f.n; ++j)
        out[j] = MixTexels(row[f.addressed[j]], row[f.addressed[j + 1]], f.wx);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void FilterRowsAvx2(const RowFilter& f, const int* rows, int count, uint32_t* out,
                                                    size_t stride) {
    for (int k = 0; k < count; ++k, out += stride) {
        const uint32_t* row = f.base + rows[k] * f.pitch;
        FilterEdges(f, row, out);
        if (f.hi == f.lo)
            continue;
        if (f.hi - f.lo >= 8)
            MixRowsAvx2(row + f.x0 + f.lo, row + f.x0 + f.lo + 1, f.hi - f.lo, f.wx, out + f.lo);
        else
            MixRowsScalar(row + f.x0 + f.lo, row + f.x0 + f.lo + 1, f.hi - f.lo, f.wx, out + f.lo);
    }
}
#endif

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void FilterByTableAvx2(const uint32_t* row, const ColumnTable& table, int from, int end,
                                                       uint32_t* out) {
    const int* texels = reinterpret_cast<const int*>(row);
    // Read once: the stores to out could otherwise alias the tables' pointers.
    const int* const windows = table.window.data();
    const int* const left = table.left.data();
    const int* const right = table.right.data();
    const int* const pickLeft = table.pickLeft.data();
    const int* const pickRight = table.pickRight.data();
    const uint32_t* const weight = table.weight.data();
    const __m256i m = _mm256_set1_epi32(0x00FF00FF);
    for (int j = from; j < end; j += 8) {
        __m256i a, b;
        const int window = windows[static_cast<unsigned>(j) >> 3];
        if (window >= 0) {
            // Both texels of all eight entries in 16 texels: two loads and picks, no gather.
            const __m256i t0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + window));
            const __m256i t1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + window + 8));
            a = avx2::PickTexels(t0, t1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pickLeft + j)));
            b = avx2::PickTexels(t0, t1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pickRight + j)));
        } else {
            a = _mm256_i32gather_epi32(texels, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(left + j)), 4);
            b = _mm256_i32gather_epi32(texels, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(right + j)), 4);
        }
        const __m256i w7 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weight + j));
        const __m256i rb = avx2::Lerp(_mm256_and_si256(a, m), _mm256_and_si256(b, m), w7);
        const __m256i ag = avx2::Lerp(_mm256_srli_epi16(a, 8), _mm256_srli_epi16(b, 8), w7);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_or_si256(rb, _mm256_slli_epi32(ag, 8)));
    }
}
#endif

void FilterByTableScalar(const uint32_t* row, const ColumnTable& table, int from, int end, uint32_t* out) {
    for (size_t j = static_cast<size_t>(from); j < static_cast<size_t>(end); ++j)
        out[j] = MixTexels(row[table.left[j]], row[table.right[j]], (table.weight[j] & 0xFFFFu) >> 7);
}

void FilterRowsScalar(const RowFilter& f, const int* rows, int count, uint32_t* out, size_t stride) {
    for (int k = 0; k < count; ++k, out += stride) {
        const uint32_t* row = f.base + rows[k] * f.pitch;
        FilterEdges(f, row, out);
        if (f.hi > f.lo)
            MixRowsScalar(row + f.x0 + f.lo, row + f.x0 + f.lo + 1, f.hi - f.lo, f.wx, out + f.lo);
    }
}

void FilterRows(const RowFilter& f, const int* rows, int count, uint32_t* out, size_t stride) {
#if defined(__x86_64__) || defined(__i386__)
    if (Avx2Available() && !ScalarSpansForced()) {
        FilterRowsAvx2(f, rows, count, out, stride);
        return;
    }
#endif
    FilterRowsScalar(f, rows, count, out, stride);
}

}  // namespace

TexelRowFilter ChooseTexelRowFilter() {
#if defined(__x86_64__) || defined(__i386__)
    if (Avx2Available() && !ScalarSpansForced())
        return FilterByTableAvx2;
#endif
    return FilterByTableScalar;
}

void FillColumnTable(ColumnTable* table, int64_t start, int64_t step, int from, int columns, int textureWidth,
                     TextureAddress addressU) {
    ColumnTable& k = *table;
    const size_t padded = (static_cast<size_t>(std::max(columns, 0)) + 7) & ~size_t(7);
    if (k.left.size() < padded) {
        k.left.resize(padded);
        k.right.resize(padded);
        k.weight.resize(padded);
        k.pickLeft.resize(padded);
        k.pickRight.resize(padded);
        k.window.resize(padded / 8);
    }
    for (size_t c = static_cast<size_t>(from); c < padded; ++c) {
        if (c >= static_cast<size_t>(columns)) {
            // Padding repeats the last column, which keeps a last group's texels together.
            k.left[c] = c > 0 ? k.left[c - 1] : 0;
            k.right[c] = c > 0 ? k.right[c - 1] : 0;
            k.weight[c] = 0;
            continue;
        }
        const int64_t ru = (start + step * static_cast<int64_t>(c) + 128) >> 8;
        const int x0 = static_cast<int>(ru >> 8);
        const uint32_t wx = static_cast<uint32_t>(ru & 255);
        k.left[c] = AddressFast(x0, textureWidth, addressU);
        k.right[c] = AddressFast(x0 + 1, textureWidth, addressU);
        k.weight[c] = (wx | wx << 16) << 7;
    }
    constexpr int kWindow = 16;
    for (size_t g = static_cast<size_t>(from) / 8; g < padded / 8; ++g) {
        const int* left = k.left.data() + 8 * g;
        const int* right = k.right.data() + 8 * g;
        int lo = left[0], hi = left[0];
        for (int j = 0; j < 8; ++j) {
            lo = std::min({lo, left[j], right[j]});
            hi = std::max({hi, left[j], right[j]});
        }
        if (textureWidth < kWindow || hi - lo >= kWindow) {
            k.window[g] = -1;
            continue;
        }
        // The window stays inside the row: near its end it starts further left.
        const int window = std::min(lo, textureWidth - kWindow);
        k.window[g] = window;
        auto pick = [window](int texel) {
            const int at = texel - window;  // 0..15
            return static_cast<int>((static_cast<uint32_t>(at) & 7u) | (static_cast<uint32_t>(at >> 3) << 31));
        };
        for (size_t j = 0; j < 8; ++j) {
            k.pickLeft[8 * g + j] = pick(left[j]);
            k.pickRight[8 * g + j] = pick(right[j]);
        }
    }
}

void MixTexelRows(const uint32_t* a, const uint32_t* b, int n, uint32_t w, uint32_t* out) {
    MixerFor(n)(a, b, n, w, out);
}

void BlendUnitStepSpans(const Surface* level, TextureAddress addressU, TextureAddress addressV, int64_t ru,
                        int columns, const UnitStepSpan* spans, int count, const SpanParams& params) {
    if (columns <= 0 || count <= 0)
        return;
    const int w = level->Width(), h = level->Height();
    const uint32_t* const texels = reinterpret_cast<const uint32_t*>(level->Row(0));
    const ptrdiff_t pitch = level->Pitch() / 4;
    const int x0 = static_cast<int>(ru >> 8);
    const uint32_t wx = static_cast<uint32_t>(ru & 255);
    // Narrow quads (a particle's): filtered, mixed and blended a row at a time in registers.
    if (BlendNarrowUnitStepSpans(NarrowUnitStep{texels, pitch, w, h, addressU, addressV, x0, wx, columns}, spans,
                                 count, params))
        return;
    RowFilter filter;
    filter.base = texels;
    filter.pitch = pitch;
    filter.x0 = x0;
    filter.n = columns;
    filter.wx = wx;
    // Columns whose pair lies inside the texture are read in place; the few others (a quad's
    // edge texels past the texture's) through addressed columns.
    filter.lo = std::clamp(-filter.x0, 0, columns);
    filter.hi = std::clamp(w - 1 - filter.x0, filter.lo, columns);
    const size_t stride = static_cast<size_t>(columns);
    struct Scratch {
        std::vector<int> addressed, slotRows;
        std::vector<uint32_t> stamp, slotOf, slotPair, filtered;
        uint32_t generation = 0;
        std::vector<MixedSpan> mixed;
    };
    // (Buffers are grown only: one resized down and up again would clear what it gains each time.)
    static thread_local Scratch scratch;
    Scratch& t = scratch;
    if (filter.lo > 0 || filter.hi < columns) {
        // Only the edge columns' pairs are read through these: columns 0 .. lo and hi .. columns.
        t.addressed.resize(stride + 1);
        for (int j = 0; j <= filter.lo; ++j)
            t.addressed[static_cast<size_t>(j)] = AddressFast(filter.x0 + j, w, addressU);
        for (int j = filter.hi; j <= columns; ++j)
            t.addressed[static_cast<size_t>(j)] = AddressFast(filter.x0 + j, w, addressU);
    }
    filter.addressed = t.addressed.data();
    // Each texture row a group reads is filtered across once into a slot. Spans stepping down the
    // texture about a row a span (unscaled or magnified) read one range of rows: slot k holds
    // row y + k of the range. Others (minified) find their slots through a stamp per texture row.
    // Groups of spans keep the slots within a few thousand texels.
    const int group = std::max(1, 4096 / columns);
    for (int first = 0; first < count; first += group) {
        const int n = std::min(group, count - first);
        const UnitStepSpan* g = spans + first;
        int64_t lowest = g[0].rv >> 8, highest = lowest;
        for (int i = 1; i < n; ++i) {
            lowest = std::min(lowest, g[i].rv >> 8);
            highest = std::max(highest, g[i].rv >> 8);
        }
        if (t.mixed.size() < static_cast<size_t>(n))
            t.mixed.resize(static_cast<size_t>(n));
        MixedSpan* mixed = t.mixed.data();
        if (highest - lowest <= 2 * static_cast<int64_t>(n)) {
            const int rows = static_cast<int>(highest - lowest) + 2;
            if (t.slotRows.size() < static_cast<size_t>(rows))
                t.slotRows.resize(static_cast<size_t>(rows));
            for (int k = 0; k < rows; ++k)
                t.slotRows[static_cast<size_t>(k)] = AddressFast(static_cast<int>(lowest) + k, h, addressV);
            if (t.filtered.size() < static_cast<size_t>(rows) * stride)
                t.filtered.resize(static_cast<size_t>(rows) * stride);
            FilterRows(filter, t.slotRows.data(), rows, t.filtered.data(), stride);
            for (int i = 0; i < n; ++i) {
                const uint32_t* top = t.filtered.data() + static_cast<size_t>((g[i].rv >> 8) - lowest) * stride;
                mixed[i] = MixedSpan{g[i].dst, top + g[i].column, top + stride + g[i].column, g[i].n,
                                     static_cast<uint32_t>(g[i].rv & 255)};
            }
            BlendMixedSpans(mixed, n, params);
            continue;
        }
        if (t.stamp.size() < static_cast<size_t>(h)) {
            t.stamp.assign(static_cast<size_t>(h), 0);
            t.slotOf.resize(static_cast<size_t>(h));
        }
        if (++t.generation == 0) {
            std::fill(t.stamp.begin(), t.stamp.end(), 0);
            t.generation = 1;
        }
        t.slotRows.clear();
        auto slotFor = [&](int ty) {
            const size_t at = static_cast<size_t>(ty);
            if (t.stamp[at] != t.generation) {
                t.stamp[at] = t.generation;
                t.slotOf[at] = static_cast<uint32_t>(t.slotRows.size());
                t.slotRows.push_back(ty);
            }
            return t.slotOf[at];
        };
        t.slotPair.resize(2 * static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const int y0 = static_cast<int>(g[i].rv >> 8);
            t.slotPair[2 * static_cast<size_t>(i)] = slotFor(AddressFast(y0, h, addressV));
            t.slotPair[2 * static_cast<size_t>(i) + 1] = slotFor(AddressFast(y0 + 1, h, addressV));
        }
        if (t.filtered.size() < t.slotRows.size() * stride)
            t.filtered.resize(t.slotRows.size() * stride);
        FilterRows(filter, t.slotRows.data(), static_cast<int>(t.slotRows.size()), t.filtered.data(), stride);
        for (int i = 0; i < n; ++i) {
            const uint32_t* base = t.filtered.data() + g[i].column;
            mixed[i] = MixedSpan{g[i].dst, base + t.slotPair[2 * static_cast<size_t>(i)] * stride,
                                 base + t.slotPair[2 * static_cast<size_t>(i) + 1] * stride, g[i].n,
                                 static_cast<uint32_t>(g[i].rv & 255)};
        }
        BlendMixedSpans(mixed, n, params);
    }
}

}  // namespace tw::platform
