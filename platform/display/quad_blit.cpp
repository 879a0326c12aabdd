// Exact-texel quads drawn row by row: through the SIMD span kernels when the states allow,
// otherwise pixel by pixel through the same pipeline as triangles (identical results).
#include "platform/display/quad_blit.h"
#include "platform/display/pixel_pipeline.h"
#include "platform/display/rasterizer.h"
#include "platform/display/span_kernels.h"
#include <algorithm>
#include <cmath>
#include <vector>

namespace tw::platform {
namespace {

constexpr float kTolerance = 1.0f / 4096;

bool Near(float a, float b) { return std::fabs(a - b) <= kTolerance; }

// A whole number within the tolerance.
bool Whole(float v, int* out) {
    const float r = std::floor(v + 0.5f);
    *out = static_cast<int>(r);
    return std::fabs(v - r) <= kTolerance && std::fabs(r) < 1e7f;
}

// A pixel edge (pixel centres are on whole numbers); *pixel is the pixel right of or below it.
bool PixelEdge(float v, int* pixel) { return Whole(v + 0.5f, pixel); }

int ToByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<int>(v + 0.5f);
}

bool SameColor(const ScreenVertex& a, const ScreenVertex& b, bool specular) {
    if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) return false;
    return !specular || (a.sr == b.sr && a.sg == b.sg && a.sb == b.sb);
}

bool IsArg(uint32_t code, TextureArg arg) { return code == static_cast<uint32_t>(arg); }
bool IsDiffuse(uint32_t code) { return IsArg(code, TextureArg::Diffuse) || IsArg(code, TextureArg::Current); }

// Maps the pipeline's states onto the span kernel's parameters when they fit.
bool KernelParams(const PixelPipeline& pipe, const Rgba& diffuse, bool hasTexel, SpanParams* out) {
    if (pipe.targetFormat != PixelFormat::X8R8G8B8 || pipe.zTest) return false;
    if (hasTexel) {
        const PixelFormat tf = pipe.texture->Format();
        if (tf != PixelFormat::A8R8G8B8 && tf != PixelFormat::X8R8G8B8) return false;
    }
    SpanParams p;
    // colour: texel x factor
    const uint32_t c1 = pipe.colorArg1, c2 = pipe.colorArg2;
    auto setMul = [&](const Rgba& c) { p.mulR = c.r; p.mulG = c.g; p.mulB = c.b; };
    if (pipe.colorOp == TextureOp::Disable) {
        return false;
    } else if (pipe.colorOp == TextureOp::SelectArg1 && IsArg(c1, TextureArg::Texture)) {
    } else if (pipe.colorOp == TextureOp::Modulate && IsArg(c1, TextureArg::Texture) && IsDiffuse(c2)) {
        setMul(diffuse);
    } else if (pipe.colorOp == TextureOp::Modulate && IsArg(c1, TextureArg::Texture) && IsArg(c2, TextureArg::TFactor)) {
        setMul(pipe.tfactor);
    } else {
        return false;
    }
    // alpha
    const uint32_t a1 = pipe.alphaArg1, a2 = pipe.alphaArg2;
    if (pipe.alphaOp == TextureOp::Modulate && IsArg(a1, TextureArg::Texture) && IsDiffuse(a2)) {
        p.mulA = diffuse.a;
    } else if (pipe.alphaOp == TextureOp::SelectArg1 && IsArg(a1, TextureArg::Texture)) {
        p.mulA = 255;
    } else if (pipe.alphaOp == TextureOp::SelectArg1 && IsArg(a1, TextureArg::TFactor)) {
        p.alphaFromTexel = false;
        p.mulA = pipe.tfactor.a;
    } else if ((pipe.alphaOp == TextureOp::SelectArg1 && IsDiffuse(a1)) || pipe.alphaOp == TextureOp::Disable) {
        p.alphaFromTexel = false;
        p.mulA = diffuse.a;
    } else {
        return false;
    }
    if (pipe.alphaTest) {
        if (pipe.alphaFunc == CompareFunc::GreaterEqual) p.alphaRef = pipe.alphaRef;
        else if (pipe.alphaFunc == CompareFunc::Greater && pipe.alphaRef < 255) p.alphaRef = pipe.alphaRef + 1;
        else if (pipe.alphaFunc != CompareFunc::Always) return false;
    }
    if (!pipe.blend) p.blend = SpanBlend::None;
    else if (pipe.srcBlend == BlendFactor::SrcAlpha && pipe.dstBlend == BlendFactor::InvSrcAlpha) p.blend = SpanBlend::Over;
    else if (pipe.srcBlend == BlendFactor::SrcAlpha && pipe.dstBlend == BlendFactor::One) p.blend = SpanBlend::Add;
    else return false;
    *out = p;
    return true;
}

}  // namespace

