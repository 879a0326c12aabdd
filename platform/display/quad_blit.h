// The blit path for quads that map pixel centres exactly onto texel centres.
#pragma once
#include "platform/display/span_kernels.h"
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace tw::platform {

struct PixelPipeline;
struct ScreenVertex;
struct TransformedVertex;

struct QuadCorner {
    float x, y, u, v;  // screen position and texture coordinates
};

// How far a corner may lie from a pixel edge (and a texel from a whole one) and still count as on it.
constexpr float kBlitTolerance = 1.0f / 4096;

// A whole number within the tolerance.
inline bool WholeWithinTolerance(float v, int* out) {
    if (!(std::fabs(v) < 1e7f))
        return false;
    const float h = v + 0.5f;
    int r = static_cast<int>(h);  // truncation; floor below without a library call
    if (static_cast<float>(r) > h)
        --r;
    *out = r;
    return std::fabs(v - static_cast<float>(r)) <= kBlitTolerance;
}

// A pixel edge (pixel centres are on whole numbers); *pixel is the pixel right of or below it.
inline bool PixelEdge(float v, int* pixel) { return WholeWithinTolerance(v + 0.5f, pixel); }

// What a blit that went to the row kernel from a 32-bit texture decided apart from where the quad
// lies: the same corners' texture coordinates, colours and states decide the same for a quad of
// the same size anywhere (see SpriteBlit).
struct QuadBlitPlan {
    bool kernel = false;  // the rest is set only then
    bool horizontalFirst = false, leftFirst = false, topFirst = false;  // which corner is where
    int width = 0, height = 0;                                          // in pixels
    const uint8_t* texels = nullptr;  // the texel under the quad's top-left pixel
    ptrdiff_t texelRowBytes = 0;      // from one of its rows to the next
    ptrdiff_t texelPitch = 0;         // the same in texels, as the kernel steps
    SpanParams params;
};

// Draws the quad (four corners in fan order, one colour, one depth) when its corners are
// axis-aligned, lie on pixel edges and are unscaled against the texture; false (nothing drawn)
// otherwise. `plan`, when given, tells what a blit through the row kernel decided.
bool QuadBlit(const PixelPipeline& pipe, const QuadCorner* corners, uint32_t diffuse, uint32_t specular, float z,
              QuadBlitPlan* plan = nullptr);
// The same from pointers to the four vertices; false also when their colours or depths differ.
// Listed screen-space vertices are read as they are listed.
bool QuadBlit(const PixelPipeline& pipe, const ScreenVertex* const* corners);
bool QuadBlit(const PixelPipeline& pipe, const TransformedVertex* const* corners);

}  // namespace tw::platform
