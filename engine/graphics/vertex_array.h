// A view of a caller-owned vertex buffer handed to the renderer, the vertex layouts, and BuildQuad.
#pragma once
#include "engine/core/mat3.h"
#include "engine/core/vec.h"
#include "platform/display/vertex.h"
#include <cstdint>

// Every layout is 32 bytes.
using TLitVertex = tw::platform::LitVertex;                  // x, y, z, reserved, diffuse, specular, u, v
using TTransformedVertex = tw::platform::TransformedVertex;  // x, y, z, rhw, diffuse, specular, u, v
using TUnlitVertex = tw::platform::UnlitVertex;              // x, y, z, normal, u, v (lit by the device)

constexpr int kVertexFormatLit = 2;          // 1 means the same
constexpr int kVertexFormatTransformed = 3;  // any other code carries normals and is lit

constexpr int kPrimitiveLineList = 2;
constexpr int kPrimitiveTriangleList = 4;
constexpr int kPrimitiveTriangleFan = 6;

class TVertexArray {
public:
    TVertexArray() = default;
    TVertexArray(int format, const void* vertices, uint32_t count)
        : mFormat(format), mVertices(vertices), mCount(count) {}

    static TVertexArray CreateLit(const TLitVertex* vertices, uint32_t count) {
        return {kVertexFormatLit, vertices, count};
    }
    static TVertexArray CreateTransformed(const TTransformedVertex* vertices, uint32_t count) {
        return {kVertexFormatTransformed, vertices, count};
    }

    void SetCount(uint32_t count) { mCount = count; }
    // Forgets the vertices; they belong to the caller.
    void Release() { *this = TVertexArray(); }

    int GetFormat() const { return mFormat; }
    const void* GetVertices() const { return mVertices; }
    uint32_t GetCount() const { return mCount; }
    bool IsLit() const { return mFormat == 1 || mFormat == 2; }
    bool IsTransformed() const { return mFormat == kVertexFormatTransformed; }

private:
    int mFormat = kVertexFormatLit;
    const void* mVertices = nullptr;
    uint32_t mCount = 0;
};

// Fills four lit vertices of a textured quad: each corner goes through `transform` (and is written
// back into corners), then `offset` is added; z 0.1; diffuse from the colour's r, g, b and `alpha`
// (the colour's own alpha is not used); corner k takes u, v from the texture corners as
// (left, top), (right, top), (right, bottom), (left, bottom). Drawn as a triangle fan.
void BuildQuad(const TVec2& offset, TLitVertex vertices[4], TVec2 corners[4], const TVec2 textureCorners[2],
               const TMat3& transform, float alpha, const TVec4& colour);
