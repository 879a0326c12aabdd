// Texture sampling, texture stage 0, alpha and depth tests, blending and the pixel write.
#include "platform/display/pixel_pipeline.h"
#include "platform/display/render_device.h"
#include "platform/display/texel_rows.h"
#include <algorithm>
#include <cmath>
#include <vector>
#include <cstdlib>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// gcc warns that 32-byte vector arguments are passed differently with and without AVX (an ABI
// change of gcc 4.6). Every function here that takes one is file-local, so its callers are
// compiled with it and no call can cross that difference.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace tw::platform {
namespace {

// No channel is masked, so each must already be 0..255: a red of 256 would carry into the alpha
// byte. Shade clamps its specular sums before it calls this for that reason.
uint32_t Pack(const Rgba& c) {
    return (uint32_t(c.a) << 24) | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | uint32_t(c.b);
}

// round(t / 255) for any non-negative t.
uint32_t WideDiv255(uint32_t t) { return (2 * t + 255) / 510; }

// Channel counts up from the low byte of 0xAARRGGBB: 0 is blue, 1 green, 2 red, 3 alpha. Both
// alphas go along with the channel's own values, because a factor may depend on alpha whatever
// channel it scales.
uint32_t Factor(BlendFactor f, int channel, uint32_t s, uint32_t d) {
    const int shift = channel * 8;
    return BlendFactorValue(f, (s >> shift) & 0xFF, s >> 24, (d >> shift) & 0xFF, d >> 24);
}

}  // namespace

// Size must be above zero, since the remainders divide by it and the clamp needs a range that
// isn't empty. A mode with no case of its own clamps.
int AddressTexel(int i, int size, TextureAddress mode) {
    switch (mode) {
    case TextureAddress::Wrap: {
        // The remainder keeps the sign of i, so negative indices need the extra size: with size 4,
        // -1 gives -1 and then 3, the last texel.
        int m = i % size;
        return m < 0 ? m + size : m;
    }
    case TextureAddress::Mirror: {
        // One period is the texture forwards and then backwards. With size 4 the period is 8:
        // index 4 reads texel 3, index 7 reads texel 0, and -1 first becomes 7 and so reads texel
        // 0 too. The edge texel therefore appears twice in a row.
        int period = 2 * size;
        int m = i % period;
        if (m < 0)
            m += period;
        return m < size ? m : period - 1 - m;
    }
    case TextureAddress::Clamp:
    default: return std::clamp(i, 0, size - 1);
    }
}

// The order of the operands matters: the new value stands on the left and the reference on the
// right. The depth test passes the stored depth as reference, so Less keeps nearer pixels. Both
// are unsigned, which lets a 32-bit depth use its full range.
bool ComparePasses(CompareFunc func, uint32_t value, uint32_t reference) {
    switch (func) {
    case CompareFunc::Never: return false;
    case CompareFunc::Less: return value < reference;
    case CompareFunc::Equal: return value == reference;
    case CompareFunc::LessEqual: return value <= reference;
    case CompareFunc::Greater: return value > reference;
    case CompareFunc::NotEqual: return value != reference;
    case CompareFunc::GreaterEqual: return value >= reference;
    case CompareFunc::Always: return true;
    }
    // Reached when func holds none of the listed values, as it may after a cast from a raw state
    // word; such a test passes.
    return true;
}

// Both products are summed before the one division, so the result is rounded once. The sum can
// exceed 255 x 255 and is then saturated: 200 and 100 with both factors at 255 give 76500, which
// divides to 300 and is stored as 255. Alpha is blended with the same factors as the colours.
uint32_t BlendPixel(BlendFactor src, BlendFactor dst, uint32_t s, uint32_t d) {
    uint32_t out = 0;
    for (int channel = 0; channel < 4; ++channel) {
        const int shift = channel * 8;
        const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        const uint32_t t = sc * Factor(src, channel, s, d) + dc * Factor(dst, channel, s, d);
        out |= std::min<uint32_t>(255, WideDiv255(t)) << shift;
    }
    return out;
}

