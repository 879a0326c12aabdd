// How a customer looks: its walk, stand, impatient and carry animations, the box it carries
// away, and the wish bubble over its head that reddens as its mood falls.
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/animated_texture.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/texture.h"
#include "game/actors/customer.h"
#include "game/actors/customer_anim_table.h"
#include "game/actors/facing_table.h"
#include "game/core/shop_world.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kWalkerSpeed[kCustomerTypes] = {2.25f, 2.0f, 2.25f, 1.5f, 1.75f, 1.5f, 2.0f, 2.25f};
constexpr float kWalkStride[kCustomerTypes] = {7, 4, 7, 4, 6, 6, 4, 7};
constexpr int kStandingFrame = 6;
// Icon scales by wished species, "any" the last, alone and in a bowl.
constexpr float kIconScale[8] = {0.5f, 0.5f, 0.75f, 0.75f, 1.0f, 1.0f, 0.8f, 1.0f};
constexpr float kIconScaleInBowl[8] = {0.4f, 0.6f, 1.0f, 1.0f, 0.7f, 0.55f, 0.8f, 1.0f};
constexpr float kBowlScale[kBowlTypeCount] = {0.95f, 0.87f, 0.9f};
// The bubble is drawn at half size and mirrored: its round part stands up and left of its tail,
// away from the customer queued behind, who stands up and right along the counter. Its tail ends at
// this share of the mirrored picture's width and height.
constexpr float kBubbleScale = 0.5f;
const TVec2 kBubbleTailEnd(0.94f, 0.98f);
// The wish's icons stand one above the other in the round part, left of the bubble's point; a lone
// pet icon (with its bowl and vet mark) takes the middle, between the two.
const TVec2 kPetIconPoint(-15.0f, -15.0f);
const TVec2 kAccessoryIconPoint(-15.0f, 15.0f);
const TVec2 kLoneIconPoint(-15.0f, 0.0f);
// The tail ends this far inside the top of the head.
constexpr int kTailDepth = 3;

TVec2 TailFromCentre(const TTexture& bubble) {
    return TVec2((kBubbleTailEnd.x - 0.5f) * float(bubble.GetWidth()), (kBubbleTailEnd.y - 0.5f) * float(bubble.GetHeight())) *
           kBubbleScale;
}

void DrawIcon(const std::shared_ptr<TTexture>& texture, const TVec2& at, float scale, const TVec4& tint) {
    if (!texture)
        return;
    // A frame animation shows its first frame here.
    if (std::shared_ptr<TAnimatedTexture> anim = TAnimatedTexture::Cast(texture); anim && anim->GetFrameCount() > 0)
        anim->SetFrame(0);
    DrawParams params(at, 1.0f, scale);
    params.mColor = tint;
    texture->Draw(params);
}
}  // namespace

void FRCustomer::BuildCarryOffsets(int frames, const TVec2& firstKey, const TVec2& secondKey, std::vector<TVec2>& out) {
    out.assign(size_t(std::max(frames, 0)), TVec2());
    if (frames < 4)
        return;  // no quarters to rise and fall over
    const int quarter = frames / 4, half = frames / 2, threeQuarters = frames * 3 / 4;
    for (int i = 0; i < frames; ++i) {
        float weight;
        if (i < quarter)
            weight = float(i) / float(quarter);
        else if (i < half)
            weight = float(half - i) / float(half - quarter);
        else if (i < threeQuarters)
            weight = float(i - half) / float(threeQuarters - half);
        else
            weight = float(frames - i) / float(frames - threeQuarters);
        out[size_t(i)] = (i < half ? firstKey : secondKey) * weight;
    }
}

