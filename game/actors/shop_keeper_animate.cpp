// The keeper's look: the animation chosen each tick (cheering jump, standing moods, walking and
// carrying by facing) and the figure drawn with what its hands hold.
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/animated_texture.h"
#include "engine/graphics/texture.h"
#include "game/actors/bowl.h"
#include "game/actors/facing_table.h"
#include "game/actors/sale_pet.h"
#include "game/actors/shop_keeper.h"
#include "game/core/shop_world.h"

#include <cmath>

namespace {

constexpr int kBlink = 0, kAkimbo = 2, kArmJump = 6, kIdle = 11, kPhew = 14, kFacings = 18;

// How much smaller a carried pet of each species is drawn.
constexpr float kCarryScale[kPetSpeciesCount] = {1.0f, 0.75f, 1.0f, 1.0f, 1.0f, 1.0f, 0.75f};

}  // namespace

KeeperPose FRShopKeeper::PoseOf(Facing facing, int handCount) const {
    const FacingImage image = FacingImageOf(facing);
    // The offsets are stored for the unmirrored pictures, one hand's and two hands' by picture; a
    // mirrored facing takes them with x negated, first and second swapped.
    const WalkPicture p = image.picture;
    const TVec2 one = mCarry1Offsets[p], first = mCarry2Offsets[2 * p], second = mCarry2Offsets[2 * p + 1];
    if (!image.mirrored)
        return {p, false, handCount == 1 ? one : first, second};
    auto flip = [](const TVec2& v) { return TVec2(-v.x, v.y); };
    return {p, true, handCount == 1 ? flip(one) : flip(second), flip(first)};
}

void FRShopKeeper::ShowFrame(const std::shared_ptr<TTexture>& texture, int frame) {
    if (!mSprite)
        return;
    if (mSprite->GetTexture() != texture)
        mSprite->SetImage(texture);
    mSprite->SetFrame(frame);
}

void FRShopKeeper::Update() {
    if (mVoiceTimer > 0)
        mVoiceTimer -= 0.05f;
    if (mSprite)
        mSprite->mParams.mFlags &= ~kDrawMirrorX;
    mHandCount = (mFirstHand ? 1 : 0) + (mSecondHand ? 1 : 0);

    if (mAction == kKeeperCheer) {
        UpdateCheerJump();
        return;
    }
    // A walk given during a gesture ends the gesture: a busy keeper counted as standing would
    // turn back to face the viewer every tick against the walk's own turn, or cut its step
    // short, and never get anywhere.
    const bool walking = !mPath.empty() || mWalker.mNext != mWalker.mPosition;
    const bool standing = !walking && (mBusy || mWalker.IsStepOver());
    if (standing && mHandCount == 0) {
        StepStandingAnimation();
        return;
    }

    // Carrying ends a gesture: a relief begun with empty hands would otherwise leave the keeper
    // busy, facing the viewer on every later walk.
    const bool wasBusy = mBusy;
    mBusy = false;
    mAction = kKeeperAkimbo;
    mAnimIndex = 0;
    mIdleTicks = 0;
    mJumpOffset = TVec2();
    const int frame = int(mWalker.mWalked / (mHandCount > 0 ? 6.5f : 9.0f));
    const KeeperPose pose = PoseOf(wasBusy || standing ? Facing::kRightDown : mWalker.mFacing, mHandCount);
    std::shared_ptr<TTexture> image = mAnimations[mOutfit][kFacings + pose.sprite];
    if (mHandCount == 1)
        image = mCarry1[pose.sprite];
    else if (mHandCount == 2)
        image = mCarry2[pose.sprite];
    const std::shared_ptr<TAnimatedTexture> animation = TAnimatedTexture::Cast(image);
    const int count = animation ? animation->GetFrameCount() : 0;
    // A missing animation has no frames: frame 0, which shows nothing.
    ShowFrame(image, count > 0 ? frame % count : 0);
    mFirstHandPosition = pose.first;
    mSecondHandPosition = pose.second;
    if (pose.mirrored && mSprite)
        mSprite->mParams.mFlags |= kDrawMirrorX;
}