// Copies the device's states into plain fields so that the pixel loops never ask the device. A
// render target must be set, as it is used at once. The surfaces are kept as raw pointers, so this
// object doesn't keep them alive. Refresh has to follow before drawing: it sets depth, zTest,
// zWrite, texture and usesTexture, which aren't touched here.
void PixelPipeline::Configure(const RenderDevice& device) {
    auto state = [&](RenderState s) { return device.GetRenderState(s); };
    auto stage = [&](TextureStageState s) { return device.GetTextureStageState(s); };
    target = device.GetRenderTarget().get();
    targetFormat = target->Format();
    targetBpp = target->FormatInfo().bytesPerPixel;
    targetHasAlpha = target->FormatInfo().hasAlpha;
    const Viewport& vp = device.GetViewport();
    // The viewport is a corner and a size while Rect takes edges, hence the sums. Shade and the
    // span writers do no bounds check of their own, so callers must stay inside this rectangle.
    clip =
        Intersect(Rect{vp.x, vp.y, vp.x + vp.width, vp.y + vp.height}, Rect{0, 0, target->Width(), target->Height()});

    zEnable = state(RenderState::ZEnable) != 0;
    zWriteEnable = state(RenderState::ZWriteEnable) != 0;
    zFunc = static_cast<CompareFunc>(state(RenderState::ZFunc));

    boundTexture = device.GetTexture().get();
    colorOp = static_cast<TextureOp>(stage(TextureStageState::ColorOp));
    alphaOp = static_cast<TextureOp>(stage(TextureStageState::AlphaOp));
    colorArg1 = stage(TextureStageState::ColorArg1);
    colorArg2 = stage(TextureStageState::ColorArg2);
    alphaArg1 = stage(TextureStageState::AlphaArg1);
    alphaArg2 = stage(TextureStageState::AlphaArg2);
    tfactor = Unpack(state(RenderState::TextureFactor));
    minFilter = static_cast<TextureFilter>(stage(TextureStageState::MinFilter));
    magFilter = static_cast<TextureFilter>(stage(TextureStageState::MagFilter));
    mipFilter = static_cast<TextureFilter>(stage(TextureStageState::MipFilter));
    addressU = static_cast<TextureAddress>(stage(TextureStageState::AddressU));
    addressV = static_cast<TextureAddress>(stage(TextureStageState::AddressV));
    // Modifier bits are masked off first, so an alpha-replicated texture argument still counts as
    // reading the texture.
    auto readsTexture = [](uint32_t arg) { return (arg & kTextureArgMask) == uint32_t(TextureArg::Texture); };
    // An argument counts only if the operation uses it: SelectArg1 with the texture in argument 2
    // doesn't need a texture at all.
    const bool colorUses = (colorOp == TextureOp::SelectArg1 && readsTexture(colorArg1)) ||
                           (colorOp == TextureOp::SelectArg2 && readsTexture(colorArg2)) ||
                           (colorOp == TextureOp::Modulate && (readsTexture(colorArg1) || readsTexture(colorArg2)));
    // A disabled colour operation makes Combine return the diffuse colour whole, alpha included,
    // so the alpha arguments can't matter then.
    const bool alphaUses = colorOp != TextureOp::Disable &&
                           ((alphaOp == TextureOp::SelectArg1 && readsTexture(alphaArg1)) ||
                            (alphaOp == TextureOp::SelectArg2 && readsTexture(alphaArg2)) ||
                            (alphaOp == TextureOp::Modulate && (readsTexture(alphaArg1) || readsTexture(alphaArg2))));
    stageReadsTexture = colorUses || alphaUses;

    specular = state(RenderState::SpecularEnable) != 0;
    alphaTest = state(RenderState::AlphaTestEnable) != 0;
    alphaFunc = static_cast<CompareFunc>(state(RenderState::AlphaFunc));
    // Only the low byte counts, which keeps the reference in the range of the 8-bit alpha it is
    // compared with.
    alphaRef = static_cast<int>(state(RenderState::AlphaRef) & 0xFF);
    blend = state(RenderState::AlphaBlendEnable) != 0;
    srcBlend = static_cast<BlendFactor>(state(RenderState::SourceBlend));
    dstBlend = static_cast<BlendFactor>(state(RenderState::DestBlend));
    // Comes last because the plan is worked out from the fields filled in above.
    PlanBlits();
}

// Tries to express the states as texel times one constant colour, an alpha threshold and a blend
// mode. The plan is reset first and its kernel flag is set only at the very end, so each early
// return leaves a plan that SpanParamsFor refuses.
void PixelPipeline::PlanBlits() {
    plan = BlitPlan{};
    // The kernels write alpha 255: only targets without an alpha channel.
    if (targetHasAlpha || DescribeFormat(targetFormat).isDepth)
        return;
    // The whole code is compared, without the mask Configure uses: an argument with a modifier
    // such as alpha replicate doesn't match and the plan is given up.
    auto is = [](uint32_t code, TextureArg arg) { return code == static_cast<uint32_t>(arg); };
    auto isDiffuse = [&](uint32_t code) { return is(code, TextureArg::Diffuse) || is(code, TextureArg::Current); };
    // colour: texel x factor
    if (colorOp == TextureOp::SelectArg1 && is(colorArg1, TextureArg::Texture)) {
    } else if (colorOp == TextureOp::Modulate && is(colorArg1, TextureArg::Texture) && isDiffuse(colorArg2)) {
        // Just this order is recognised, texture first. Diffuse times texture gives the same
        // product but drops to the return below.
        plan.colorModulated = true;
    } else if (colorOp == TextureOp::Modulate && is(colorArg1, TextureArg::Texture) &&
               is(colorArg2, TextureArg::TFactor)) {
        plan.colorModulated = plan.colorByTFactor = true;
    } else {
        // A disabled colour stage ends here as well, since its result doesn't come from a texel.
        return;
    }
    if (alphaOp == TextureOp::Modulate && is(alphaArg1, TextureArg::Texture) && isDiffuse(alphaArg2)) {
        plan.alphaModulated = true;
    } else if (alphaOp == TextureOp::SelectArg1 && is(alphaArg1, TextureArg::Texture)) {
    } else if (alphaOp == TextureOp::SelectArg1 && is(alphaArg1, TextureArg::TFactor)) {
        // The output alpha is a constant here, so the texel's alpha is ignored and SpanParamsFor
        // puts the texture factor's alpha in mulA.
        plan.alphaFromTexel = false;
        plan.alphaByTFactor = true;
    } else if ((alphaOp == TextureOp::SelectArg1 && isDiffuse(alphaArg1)) || alphaOp == TextureOp::Disable) {
        // Alpha is the constant diffuse alpha. Disable belongs here too, because Combine passes
        // the diffuse alpha through for it.
        plan.alphaFromTexel = false;
    } else {
        return;
    }
    // The test is reduced to one minimum alpha. GreaterEqual 128 stays 128 and Greater 127 becomes
    // 128. Greater 255 has no 8-bit minimum that expresses it, so it leaves without a kernel, as
    // do the other comparisons. Always keeps the minimum at 0.
    if (alphaTest) {
        if (alphaFunc == CompareFunc::GreaterEqual)
            plan.alphaRef = static_cast<uint32_t>(alphaRef);
        else if (alphaFunc == CompareFunc::Greater && alphaRef < 255)
            plan.alphaRef = static_cast<uint32_t>(alphaRef + 1);
        else if (alphaFunc != CompareFunc::Always)
            return;
    }
    // The two common factor pairs get modes of their own; other pairs use Factors, for which
    // SpanParamsFor hands over srcBlend and dstBlend.
    if (!blend)
        plan.blend = SpanBlend::None;
    else if (srcBlend == BlendFactor::SrcAlpha && dstBlend == BlendFactor::InvSrcAlpha)
        plan.blend = SpanBlend::Over;
    else if (srcBlend == BlendFactor::SrcAlpha && dstBlend == BlendFactor::One)
        plan.blend = SpanBlend::Add;
    else
        plan.blend = SpanBlend::Factors;
    plan.kernel = true;
}