void FRCustomer::SetUpLook(CustomerType type) {
    mKind = ActorKind::Customer;
    mType = type;
    SetSpeed(kWalkerSpeed[Number(mType)]);
    CustomerAnims anims;
    if (mWorld) {
        anims = mWorld->GetCustomerAnims().Get(mType);
        mIcons = &mWorld->GetCustomerAnims().GetIcons();
    } else {
        anims = CustomerAnimTable::Load(mType);
    }
    for (int facing = 0; facing < 4; ++facing)
        mWalkAnims[facing] = anims.walk[facing];
    mImpatient = anims.impatient;
    mCarryUl = anims.carryUl;
    mCarryLl = anims.carryLl;
    const bool small = mType == CustomerType::kWoman || mType == CustomerType::kGirl;
    const int cycle = mWalkAnims[kWalkLl] ? mWalkAnims[kWalkLl]->GetFrameCount() : 0;
    BuildCarryOffsets(cycle, TVec2(0.0f, -16.0f), TVec2(0.0f, small ? -10.0f : -20.0f), mCarryOffsets);

    float height = 0;
    if (mSprite) {
        ShowAnim(mWalkAnims[kWalkLl], kStandingFrame, false);
        mSprite->mParams.mTransform.Scale(mType == CustomerType::kGirl ? 0.7f : 0.85f);
        height = mWalkAnims[kWalkLl] ? float(mWalkAnims[kWalkLl]->GetHeight()) : 0.0f;
    }
    mDrawOffset = TVec2(0.0f, 0.35f * height);
    if (mIcons) {
        mBubble = mIcons->bubble;
        mVetIcon = mIcons->vetPlus;
    }
    if (mSprite)
        mHeadPoint = FindHeadPoint();
    const TVec2 boxes[6] = {{20, 0}, {0, 10}, {-20, 0}, {-20, -20}, {0, -30}, {20, -20}};
    std::copy(std::begin(boxes), std::end(boxes), mBoxPositions);
    Browse();
    mWalkStride = kWalkStride[Number(mType)];
}

void FRCustomer::ShowAnim(const std::shared_ptr<TAnimatedTexture>& anim, int frame, bool mirrored) {
    if (mSprite->GetAnimation() != anim)
        mSprite->SetImage(anim);
    const int frames = anim ? anim->GetFrameCount() : 0;
    // Without frames nothing shows; a short animation stands on its last frame.
    mSprite->SetFrame(frames > 0 ? std::clamp(frame, 0, frames - 1) : -1);
    if (mirrored)
        mSprite->mParams.mFlags |= kDrawMirrorX;
}

void FRCustomer::StepImpatient() {
    if (mType == CustomerType::kBusinessman) {
        if (mImpatientFrame == 0 && mImpatientDirection < 0) {
            mImpatientPlaying = false;
            return;
        }
        if (mImpatientFrame == 5)
            mImpatientDirection = -1;
        else if (mImpatientFrame == 3 && mImpatientDirection < 0)
            mImpatientDirection = mWorld->Rand() % 3 != 0 ? 1 : -1;
    } else {
        if ((mImpatientFrame == 0 || mImpatientFrame == 6) && mImpatientDirection < 0) {
            mImpatientPlaying = false;
            return;
        }
        if (mImpatientFrame == 3 && mImpatientDirection < 0)
            mImpatientDirection = mWorld->Rand() % 3 != 0 ? 1 : -1;
        else if (mImpatientFrame == 5)
            mImpatientDirection = -1;
        else if (mImpatientFrame == 8)
            mImpatientDirection = mWorld->Rand() % 3 != 0 ? 0 : -1;
    }
    mImpatientFrame += mImpatientDirection;
}

void FRCustomer::Animate(bool advance) {
    if (!mSprite || mPlainWalker)
        return;
    if (advance)
        ++mAnimTicks;
    mSprite->mParams.mFlags &= ~kDrawMirrorX;
    mCarryOffset = TVec2();
    if (mImpatientPlaying && mImpatient) {
        ShowAnim(mImpatient, mImpatientFrame, false);
        if (advance && mWorld && mAnimTicks % 10 == 0)
            StepImpatient();
        return;
    }
    if (mWalker.mStepVector.Length() == 0.0f || mWalker.IsStepOver()) {
        ShowAnim(mWalkAnims[kWalkLl], kStandingFrame, false);
        return;
    }
    // The side pictures have carrying ones: a served customer walks with its box in them.
    const FacingImage image = FacingImageOf(mWalker.mFacing);
    const std::shared_ptr<TAnimatedTexture>* carry =
        image.picture == kWalkLl ? &mCarryLl : image.picture == kWalkUl ? &mCarryUl : nullptr;
    const bool carrying = mServed && carry && *carry;
    const std::shared_ptr<TAnimatedTexture>* anim = carrying ? carry : &mWalkAnims[image.picture];
    const int frames = *anim ? (*anim)->GetFrameCount() : 0;
    const int frame = frames > 0 && mWalkStride > 0 ? int(mWalker.mWalked / mWalkStride) % frames : 0;
    if (carrying && frame < int(mCarryOffsets.size()))
        mCarryOffset = mCarryOffsets[size_t(frame)];
    ShowAnim(*anim, frame, image.mirrored);
}