bool QuadBlit(const PixelPipeline& pipe, const ScreenVertex* c) {
    if (pipe.zTest) return false;
    for (int i = 1; i < 4; ++i)
        if (c[i].rhw != c[0].rhw || !SameColor(c[i], c[0], pipe.specular)) return false;
    // Axis-aligned rectangle in either winding; c[0] and c[2] are opposite corners.
    const bool horizontalFirst = c[0].y == c[1].y && c[1].x == c[2].x && c[2].y == c[3].y && c[3].x == c[0].x;
    const bool verticalFirst = c[0].x == c[1].x && c[1].y == c[2].y && c[2].x == c[3].x && c[3].y == c[0].y;
    if (!horizontalFirst && !verticalFirst) return false;
    const bool leftFirst = c[0].x < c[2].x, topFirst = c[0].y < c[2].y;
    const ScreenVertex& l = leftFirst ? c[0] : c[2];
    const ScreenVertex& r = leftFirst ? c[2] : c[0];
    const ScreenVertex& t = topFirst ? c[0] : c[2];
    const ScreenVertex& b = topFirst ? c[2] : c[0];
    if (l.x == r.x || t.y == b.y) return true;   // degenerate: nothing to draw
    int px0, px1, py0, py1;
    if (!PixelEdge(l.x, &px0) || !PixelEdge(r.x, &px1) || !PixelEdge(t.y, &py0) || !PixelEdge(b.y, &py1)) return false;

    const bool textured = pipe.usesTexture;
    int tx0 = 0, ty0 = 0;
    if (textured) {
        // u must depend on x alone and v on y alone, one texel per pixel, increasing.
        const bool separable = horizontalFirst
                                   ? (c[0].u == c[3].u && c[1].u == c[2].u && c[0].v == c[1].v && c[2].v == c[3].v)
                                   : (c[0].u == c[1].u && c[2].u == c[3].u && c[1].v == c[2].v && c[3].v == c[0].v);
        if (!separable) return false;
        const float w = static_cast<float>(pipe.texture->Width()), h = static_cast<float>(pipe.texture->Height());
        const float uL = l.u * w, uR = r.u * w, vT = t.v * h, vB = b.v * h;
        if (!Near(uR - uL, static_cast<float>(px1 - px0)) || !Near(vB - vT, static_cast<float>(py1 - py0)) ||
            !Whole(uL, &tx0) || !Whole(vT, &ty0))
            return false;
        if (tx0 < 0 || ty0 < 0 || tx0 + (px1 - px0) > w || ty0 + (py1 - py0) > h) return false;   // addressing applies
    }

    const Rect area = Intersect(Rect{px0, py0, px1, py1}, pipe.clip);
    if (area.IsEmpty()) return true;

    const Rgba diffuse{ToByte(c[0].r), ToByte(c[0].g), ToByte(c[0].b), ToByte(c[0].a)};
    const Rgba spec{ToByte(c[0].sr), ToByte(c[0].sg), ToByte(c[0].sb), 0};
    const bool specularAdds = pipe.specular && (spec.r || spec.g || spec.b);
    SpanParams params;
    const bool kernel = !specularAdds && KernelParams(pipe, diffuse, textured, &params);
    const int n = area.Width();
    static thread_local std::vector<uint32_t> white;
    if (kernel && !textured && static_cast<int>(white.size()) < n) white.assign(n, 0xFFFFFFFFu);

    const int tx = tx0 + (area.left - px0);
    (void)py1;
    if (kernel) {
        uint32_t* dst = reinterpret_cast<uint32_t*>(pipe.target->Row(area.top)) + area.left;
        const Surface* texture = pipe.texture;
        const int ty = ty0 + (area.top - py0);
        const uint32_t* src = textured ? reinterpret_cast<const uint32_t*>(texture->Row(ty)) + tx : white.data();
        ptrdiff_t srcPitch = textured ? texture->Pitch() / 4 : 0;
        // Adding untinted texels: their premultiplied copy turns the blend into a saturating add.
        if (textured && params.blend == SpanBlend::Add && params.alphaFromTexel && params.mulR == 255 &&
            params.mulG == 255 && params.mulB == 255 && params.mulA == 255) {
            if (const uint32_t* pre = texture->Premultiplied()) {
                params.premultiplied = true;
                src = pre + static_cast<ptrdiff_t>(ty) * texture->Width() + tx;
                srcPitch = texture->Width();
            }
        }
        BlendRect(dst, pipe.target->Pitch() / 4, src, srcPitch, n, area.Height(), params);
        return true;
    }
    for (int y = area.top; y < area.bottom; ++y) {
        const uint8_t* texRow = nullptr;
        if (textured) texRow = static_cast<const Surface*>(pipe.texture)->Row(ty0 + (y - py0)) + tx * pipe.texture->FormatInfo().bytesPerPixel;
        const int tbpp = textured ? pipe.texture->FormatInfo().bytesPerPixel : 0;
        const PixelFormat tf = textured ? pipe.texture->Format() : PixelFormat::Unknown;
        for (int x = area.left; x < area.right; ++x) {
            const uint32_t texel =
                textured ? ToArgb(tf, LoadPixel(texRow + (x - area.left) * tbpp, tbpp)) : 0xFFFFFFFFu;
            pipe.Shade(x, y, c[0].z, diffuse, spec, texel);
        }
    }
    return true;
}

}  // namespace tw::platform
