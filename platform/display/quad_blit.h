// The blit path for quads that map pixel centres exactly onto texel centres.
#pragma once
#include <cstdint>

namespace tw::platform {

struct PixelPipeline;
struct ScreenVertex;
struct TransformedVertex;

struct QuadCorner {
    float x, y, u, v;  // screen position and texture coordinates
};

// Draws the quad (four corners in fan order, one colour, one depth) when its corners are
// axis-aligned, lie on pixel edges and are unscaled against the texture; false (nothing drawn)
// otherwise.
bool QuadBlit(const PixelPipeline& pipe, const QuadCorner* corners, uint32_t diffuse, uint32_t specular, float z);
// The same from pointers to the four vertices; false also when their colours or depths differ.
// Listed screen-space vertices are read as they are listed.
bool QuadBlit(const PixelPipeline& pipe, const ScreenVertex* const* corners);
bool QuadBlit(const PixelPipeline& pipe, const TransformedVertex* const* corners);

}  // namespace tw::platform
