// Sprites and particles repeated within a state: their corners checked as the blit path checks
// them, everything else taken from the quad the blit path drew first.
#include "platform/display/sprite_blit.h"
#include "platform/display/pixel_pipeline.h"
#include "platform/display/surface.h"
#include <cstring>

// gcc warns that 32-byte vector arguments are passed differently with and without AVX (an ABI
// change of gcc 4.6). Every function here that takes one is file-local, so its callers are
// compiled with it and no call can cross that difference.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace tw::platform {
namespace {

// Both vertex layouts keep their colours and texture coordinates in the second 16 bytes.
static_assert(offsetof(LitVertex, diffuse) == 16 && offsetof(TransformedVertex, diffuse) == 16 &&
              offsetof(LitVertex, v) == 28 && offsetof(TransformedVertex, v) == 28);

void LoadWords(const void* vertices, uint64_t* words) {
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    for (int i = 0; i < 4; ++i)
        std::memcpy(words + 2 * i, bytes + 32 * i + 16, 16);
}

typedef float F32x4 __attribute__((vector_size(16)));
typedef int32_t I32x4 __attribute__((vector_size(16)));
typedef uint64_t U64x2 __attribute__((vector_size(16)));
typedef double F64x4 __attribute__((vector_size(32)));

template <typename V>
TW_ALWAYS_INLINE V Load(const void* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

TW_ALWAYS_INLINE F64x4 Splat(double d) { return F64x4{d, d, d, d}; }
TW_ALWAYS_INLINE F32x4 Splat(float f) { return F32x4{f, f, f, f}; }
TW_ALWAYS_INLINE I32x4 Splat(int32_t i) { return I32x4{i, i, i, i}; }

// Every lane of a comparison true.
TW_ALWAYS_INLINE bool All(I32x4 mask) {
    const U64x2 m = reinterpret_cast<U64x2>(mask);
    return (m[0] & m[1]) == ~0ull;
}

TW_ALWAYS_INLINE F32x4 Abs(F32x4 v) {
    return reinterpret_cast<F32x4>(reinterpret_cast<I32x4>(v) & Splat(0x7FFFFFFF));
}

// PixelEdge on four numbers at once, with the same float operations; false unless all four
// are on pixel edges.
TW_ALWAYS_INLINE bool PixelEdges(F32x4 v, I32x4* pixel) {
    const F32x4 w = v + Splat(0.5f);
    const I32x4 inRange = Abs(w) < Splat(1e7f);
    // Out-of-range lanes (they fail anyway) are converted as 0.
    const F32x4 safe = reinterpret_cast<F32x4>(reinterpret_cast<I32x4>(w) & inRange);
    const F32x4 h = safe + Splat(0.5f);
    I32x4 r = __builtin_convertvector(h, I32x4);
    r += __builtin_convertvector(r, F32x4) > h;  // -1 where truncation went up: floor
    *pixel = r;
    return All(inRange & (Abs(safe - __builtin_convertvector(r, F32x4)) <= Splat(kBlitTolerance)));
}

// One screen coordinate of four corners: p . (row 0..2) + row 3 in doubles, then to float.
TW_ALWAYS_INLINE F32x4 ScreenRow(F64x4 px, F64x4 py, F64x4 pz, const double* row) {
    return __builtin_convertvector(px * Splat(row[0]) + py * Splat(row[1]) + pz * Splat(row[2]) + Splat(row[3]), F32x4);
}

// The corners of a quad of the kept kind checked as the blit path checks them, and drawn.
TW_ALWAYS_INLINE bool DrawKept(const KeptSprite& kept, const PixelPipeline& pipe, const void* vertices,
                               const double (*screen)[4]) {
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    U64x2 differ = {0, 0};
    for (int i = 0; i < 4; ++i)
        differ |= Load<U64x2>(bytes + 32 * i + 16) ^ Load<U64x2>(kept.words + 2 * i);
    // Pixel states that can change without a state being set: a depth buffer attached, a texture
    // lost or written to.
    if ((differ[0] | differ[1]) != 0 || pipe.zTest || !pipe.usesTexture || pipe.texture != kept.texture ||
        kept.texture->Version() != kept.textureVersion)
        return false;

    // The corners in fan order, on screen, as the device's quad path works them out (the same
    // operations in the same order, four corners at a time): x, y, z and the fourth word of each.
    const bool fan = kept.type == PrimitiveType::TriangleFan;
    const F32x4 v0 = Load<F32x4>(bytes), v1 = Load<F32x4>(bytes + 32);
    const F32x4 v2 = Load<F32x4>(bytes + (fan ? 64 : 96)), v3 = Load<F32x4>(bytes + (fan ? 96 : 64));
    const F32x4 xy01 = __builtin_shufflevector(v0, v1, 0, 4, 1, 5), xy23 = __builtin_shufflevector(v2, v3, 0, 4, 1, 5);
    const F32x4 zw01 = __builtin_shufflevector(v0, v1, 2, 6, 3, 7), zw23 = __builtin_shufflevector(v2, v3, 2, 6, 3, 7);
    F32x4 x = __builtin_shufflevector(xy01, xy23, 0, 1, 4, 5), y = __builtin_shufflevector(xy01, xy23, 2, 3, 6, 7);
    F32x4 z = __builtin_shufflevector(zw01, zw23, 0, 1, 4, 5);
    if (kept.format == VertexFormat::Transformed) {
        const F32x4 rhw = __builtin_shufflevector(zw01, zw23, 2, 3, 6, 7);
        if (!All(rhw == __builtin_shufflevector(rhw, rhw, 0, 0, 0, 0)))
            return false;
    } else {
        const F64x4 px = __builtin_convertvector(x, F64x4), py = __builtin_convertvector(y, F64x4),
                    pz = __builtin_convertvector(z, F64x4);
        x = ScreenRow(px, py, pz, screen[0]);
        y = ScreenRow(px, py, pz, screen[1]);
        z = ScreenRow(px, py, pz, screen[2]);
    }
    if (!All(z == __builtin_shufflevector(z, z, 0, 0, 0, 0)))
        return false;
    const QuadBlitPlan& plan = kept.plan;

    // The remembered rectangle: the same corner at each place, the same size, on pixel edges.
    // Lane k of these: corner k against corner k + 1.
    const I32x4 sameX = x == __builtin_shufflevector(x, x, 1, 2, 3, 0);
    const I32x4 sameY = y == __builtin_shufflevector(y, y, 1, 2, 3, 0);
    const bool horizontalFirst = All(__builtin_shufflevector(sameY, sameX, 0, 5, 2, 7));
    const bool verticalFirst = All(__builtin_shufflevector(sameX, sameY, 0, 5, 2, 7));
    if (horizontalFirst != plan.horizontalFirst || !(horizontalFirst || verticalFirst) ||
        (x[0] < x[2]) != plan.leftFirst || (y[0] < y[2]) != plan.topFirst)
        return false;
    // Corners 0 and 2 are opposite: their pixel edges, and which is which side.
    I32x4 pixel;
    if (!PixelEdges(__builtin_shufflevector(x, y, 0, 2, 4, 6), &pixel))
        return false;
    const int px0 = plan.leftFirst ? pixel[0] : pixel[1], px1 = plan.leftFirst ? pixel[1] : pixel[0];
    const int py0 = plan.topFirst ? pixel[2] : pixel[3], py1 = plan.topFirst ? pixel[3] : pixel[2];
    if (px1 - px0 != plan.width || py1 - py0 != plan.height)
        return false;

    const Rect area = Intersect(Rect{px0, py0, px1, py1}, pipe.clip);
    if (area.IsEmpty())
        return true;
    const auto* src = reinterpret_cast<const uint32_t*>(plan.texels + (area.top - py0) * plan.texelRowBytes) +
                      (area.left - px0);
    auto* dst = reinterpret_cast<uint32_t*>(pipe.target->Row(area.top)) + area.left;
    kept.kernel(dst, kept.targetPitch, src, plan.texelPitch, area.Width(), area.Height(), plan.params);
    return true;
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) bool DrawKeptAvx2(const KeptSprite& kept, const PixelPipeline& pipe,
                                                  const void* vertices, const double (*screen)[4]) {
    return DrawKept(kept, pipe, vertices, screen);
}
#endif
bool DrawKeptBaseline(const KeptSprite& kept, const PixelPipeline& pipe, const void* vertices,
                      const double (*screen)[4]) {
    return DrawKept(kept, pipe, vertices, screen);
}

}  // namespace

SpriteBlit::SpriteBlit() : mDraw(DrawKeptBaseline) {
#if defined(__x86_64__) || defined(__i386__)
    // Four corners' doubles in one register.
    if (Avx2Available())
        mDraw = DrawKeptAvx2;
#endif
}

void SpriteBlit::Remember(const PixelPipeline& pipe, PrimitiveType type, VertexFormat format, const void* vertices) {
    const QuadBlitPlan& plan = mCandidate;
    mKept.valid = plan.kernel && pipe.texture;
    if (!mKept.valid)
        return;
    mKept.type = type;
    mKept.format = format;
    LoadWords(vertices, mKept.words);
    mKept.texture = pipe.texture;
    mKept.textureVersion = pipe.texture->Version();
    mKept.plan = plan;
    mKept.kernel = RectKernelFor(plan.params);
    mKept.targetPitch = pipe.target->Pitch() / 4;
}

}  // namespace tw::platform
