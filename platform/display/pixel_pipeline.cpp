// Texture sampling, texture stage 0, alpha and depth tests, blending and the pixel write.
#include "platform/display/pixel_pipeline.h"
#include "platform/display/render_device.h"
#include <algorithm>
#include <cmath>

namespace tw::platform {
namespace {

Rgba Unpack(uint32_t argb) {
    return Rgba{static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                static_cast<int>(argb & 0xFF), static_cast<int>(argb >> 24)};
}

uint32_t Pack(const Rgba& c) {
    return (uint32_t(c.a) << 24) | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | uint32_t(c.b);
}

// round(t / 255) for any non-negative t.
uint32_t Div255(uint32_t t) { return (2 * t + 255) / 510; }

int Address(int i, int size, TextureAddress mode) {
    switch (mode) {
    case TextureAddress::Wrap: {
        int m = i % size;
        return m < 0 ? m + size : m;
    }
    case TextureAddress::Mirror: {
        int period = 2 * size;
        int m = i % period;
        if (m < 0) m += period;
        return m < size ? m : period - 1 - m;
    }
    case TextureAddress::Clamp:
    default: return std::clamp(i, 0, size - 1);
    }
}

uint32_t Factor(BlendFactor f, int channel, uint32_t s, uint32_t d) {
    const int shift = channel * 8;
    const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
    const uint32_t sa = s >> 24, da = d >> 24;
    switch (f) {
    case BlendFactor::Zero: return 0;
    case BlendFactor::One: return 255;
    case BlendFactor::SrcColor: return sc;
    case BlendFactor::InvSrcColor: return 255 - sc;
    case BlendFactor::SrcAlpha: return sa;
    case BlendFactor::InvSrcAlpha: return 255 - sa;
    case BlendFactor::DestAlpha: return da;
    case BlendFactor::InvDestAlpha: return 255 - da;
    case BlendFactor::DestColor: return dc;
    case BlendFactor::InvDestColor: return 255 - dc;
    }
    return 0;
}

}  // namespace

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
    return true;
}

uint32_t BlendPixel(BlendFactor src, BlendFactor dst, uint32_t s, uint32_t d) {
    uint32_t out = 0;
    for (int channel = 0; channel < 4; ++channel) {
        const int shift = channel * 8;
        const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        const uint32_t t = sc * Factor(src, channel, s, d) + dc * Factor(dst, channel, s, d);
        out |= std::min<uint32_t>(255, Div255(t)) << shift;
    }
    return out;
}

void PixelPipeline::Configure(const RenderDevice& device) {
    auto state = [&](RenderState s) { return device.GetRenderState(s); };
    auto stage = [&](TextureStageState s) { return device.GetTextureStageState(s); };
    target = device.GetRenderTarget().get();
    targetFormat = target->Format();
    targetBpp = target->FormatInfo().bytesPerPixel;
    targetHasAlpha = target->FormatInfo().hasAlpha;
    const Viewport& vp = device.GetViewport();
    clip = Intersect(Rect{vp.x, vp.y, vp.x + vp.width, vp.y + vp.height},
                     Rect{0, 0, target->Width(), target->Height()});

    boundDepth = target->GetDepthBuffer().get();
    zEnable = state(RenderState::ZEnable) != 0;
    zWriteEnable = state(RenderState::ZWriteEnable) != 0;
    zFunc = static_cast<CompareFunc>(state(RenderState::ZFunc));
    if (boundDepth) {
        const int bits = boundDepth->FormatInfo().depthBits;
        zMax = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    }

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
    auto readsTexture = [](uint32_t arg) { return (arg & kTextureArgMask) == uint32_t(TextureArg::Texture); };
    const bool colorUses = (colorOp == TextureOp::SelectArg1 && readsTexture(colorArg1)) ||
                           (colorOp == TextureOp::SelectArg2 && readsTexture(colorArg2)) ||
                           (colorOp == TextureOp::Modulate && (readsTexture(colorArg1) || readsTexture(colorArg2)));
    const bool alphaUses = colorOp != TextureOp::Disable &&
                           ((alphaOp == TextureOp::SelectArg1 && readsTexture(alphaArg1)) ||
                            (alphaOp == TextureOp::SelectArg2 && readsTexture(alphaArg2)) ||
                            (alphaOp == TextureOp::Modulate && (readsTexture(alphaArg1) || readsTexture(alphaArg2))));
    stageReadsTexture = colorUses || alphaUses;

    specular = state(RenderState::SpecularEnable) != 0;
    alphaTest = state(RenderState::AlphaTestEnable) != 0;
    alphaFunc = static_cast<CompareFunc>(state(RenderState::AlphaFunc));
    alphaRef = static_cast<int>(state(RenderState::AlphaRef) & 0xFF);
    blend = state(RenderState::AlphaBlendEnable) != 0;
    srcBlend = static_cast<BlendFactor>(state(RenderState::SourceBlend));
    dstBlend = static_cast<BlendFactor>(state(RenderState::DestBlend));
    PlanBlits();
}

