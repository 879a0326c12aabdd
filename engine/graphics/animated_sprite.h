// A sprite that shows a frame animation and remembers which frame it wants: the shared
// animation is set to that frame right before each draw.
#pragma once
#include "engine/graphics/sprite.h"

class TAnimatedTexture;

class TAnimatedSprite : public TSprite {
public:
    static void ClassId();
    const char* ClassName() const override;
    bool IsKindOf(TSpriteClassId id) const override;
    ~TAnimatedSprite() override;
    void Draw(const DrawParams& parent, int depth) override;
    TRect GetBounds(const DrawParams& parent, int depth) override;
    void SetImage(const std::shared_ptr<TTexture>& texture) override;

    static std::shared_ptr<TAnimatedSprite> Create(int layer);

    // Below -1 ignored; stored otherwise, and applied at once when the animation has the frame.
    void SetFrame(int index);
    int GetFrame() const { return mAnim.wantedFrame; }
    const std::shared_ptr<TAnimatedTexture>& GetAnimation() const { return mAnim.animation; }

private:
    explicit TAnimatedSprite(int layer) : TSprite(layer) {}

    struct Animation {
        int wantedFrame = 0;
        std::shared_ptr<TAnimatedTexture> animation;
    };
    Animation mAnim;
};
