// The blit path's short cut for quads drawn one after another that differ only in where they lie
// (sprites and particles): what the first one's texture coordinates, colours and the states made
// of it is kept, and the next ones go from their corners straight to the row kernel.
#pragma once
#include "platform/display/quad_blit.h"
#include "platform/display/span_kernels.h"
#include "platform/display/vertex.h"
#include <cstdint>

namespace tw::platform {

struct PixelPipeline;
class Surface;

class SpriteBlit {
public:
    // Draws four lit or transformed vertices (a fan or strip) when they repeat the remembered
    // quad's colours and texture coordinates word for word, and their corners make a rectangle of
    // its size, in its corner order, on pixel edges: the same pixels the blit path draws. `screen`
    // holds the rows of the device's model-to-screen transform (which keeps w = 1) for lit
    // vertices. False, with nothing drawn, leaves the quad to the blit path.
    bool Draw(const PixelPipeline& pipe, PrimitiveType type, VertexFormat format, const void* vertices,
              const double (*screen)[4]);
    // Keeps what the blit path decided for these vertices (a rectangle it sent to the row kernel).
    // The caller forgets it whenever the states or transforms change.
    void Remember(const PixelPipeline& pipe, PrimitiveType type, VertexFormat format, const void* vertices,
                  const QuadBlitPlan& plan);
    void Forget() { mValid = false; }

private:
    bool mValid = false;
    PrimitiveType mType = PrimitiveType::TriangleFan;
    VertexFormat mFormat = VertexFormat::Lit;
    uint64_t mWords[8] = {};  // each vertex's diffuse, specular, u and v, as stored
    const Surface* mTexture = nullptr;
    uint64_t mTextureVersion = 0;
    QuadBlitPlan mPlan;
    RectKernel mKernel = nullptr;
};

}  // namespace tw::platform