void PixelPipeline::PlanBlits() {
    plan = BlitPlan{};
    if (targetFormat != PixelFormat::X8R8G8B8) return;
    auto is = [](uint32_t code, TextureArg arg) { return code == static_cast<uint32_t>(arg); };
    auto isDiffuse = [&](uint32_t code) { return is(code, TextureArg::Diffuse) || is(code, TextureArg::Current); };
    // colour: texel x factor
    if (colorOp == TextureOp::SelectArg1 && is(colorArg1, TextureArg::Texture)) {
    } else if (colorOp == TextureOp::Modulate && is(colorArg1, TextureArg::Texture) && isDiffuse(colorArg2)) {
        plan.colorModulated = true;
    } else if (colorOp == TextureOp::Modulate && is(colorArg1, TextureArg::Texture) && is(colorArg2, TextureArg::TFactor)) {
        plan.colorModulated = plan.colorByTFactor = true;
    } else {
        return;
    }
    if (alphaOp == TextureOp::Modulate && is(alphaArg1, TextureArg::Texture) && isDiffuse(alphaArg2)) {
        plan.alphaModulated = true;
    } else if (alphaOp == TextureOp::SelectArg1 && is(alphaArg1, TextureArg::Texture)) {
    } else if (alphaOp == TextureOp::SelectArg1 && is(alphaArg1, TextureArg::TFactor)) {
        plan.alphaFromTexel = false;
        plan.alphaByTFactor = true;
    } else if ((alphaOp == TextureOp::SelectArg1 && isDiffuse(alphaArg1)) || alphaOp == TextureOp::Disable) {
        plan.alphaFromTexel = false;
    } else {
        return;
    }
    if (alphaTest) {
        if (alphaFunc == CompareFunc::GreaterEqual) plan.alphaRef = static_cast<uint32_t>(alphaRef);
        else if (alphaFunc == CompareFunc::Greater && alphaRef < 255) plan.alphaRef = static_cast<uint32_t>(alphaRef + 1);
        else if (alphaFunc != CompareFunc::Always) return;
    }
    if (!blend) plan.blend = SpanBlend::None;
    else if (srcBlend == BlendFactor::SrcAlpha && dstBlend == BlendFactor::InvSrcAlpha) plan.blend = SpanBlend::Over;
    else if (srcBlend == BlendFactor::SrcAlpha && dstBlend == BlendFactor::One) plan.blend = SpanBlend::Add;
    else plan.blend = SpanBlend::Factors;
    plan.kernel = true;
}

void PixelPipeline::Refresh() {
    boundDepth = target->DepthBufferPtr();
    depth = boundDepth && !boundDepth->IsLost() ? boundDepth : nullptr;
    zTest = depth && zEnable;
    zWrite = zTest && zWriteEnable;
    texture = boundTexture && !boundTexture->IsLost() ? boundTexture : nullptr;
    usesTexture = texture && stageReadsTexture;
}

PixelPipeline::Sampler PixelPipeline::ChooseSampler(float texelsPerPixel) const {
    Sampler s;
    if (!usesTexture) return s;
    const bool minify = texelsPerPixel > 1.0f;
    int level = 0;
    if (minify && mipFilter != TextureFilter::None && texture->MipLevelCount() > 1) {
        level = static_cast<int>(std::lround(std::log2(texelsPerPixel)));
        level = std::clamp(level, 0, texture->MipLevelCount() - 1);
    }
    s.level = const_cast<Surface*>(texture)->MipLevel(level);
    s.width = s.level->Width();
    s.height = s.level->Height();
    s.linear = (minify ? minFilter : magFilter) == TextureFilter::Linear;
    return s;
}