// Derives what is usable now from what was bound. The bound texture pointer is left alone, so a
// surface that is lost for one draw and restored later is picked up again by the next call without
// a new Configure.
void PixelPipeline::Refresh() {
    // The target's depth buffer is looked at every draw: it may be attached after the states.
    boundDepth = target->DepthBufferPtr();
    depth = boundDepth && !boundDepth->IsLost() ? boundDepth : nullptr;
    if (depth) {
        const int bits = depth->FormatInfo().depthBits;
        // The largest depth value doubles as the mask of the depth bits: 16 bits give 65535. A
        // shift by 32 is undefined in C++, so 32-bit depth takes the constant instead.
        zMax = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    }
    zTest = depth && zEnable;
    // Depth is written only while the depth test is on: with ZEnable off, ZWriteEnable has no
    // effect.
    zWrite = zTest && zWriteEnable;
    texture = boundTexture && !boundTexture->IsLost() ? boundTexture : nullptr;
    usesTexture = texture && stageReadsTexture;
}

// Picks the mip level and filter once for a whole primitive. Without a usable texture the sampler
// keeps its null level, which Sample answers with white; the span fetchers read the level directly
// and must not be given such a sampler.
PixelPipeline::Sampler PixelPipeline::ChooseSampler(float texelsPerPixel) const {
    Sampler s;
    if (!usesTexture)
        return s;
    // A ratio of exactly 1 counts as magnification: it uses level 0 and magFilter.
    const bool minify = texelsPerPixel > 1.0f;
    const int levels = texture->MipLevelCount();
    int level = 0;
    if (minify && mipFilter != TextureFilter::None && levels > 1) {
        // Each level halves the size, so the base 2 logarithm of the ratio is the level number: 2
        // texels a pixel ask for level 1, 4 for level 2.
        const double lod = std::log2(static_cast<double>(texelsPerPixel));
        if (mipFilter == TextureFilter::Linear) {
            // Between the two levels around the ratio, weighted by where it falls in 1/256 steps.
            const int64_t steps = RoundToInt(lod * 256.0);
            // With a ratio of 3 the logarithm is about 1.585, or 406 steps: level 1 with weight
            // 150 for level 2. The limit keeps extreme ratios on the last level.
            level = static_cast<int>(std::min<int64_t>(steps >> 8, levels - 1));
            // The last level has no smaller neighbour, so its weight is forced to 0 and MipLevel
            // isn't asked for one past the end.
            const uint32_t weight = level == levels - 1 ? 0 : static_cast<uint32_t>(steps & 255);
            if (weight) {
                s.next = const_cast<Surface*>(texture)->MipLevel(level + 1);
                s.nextWidth = s.next->Width();
                s.nextHeight = s.next->Height();
                s.nextWeight = weight;
            }
        } else {
            // Without mixing, the nearest level is taken: a ratio of 3 gives 1.585 and so level 2,
            // if there is one.
            level = std::clamp(static_cast<int>(std::lround(lod)), 0, levels - 1);
        }
    }
    s.level = const_cast<Surface*>(texture)->MipLevel(level);
    s.width = s.level->Width();
    s.height = s.level->Height();
    // One flag serves both mip levels: the filter inside a level is chosen by the ratio alone,
    // apart from mipFilter.
    s.linear = (minify ? minFilter : magFilter) == TextureFilter::Linear;
    return s;
}

// A zero nextWeight also means that next is null, so the second level may be read only after that
// check.
uint32_t PixelPipeline::Sample(const Sampler& s, float u, float v) const {
    if (!s.level)
        return 0xFFFFFFFFu;
    const uint32_t texel = SampleLevel(s.level, s.width, s.height, s.linear, u, v);
    if (!s.nextWeight)
        return texel;
    return MixTexels(texel, SampleLevel(s.next, s.nextWidth, s.nextHeight, s.linear, u, v), s.nextWeight);
}

