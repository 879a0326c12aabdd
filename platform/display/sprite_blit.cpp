// Sprites and particles repeated within a state: their corners checked as the blit path checks
// them, everything else taken from the quad the blit path drew first.
#include "platform/display/sprite_blit.h"
#include "platform/display/pixel_pipeline.h"
#include "platform/display/surface.h"
#include <cstring>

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
inline V Load(const void* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline F64x4 Splat(double d) { return F64x4{d, d, d, d}; }
inline F32x4 Splat(float f) { return F32x4{f, f, f, f}; }
inline I32x4 Splat(int32_t i) { return I32x4{i, i, i, i}; }

// Every lane of a comparison true.
inline bool All(I32x4 mask) {
    const U64x2 m = reinterpret_cast<U64x2>(mask);
    return (m[0] & m[1]) == ~0ull;
}

inline F32x4 Abs(F32x4 v) { return reinterpret_cast<F32x4>(reinterpret_cast<I32x4>(v) & Splat(0x7FFFFFFF)); }

// PixelEdge on four numbers at once, with the same float operations; false unless all four
// are on pixel edges.
inline bool PixelEdges(F32x4 v, I32x4* pixel) {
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

}  // namespace

void SpriteBlit::Remember(const PixelPipeline& pipe, PrimitiveType type, VertexFormat format, const void* vertices,
                          const QuadBlitPlan& plan) {
    mValid = plan.kernel && pipe.texture;
    if (!mValid)
        return;
    mType = type;
    mFormat = format;
    LoadWords(vertices, mWords);
    mTexture = pipe.texture;
    mTextureVersion = pipe.texture->Version();
    mPlan = plan;
    mKernel = RectKernelFor(plan.params);
}

bool SpriteBlit::Draw(const PixelPipeline& pipe, PrimitiveType type, VertexFormat format, const void* vertices,
                      const double (*screen)[4]) {
    if (!mValid || type != mType || format != mFormat)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    U64x2 differ = {0, 0};
    for (int i = 0; i < 4; ++i)
        differ |= Load<U64x2>(bytes + 32 * i + 16) ^ Load<U64x2>(mWords + 2 * i);
    // Pixel states that can change without a state being set: a depth buffer attached, a texture
    // lost or written to.
    if ((differ[0] | differ[1]) != 0 || pipe.zTest || !pipe.usesTexture || pipe.texture != mTexture ||
        mTexture->Version() != mTextureVersion)
        return false;

    // The corners in fan order, on screen, as the device's quad path works them out (the same
    // operations in the same order, four corners at a time): x, y, z and the fourth word of each.
    const bool fan = type == PrimitiveType::TriangleFan;
    const F32x4 v0 = Load<F32x4>(bytes), v1 = Load<F32x4>(bytes + 32);
    const F32x4 v2 = Load<F32x4>(bytes + (fan ? 64 : 96)), v3 = Load<F32x4>(bytes + (fan ? 96 : 64));
    const F32x4 xy01 = __builtin_shufflevector(v0, v1, 0, 4, 1, 5), xy23 = __builtin_shufflevector(v2, v3, 0, 4, 1, 5);
    const F32x4 zw01 = __builtin_shufflevector(v0, v1, 2, 6, 3, 7), zw23 = __builtin_shufflevector(v2, v3, 2, 6, 3, 7);
    F32x4 x = __builtin_shufflevector(xy01, xy23, 0, 1, 4, 5), y = __builtin_shufflevector(xy01, xy23, 2, 3, 6, 7);
    F32x4 z = __builtin_shufflevector(zw01, zw23, 0, 1, 4, 5);
    if (format == VertexFormat::Transformed) {
        const F32x4 rhw = __builtin_shufflevector(zw01, zw23, 2, 3, 6, 7);
        if (!All(rhw == __builtin_shufflevector(rhw, rhw, 0, 0, 0, 0)))
            return false;
    } else {
        const F64x4 px = __builtin_convertvector(x, F64x4), py = __builtin_convertvector(y, F64x4),
                    pz = __builtin_convertvector(z, F64x4);
        auto row = [&](const double* m) {
            return __builtin_convertvector(px * Splat(m[0]) + py * Splat(m[1]) + pz * Splat(m[2]) + Splat(m[3]),
                                           F32x4);
        };
        x = row(screen[0]);
        y = row(screen[1]);
        z = row(screen[2]);
    }
    if (!All(z == __builtin_shufflevector(z, z, 0, 0, 0, 0)))
        return false;

    // The remembered rectangle: the same corner at each place, the same size, on pixel edges.
    // Lane k of these: corner k against corner k + 1.
    const I32x4 sameX = x == __builtin_shufflevector(x, x, 1, 2, 3, 0), sameY = y == __builtin_shufflevector(y, y, 1, 2, 3, 0);
    const bool horizontalFirst = All(__builtin_shufflevector(sameY, sameX, 0, 5, 2, 7));
    const bool verticalFirst = All(__builtin_shufflevector(sameX, sameY, 0, 5, 2, 7));
    if (horizontalFirst != mPlan.horizontalFirst || !(horizontalFirst || verticalFirst) ||
        (x[0] < x[2]) != mPlan.leftFirst || (y[0] < y[2]) != mPlan.topFirst)
        return false;
    // Corners 0 and 2 are opposite: their pixel edges, and which is which side.
    I32x4 pixel;
    if (!PixelEdges(__builtin_shufflevector(x, y, 0, 2, 4, 6), &pixel))
        return false;
    const int px0 = pixel[mPlan.leftFirst ? 0 : 1], px1 = pixel[mPlan.leftFirst ? 1 : 0];
    const int py0 = pixel[mPlan.topFirst ? 2 : 3], py1 = pixel[mPlan.topFirst ? 3 : 2];
    if (px1 - px0 != mPlan.width || py1 - py0 != mPlan.height)
        return false;

    const Rect area = Intersect(Rect{px0, py0, px1, py1}, pipe.clip);
    if (area.IsEmpty())
        return true;
    const auto* src = reinterpret_cast<const uint32_t*>(mPlan.texels + (area.top - py0) * mPlan.texelRowBytes) +
                      (area.left - px0);
    auto* dst = reinterpret_cast<uint32_t*>(pipe.target->Row(area.top)) + area.left;
    mKernel(dst, pipe.target->Pitch() / 4, src, mPlan.texelPitch, area.Width(), area.Height(), mPlan.params);
    return true;
}

}  // namespace tw::platform
