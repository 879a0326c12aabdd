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

constexpr double kTolerance = 1.0 / 4096;

bool Near(double a, double b) { return std::fabs(a - b) <= kTolerance; }
bool OnPixelEdge(double v) { return Near(v - 0.5, std::round(v - 0.5)); }
bool IsWhole(double v) { return Near(v, std::round(v)); }

int ToByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<int>(v + 0.5f);
}

bool SameColor(const ScreenVertex& a, const ScreenVertex& b, bool specular) {
    if (ToByte(a.r) != ToByte(b.r) || ToByte(a.g) != ToByte(b.g) || ToByte(a.b) != ToByte(b.b) ||
        ToByte(a.a) != ToByte(b.a))
        return false;
    return !specular || (ToByte(a.sr) == ToByte(b.sr) && ToByte(a.sg) == ToByte(b.sg) && ToByte(a.sb) == ToByte(b.sb));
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
    // Axis-aligned rectangle in either winding.
    const bool horizontalFirst = c[0].y == c[1].y && c[1].x == c[2].x && c[2].y == c[3].y && c[3].x == c[0].x;
    const bool verticalFirst = c[0].x == c[1].x && c[1].y == c[2].y && c[2].x == c[3].x && c[3].y == c[0].y;
    if (!horizontalFirst && !verticalFirst) return false;
    // The corners with the smallest x and y.
    int left = 0, top = 0;
    for (int i = 1; i < 4; ++i) {
        if (c[i].x < c[left].x) left = i;
        if (c[i].y < c[top].y) top = i;
    }
    double x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min<double>(x0, c[i].x); x1 = std::max<double>(x1, c[i].x);
        y0 = std::min<double>(y0, c[i].y); y1 = std::max<double>(y1, c[i].y);
    }
    if (x1 <= x0 || y1 <= y0) return true;   // degenerate: nothing to draw
    if (!OnPixelEdge(x0) || !OnPixelEdge(x1) || !OnPixelEdge(y0) || !OnPixelEdge(y1)) return false;

    const bool textured = pipe.usesTexture;
    int tx0 = 0, ty0 = 0;
    if (textured) {
        // u must depend on x alone and v on y alone, one texel per pixel, increasing.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                if (c[i].x == c[j].x && c[i].u != c[j].u) return false;
                if (c[i].y == c[j].y && c[i].v != c[j].v) return false;
            }
        int right = left, bottom = top;
        for (int i = 0; i < 4; ++i) {
            if (c[i].x > c[right].x) right = i;
            if (c[i].y > c[bottom].y) bottom = i;
        }
        const double w = pipe.texture->Width(), h = pipe.texture->Height();
        const double uL = c[left].u * w, uR = c[right].u * w, vT = c[top].v * h, vB = c[bottom].v * h;
        if (!Near(uR - uL, x1 - x0) || !Near(vB - vT, y1 - y0) || !IsWhole(uL) || !IsWhole(vT)) return false;
        tx0 = static_cast<int>(std::round(uL));
        ty0 = static_cast<int>(std::round(vT));
        const int tw = static_cast<int>(std::round(x1 - x0)), th = static_cast<int>(std::round(y1 - y0));
        if (tx0 < 0 || ty0 < 0 || tx0 + tw > w || ty0 + th > h) return false;   // addressing modes apply
    }

    const int px0 = static_cast<int>(std::round(x0 + 0.5)), px1 = static_cast<int>(std::round(x1 + 0.5));
    const int py0 = static_cast<int>(std::round(y0 + 0.5)), py1 = static_cast<int>(std::round(y1 + 0.5));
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

    for (int y = area.top; y < area.bottom; ++y) {
        const uint32_t* texels = nullptr;
        const uint8_t* texRow = nullptr;
        const int tx = tx0 + (area.left - px0);
        if (textured) texRow = pipe.texture->Row(ty0 + (y - py0)) + tx * pipe.texture->FormatInfo().bytesPerPixel;
        if (kernel) {
            texels = textured ? reinterpret_cast<const uint32_t*>(texRow) : white.data();
            uint32_t* dst = reinterpret_cast<uint32_t*>(pipe.target->Row(y)) + area.left;
            BlendSpan(dst, texels, n, params);
            continue;
        }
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