uint32_t PixelPipeline::Sample(const Sampler& s, float u, float v) const {
    if (!s.level) return 0xFFFFFFFFu;
    const PixelFormat format = s.level->Format();
    auto texel = [&](int x, int y) {
        x = Address(x, s.width, addressU);
        y = Address(y, s.height, addressV);
        return ToArgb(format, s.level->ReadRaw(x, y));
    };
    if (!s.linear) {
        const int x = static_cast<int>(FloorToInt(static_cast<double>(u) * s.width));
        const int y = static_cast<int>(FloorToInt(static_cast<double>(v) * s.height));
        return texel(x, y);
    }
    // Texel centres sit at (i + 0.5) / size; weights in 1/256 steps, rounded so a sample at a
    // centre reads that texel alone.
    const int64_t fu = RoundToInt((static_cast<double>(u) * s.width - 0.5) * 256.0);
    const int64_t fv = RoundToInt((static_cast<double>(v) * s.height - 0.5) * 256.0);
    const int x0 = static_cast<int>(fu >> 8), y0 = static_cast<int>(fv >> 8);
    const uint32_t wx = static_cast<uint32_t>(fu & 255), wy = static_cast<uint32_t>(fv & 255);
    const uint32_t c00 = texel(x0, y0);
    if (wx == 0 && wy == 0) return c00;
    const uint32_t c10 = texel(x0 + 1, y0), c01 = texel(x0, y0 + 1), c11 = texel(x0 + 1, y0 + 1);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t a = (c00 >> shift) & 0xFF, b = (c10 >> shift) & 0xFF;
        const uint32_t c = (c01 >> shift) & 0xFF, d = (c11 >> shift) & 0xFF;
        const uint32_t top = a * (256 - wx) + b * wx, bottom = c * (256 - wx) + d * wx;
        out |= ((top * (256 - wy) + bottom * wy + 32768) >> 16) << shift;
    }
    return out;
}

