// BuildQuad: the four vertices of a textured quad.
#include "engine/graphics/vertex_array.h"
#include "engine/graphics/packed_color.h"
#include <cstring>

// Moves a quad's corners through the matrix and fills the vertices from them, all four sharing one
// packed colour; corners is both input and output, so passing the same array again applies the
// transform twice.
void BuildQuad(const TVec2& offset, TLitVertex vertices[4], TVec2 corners[4], const TVec2 textureCorners[2],
               const TMat3& transform, float alpha, const TVec4& colour) {
    std::memset(vertices, 0, sizeof(TLitVertex) * 4);
    const int alphaByte = ColourByte(alpha);
    const uint32_t diffuse =
        TPackedColor::FromRGBA(ColourByte(colour.r), ColourByte(colour.g), ColourByte(colour.b), alphaByte).GetValue();
    const uint32_t specular = TPackedColor::FromRGBA(0, 0, 0, 255).GetValue();
    // Which texture corner gives u and v for each vertex.
    static const int kUFrom[4] = {0, 1, 1, 0};
    // With texture corners (0, 0) and (0.5, 1), vertex 1 takes u from index 1 and v from index 0,
    // giving (0.5, 0).
    static const int kVFrom[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) {
        corners[k] = TMat3::TransformPoint(corners[k], transform);
        TLitVertex& v = vertices[k];
        // The offset goes into the vertex only; corners keeps the transformed point without it.
        v.x = corners[k].x + offset.x;
        v.y = corners[k].y + offset.y;
        v.z = 0.1f;
        v.reserved = 0.5f;
        v.diffuse = diffuse;
        v.specular = specular;
        v.u = textureCorners[kUFrom[k]].x;
        v.v = textureCorners[kVFrom[k]].y;
    }
}
