// One-colour runs of a line list: shading a colour once, and the runs the kernels blend.
#include "platform/display/colour_runs.h"
#include "platform/display/span_kernels.h"

namespace tw::platform {

// Holds the out-of-line part of drawing one-colour runs. The constructor reads the pipeline's
// states once; Learn then turns a colour into a Shade that Draw finds again for later lines, and
// DrawSpan takes the runs that Draw does not blend itself. Both go through ParamsOf, which
// remembers the span parameters of one colour. The object keeps references to the pipeline and the
// shade table, so both must outlive it.
ColourRuns::ColourRuns(const PixelPipeline& pipe, ColourShades& shades)
    : mPipe(pipe), mClip(pipe.clip), mShades(shades) {
    mUsable = pipe.fastPaths && !pipe.usesTexture && !pipe.zTest && pipe.plan.kernel && !pipe.clip.IsEmpty();
    mDirect = pipe.targetFormat == PixelFormat::X8R8G8B8;
    mSpecular = pipe.specular;
    if (mUsable && mDirect) {
        mBase = reinterpret_cast<uint32_t*>(pipe.target->Row(0));
        mPitch = pipe.target->Pitch() / 4;
    }
}

// Callers that may meet a new colour must check mHaveParams afterwards: when it is false the
// result is not usable, and the next call asks the pipeline again even for the same colour.
const SpanParams& ColourRuns::ParamsOf(uint32_t diffuse) {
    if (!mHaveParams || mParamsColour != diffuse) {
        const Rgba colour{static_cast<int>((diffuse >> 16) & 0xFF), static_cast<int>((diffuse >> 8) & 0xFF),
                          static_cast<int>(diffuse & 0xFF), static_cast<int>(diffuse >> 24)};
        mHaveParams = mPipe.SpanParamsFor(colour, nullptr, &mParams);
        mParamsColour = diffuse;
    }
    return mParams;
}

void ColourRuns::Learn(uint32_t diffuse, Shade* shade) {
    shade->colour = diffuse;
    const SpanParams& params = ParamsOf(diffuse);
    if (!mHaveParams) {
        shade->kind = Kind::LinePath;
        return;
    }
    // An opaque white texel takes the texture's place, so the result depends on the colour and
    // states alone.
    const ShadedTexel s = ShadeTexel(0xFFFFFFFFu, params);
    shade->shaded = s;
    if (s.a < params.alphaRef) {
        shade->kind = Kind::Hidden;
    } else if (mDirect && params.blend == SpanBlend::Over && !params.premultiplied) {
        shade->kind = Kind::Over;
        shade->inverse = 255 - s.a;
        shade->source = OverSource(s);
    } else {
        shade->kind = Kind::Other;
    }
}

void ColourRuns::DrawSpan(const Shade& shade, int x, int row, int n) {
    const SpanParams& params = ParamsOf(shade.colour);
    if (mDirect && n < kShortRun && !params.premultiplied) {
        BlendShadedRun(mBase + row * mPitch + x, n, shade.shaded, params);
        return;
    }
    mPipe.BlendConstantIntoTarget(x, row, n, 1, 0xFFFFFFFFu, params);
}

}  // namespace tw::platform