bool FRCustomer::IsBoxBehind() const {
    const Facing facing = mWalker.mFacing;
    return facing == Facing::kLeftUp || facing == Facing::kUp || facing == Facing::kRightUp;
}

bool FRCustomer::AreBubbleContentsShown() const {
    if (mMood > 200.0f && mPatience >= 1)
        return true;
    return !mWorld || mWorld->GetTicks() % 50u >= 25u;
}

void FRCustomer::DrawBox() {
    if (!mIcons || !mIcons->box)
        return;
    const TVec2 view = mWorld ? mWorld->GetViewOffset() : TVec2();
    const TVec2 at = mWalker.CurrentPoint() + GetBoxPosition(mWalker.mFacing) + mCarryOffset + view;
    mIcons->box->DrawAt(at.x, at.y, 1.0f, 1.0f, 0.0f, 0);
}

void FRCustomer::Draw() {
    if (mPlainWalker) {
        FRTileActor::Draw();
        return;
    }
    if (!mSprite)
        return;
    if (mServed && IsBoxBehind())
        DrawBox();
    SetSpritePosition(mWalker.CurrentPoint() - mDrawOffset);
    mSprite->Draw(ViewParams(), -1);
    if (mWorld && mWorld->mFocusActor == this)
        DrawHighlighted();
    if (mServed && !IsBoxBehind())
        DrawBox();
    DrawParticles();
}

TVec2 FRCustomer::FindHeadPoint() {
    // The standing figure's middle column from the top down, to its first drawn pixel; as picked,
    // so a hat or hair counts as the head.
    const TRect b = mSprite->GetBounds(DrawParams(), -1);
    const TVec2 at = SpritePosition();
    const float x = float((b.left + b.right) / 2);
    for (int y = b.top; y < b.bottom; y += 2)
        if (mSprite->HitTest(TVec2(x, float(y)), DrawParams(), 1, -1))
            return TVec2(x, float(y + kTailDepth)) - at;
    // Nothing drawn to find (no picture, or no display to pick on): the picture's top middle.
    if (b.right <= b.left || b.bottom <= b.top)
        return TVec2(0.0f, -2.0f * mDrawOffset.y);
    return TVec2(x, float(b.top + kTailDepth)) - at;
}

TVec2 FRCustomer::BubbleScreenPoint() const {
    const TVec2 view = mWorld ? mWorld->GetViewOffset() : TVec2();
    TVec2 point = SpritePosition() + view + mHeadPoint;
    if (mBubble)
        point -= TailFromCentre(*mBubble);
    if (mWorld && mBubble) {
        // Drawn at half size: a customer at the back counter would otherwise wish under the HUD.
        const float halfWidth = float(mBubble->GetWidth()) * kBubbleScale * 0.5f;
        const float halfHeight = float(mBubble->GetHeight()) * kBubbleScale * 0.5f;
        const float below = mWorld->GetHudBottomOver(point.x - halfWidth, point.x + halfWidth);
        if (point.y - halfHeight < below)
            point.y = below + halfHeight;
    }
    return point;
}

TRect FRCustomer::GetBubbleScreenRect() const {
    if (!mBubble)
        return TRect();
    const TVec2 centre = BubbleScreenPoint();
    const float halfWidth = float(mBubble->GetWidth()) * kBubbleScale * 0.5f;
    const float halfHeight = float(mBubble->GetHeight()) * kBubbleScale * 0.5f;
    return TRect(int(std::floor(centre.x - halfWidth)), int(std::floor(centre.y - halfHeight)),
                 int(std::ceil(centre.x + halfWidth)), int(std::ceil(centre.y + halfHeight)));
}

TVec2 FRCustomer::BubbleTailEnd() const {
    return mBubble ? BubbleScreenPoint() + TailFromCentre(*mBubble) : BubbleScreenPoint();
}

bool FRCustomer::HitsBubble(const TVec2& point, int threshold) {
    if (!mWaiting || !mBubble)
        return false;
    if (!mBubbleSprite)
        mBubbleSprite = TSprite::Create(0, mBubble);
    const TVec2 view = mWorld ? mWorld->GetViewOffset() : TVec2();
    mBubbleSprite->mParams = DrawParams(BubbleScreenPoint() - view, 1.0f, kBubbleScale, kDrawMirrorX);
    return mBubbleSprite->HitTest(point, DrawParams(), threshold, 0);
}

