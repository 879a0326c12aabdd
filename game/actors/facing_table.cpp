// The facing table shared by every walker with four walk pictures.
#include "game/actors/facing_table.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/animated_texture.h"

// Four pictures serve six facings: ll and ul are each used twice, plain for the left and mirrored
// for the right, while lf and ub are not mirrored. A value outside the enum falls through to the
// plain front picture.
FacingImage FacingImageOf(Facing facing) {
    switch (facing) {
    case Facing::kRightDown: return {kWalkLl, true};
    case Facing::kDown: return {kWalkLf, false};
    case Facing::kLeftDown: return {kWalkLl, false};
    case Facing::kLeftUp: return {kWalkUl, false};
    case Facing::kUp: return {kWalkUb, false};
    case Facing::kRightUp: return {kWalkUl, true};
    }
    return {kWalkLf, false};
}

int WalkFrame(int frame, const std::shared_ptr<TAnimatedTexture>& animation) {
    const int count = animation ? animation->GetFrameCount() : 0;
    if (count <= 0)
        return -1;
    // The remainder keeps the sign of the frame, so with 8 frames -1 stays -1 and needs 8 added to
    // become 7.
    const int wrapped = frame % count;
    return wrapped < 0 ? wrapped + count : wrapped;
}

void ShowWalkFacing(TAnimatedSprite& sprite, const std::shared_ptr<TAnimatedTexture> (&pictures)[4], Facing facing,
                    int frame) {
    sprite.mParams.mFlags &= ~kDrawMirrorX;
    const FacingImage image = FacingImageOf(facing);
    const std::shared_ptr<TAnimatedTexture>& picture = pictures[image.picture];
    // Turning from left-down to right-down keeps the same picture, so the image is left alone and
    // just the flip flag changes.
    if (sprite.GetAnimation() != picture)
        sprite.SetImage(picture);
    sprite.SetFrame(WalkFrame(frame, picture));
    if (image.mirrored)
        sprite.mParams.mFlags |= kDrawMirrorX;
}
