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
    // What the call's states say for every quad, worked out at its first.
    bool callKnown = false;
    bool oneSampler = false;      // the sampler does not depend on the texel-to-pixel ratio
    bool unitStepTarget = false;  // a 32-bit target, vector kernels allowed
    bool valid = false;
    float rhw = 0, r = 0, g = 0, b = 0, a = 0, sr = 0, sg = 0, sb = 0;
    bool packedValid = false;
    uint32_t diffuse = 0, specular = 0;  // specular without its alpha, which nothing reads
    bool spans = false;  // the kernels take it
    PixelPipeline::Sampler sampler;
    SpanParams params;
    // What the last quad's corners and texture planes gave apart from where it lies, and what
    // it is known by (see aligned_quad.cpp): the next quads of the call are mostly the same.
    struct Shape {
        bool valid = false;
        int sharing = 0;                             // which vertices the halves share
        int64_t offsetX[3] = {}, offsetY[3] = {};    // vertices 1..3 from vertex 0, 1/256 pixel
        uint64_t texture[4] = {};                    // each vertex's u and v, bit for bit
        int64_t left = 0, right = 0, top = 0, bottom = 0;  // the bounds from vertex 0
        bool fromTopLeft = false;
        int leftHalf = 0;
        int origin[2] = {};  // the vertex each half's planes start from (left half, right half)
        double u0[2] = {}, dudx[2] = {}, v0[2] = {}, dvdy[2] = {};
        // What the slopes say for drawing it one texel a pixel, worked out at its first such quad.
        bool unitStepKnown = false;
        bool unitStep = false;  // one texel a pixel across in both halves
        bool sameV = false;     // both halves' v planes are the same numbers
        bool evenV = false;     // v's slopes are within the bound the even-row short cut needs
        int64_t rvStep = 0;     // the rows' v step in 1/256 texel, as the planes round it
    } shape;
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
