// Draws a particle system's live particles as screen-space textured quads, oriented by each
// particle's up vector, sized by the texture and its scale, tinted by its colour and, for an
// animation, showing its frame: all of a system's quads in one indexed draw from buffers shared
// by every renderer.
#pragma once
#include "engine/core/string.h"
#include "engine/core/vec.h"
#include "engine/graphics/blend_mode.h"

#include <list>
#include <memory>

class TTexture;

// Floats of the record the renderer reads: position 0-1, up 2-3, scale 4, colour 5-8, frame 9.
constexpr int kParticleRendererStride = 10;

class TParticleRenderer {
public:
    virtual ~TParticleRenderer() = default;
    virtual void Draw(const TVec3& origin, float alphaFactor, const std::list<float*>& active, int capacity) = 0;
    virtual void SetTexture(const std::shared_ptr<TTexture>& texture) = 0;
    virtual void SetOption(const TString& name, const float* value) = 0;
    // The record every new particle starts from, and its length in floats.
    virtual const float* GetMemberLayout() const = 0;
    virtual int GetStride() const = 0;
};

class T2dParticleRenderer : public TParticleRenderer {
public:
    T2dParticleRenderer();
    ~T2dParticleRenderer() override;
    T2dParticleRenderer(const T2dParticleRenderer&) = delete;
    T2dParticleRenderer& operator=(const T2dParticleRenderer&) = delete;

    void Draw(const TVec3& origin, float alphaFactor, const std::list<float*>& active, int capacity) override;
    void SetTexture(const std::shared_ptr<TTexture>& texture) override;
    // "blendmode" sets the blend mode; other names are ignored.
    void SetOption(const TString& name, const float* value) override;
    const float* GetMemberLayout() const override { return mDefaults; }
    int GetStride() const override { return kParticleRendererStride; }

    TBlendMode GetBlendMode() const { return mBlendMode; }
    TVec2 GetImageSize() const { return mImageSize; }
    const std::shared_ptr<TTexture>& GetTexture() const { return mTexture; }

private:
    TBlendMode mBlendMode = kBlendNormal;
    TVec2 mImageSize{1.0f, 1.0f};
    float mDefaults[kParticleRendererStride] = {0, 0, 0, -1, 1, 1, 1, 1, 1, 0};
    std::shared_ptr<TTexture> mTexture;
};
