// Turns screen-space triangles, lines and points into pixels by Direct3D 7 rules, and sends
// exact-texel quads through the blit path.
#pragma once
#include "platform/display/aligned_quad.h"
#include "platform/display/pixel_pipeline.h"
#include "platform/display/vertex.h"
#include <cstdint>

namespace tw::platform {

struct TriangleSetup;

// A vertex after transformation: x, y in pixels (centres on integers), z 0..1, rhw = 1 / w.
struct ScreenVertex {
    float x, y, z, rhw;
    float r, g, b, a;  // diffuse, 0..255
    float sr, sg, sb;  // specular, 0..255
    float u, v;
};

// The channels of a 0xAARRGGBB word, 0..255 each.
void UnpackColor(uint32_t argb, float* r, float* g, float* b, float* a);
// A screen-space vertex as the device keeps it on screen.
ScreenVertex ScreenFromTransformed(const TransformedVertex& v);

// Columns (or rows) a line from s0 to s1 along its major axis draws, by the diamond-exit rule:
// the first pixel counts and the last one does not (half-open along the major axis).
inline void MajorExtent(double s0, double s1, int64_t* first, int64_t* last) {
    if (s1 > s0) {
        *first = FloorToInt(s0 - 0.5) + 1;
        *last = FloorToInt(s1 - 0.5);
    } else {
        *first = -FloorToInt(-(s1 + 0.5));
        *last = -FloorToInt(-(s0 + 0.5)) - 1;
    }
}

class Rasterizer {
public:
    explicit Rasterizer(PixelPipeline& pipeline) : mPipe(pipeline) {}
    const PixelPipeline& Pipeline() const { return mPipe; }

    void DrawTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, bool flat,
                      const ScreenVertex& provoking);
    // Two smooth-shaded triangles drawn one after the other; when they are the halves of a
    // screen-aligned, texture-aligned rectangle they are drawn together (the same pixels, fewer
    // and longer spans), which the result tells.
    // Each triangle is three pointers to its vertices.
    bool DrawTrianglePair(const ScreenVertex* const* first, const ScreenVertex* const* second);
    // The same from listed screen-space vertices, put in screen form only where the pair is no
    // aligned quad.
    bool DrawTrianglePair(const TransformedVertex* const* first, const TransformedVertex* const* second);
    void SetAlignedQuadsEnabled(bool enabled) { mAlignedQuads = enabled; }
    void DrawLine(const ScreenVertex& a, const ScreenVertex& b, bool flat);
    void DrawPoint(const ScreenVertex& a);

    // Draws an axis-aligned, unscaled quad whose edges lie on pixel edges as a blit; false when
    // the quad does not qualify (then nothing was drawn). Corners in fan order.
    bool TryQuadBlit(const ScreenVertex* const* corners);
    bool TryQuadBlit(const TransformedVertex* const* corners);

private:
    // Columns first..last of the row at y in one colour through the span kernels; false when the
    // states need the pixel path.
    bool DrawRun(int64_t first, int64_t last, float y, const Rgba& diffuse, bool specularAdds);

    void DrawSetUp(const TriangleSetup& t);
    // The pair as two triangles, one after the other (listed screen-space ones put in screen
    // form first; apart from the aligned-quad attempt, which need not make room for them).
    void DrawTwoTriangles(const ScreenVertex* const* first, const ScreenVertex* const* second);
    [[gnu::noinline]] void DrawTwoTriangles(const TransformedVertex* const* first,
                                            const TransformedVertex* const* second);

    PixelPipeline& mPipe;
    bool mAlignedQuads = true;
    AlignedQuadShading mQuadShading;
};

}  // namespace tw::platform