Rgba PixelPipeline::Combine(const Rgba& diffuse, uint32_t texel) const {
    if (colorOp == TextureOp::Disable) return diffuse;
    const Rgba tex = Unpack(texel);
    auto arg = [&](uint32_t code) {
        Rgba c;
        switch (static_cast<TextureArg>(code & kTextureArgMask)) {
        case TextureArg::Texture: c = tex; break;
        case TextureArg::TFactor: c = tfactor; break;
        case TextureArg::Specular: c = Rgba{0, 0, 0, 255}; break;
        case TextureArg::Diffuse:
        case TextureArg::Current:
        default: c = diffuse; break;
        }
        if (code & kTextureArgAlphaReplicate) c = Rgba{c.a, c.a, c.a, c.a};
        return c;
    };
    Rgba out;
    {
        const Rgba a1 = arg(colorArg1), a2 = arg(colorArg2);
        switch (colorOp) {
        case TextureOp::SelectArg1: out.r = a1.r; out.g = a1.g; out.b = a1.b; break;
        case TextureOp::SelectArg2: out.r = a2.r; out.g = a2.g; out.b = a2.b; break;
        case TextureOp::Modulate:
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

bool PixelPipeline::SpanParamsFor(const Rgba& diffuse, const Surface* texels, SpanParams* p) const {
    if (!plan.kernel) return false;
    if (texels && texels->Format() != PixelFormat::A8R8G8B8 && texels->Format() != PixelFormat::X8R8G8B8) return false;
    const Rgba& mul = plan.colorByTFactor ? tfactor : diffuse;
    if (plan.colorModulated) {
        p->mulR = mul.r;
        p->mulG = mul.g;
        p->mulB = mul.b;
    }
    p->alphaFromTexel = plan.alphaFromTexel;
    p->mulA = plan.alphaByTFactor ? tfactor.a : (plan.alphaModulated || !plan.alphaFromTexel ? diffuse.a : 255);
    p->alphaRef = plan.alphaRef;
    p->blend = plan.blend;
    p->srcFactor = srcBlend;
    p->dstFactor = dstBlend;
    return true;
}

namespace {

inline int AddressFast(int i, int size, TextureAddress mode) {
    if (static_cast<unsigned>(i) < static_cast<unsigned>(size)) return i;
    return Address(i, size, mode);
}

// Two channels at a time in 16-bit lanes: horizontal mix to 8.8 bits, then vertical to 8 bits
// (the span path's own rounding; texel centres still read exactly).
inline uint32_t Bilinear(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, uint32_t wx, uint32_t wy) {
    const uint32_t iwx = 256 - wx, iwy = 256 - wy;
    const uint32_t rbTop = (((c00 & 0xFF00FFu) * iwx + (c10 & 0xFF00FFu) * wx + 0x800080u) >> 8) & 0xFF00FFu;
    const uint32_t rbBot = (((c01 & 0xFF00FFu) * iwx + (c11 & 0xFF00FFu) * wx + 0x800080u) >> 8) & 0xFF00FFu;
    const uint32_t agTop = ((((c00 >> 8) & 0xFF00FFu) * iwx + ((c10 >> 8) & 0xFF00FFu) * wx + 0x800080u) >> 8) & 0xFF00FFu;
    const uint32_t agBot = ((((c01 >> 8) & 0xFF00FFu) * iwx + ((c11 >> 8) & 0xFF00FFu) * wx + 0x800080u) >> 8) & 0xFF00FFu;
    const uint32_t rb = ((rbTop * iwy + rbBot * wy + 0x800080u) >> 8) & 0xFF00FFu;
    const uint32_t ag = ((agTop * iwy + agBot * wy + 0x800080u) >> 8) & 0xFF00FFu;
    return rb | (ag << 8);
}

}  // namespace

void PixelPipeline::FetchSpan(const Sampler& s, double u, double v, double du, double dv, int n, uint32_t* out) const {
    const Surface* level = s.level;
    const int w = s.width, h = s.height;
    const int pitch = level->Pitch() / 4;
    const uint32_t* base = reinterpret_cast<const uint32_t*>(level->Row(0));
    if (!s.linear) {
        int64_t fu = FloorToInt(u * w * 65536.0), fv = FloorToInt(v * h * 65536.0);
        const int64_t dfu = RoundToInt(du * w * 65536.0), dfv = RoundToInt(dv * h * 65536.0);
        for (int i = 0; i < n; ++i, fu += dfu, fv += dfv) {
            const int x = AddressFast(static_cast<int>(fu >> 16), w, addressU);
            const int y = AddressFast(static_cast<int>(fv >> 16), h, addressV);
            out[i] = base[static_cast<ptrdiff_t>(y) * pitch + x];
        }
        return;
    }
    // Positions in 1/65536 texel, weights rounded to 1/256 as the per-pixel sampler does.
    int64_t fu = RoundToInt((u * w - 0.5) * 65536.0), fv = RoundToInt((v * h - 0.5) * 65536.0);
    const int64_t dfu = RoundToInt(du * w * 65536.0), dfv = RoundToInt(dv * h * 65536.0);
    for (int i = 0; i < n; ++i, fu += dfu, fv += dfv) {
        const int64_t ru = (fu + 128) >> 8, rv = (fv + 128) >> 8;
        const int x0 = static_cast<int>(ru >> 8), y0 = static_cast<int>(rv >> 8);
        const uint32_t wx = static_cast<uint32_t>(ru & 255), wy = static_cast<uint32_t>(rv & 255);
        const int xa = AddressFast(x0, w, addressU), ya = AddressFast(y0, h, addressV);
        const uint32_t* row0 = base + static_cast<ptrdiff_t>(ya) * pitch;
        const uint32_t c00 = row0[xa];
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

bool PixelPipeline::DepthPasses(int x, int y, float z, bool write) const {
    const int bpp = depth->FormatInfo().bytesPerPixel;
    uint8_t* p = depth->Row(y) + x * bpp;
    const double zc = std::clamp(static_cast<double>(z), 0.0, 1.0);
    const uint32_t value = static_cast<uint32_t>(zc * zMax + 0.5);
    const uint32_t mask = zMax;
    const uint32_t stored = LoadPixel(p, bpp) & mask;
    if (!ComparePasses(zFunc, value, stored)) return false;
    if (write) StorePixel(p, bpp, (LoadPixel(p, bpp) & ~mask) | value);
    return true;
}

void PixelPipeline::Shade(int x, int y, float z, const Rgba& diffuse, const Rgba& specularColor,
                          uint32_t texel) const {
    Rgba c = Combine(diffuse, texel);
    if (specular) {
        c.r = std::min(255, c.r + specularColor.r);
        c.g = std::min(255, c.g + specularColor.g);
        c.b = std::min(255, c.b + specularColor.b);
    }
    if (alphaTest && !ComparePasses(alphaFunc, static_cast<uint32_t>(c.a), static_cast<uint32_t>(alphaRef))) return;
    if (zTest && !DepthPasses(x, y, z, zWrite)) return;
    uint8_t* p = target->Row(y) + x * targetBpp;
    uint32_t out = Pack(c);
    if (blend) out = BlendPixel(srcBlend, dstBlend, out, ToArgb(targetFormat, LoadPixel(p, targetBpp)));
    StorePixel(p, targetBpp, FromArgb(targetFormat, out));
}

}  // namespace tw::platform
