// Per-pixel work of the render device: texture sampling, stage 0, specular, alpha test, depth
// test, blending and the write in the target's format. Configured once per draw call.
#pragma once
#include "platform/display/render_state.h"
#include "platform/display/span_kernels.h"
#include "platform/display/surface.h"
#include <cstdint>

// The per-pixel loops' helpers, which the compiler would otherwise leave as calls.
#define TW_ALWAYS_INLINE inline __attribute__((always_inline))

namespace tw::platform {

class RenderDevice;

// Colour channels 0..255 in integers.
struct Rgba {
    int r, g, b, a;
};

// An ARGB word's channels.
inline Rgba Unpack(uint32_t argb) {
    return Rgba{static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                static_cast<int>(argb & 0xFF), static_cast<int>(argb >> 24)};
}

// Rounding to the nearest integer, halves away from zero, without a library call.
// (Adding a half of v's sign is adding or subtracting 0.5 as the sign asks: no branch.)
inline int64_t RoundToInt(double v) { return static_cast<int64_t>(v + __builtin_copysign(0.5, v)); }
// Floor without a library call (|v| well inside the 64-bit range).
inline int64_t FloorToInt(double v) {
    const int64_t t = static_cast<int64_t>(v);
    return static_cast<double>(t) > v ? t - 1 : t;
}

inline uint32_t MulDiv255(uint32_t a, uint32_t b) {  // round(a * b / 255), exact for 0..255
    uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// a x (256 - w) + b x w over 256 in every channel, rounded; w in 0..256.
inline uint32_t MixTexels(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t iw = 256 - w;
    const uint32_t rb = (((a & 0xFF00FFu) * iw + (b & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
    const uint32_t ag = ((((a >> 8) & 0xFF00FFu) * iw + ((b >> 8) & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
    return rb | (ag << 8);
}

// A texel index brought inside 0 .. size - 1 by the addressing mode.
int AddressTexel(int i, int size, TextureAddress mode);
inline int AddressFast(int i, int size, TextureAddress mode) {
    if (static_cast<unsigned>(i) < static_cast<unsigned>(size))
        return i;
    return AddressTexel(i, size, mode);
}

struct TextureLevel {
    const Surface* surface = nullptr;
    int width = 0, height = 0;
};

struct PixelPipeline {
    // target
    Surface* target = nullptr;
    PixelFormat targetFormat = PixelFormat::Unknown;
    int targetBpp = 0;
    bool targetHasAlpha = false;
    Rect clip;  // viewport ∩ target: nothing is written outside
    // depth
    Surface* depth = nullptr;
    bool zTest = false, zWrite = false;
    CompareFunc zFunc = CompareFunc::LessEqual;
    uint32_t zMax = 0xFFFF;
    // texture stage 0
    Surface* texture = nullptr;  // level 0
    TextureOp colorOp = TextureOp::Modulate, alphaOp = TextureOp::SelectArg1;
    uint32_t colorArg1 = 0, colorArg2 = 0, alphaArg1 = 0, alphaArg2 = 0;
    Rgba tfactor{255, 255, 255, 255};
    TextureFilter minFilter = TextureFilter::Point, magFilter = TextureFilter::Point, mipFilter = TextureFilter::None;
    TextureAddress addressU = TextureAddress::Wrap, addressV = TextureAddress::Wrap;
    bool usesTexture = false;  // some argument reads TEXTURE, and a texture is set
    bool fastPaths = true;     // spans may go through the SIMD kernels
    bool stageReadsTexture = false;
    Surface* boundTexture = nullptr;
    Surface* boundDepth = nullptr;
    bool zEnable = false, zWriteEnable = false;
    // after the stage
    bool specular = false;
    bool alphaTest = false;
    CompareFunc alphaFunc = CompareFunc::Always;
    int alphaRef = 0;
    bool blend = false;
    BlendFactor srcBlend = BlendFactor::One, dstBlend = BlendFactor::Zero;

    // What the blit path's span kernels can do with these states (decided in Configure).
    struct BlitPlan {
        bool kernel = false;
        bool colorModulated = false, colorByTFactor = false;
        bool alphaFromTexel = true, alphaModulated = false, alphaByTFactor = false;
        uint32_t alphaRef = 0;
        SpanBlend blend = SpanBlend::Over;
    } plan;

    void Configure(const RenderDevice& device);
    void Refresh();
    void PlanBlits();  // per draw: drops a texture or depth buffer that was lost since

    // Sampling state of one primitive (level chosen from its texel-to-pixel ratio).
    struct Sampler {
        const Surface* level = nullptr;
        int width = 0, height = 0;
        bool linear = false;
        // Linear mip filtering between levels: the next smaller level and its share in 1/256.
        const Surface* next = nullptr;
        int nextWidth = 0, nextHeight = 0;
        uint32_t nextWeight = 0;
    };
    Sampler ChooseSampler(float texelsPerPixel) const;
    // True when ChooseSampler gives the same for every ratio (one level, one filter both ways).
    bool SamplerIgnoresRatio() const {
        return (mipFilter == TextureFilter::None || texture->MipLevelCount() <= 1) &&
               (minFilter == TextureFilter::Linear) == (magFilter == TextureFilter::Linear);
    }
    uint32_t Sample(const Sampler& s, float u, float v) const;  // 0xAARRGGBB; white without texture

    // Stage 0 result from the diffuse colour and the sampled texel.
    Rgba Combine(const Rgba& diffuse, uint32_t texel) const;
    // Everything after the texture: specular, alpha test, depth, blend, write. x, y inside clip.
    void Shade(int x, int y, float z, const Rgba& diffuse, const Rgba& specularColor, uint32_t texel) const;

    bool DepthPasses(int x, int y, float z, bool write) const;

    // Span kernel parameters for a constant diffuse colour (texels from a 32-bit level), when the
    // states allow the kernels at all.
    bool SpanParamsFor(const Rgba& diffuse, const Surface* texels, SpanParams* out) const;

    // Runs the span kernel over rows x .. x + n of the target from row y on; a target other than
    // X8R8G8B8 is converted to 0xAARRGGBB around the kernel.
    void BlendIntoTarget(int x, int y, int n, int rows, const uint32_t* texels, ptrdiff_t texelPitch,
                         const SpanParams& params) const;

    // The same with one texel for the whole rectangle.
    void BlendConstantIntoTarget(int x, int y, int n, int rows, uint32_t texel, const SpanParams& params) const;

    // n texels along a span: u, v at the first pixel centre, du, dv per pixel (affine).
    void FetchSpan(const Sampler& s, double u, double v, double du, double dv, int n, uint32_t* out) const;

    // Where a span starts in the level a sampler reads, and its steps: 1/65536 texel.
    struct SpanStart {
        int64_t fu = 0, fv = 0, dfu = 0, dfv = 0;
    };
    static SpanStart StartOfSpan(int w, int h, bool linear, double u, double v, double du, double dv);
    // A coordinate's part of the start: positions in 1/65536 texel; linear weights rounded to
    // 1/256 as the per-pixel sampler does.
    static int64_t FixedTexel(double t, int size, bool linear) {
        return linear ? RoundToInt((t * size - 0.5) * 65536.0) : FloorToInt(t * size * 65536.0);
    }
    static int64_t FixedStep(double d, int size) { return RoundToInt(d * size * 65536.0); }
    // FetchSpan from a start worked out before (samplers reading one level only).
    void FetchFixedSpan(const Surface* level, int w, int h, bool linear, const SpanStart& start, int n,
                        uint32_t* out) const;

private:
    uint32_t SampleLevel(const Surface* level, int width, int height, bool linear, float u, float v) const;
    void FetchLevelSpan(const Surface* level, int w, int h, bool linear, double u, double v, double du, double dv,
                        int n, uint32_t* out) const;
};

bool ComparePasses(CompareFunc func, uint32_t value, uint32_t reference);
uint32_t BlendPixel(BlendFactor src, BlendFactor dst, uint32_t s, uint32_t d);  // both 0xAARRGGBB

}  // namespace tw::platform