bool FRCustomer::HitsFigure(const TVec2& point, const DrawParams& params, int threshold) {
    return mSprite && mSprite->HitTest(point, params, threshold, -1);
}

void FRCustomer::DrawBubble() {
    if (!mBubble)
        return;
    const TVec2 point = BubbleScreenPoint();
    mBubble->DrawAt(point.x, point.y, 1.0f, kBubbleScale, 0.0f, kDrawMirrorX);

    // The bubble again in red below the mood's share of its height.
    const int width = mBubble->GetWidth(), height = mBubble->GetHeight();
    const int top = std::clamp(int(float(height) * mMood / 1000.0f), 0, height);
    if (top < height) {
        DrawParams red(point, kBubbleScale, kBubbleScale, kDrawSourceRect | kDrawCentre | kDrawMirrorX);
        red.mSource = TRect(0, top, width, height);
        red.mCentre = TVec2(float(width) * 0.5f, float(height) * 0.5f - float(top));
        red.mColor = TVec4(1.0f, 0.0f, 0.0f, 1.0f);
        mBubble->Draw(red);
    }
    if (!AreBubbleContentsShown())
        return;
    if (mDenialTimer > 0) {
        if (mIcons && mIcons->denial)
            mIcons->denial->DrawAt(point.x, point.y, 1.0f, 0.35f, 0.0f, 0);
        return;
    }
    DrawWishIcons(point);
}

void FRCustomer::DrawWishIcons(const TVec2& point) {
    if (!mIcons || !mWorld)
        return;
    const PetSpecies species = IsPetSpecies(mSpecies) ? mSpecies : PetSpecies::kAny;
    std::shared_ptr<TTexture> icon;
    if (species == PetSpecies::kAny)
        icon = mIcons->questionMark;
    else if (IsPenSpecies(species) || mColour == PetColour::kAny)
        icon = mIcons->silhouettes[Number(species)];
    else if (const size_t index = SalePetIndex(species, mColour);
             IsPetColour(mColour) && index < mWorld->mSalePets.size())
        icon = mWorld->mSalePets[index].GetCarrySprite();
    const bool accessory = InsistsOnAccessory() && IsAccessoryType(mAccessory);
    const TVec2 petPoint = point + (accessory ? kPetIconPoint : kLoneIconPoint);
    float scale = kIconScale[Number(species)];
    if (mWantsBowl) {
        const int type = Number(mBowl.mType);
        DrawIcon(mIcons->bowls[type], petPoint, kBowlScale[type], TVec4(1, 1, 1, 1));
        scale = kIconScaleInBowl[Number(species)];
        if (mBowl.mWater && mBowl.mType != BowlType::kSmallCage)
            DrawIcon(mIcons->bowlWater[type], petPoint, kBowlScale[type], TVec4(1, 1, 1, 1));
    }
    DrawIcon(icon, petPoint, scale, PetTintColor(species, mColour));
    if (mWantsVetMark)
        DrawIcon(mVetIcon, petPoint, 0.75f, TVec4(1, 1, 1, 1));
    if (accessory)
        DrawIcon(mWorld->mAccessories[Index(mAccessory)].GetTexture(), point + kAccessoryIconPoint, 0.75f,
                 TVec4(1, 1, 1, 1));
}

TRect FRCustomer::GetBubbleRect() {
    const TRect screen = GetBubbleScreenRect();
    const TVec2 view = mWorld ? mWorld->GetViewOffset() : TVec2();
    const int dx = int(std::lround(view.x)), dy = int(std::lround(view.y));
    return TRect(screen.left - dx, screen.top - dy, screen.right - dx, screen.bottom - dy);
}

void FRCustomer::GetBounds(TRect& rect) {
    Animate(false);
    rect = mSprite ? mSprite->GetBounds(DrawParams(), -1) : TRect();
}

bool FRCustomer::HitTest(const TVec2& point, const DrawParams& params, int threshold) {
    // The point is a floor point (the world took the view off). Picked where it is drawn, as a
    // player aims: the empty corners of its pictures belong to whatever shows through them.
    return HitsBubble(point, threshold) || HitsFigure(point, params, threshold);
}