// Reads one texel at a time through ToArgb, so it handles formats that the span fetchers, which
// read 32-bit words directly, can't. Weights apply to all four channels, alpha included.
uint32_t PixelPipeline::SampleLevel(const Surface* level, int width, int height, bool linear, float u, float v) const {
    const PixelFormat format = level->Format();
    auto texel = [&](int x, int y) {
        x = AddressTexel(x, width, addressU);
        y = AddressTexel(y, height, addressV);
        return ToArgb(format, level->ReadRaw(x, y));
    };
    if (!linear) {
        // Floor, not truncation: u of -0.1 on a width of 4 is -0.4, which must become column -1
        // for the addressing mode to place. Truncation would give column 0.
        const int x = static_cast<int>(FloorToInt(static_cast<double>(u) * width));
        const int y = static_cast<int>(FloorToInt(static_cast<double>(v) * height));
        return texel(x, y);
    }
    // Texel centres sit at (i + 0.5) / size; weights in 1/256 steps, rounded so a sample at a
    // centre reads that texel alone.
    const int64_t fu = RoundToInt((static_cast<double>(u) * width - 0.5) * 256.0);
    const int64_t fv = RoundToInt((static_cast<double>(v) * height - 0.5) * 256.0);
    // The shift rounds down for negative values too, and the mask gives the matching positive
    // remainder. At u = 0 the position is -128: column -1 with weight 128, so half comes from each
    // side of the edge.
    const int x0 = static_cast<int>(fu >> 8), y0 = static_cast<int>(fv >> 8);
    const uint32_t wx = static_cast<uint32_t>(fu & 255), wy = static_cast<uint32_t>(fv & 255);
    const uint32_t c00 = texel(x0, y0);
    if (wx == 0 && wy == 0)
        return c00;
    // Each neighbour is addressed on its own, so under Wrap the right neighbour of the last column
    // is column 0.
    const uint32_t c10 = texel(x0 + 1, y0), c01 = texel(x0, y0 + 1), c11 = texel(x0 + 1, y0 + 1);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t a = (c00 >> shift) & 0xFF, b = (c10 >> shift) & 0xFF;
        const uint32_t c = (c01 >> shift) & 0xFF, d = (c11 >> shift) & 0xFF;
        // The rows keep their full 16-bit sums, and rounding happens once in the final shift by
        // 16. The largest value, 255 x 65536 plus the half, fits 32 bits.
        const uint32_t top = a * (256 - wx) + b * wx, bottom = c * (256 - wx) + d * wx;
        out |= ((top * (256 - wy) + bottom * wy + 32768) >> 16) << shift;
    }
    return out;
}

// Works out the stage for one pixel. Channels stay within 0..255 as long as the diffuse colour and
// tfactor do, because selecting and multiplying never raise a value.
Rgba PixelPipeline::Combine(const Rgba& diffuse, uint32_t texel) const {
    if (colorOp == TextureOp::Disable)
        return diffuse;
    const Rgba tex = Unpack(texel);
    auto arg = [&](uint32_t code) {
        Rgba c;
        switch (static_cast<TextureArg>(code & kTextureArgMask)) {
        case TextureArg::Texture: c = tex; break;
        case TextureArg::TFactor: c = tfactor; break;
        // The specular colour isn't available to the stage, so this argument reads as opaque
        // black. Shade adds the real one afterwards.
        case TextureArg::Specular: c = Rgba{0, 0, 0, 255}; break;
        case TextureArg::Diffuse:
        // With a single stage there is no earlier result, so Current means the diffuse colour.
        case TextureArg::Current:
        default: c = diffuse; break;
        }
        // Applied after the source is chosen, so it works for every kind of argument.
        if (code & kTextureArgAlphaReplicate)
            c = Rgba{c.a, c.a, c.a, c.a};
        return c;
    };
    Rgba out;
    {
        const Rgba a1 = arg(colorArg1), a2 = arg(colorArg2);
        switch (colorOp) {
        case TextureOp::SelectArg1:
            out.r = a1.r;
            out.g = a1.g;
            out.b = a1.b;
            break;
        case TextureOp::SelectArg2:
            out.r = a2.r;
            out.g = a2.g;
            out.b = a2.b;
            break;
        case TextureOp::Modulate:
        // Operations without a case of their own are treated as Modulate, here and for alpha.
        default:
            out.r = static_cast<int>(MulDiv255(a1.r, a2.r));
            out.g = static_cast<int>(MulDiv255(a1.g, a2.g));
            out.b = static_cast<int>(MulDiv255(a1.b, a2.b));
            break;
        }
    }
    {
        switch (alphaOp) {
        case TextureOp::Disable: out.a = diffuse.a; break;
        case TextureOp::SelectArg1: out.a = arg(alphaArg1).a; break;
        case TextureOp::SelectArg2: out.a = arg(alphaArg2).a; break;
        case TextureOp::Modulate:
        default: out.a = static_cast<int>(MulDiv255(arg(alphaArg1).a, arg(alphaArg2).a)); break;
        }
    }
    return out;
}

// False tells the caller that the span kernels can't be used for this draw, and p is then left
// untouched.
bool PixelPipeline::SpanParamsFor(const Rgba& diffuse, const Surface* texels, SpanParams* p) const {
    if (!plan.kernel)
        return false;
    // A null surface is accepted and skips the format check. Otherwise texels must be 32-bit ARGB
    // or XRGB words, since the span fetchers pass them on without conversion.
    if (texels && texels->Format() != PixelFormat::A8R8G8B8 && texels->Format() != PixelFormat::X8R8G8B8)
        return false;
    const Rgba& mul = plan.colorByTFactor ? tfactor : diffuse;
    // When the colour isn't modulated, the three multipliers keep whatever p held, so the caller
    // must start from suitable defaults.
    if (plan.colorModulated) {
        p->mulR = mul.r;
        p->mulG = mul.g;
        p->mulB = mul.b;
    }
    p->alphaFromTexel = plan.alphaFromTexel;
    // Three cases: the texture factor's alpha; the diffuse alpha, either as multiplier or as the
    // constant itself; or 255, which leaves the texel's alpha unchanged.
    p->mulA = plan.alphaByTFactor ? tfactor.a : (plan.alphaModulated || !plan.alphaFromTexel ? diffuse.a : 255);
    p->alphaRef = plan.alphaRef;
    p->blend = plan.blend;
    p->srcFactor = srcBlend;
    p->dstFactor = dstBlend;
    return true;
}

