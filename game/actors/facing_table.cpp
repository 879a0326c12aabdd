// The facing table shared by every walker with four walk pictures.
#include "game/actors/facing_table.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/animated_texture.h"

FacingImage FacingImageOf(int facing) {
    static const FacingImage kTable[6] = {{kWalkLl, true},  {kWalkLf, false}, {kWalkLl, false},
                                          {kWalkUl, false}, {kWalkUb, false}, {kWalkUl, true}};
    return facing >= 0 && facing < 6 ? kTable[facing] : FacingImage{kWalkLf, false};
}

int WalkFrame(int frame, const std::shared_ptr<TAnimatedTexture>& animation) {
    const int count = animation ? animation->GetFrameCount() : 0;
    if (count <= 0)
        return -1;
    const int wrapped = frame % count;
    return wrapped < 0 ? wrapped + count : wrapped;
}

void ShowWalkFacing(TAnimatedSprite& sprite, const std::shared_ptr<TAnimatedTexture> (&pictures)[4], int facing,
                    int frame) {
    sprite.mParams.mFlags &= ~kDrawMirrorX;
    const FacingImage image = FacingImageOf(facing);
    const std::shared_ptr<TAnimatedTexture>& picture = pictures[image.picture];
    if (sprite.GetAnimation() != picture)
        sprite.SetImage(picture);
    sprite.SetFrame(WalkFrame(frame, picture));
    if (image.mirrored)
        sprite.mParams.mFlags |= kDrawMirrorX;
}
