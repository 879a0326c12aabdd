// Two triangles that are the halves of a screen-aligned rectangle, textured along its axes (a
// sprite or particle at any fractional position and size), drawn as one block of spans.
#pragma once

namespace tw::platform {

struct PixelPipeline;
struct TriangleSetup;

// Draws both set-up triangles when they qualify: the pixels are exactly those the two would
// give one after the other (each pixel keeps the triangle that covers it, its texture
// coordinates and sampling), only fetched and blended in longer runs. False, with nothing drawn,
// when they do not (turned, flipped or mirrored mapping, colours or samplers that differ,
// states that need the pixel path).
bool DrawAlignedQuad(const PixelPipeline& pipe, const TriangleSetup& first, const TriangleSetup& second);

}  // namespace tw::platform