namespace {

// Horizontal mix to 8 bits a channel, then vertical (the span path's own rounding; texel centres
// still read exactly).
inline uint32_t Bilinear(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, uint32_t wx, uint32_t wy) {
    return MixTexels(MixTexels(c00, c10, wx), MixTexels(c01, c11, wx), wy);
}

}  // namespace

namespace {

#if defined(__x86_64__) || defined(__i386__)
// Max is the size less one. The AND wraps correctly only for power-of-two sizes, where it also
// handles negatives: -1 with max 7 gives 7. Mirror isn't covered, so FetchFixedSpan keeps it away
// from here.
__attribute__((target("avx2"))) inline __m256i AddressAvx2(__m256i x, __m256i max, bool wrap) {
    return wrap ? _mm256_and_si256(x, max) : _mm256_min_epi32(_mm256_max_epi32(x, _mm256_setzero_si256()), max);
}

// (p x wp + q x wq + half) / 256 in each 16-bit field, masked.
__attribute__((target("avx2"))) inline __m256i MixAvx2(__m256i p, __m256i q, __m256i wp, __m256i wq, __m256i half,
                                                       __m256i m) {
    // Two channels share each 32-bit lane. The weights add up to 256, so a field reaches at most
    // 255 x 256 + 128 = 65408 and can't carry into its neighbour.
    const __m256i t = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(p, wp), _mm256_mullo_epi32(q, wq)), half);
    return _mm256_and_si256(_mm256_srli_epi32(t, 8), m);
}

// Eight texels at a time with gathers; the same integer arithmetic as the scalar loop, so the
// same results.
__attribute__((target("avx2"))) int FetchAvx2(const uint32_t* base, int pitch, int w, int h, bool linear, int64_t fu,
                                              int64_t fv, int64_t dfu, int64_t dfv, int n, uint32_t* out, bool wrapU,
                                              bool wrapV) {
    // Lane k starts at pixel k's position. Everything is kept in 32 bits, which holds only because
    // the caller has checked the start, the steps and the end of the span.
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i vu = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(fu)),
                                  _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(dfu))));
    __m256i vv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(fv)),
                                  _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(dfv))));
    const __m256i stepU = _mm256_set1_epi32(static_cast<int>(dfu * 8)),
                  stepV = _mm256_set1_epi32(static_cast<int>(dfv * 8));
    // The pitch is in texels, not bytes: the gathers scale each index by 4.
    const __m256i wMax = _mm256_set1_epi32(w - 1), hMax = _mm256_set1_epi32(h - 1), vpitch = _mm256_set1_epi32(pitch);
    const __m256i one = _mm256_set1_epi32(1), c128 = _mm256_set1_epi32(128), c255 = _mm256_set1_epi32(255);
    const __m256i c256 = _mm256_set1_epi32(256), m = _mm256_set1_epi32(0xFF00FF), half = _mm256_set1_epi32(0x800080);
    const int* texels = reinterpret_cast<const int*>(base);
    int i = 0;
    uint32_t tail[8];
    // The last, partial group is computed whole (addressing keeps every read inside the
    // texture) and only its first texels are kept.
    for (; i < n; i += 8, vu = _mm256_add_epi32(vu, stepU), vv = _mm256_add_epi32(vv, stepV)) {
        // With n = 10 the second group would write up to element 15, so it goes to tail and just
        // two texels are copied out.
        uint32_t* dest = i + 8 <= n ? out + i : tail;
        if (!linear) {
            const __m256i x = AddressAvx2(_mm256_srai_epi32(vu, 16), wMax, wrapU);
            const __m256i y = AddressAvx2(_mm256_srai_epi32(vv, 16), hMax, wrapV);
            const __m256i c = _mm256_i32gather_epi32(texels, _mm256_add_epi32(_mm256_mullo_epi32(y, vpitch), x), 4);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest), c);
            if (dest == tail)
                for (int j = i; j < n; ++j)
                    out[j] = tail[j - i];
            continue;
        }
        // Positions in 1/65536 texel are rounded to 1/256, then split into a whole column and an
        // 8-bit weight, exactly as in the scalar loop.
        const __m256i ru = _mm256_srai_epi32(_mm256_add_epi32(vu, c128), 8);
        const __m256i rv = _mm256_srai_epi32(_mm256_add_epi32(vv, c128), 8);
        const __m256i x0 = _mm256_srai_epi32(ru, 8), y0 = _mm256_srai_epi32(rv, 8);
        const __m256i wx = _mm256_and_si256(ru, c255), wy = _mm256_and_si256(rv, c255);
        // The second column is addressed after adding one, so at the edge it wraps to 0 or stays
        // on the last column.
        const __m256i xa = AddressAvx2(x0, wMax, wrapU), xb = AddressAvx2(_mm256_add_epi32(x0, one), wMax, wrapU);
        const __m256i ya = AddressAvx2(y0, hMax, wrapV), yb = AddressAvx2(_mm256_add_epi32(y0, one), hMax, wrapV);
        const __m256i row0 = _mm256_mullo_epi32(ya, vpitch), row1 = _mm256_mullo_epi32(yb, vpitch);
        const __m256i c00 = _mm256_i32gather_epi32(texels, _mm256_add_epi32(row0, xa), 4);
        const __m256i c10 = _mm256_i32gather_epi32(texels, _mm256_add_epi32(row0, xb), 4);
        const __m256i c01 = _mm256_i32gather_epi32(texels, _mm256_add_epi32(row1, xa), 4);
        const __m256i c11 = _mm256_i32gather_epi32(texels, _mm256_add_epi32(row1, xb), 4);
        const __m256i iwx = _mm256_sub_epi32(c256, wx), iwy = _mm256_sub_epi32(c256, wy);
        // Red and blue are mixed together, alpha and green likewise after a shift by 8. Both go
        // across first and then down, rounding after each pass as Bilinear does.
        const __m256i rbTop = MixAvx2(_mm256_and_si256(c00, m), _mm256_and_si256(c10, m), iwx, wx, half, m);
        const __m256i rbBot = MixAvx2(_mm256_and_si256(c01, m), _mm256_and_si256(c11, m), iwx, wx, half, m);
        const __m256i agTop = MixAvx2(_mm256_and_si256(_mm256_srli_epi32(c00, 8), m),
                                      _mm256_and_si256(_mm256_srli_epi32(c10, 8), m), iwx, wx, half, m);
        const __m256i agBot = MixAvx2(_mm256_and_si256(_mm256_srli_epi32(c01, 8), m),
                                      _mm256_and_si256(_mm256_srli_epi32(c11, 8), m), iwx, wx, half, m);
        const __m256i rb = MixAvx2(rbTop, rbBot, iwy, wy, half, m), ag = MixAvx2(agTop, agBot, iwy, wy, half, m);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest), _mm256_or_si256(rb, _mm256_slli_epi32(ag, 8)));
        if (dest == tail)
            for (int j = i; j < n; ++j)
                out[j] = tail[j - i];
    }
    return n;
}
#endif

