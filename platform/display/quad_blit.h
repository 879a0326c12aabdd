// The blit path for quads that map pixel centres exactly onto texel centres.
#pragma once

namespace tw::platform {

struct PixelPipeline;
struct ScreenVertex;

// Draws the quad (four corners in fan order) when its transformed corners are axis-aligned,
// lie on pixel edges and are unscaled against the texture; false (nothing drawn) otherwise.
bool QuadBlit(const PixelPipeline& pipe, const ScreenVertex* corners);

}  // namespace tw::platform
