// A frame animation: one source image cut into frames, each with its own registration point,
// optional transform, opacity and anchors, described by an ".xml" or ".anm" file and shared
// through the asset manager like any texture. Drawing draws the current frame.
#pragma once
#include "engine/core/point.h"
#include "engine/core/rect.h"
#include "engine/graphics/animation_record.h"
#include "engine/graphics/texture.h"
#include <memory>

class TAnimatedTexture : public TTexture {
public:
    static void ClassId();
    const char* GetClassName() const override;
    bool IsKindOf(TAssetClassId id) const override;
    ~TAnimatedTexture() override;

    void Draw(const DrawParams& params) override;
    int GetWidth() const override;  // of the current frame
    int GetHeight() const override;

    // Empty names keep the image and mask the file names.
    static std::shared_ptr<TAnimatedTexture> Get(const TString& name, const TString& imageName = TString(),
                                                 const TString& maskName = TString());
    // The same object when the texture is an animation, else empty.
    static std::shared_ptr<TAnimatedTexture> Cast(const std::shared_ptr<TTexture>& texture);

    int GetFrameCount() const { return mAnim ? mAnim->mFrameCount : 0; }
    int GetCurrentFrame() const { return mAnim ? mAnim->mCurrentFrame : -1; }
    // -1 hides the animation; indices below -1 or past the last frame are ignored.
    void SetFrame(int index);
    TPoint GetFrameOrigin(int index) const;  // callers pass a valid index
    TRect GetFrameRect(int index) const;     // all zero outside the frames
    const TAnimationRecord* GetRecord() const { return mAnim.get(); }

private:
    TAnimatedTexture() = default;
    bool Load(const TString& imageName, const TString& maskName);
    const TAnimFrame* CurrentFrame() const;

    std::unique_ptr<TAnimationRecord> mAnim;
    TString mRequestedName;
};