// Subtracting one flips the lowest set bit and those below it: 8 & 7 is 0, while 6 & 5 leaves 4.
// The first test keeps out 0, which the bit test alone would accept.
bool PowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Texels of a span that steps exactly one texel a pixel along u and none along v (an unscaled,
// axis-aligned quad at any position): whole runs of the rows, read without per-texel
// addressing wherever the texel columns lie inside the texture. The same results as the
// general loop.
void FetchUnitStepSpan(const uint32_t* base, int pitch, int w, int h, bool linear, int64_t fu, int64_t fv, int n,
                       TextureAddress addressU, TextureAddress addressV, uint32_t* out) {
    if (!linear) {
        const int x0 = static_cast<int>(fu >> 16);
        const uint32_t* row =
            base + static_cast<ptrdiff_t>(AddressFast(static_cast<int>(fv >> 16), h, addressV)) * pitch;
        // Columns x0 + i inside 0 .. w - 1 for i in [lo, hi).
        const int lo = std::clamp(-x0, 0, n), hi = std::clamp(w - x0, lo, n);
        // With w = 8, x0 = -2 and n = 12, lo is 2 and hi is 10: two texels are addressed on the
        // left, eight are copied, and two are addressed on the right.
        for (int i = 0; i < lo; ++i)
            out[i] = row[AddressFast(x0 + i, w, addressU)];
        if (hi > lo)
            std::memcpy(out + lo, row + x0 + lo, sizeof(uint32_t) * static_cast<size_t>(hi - lo));
        for (int i = hi; i < n; ++i)
            out[i] = row[AddressFast(x0 + i, w, addressU)];
        return;
    }
    // A step of one whole texel keeps the fraction the same at each pixel, so one pair of weights
    // serves the entire span.
    const int64_t ru = (fu + 128) >> 8, rv = (fv + 128) >> 8;
    const int x0 = static_cast<int>(ru >> 8), y0 = static_cast<int>(rv >> 8);
    const uint32_t wx = static_cast<uint32_t>(ru & 255), wy = static_cast<uint32_t>(rv & 255);
    const uint32_t* row0 = base + static_cast<ptrdiff_t>(AddressFast(y0, h, addressV)) * pitch;
    const uint32_t* row1 = base + static_cast<ptrdiff_t>(AddressFast(y0 + 1, h, addressV)) * pitch;
    int first = 0;  // texel column x0 + first in top[0] and bottom[0]
    if (x0 < 0 || x0 + n >= w) {
        // Columns past an edge: the n + 1 columns addressed once into copies of the rows.
        static thread_local std::vector<uint32_t> padded;
        // n pixels need n + 1 columns, because the last pixel also mixes with its right neighbour.
        const size_t stride = static_cast<size_t>(n) + 1;
        if (padded.size() < 2 * stride)
            padded.resize(2 * stride);
        // Taken after the resize, which may move the storage.
        uint32_t* top = padded.data();
        uint32_t* bottom = top + stride;
        // Columns x0 + j inside the texture for j in [lo, hi) are copied as they are.
        const int lo = std::clamp(-x0, 0, n + 1), hi = std::clamp(w - x0, lo, n + 1);
        for (int j = 0; j < lo; ++j) {
            const int x = AddressFast(x0 + j, w, addressU);
            top[j] = row0[x];
            bottom[j] = row1[x];
        }
        for (int j = lo; j < hi; ++j) {
            top[j] = row0[x0 + j];
            bottom[j] = row1[x0 + j];
        }
        for (int j = hi; j <= n; ++j) {
            const int x = AddressFast(x0 + j, w, addressU);
            top[j] = row0[x];
            bottom[j] = row1[x];
        }
        row0 = top;
        row1 = bottom;
    } else {
        first = x0;
    }
    // Across the two texture rows, then down between them.
    static thread_local std::vector<uint32_t> across;
    if (across.size() < 2 * static_cast<size_t>(n))
        across.resize(2 * static_cast<size_t>(n));
    // Passing the same row twice, one column apart, mixes each texel with its right neighbour. The
    // upper row's results fill the first n places of across, the lower row's the next n.
    MixTexelRows(row0 + first, row0 + first + 1, n, wx, across.data());
    MixTexelRows(row1 + first, row1 + first + 1, n, wx, across.data() + n);
    MixTexelRows(across.data(), across.data() + n, n, wy, out);
}

}  // namespace

