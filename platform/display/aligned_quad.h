// Two triangles that are the halves of a screen-aligned rectangle, textured along its axes (a
// sprite or particle at any fractional position and size), drawn as one rectangle of spans.
#pragma once
#include "platform/display/pixel_pipeline.h"
#include <cstdint>

namespace tw::platform {

struct ScreenVertex;
struct TransformedVertex;

// What a quad's shading (one colour, rhw) gave: its sampler and span parameters, kept for the
// next quads of a draw call that share it (the states do not change within a call). Known by
// the shading's values, and by the packed colours of screen-space vertices that made it.
struct AlignedQuadShading {
    bool valid = false;
    float rhw = 0, r = 0, g = 0, b = 0, a = 0, sr = 0, sg = 0, sb = 0;
    bool packedValid = false;
    uint32_t diffuse = 0, specular = 0;  // specular without its alpha, which nothing reads
    bool spans = false;  // the kernels take it
    PixelPipeline::Sampler sampler;
    SpanParams params;
};

// Draws the triangles `first` and `second` (three pointers to vertices each; the two vertices
// they share given by the same pointers, as every listing gives them) when they qualify: the
// pixels are exactly those the two would give one after the other (each pixel keeps the
// triangle that covers it, its texture coordinates and sampling), only set up once, fetched and
// blended in longer runs. False, with nothing drawn, when they do not (turned, flipped or
// mirrored mapping, colours that differ, perspective, states that need the pixel path, nothing
// covered, halves that share no two vertices by pointer). `shading` is the draw call's own.
// Screen-space vertices are taken as they are listed, without being put in screen form first.
bool DrawAlignedQuad(const PixelPipeline& pipe, const ScreenVertex* const* first, const ScreenVertex* const* second,
                     AlignedQuadShading* shading);
bool DrawAlignedQuad(const PixelPipeline& pipe, const TransformedVertex* const* first,
                     const TransformedVertex* const* second, AlignedQuadShading* shading);

// How many unit-step quads this thread drew a span a row straight from their rectangle's ends
// (the rest of those quads are worked out row by row): tests and benchmarks see the short cut.
uint64_t EvenUnitStepQuads();

}  // namespace tw::platform
