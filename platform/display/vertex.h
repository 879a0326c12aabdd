// The three 32-byte vertex layouts the render device draws, and its primitive kinds.
#pragma once
#include <cstdint>

namespace tw::platform {

// Colours in vertices are 0xAARRGGBB words.

// Positioned in model space, coloured by the caller (lighting off).
struct LitVertex {
    float x, y, z;
    float reserved;
    uint32_t diffuse;
    uint32_t specular;
    float u, v;
};

// Already in screen space: x, y in pixels of the render target, z in 0..1, rhw = 1 / w.
struct TransformedVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    uint32_t specular;
    float u, v;
};

// Positioned in model space with a normal; the device lights it from the material and ambient.
struct UnlitVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

static_assert(sizeof(LitVertex) == 32 && sizeof(TransformedVertex) == 32 && sizeof(UnlitVertex) == 32);

enum class VertexFormat { Lit, Transformed, Unlit };

// Values match the primitive codes the engine passes around.
enum class PrimitiveType : int {
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

}  // namespace tw::platform