// Both mip levels get the same u and v: these are fractions of the texture, and each level scales
// them by its own size.
void PixelPipeline::FetchSpan(const Sampler& s, double u, double v, double du, double dv, int n, uint32_t* out) const {
    FetchLevelSpan(s.level, s.width, s.height, s.linear, u, v, du, dv, n, out);
    if (!s.nextWeight)
        return;
    // A buffer per thread keeps this const method usable from several threads and spares an
    // allocation per span; it only ever grows.
    static thread_local std::vector<uint32_t> next;
    if (static_cast<int>(next.size()) < n)
        next.resize(n);
    FetchLevelSpan(s.next, s.nextWidth, s.nextHeight, s.linear, u, v, du, dv, n, next.data());
    for (int i = 0; i < n; ++i)
        out[i] = MixTexels(out[i], next[i], s.nextWeight);
}

// An unscaled quad has du = 1 / w, which becomes a step of 65536 and so selects FetchUnitStepSpan.
// Steps are rounded, so a position can drift by up to half of 1/65536 texel per pixel along the
// span.
PixelPipeline::SpanStart PixelPipeline::StartOfSpan(int w, int h, bool linear, double u, double v, double du,
                                                    double dv) {
    SpanStart s;
    s.fu = FixedTexel(u, w, linear);
    s.fv = FixedTexel(v, h, linear);
    s.dfu = FixedStep(du, w);
    s.dfv = FixedStep(dv, h);
    return s;
}

void PixelPipeline::FetchLevelSpan(const Surface* level, int w, int h, bool linear, double u, double v, double du,
                                   double dv, int n, uint32_t* out) const {
    FetchFixedSpan(level, w, h, linear, StartOfSpan(w, h, linear, u, v, du, dv), n, out);
}

// Takes the first path that fits: whole rows for unit steps, AVX2 groups, or the scalar loops. All
// must give identical texels, or the picture would depend on the processor. The level must hold
// 32-bit texels, which are returned as stored.
void PixelPipeline::FetchFixedSpan(const Surface* level, int w, int h, bool linear, const SpanStart& start, int n,
                                   uint32_t* out) const {
    const int pitch = level->Pitch() / 4;
    const uint32_t* base = reinterpret_cast<const uint32_t*>(level->Row(0));
    int64_t fu = start.fu, fv = start.fv;
    const int64_t dfu = start.dfu, dfv = start.dfv;
    constexpr int64_t kLimit = int64_t(1) << 40;  // texel positions far inside int
    // (Forced scalar spans keep to the loop below, the reference tests compare with.)
    if (dfu == 65536 && dfv == 0 && std::abs(fu) < kLimit && std::abs(fv) < kLimit && !ScalarSpansForced()) {
        FetchUnitStepSpan(base, pitch, w, h, linear, fu, fv, n, addressU, addressV, out);
        return;
    }
    int i = 0;
#if defined(__x86_64__) || defined(__i386__)
    // Clamp works for any size, Wrap for powers of two; Mirror and other widths or heights are
    // left to the scalar loops.
    auto addressable = [](TextureAddress mode, int size) {
        return mode == TextureAddress::Clamp || (mode == TextureAddress::Wrap && PowerOfTwo(size));
    };
    constexpr int64_t kRange = int64_t(1) << 30;  // positions stay inside 32-bit lanes
    // Reaches 8 pixels past the end because the last AVX2 group is computed whole. Positions
    // change steadily, so checking both ends covers everything between.
    const int64_t endU = fu + dfu * (n + 8), endV = fv + dfv * (n + 8);
    if (n >= 2 && Avx2Available() && !ScalarSpansForced() && addressable(addressU, w) && addressable(addressV, h) &&
        std::abs(fu) < kRange && std::abs(fv) < kRange && std::abs(endU) < kRange && std::abs(endV) < kRange &&
        std::abs(dfu) < kRange / 8 && std::abs(dfv) < kRange / 8) {
        i = FetchAvx2(base, pitch, w, h, linear, fu, fv, dfu, dfv, n, out, addressU == TextureAddress::Wrap,
                      addressV == TextureAddress::Wrap);
        // FetchAvx2 returns n, so the scalar loops below find nothing left; they start at 0 when
        // it wasn't used.
        fu += dfu * i;
        fv += dfv * i;
    }
#endif
    if (!linear) {
        for (; i < n; ++i, fu += dfu, fv += dfv) {
            const int x = AddressFast(static_cast<int>(fu >> 16), w, addressU);
            const int y = AddressFast(static_cast<int>(fv >> 16), h, addressV);
            out[i] = base[static_cast<ptrdiff_t>(y) * pitch + x];
        }
        return;
    }
    for (; i < n; ++i, fu += dfu, fv += dfv) {
        // A position of 98304, or 1.5 texels, rounds to 384: column 1 with weight 128.
        const int64_t ru = (fu + 128) >> 8, rv = (fv + 128) >> 8;
        const int x0 = static_cast<int>(ru >> 8), y0 = static_cast<int>(rv >> 8);
        const uint32_t wx = static_cast<uint32_t>(ru & 255), wy = static_cast<uint32_t>(rv & 255);
        const int xa = AddressFast(x0, w, addressU), ya = AddressFast(y0, h, addressV);
        const uint32_t* row0 = base + static_cast<ptrdiff_t>(ya) * pitch;
        const uint32_t c00 = row0[xa];
        // On a texel centre the other three weights are zero, so the shortcut saves reads without
        // changing the result.
        if (wx == 0 && wy == 0) {
            out[i] = c00;
            continue;
        }
        const int xb = AddressFast(x0 + 1, w, addressU), yb = AddressFast(y0 + 1, h, addressV);
        const uint32_t* row1 = base + static_cast<ptrdiff_t>(yb) * pitch;
        const uint32_t c10 = row0[xb], c01 = row1[xa], c11 = row1[xb];
        out[i] = Bilinear(c00, c10, c01, c11, wx, wy);
    }
}

