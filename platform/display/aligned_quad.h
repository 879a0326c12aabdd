// Two triangles that are the halves of a screen-aligned rectangle, textured along its axes (a
// sprite or particle at any fractional position and size), drawn as one rectangle of spans.
#pragma once

namespace tw::platform {

struct PixelPipeline;
struct ScreenVertex;

// Draws the triangles `first` and `second` (three vertices each) when they qualify: the pixels
// are exactly those the two would give one after the other (each pixel keeps the triangle that
// covers it, its texture coordinates and sampling), only set up once, fetched and blended in
// longer runs. False, with nothing drawn, when they do not (turned, flipped or mirrored mapping,
// colours that differ, perspective, states that need the pixel path, nothing covered).
bool DrawAlignedQuad(const PixelPipeline& pipe, const ScreenVertex* first, const ScreenVertex* second);

}  // namespace tw::platform
