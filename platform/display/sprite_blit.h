// The blit path's short cut for quads drawn one after another that differ only in where they lie
// (sprites and particles): what the first one's texture coordinates, colours and the states made
// of it is kept, and the next ones go from their corners straight to the row kernel.
#pragma once
#include "platform/display/quad_blit.h"
#include "platform/display/span_kernels.h"
#include "platform/display/vertex.h"
#include <cstddef>
#include <cstdint>

namespace tw::platform {

struct PixelPipeline;
class Surface;

// What the blit path decided for the remembered quad, and what it is known by.
struct KeptSprite {
    bool valid = false;
    PrimitiveType type = PrimitiveType::TriangleFan;
    VertexFormat format = VertexFormat::Lit;
    uint64_t words[8] = {};  // each vertex's diffuse, specular, u and v, as stored
    const Surface* texture = nullptr;
    uint64_t textureVersion = 0;
    QuadBlitPlan plan;
    RectKernel kernel = nullptr;
    ptrdiff_t targetPitch = 0;  // in pixels
};

class SpriteBlit {
public:
    SpriteBlit();
    // Draws four lit or transformed vertices (a fan or strip) when they repeat the remembered
    // quad's colours and texture coordinates word for word, and their corners make a rectangle of
    // its size, in its corner order, on pixel edges: the same pixels the blit path draws. `screen`
    // holds the rows of the device's model-to-screen transform (which keeps w = 1) for lit
    // vertices. False, with nothing drawn, leaves the quad to the blit path.
    bool Draw(const PixelPipeline& pipe, PrimitiveType type, VertexFormat format, const void* vertices,
              const double (*screen)[4]) const {
        return mKept.valid && type == mKept.type && format == mKept.format && mDraw(mKept, pipe, vertices, screen);
    }
    // Where the blit path tells what it decided for a quad (kept from one quad to the next, so
    // that nothing is set up for quads that are no blits).
    QuadBlitPlan* Candidate() {
        mCandidate.kernel = false;
        return &mCandidate;
    }
    // Keeps what the blit path told the candidate for these vertices (a rectangle it sent to the
    // row kernel). The caller forgets it whenever the states or transforms change.
    void Remember(const PixelPipeline& pipe, PrimitiveType type, VertexFormat format, const void* vertices);
    void Forget() { mKept.valid = false; }

    using DrawFn = bool (*)(const KeptSprite& kept, const PixelPipeline& pipe, const void* vertices,
                            const double (*screen)[4]);

private:
    KeptSprite mKept;
    QuadBlitPlan mCandidate;
    DrawFn mDraw;  // for the processor
};

}  // namespace tw::platform
