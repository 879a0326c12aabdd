// Animated sprites: the wanted frame, applied before drawing and measuring.
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/animated_texture.h"

// Lets sprites share one animated texture while each remembers its own frame. The texture holds a
// single current frame, so Draw applies the wanted one right before the base class draws.
// GetBounds leaves that frame alone and only reads the wanted frame's origin.
void TAnimatedSprite::ClassId() {}

const char* TAnimatedSprite::ClassName() const { return "TAnimatedSprite"; }

// The address of ClassId identifies the class; its empty body does not matter.
bool TAnimatedSprite::IsKindOf(TSpriteClassId id) const {
    return id == &TAnimatedSprite::ClassId || TSprite::IsKindOf(id);
}

TAnimatedSprite::~TAnimatedSprite() = default;

std::shared_ptr<TAnimatedSprite> TAnimatedSprite::Create(int layer) {
    return std::shared_ptr<TAnimatedSprite>(new TAnimatedSprite(layer));
}

void TAnimatedSprite::SetImage(const std::shared_ptr<TTexture>& texture) {
    TSprite::SetImage(texture);
    mAnim.animation = TAnimatedTexture::Cast(texture);
}

void TAnimatedSprite::SetFrame(int index) {
    if (index < -1)
        return;
    // Remembered even when the current animation is too short: frame 7 of 5 is stored but not
    // applied, and can take effect after a longer animation is set.
    mAnim.wantedFrame = index;
    if (mAnim.animation && index < mAnim.animation->GetFrameCount())
        mAnim.animation->SetFrame(index);
}

void TAnimatedSprite::Draw(const DrawParams& parent, int depth) {
    // Out of range, the animation keeps the frame its last user set.
    if (mAnim.animation)
        mAnim.animation->SetFrame(mAnim.wantedFrame);
    TSprite::Draw(parent, depth);
}

TRect TAnimatedSprite::GetBounds(const DrawParams& parent, int depth) {
    // A centre that is already set takes precedence over the frame's origin.
    if ((mParams.mFlags & kDrawCentre) || !mAnim.animation)
        return TSprite::GetBounds(parent, depth);
    const TAnimatedTexture& anim = *mAnim.animation;
    TPoint origin;
    if (mAnim.wantedFrame >= 0 && mAnim.wantedFrame < anim.GetFrameCount())
        origin = anim.GetFrameOrigin(mAnim.wantedFrame);
    mParams.mFlags |= kDrawCentre;
    mParams.mCentre = TVec2(float(origin.x), float(origin.y));
    // Mirroring measures the origin from the opposite edge: width 64 and origin 10 give 54.
    if (mParams.mFlags & kDrawMirrorX)
        mParams.mCentre.x = float(anim.GetWidth() - origin.x);
    if (mParams.mFlags & kDrawMirrorY)
        mParams.mCentre.y = float(anim.GetHeight() - origin.y);
    const TRect bounds = TSprite::GetBounds(parent, depth);
    // Left set, the flag would make the next call take this centre for one set from outside and
    // miss a change of frame.
    mParams.mFlags &= ~kDrawCentre;
    return bounds;
}