// The kernels work on 0xAARRGGBB words. An X8R8G8B8 target is blended in place; other formats are
// converted a row at a time. texelPitch counts texels, and 0 reuses one row of texels for all
// rows. The rectangle must already be clipped.
void PixelPipeline::BlendIntoTarget(int x, int y, int n, int rows, const uint32_t* texels, ptrdiff_t texelPitch,
                                    const SpanParams& params) const {
    if (targetFormat == PixelFormat::X8R8G8B8) {
        BlendRect(reinterpret_cast<uint32_t*>(target->Row(y)) + x, target->Pitch() / 4, texels, texelPitch, n, rows,
                  params);
        return;
    }
    static thread_local std::vector<uint32_t> row;
    if (static_cast<int>(row.size()) < n)
        row.resize(n);
    for (int r = 0; r < rows; ++r, texels += texelPitch) {
        uint8_t* p = target->Row(y + r) + x * targetBpp;
        for (int i = 0; i < n; ++i)
            row[i] = ToArgb(targetFormat, LoadPixel(p + i * targetBpp, targetBpp));
        BlendSpan(row.data(), texels, n, params);
        // The full row is stored again, including pixels the blend left as they were.
        for (int i = 0; i < n; ++i)
            StorePixel(p + i * targetBpp, targetBpp, FromArgb(targetFormat, row[i]));
    }
}

void PixelPipeline::BlendConstantIntoTarget(int x, int y, int n, int rows, uint32_t texel,
                                            const SpanParams& params) const {
    if (targetFormat == PixelFormat::X8R8G8B8) {
        BlendConstantRect(reinterpret_cast<uint32_t*>(target->Row(y)) + x, target->Pitch() / 4, texel, n, rows, params);
        return;
    }
    static thread_local std::vector<uint32_t> row;
    if (static_cast<int>(row.size()) < n)
        row.resize(n);
    // The filled row is passed with a pitch of 0, so it is read again for each target row. It must
    // be a different buffer from the one in BlendIntoTarget, which is overwritten with target
    // pixels while these texels are being read.
    std::fill(row.begin(), row.begin() + n, texel);
    BlendIntoTarget(x, y, n, rows, row.data(), 0, params);
}

// Needs a depth buffer; Shade calls it only with zTest set, which guarantees one. A passing
// pixel's depth is stored here, before its colour is written.
bool PixelPipeline::DepthPasses(int x, int y, float z, bool write) const {
    const int bpp = depth->FormatInfo().bytesPerPixel;
    uint8_t* p = depth->Row(y) + x * bpp;
    const double zc = std::clamp(static_cast<double>(z), 0.0, 1.0);
    // Scaled in double because a float can't hold 24 or 32-bit depths exactly after scaling. With
    // 16 bits, z = 0.5 gives 32767.5 and rounds to 32768.
    const uint32_t value = static_cast<uint32_t>(zc * zMax + 0.5);
    const uint32_t mask = zMax;
    const uint32_t stored = LoadPixel(p, bpp) & mask;
    if (!ComparePasses(zFunc, value, stored))
        return false;
    // Bits outside the depth mask are kept as they were.
    if (write)
        StorePixel(p, bpp, (LoadPixel(p, bpp) & ~mask) | value);
    return true;
}

// Finishes one pixel on the general path, using BlendPixel in place of the span kernels. There is
// no check against clip here.
void PixelPipeline::Shade(int x, int y, float z, const Rgba& diffuse, const Rgba& specularColor, uint32_t texel) const {
    Rgba c = Combine(diffuse, texel);
    // Added after the stage, so the texture doesn't darken it. Sums saturate at 255, and alpha is
    // left alone.
    if (specular) {
        c.r = std::min(255, c.r + specularColor.r);
        c.g = std::min(255, c.g + specularColor.g);
        c.b = std::min(255, c.b + specularColor.b);
    }
    // Comes before the depth test, which may write: a pixel dropped for its alpha must not leave
    // its depth behind and hide what is drawn later.
    if (alphaTest && !ComparePasses(alphaFunc, static_cast<uint32_t>(c.a), static_cast<uint32_t>(alphaRef)))
        return;
    if (zTest && !DepthPasses(x, y, z, zWrite))
        return;
    uint8_t* p = target->Row(y) + x * targetBpp;
    uint32_t out = Pack(c);
    // The target pixel is read only when blending needs it, and is converted to 0xAARRGGBB first
    // so that both colours have the same layout.
    if (blend)
        out = BlendPixel(srcBlend, dstBlend, out, ToArgb(targetFormat, LoadPixel(p, targetBpp)));
    StorePixel(p, targetBpp, FromArgb(targetFormat, out));
}

}  // namespace tw::platform
