// Turns screen-space triangles, lines and points into pixels by Direct3D 7 rules, and sends
// exact-texel quads through the blit path.
#pragma once
#include "platform/display/aligned_quad.h"
#include "platform/display/pixel_pipeline.h"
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

// Horizontal lines of one colour each, as DrawLine draws them, for a whole draw call: the states
// are looked at once, a colour is shaded once for the lines that share it (text is made of such
// runs).
class ColourRuns {
public:
    explicit ColourRuns(const PixelPipeline& pipeline);
    // The line from (ax, ay) to (bx, by) in one 0xAARRGGBB colour; false (nothing drawn) when it
    // needs the general line path.
    bool Draw(float ax, float ay, float bx, float by, uint32_t diffuse, uint32_t specular);

private:
    const PixelPipeline& mPipe;
    bool mUsable = false;  // the states allow the span path on this target
    bool mDirect = false;  // X8R8G8B8: the pixels are blended here
    uint32_t* mBase = nullptr;
    ptrdiff_t mPitch = 0;  // in pixels
    uint32_t mColour = 0;
    bool mHaveColour = false, mColourDrawn = false;
    SpanParams mParams;
    ShadedTexel mShaded{};
};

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
    void SetAlignedQuadsEnabled(bool enabled) { mAlignedQuads = enabled; }
    void DrawLine(const ScreenVertex& a, const ScreenVertex& b, bool flat);
    void DrawPoint(const ScreenVertex& a);

    // Draws an axis-aligned, unscaled quad whose edges lie on pixel edges as a blit; false when
    // the quad does not qualify (then nothing was drawn). Corners in fan order.
    bool TryQuadBlit(const ScreenVertex* corners);

private:
    // Columns first..last of the row at y in one colour through the span kernels; false when the
    // states need the pixel path.
    bool DrawRun(int64_t first, int64_t last, float y, const Rgba& diffuse, bool specularAdds);

    void DrawSetUp(const TriangleSetup& t);

    PixelPipeline& mPipe;
    bool mAlignedQuads = true;
    AlignedQuadShading mQuadShading;
};

}  // namespace tw::platform
