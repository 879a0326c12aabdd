// Turns screen-space triangles, lines and points into pixels by Direct3D 7 rules, and sends
// exact-texel quads through the blit path.
#pragma once
#include "platform/display/pixel_pipeline.h"
#include <cstdint>

namespace tw::platform {

// A vertex after transformation: x, y in pixels (centres on integers), z 0..1, rhw = 1 / w.
struct ScreenVertex {
    float x, y, z, rhw;
    float r, g, b, a;  // diffuse, 0..255
    float sr, sg, sb;  // specular, 0..255
    float u, v;
};

class Rasterizer {
public:
    explicit Rasterizer(PixelPipeline& pipeline) : mPipe(pipeline) {}

    void DrawTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, bool flat,
                      const ScreenVertex& provoking);
    void DrawLine(const ScreenVertex& a, const ScreenVertex& b, bool flat);
    void DrawPoint(const ScreenVertex& a);
    // The horizontal line from (ax, ay) to (bx, by) in one 0xAARRGGBB colour as DrawLine draws it,
    // taken straight from the vertex data; false (nothing drawn) when it needs the general path.
    bool TryColourRun(float ax, float ay, float bx, float by, uint32_t diffuse, uint32_t specular);

    // Draws an axis-aligned, unscaled quad whose edges lie on pixel edges as a blit; false when
    // the quad does not qualify (then nothing was drawn). Corners in fan order.
    bool TryQuadBlit(const ScreenVertex* corners);

private:
    // Columns first..last of the row at y in one colour through the span kernels; false when the
    // states need the pixel path.
    bool DrawRun(int64_t first, int64_t last, float y, const Rgba& diffuse, bool specularAdds);

    PixelPipeline& mPipe;
};

}  // namespace tw::platform
