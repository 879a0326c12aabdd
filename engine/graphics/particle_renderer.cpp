// The 2D particle renderer and the vertex and index buffers all renderers share.
#include "engine/graphics/particle_renderer.h"

#include "engine/graphics/animated_texture.h"
#include "engine/graphics/packed_color.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/vertex_array.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Turns the live particles into one triangle list: four vertices each in a shared array, joined by
// indices prepared in advance. The first renderer constructed creates the shared buffers and the
// last one destroyed frees them. Draw grows them for the pool, sets texture and blend mode on the
// facade, writes the corners of each particle and submits everything in a single call. The facade
// must be in a 2D or 3D pass by then, or it logs and draws nothing.
constexpr float kCorners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

// Grown for the largest pool drawn so far and kept until the last renderer goes.
struct TSharedParticleBuffers {
    std::vector<TTransformedVertex> mVertices;
    std::vector<uint16_t> mIndices;
};

// Truncated toward zero; NaN and values beyond int read 0.
int ToInt(float value) { return value > -2.0e9f && value < 2.0e9f ? int(value) : 0; }

// Live renderers. Draw uses gBuffers unchecked because the buffers exist as long as this is above
// zero.
int gRendererCount = 0;
std::unique_ptr<TSharedParticleBuffers> gBuffers;

// Room for 4 vertices a particle; grown to twice the pool, with the fields no draw changes.
void PrepareBuffers(int capacity) {
    const size_t needed = size_t(capacity) * 4;
    if (gBuffers->mVertices.size() >= needed)
        return;
    // Doubling spares a rebuild when a slightly larger pool comes next: capacity 100 makes 200
    // quads, 800 vertices and 1200 indices, enough for pools up to 200.
    const int quads = capacity * 2;
    gBuffers->mVertices.assign(size_t(quads) * 4, TTransformedVertex{});
    for (size_t i = 0; i < gBuffers->mVertices.size(); i++) {
        TTransformedVertex& v = gBuffers->mVertices[i];
        v.rhw = 0.5f;
        v.specular = 0xFFFFFFFFu;
        v.u = kCorners[i % 4][0];
        v.v = kCorners[i % 4][1];
    }
    gBuffers->mIndices.resize(size_t(quads) * 6);
    for (int q = 0; q < quads; q++) {
        const uint16_t c = uint16_t(q * 4);
        uint16_t* index = &gBuffers->mIndices[size_t(q) * 6];
        // Both triangles share the edge between corners 1 and 2 and wind the same way; quad 1 gets
        // 4, 5, 6 and 5, 7, 6.
        index[0] = c;
        index[1] = uint16_t(c + 1);
        index[2] = uint16_t(c + 2);
        index[3] = uint16_t(c + 1);
        index[4] = uint16_t(c + 3);
        index[5] = uint16_t(c + 2);
    }
}

}  // namespace

T2dParticleRenderer::T2dParticleRenderer() {
    if (gRendererCount++ == 0)
        gBuffers = std::make_unique<TSharedParticleBuffers>();
}

T2dParticleRenderer::~T2dParticleRenderer() {
    if (--gRendererCount == 0)
        gBuffers.reset();
}

void T2dParticleRenderer::SetTexture(const std::shared_ptr<TTexture>& texture) {
    mTexture = texture;
    // A null texture leaves the previous size in place, so quads keep their dimensions.
    if (texture)
        mImageSize = TVec2(float(texture->GetWidth()), float(texture->GetHeight()));
}

void T2dParticleRenderer::SetOption(const TString& name, const float* value) {
    if (name == TString("blendmode") && value != nullptr)
        mBlendMode = TBlendMode(ToInt(*value));
}

void T2dParticleRenderer::Draw(const TVec3& origin, float alphaFactor, const std::list<float*>& active, int capacity) {
    if (capacity <= 0)
        return;
    PrepareBuffers(capacity);
    TRenderFacade* facade = TRenderFacade::Get();
    facade->SetTexture(mTexture);
    facade->SetBlendMode(mBlendMode);

    // Texture coordinates: a frame's rectangle of an animation's surface, or the picture's part
    // of a plain texture's padded surface.
    const std::shared_ptr<TAnimatedTexture> animation = TAnimatedTexture::Cast(mTexture);
    float uRight = 1.0f, vBottom = 1.0f;
    TPoint padded(1, 1);
    if (mTexture) {
        padded = mTexture->GetPaddedSize();
        if (padded.x <= 0 || padded.y <= 0)
            padded = TPoint(1, 1);
        if (!animation) {
            // A picture 100 wide on a surface 128 wide ends at u = 0.78125; going on to 1 would
            // show the padding.
            uRight = float(mTexture->GetWidth()) / float(padded.x);
            vBottom = float(mTexture->GetHeight()) / float(padded.y);
        }
    }
    const float w0 = mImageSize.x, h0 = mImageSize.y;
    TTransformedVertex* vertex = gBuffers->mVertices.data();
    uint32_t drawn = 0;
    for (const float* p : active) {
        // The buffers are only sure to hold capacity particles, so a longer list is cut off here.
        if (drawn >= uint32_t(capacity))
            break;
        const float w = w0 * p[4], h = h0 * p[4];
        const float ux = p[2], uy = p[3];
        TPackedColor colour = TPackedColor::FromVec4(TVec4(p[5], p[6], p[7], p[8]));
        colour.SetAlpha(int(float(colour.GetAlpha()) * alphaFactor));
        float left = 0, top = 0, right = uRight, bottom = vBottom;
        if (animation) {
            const TRect frame = animation->GetFrameRect(ToInt(p[9]));
            left = float(frame.left) / float(padded.x);
            top = float(frame.top) / float(padded.y);
            right = float(frame.right) / float(padded.x);
            bottom = float(frame.bottom) / float(padded.y);
        }
        for (int c = 0; c < 4; c++, vertex++) {
            const float cx = kCorners[c][0] - 0.5f, cy = kCorners[c][1] - 0.5f;
            // The corner offset is turned so the picture's top faces along (ux, uy). With up (0,
            // -1), x 100, width 20 and origin 0, the left edge lands at 100 - 10 - 0.5 = 89.5 and
            // the right at 109.5. Up is not normalised, so its length scales the quad too.
            vertex->x = p[0] - uy * w * cx - ux * h * cy - 0.5f + origin.x;
            vertex->y = p[1] + ux * w * cx - uy * h * cy - 0.5f + origin.y;
            vertex->z = origin.z;
            vertex->diffuse = colour.GetValue();
            vertex->u = kCorners[c][0] == 0 ? left : right;
            vertex->v = kCorners[c][1] == 0 ? top : bottom;
        }
        drawn++;
    }
    facade->DrawIndexedVertices(kPrimitiveTriangleList,
                                TVertexArray::CreateTransformed(gBuffers->mVertices.data(), drawn * 4),
                                gBuffers->mIndices.data(), drawn * 6);
    // The blend mode is facade-wide state, so it is put back for whatever draws next.
    facade->SetBlendMode(kBlendNormal);
}