void FRShopKeeper::UpdateCheerJump() {
    ShowFrame(mAnimations[mOutfit][kArmJump + std::min(mAnimIndex, 4u)], 0);
    if (mAnimIndex >= 2 && mJumpTimer >= 0 && !IsSparkling()) {
        mJumpTimer -= 1.0f;
        const float t = mJumpTimer - 10.0f;
        mJumpOffset.y = 0.75f * t * t + mJumpBase;
    }
    if (!mWorld || mWorld->GetTicks() % 5 != 0)
        return;
    if (mAnimIndex == 0 && mAnimStep == -1) {
        mAction = kKeeperAkimbo;
        mAnimIndex = 0;
        mBusy = false;
    } else if (mAnimIndex < 2) {
        mAnimIndex = unsigned(int(mAnimIndex) + mAnimStep);
    } else if (mJumpTimer > 0) {
        const int n = int(mJumpTimer / kJumpTime * 5.0f);
        mAnimIndex = n == 2 ? 4 : (n == 1 || n == 3) ? 3 : 2;
    } else {
        mAnimIndex = 1;
        mAnimStep = -1;
        mJumpTimer = 0;
        mJumpOffset = TVec2();
    }
}

void FRShopKeeper::StepStandingAnimation() {
    ++mIdleTicks;
    if (mIdleTicks > 1000 && mIdleTicks > mLastHumTick + 150) {
        mLastHumTick = mIdleTicks;
        PlayLine(&ShopWorld::PlayKeeperHumming, 3.0f);
    }
    if (mWalker.mFacing != Facing::kRightDown && mCheerCounter < 1) {
        if (TurnStepsClockwise(mWalker.mFacing, Facing::kRightDown) <
            TurnStepsCounterClockwise(mWalker.mFacing, Facing::kRightDown))
            mWalker.TurnClockwise(1.0f);
        else
            mWalker.TurnCounterClockwise(1.0f);
        return;
    }
    const std::shared_ptr<TTexture>* set = mAnimations[mOutfit];
    switch (mAction) {
    case kKeeperIdle: ShowFrame(set[kIdle + std::min(mAnimIndex, 2u)], 0); break;
    case kKeeperBlink: ShowFrame(set[kBlink + (mAnimIndex == 0 ? 0 : 1)], 0); break;
    case kKeeperPhew: ShowFrame(set[kPhew + std::min(mAnimIndex, 3u)], 0); break;
    default: ShowFrame(set[kAkimbo + std::min(mAnimIndex, 3u)], 0); break;
    }
    const unsigned int ticks = mWorld ? mWorld->GetTicks() : 0u;
    if (ticks % (mAction == kKeeperPhew ? 5u : 10u) != 0)
        return;
    if (mCheerRequested) {
        mCheerRequested = false;
        StartCheerAction();
        return;
    }
    if (mReliefRequested) {
        mReliefRequested = false;
        StartRelief();
        return;
    }
    auto draw = [this]() { return mWorld ? mWorld->Rand() : 0; };
    switch (mAction) {
    case kKeeperAkimbo:
        if (mAnimIndex == 0) {
            mAnimIndex = 1;
            mAnimStep = 1;
        } else if (mAnimIndex == 1) {
            mAnimIndex = unsigned(1 + mAnimStep);
        } else if (mAnimIndex == 2) {
            const int r = draw() % 6;
            if (r == 0 && mIdleTicks > 2000) {
                mAnimIndex = 3;
            } else if (r <= 1 && mIdleTicks > 1000) {
                mAction = kKeeperIdle;
                mAnimIndex = 1;
            }
        } else if (draw() % 5 == 0) {
            mAnimIndex = 2;
        }
        break;
    case kKeeperBlink:
        if (mAnimIndex != 0) {
            mAnimIndex = 0;
        } else if (draw() % 3 != 0) {
            mAnimIndex = 1;
        } else {
            mAction = kKeeperAkimbo;
            mAnimIndex = 2;
        }
        break;
    case kKeeperIdle:
        if (mAnimIndex == 0) {
            if (draw() % 3 != 0) {
                mAnimIndex = 1;
                mAnimStep = 1;
            } else {
                mAction = kKeeperAkimbo;
                mAnimIndex = 2;
            }
        } else if (mAnimIndex == 2) {
            mAnimIndex = 1;
            mAnimStep = -1;
        } else {
            mAnimIndex = unsigned(int(mAnimIndex) + mAnimStep);
        }
        break;
    case kKeeperPhew:
        if (mAnimIndex < 2) {
            ++mAnimIndex;
        } else if (mAnimIndex == 2) {
            if (draw() % 3 == 0)
                mAnimIndex = 3;
        } else if (draw() % 2 == 0) {
            mAction = kKeeperAkimbo;
            mAnimIndex = 0;
            mBusy = false;
        }
        break;
    default: break;
    }
}

TVec2 FRShopKeeper::GetFigurePoint() const { return mWalker.CurrentPoint() + mJumpOffset - mDrawOffset; }

void FRShopKeeper::Draw() {
    const TVec2 figure = GetFigurePoint();
    SetSpritePosition(figure);
    mDepthDirty = true;
    // The shadow under the feet is the world's to draw, with every figure's.
    if (mSprite)
        mSprite->Draw(ViewParams(), -1);
    DrawParticles();
    if (IsCelebrating())
        return;
    DrawHeld(mFirstHand, mFirstVetMark, mFirstHandPosition);
    DrawHeld(mSecondHand, mSecondVetMark, mSecondHandPosition);
}

void FRShopKeeper::DrawHeld(FRActor* item, bool vetMark, const TVec2& handPosition) {
    if (!item)
        return;
    // Carried items are drawn at the hands of the figure as drawn: the point the sprite stands
    // on, where the carrying pictures hold their hands.
    const TVec2 point = GetFigurePoint() + (mWorld ? mWorld->GetViewOffset() : TVec2()) + handPosition;
    DrawParams params(point, 1.0f, 1.0f, 0);
    const ActorKind kind = item->GetKind();
    const bool pet = IsPetKind(kind);
    if (kind == ActorKind::SalePet) {
        auto& salePet = static_cast<FRSalePet&>(*item);
        float scale = 1.0f;
        if (salePet.GetSpecies() == PetSpecies::kFish) {
            if (mWorld)
                if (const std::shared_ptr<TTexture>& bag = mWorld->GetBagTexture())
                    bag->DrawAt(point.x, point.y - 10.0f, 1.0f, 1.0f, 0.0f, 0);
            scale = 0.3f;
        }
        const PetSpecies species = salePet.GetSpecies();
        scale *= IsPetSpecies(species) ? kCarryScale[Number(species)] : 1.0f;
        params = DrawParams(point, 1.0f, scale, 0);
    } else if (kind == ActorKind::AdoptablePet && item->GetSprite()) {
        params.mColor = item->GetSprite()->mParams.mColor;
        params.mBlendMode = item->GetSprite()->mParams.mBlendMode;
    }
    if (kind == ActorKind::Bowl) {
        static_cast<FRBowl&>(*item).DrawAt(params);
    } else if (pet) {
        if (std::shared_ptr<TTexture> image = static_cast<FRSalePet&>(*item).GetCarrySprite())
            image->Draw(params);
    } else if (const std::shared_ptr<TTexture>& image = item->GetTexture()) {
        image->Draw(params);
    }
    if (pet && vetMark)
        static_cast<FRSalePet&>(*item).DrawVetMark(point);
}
