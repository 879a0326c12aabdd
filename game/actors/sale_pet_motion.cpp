// A sale pet in its cage: placing it in a slot, swimming, perching, walking the way map,
// idling and jumping, and the picture each of these shows.
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/animated_texture.h"
#include "game/actors/facing_table.h"
#include "game/actors/pet_cage.h"
#include "game/actors/sale_pet.h"
#include "game/core/shop_world.h"

namespace {

bool Walks(PetSpecies species) {
    return IsPenSpecies(species) || species == PetSpecies::kHamster || species == PetSpecies::kHedgehog;
}

// How far below the middle of a kitten's and a puppy's picture its paws are at the species' own
// size: the pens' floors and shelves lie that far under the places of their way maps.
constexpr float kPawsBelowMiddle[2] = {31.0f, 36.0f};

int FrameCount(const std::shared_ptr<TAnimatedTexture>& animation) {
    return animation ? animation->GetFrameCount() : 0;
}

// frame mod count, where a missing animation (no frames) shows frame 0.
unsigned int Wrap(unsigned int frame, const std::shared_ptr<TAnimatedTexture>& animation) {
    const int count = FrameCount(animation);
    return count > 0 ? frame % unsigned(count) : 0u;
}

}  // namespace

void FRSalePet::PutInCage(FRPetCage* cage, int slot) {
    // Leaving a cage, or taking a new place, frees the node held in the old one (a copy holds
    // none, so it frees nothing).
    if (mCage)
        mWalker.Release();
    mCage = cage;
    if (cage)
        mPerchLine = cage->GetSlotLine(slot, mSpecies);
    else
        mPerchLine.Set(0, 0, 0, 0);
    TVec2 point = mPerchLine.GetMidpoint();
    if (cage) {
        mUseCell = cage->GetCell();
        CageWayMap* map = &cage->GetWayMap();
        mWalker.Init(map, 1.0f, -1);
        const int nodes = map ? map->GetCount() : 0;
        if (Walks(mSpecies) && nodes > 0) {
            mWalker.PlaceAt((slot % nodes + nodes) % nodes);
            point = WalkerPlace();
        }
    }
    if (mSprite) {
        SetPosition(point.x, point.y);
        mDepthDirty = true;
    }
    Update();
}

bool FRSalePet::HasWayMap() const {
    const CageWayMap* map = mWalker.GetMap();
    return mCage && map && map->GetCount() > 0;
}

void FRSalePet::Update() {
    if (!IsEnabled() || (mWorld && mWorld->mFocusActor == this))
        return;
    ++mUpdates;
    switch (mSpecies) {
    case PetSpecies::kFish:
        UpdateFish();
        break;
    case PetSpecies::kBird:
    case PetSpecies::kRabbit:
        UpdateBody();
        break;
    case PetSpecies::kKitten:
    case PetSpecies::kPuppy:
        UpdateIdle();
        break;
    case PetSpecies::kHamster:
    case PetSpecies::kHedgehog:
        UpdateWalker();
        break;
    case PetSpecies::kAny:
        break;
    }
}

void FRSalePet::UpdateFish() {
    mFrame = 0;
    UpdateAnimation();
    if (mUpdates % 100 == 0)
        mDrift = RandomSwimDirection();
    SetSpritePosition(SpritePosition() + TVec2(mDrift.x, mDrift.y));
    mDepthDirty = true;
    if (mDrift.x >= 0)
        mSprite->mParams.mFlags |= kDrawMirrorX;
    else
        mSprite->mParams.mFlags &= ~kDrawMirrorX;
    const TVec2 at = GetPosition();
    if (mPerchLine.IsLeftOf(at.x) || mPerchLine.IsRightOf(at.x))
        mDrift = RandomSwimDirection();
    const TVec2 clamped = mPerchLine.Clamp(at);
    SetPosition(clamped.x, clamped.y);
}

void FRSalePet::UpdateBody() {
    if (mUpdates % 5 != 0)
        return;
    mFrame = Wrap(unsigned(int(mFrame) + mFrameStep), mBody);
    if (mFrame == 0)
        mFrameStep = 0;
    if (mFrameStep == 0 && Random() % 5 == 0)
        mFrameStep = 1;
    UpdateAnimation();
}

void FRSalePet::UpdateWalker() {
    mWalker.Advance(1.0f);
    if (mWalker.IsDone() && mWorld)
        mWalker.ChooseNext(mWorld->GetRandom());
    FollowWalker();
}

void FRSalePet::FollowWalker() {
    // Without a usable way map the pet stays on its perch point.
    if (HasWayMap()) {
        const TVec2 at = WalkerPlace();
        SetPosition(at.x, at.y);
    }
    UpdateAnimation();
}

TVec2 FRSalePet::WalkerPlace() const {
    TVec2 at = mCage->GetPosition() + mWalker.GetPosition();
    // A picture shrinks about its middle: a kitten or puppy drawn smaller than its species (an
    // adopted one's own size) stands lower, its paws on the same floor spot.
    if (IsPenSpecies(mSpecies) && mSprite) {
        const float shrink = 1.0f - mSprite->mParams.mTransform.m[1][1] / PetSpriteScale(mSpecies);
        at.y += kPawsBelowMiddle[mSpecies == PetSpecies::kKitten ? 0 : 1] * shrink;
    }
    return at;
}

void FRSalePet::ResetIdleAndJump() {
    mIdle = false;
    mIdleCountdown = ResetIdleTimer();
    mFrame = 0;
    mFrameStep = 1;
    mJumpState = JumpState::kNone;
    mJumpKind = HopKind::kNone;
}

void FRSalePet::UpdateIdle() {
    if (mJumpState != JumpState::kCrouching && mJumpState != JumpState::kLanding)
        mWalker.Advance(1.0f);
    if (mIdleCountdown > 0)
        --mIdleCountdown;
    if (mWalker.IsDone() && mJumpState == JumpState::kNone) {
        if (mIdle) {
            if (mUpdates % 5 == 0) {
                if (mFrame == 0 && mFrameStep < 0) {
                    mIdle = false;
                } else {
                    if (mFrame >= 8 && mFrameStep > 0)
                        mFrameStep = -1;
                    mFrame = unsigned(int(mFrame) + mFrameStep);
                    if (mFrame == 5 && mFrameStep > 0) {
                        if (mCage && mCage->NeedsCareSoon())
                            PlayCrySound();
                        else
                            PlayPickupSound();
                    }
                }
            }
        } else if (mIdleCountdown > 0) {
            if (HasWayMap() && mWorld)
                mWalker.ChooseNext(mWorld->GetRandom());
            const HopKind hop =
                HasWayMap() ? mWalker.GetMap()->FindHop(mWalker.GetCurrent(), mWalker.GetTarget()) : HopKind::kNone;
            // Only kittens have jump pictures; any other hop is walked like a plain move.
            mJumpKind = mSpecies == PetSpecies::kKitten ? hop : HopKind::kNone;
            if (mJumpKind != HopKind::kNone)
                mJumpState = JumpState::kCrouching;
            mFrame = 0;
        } else {
            mIdleCountdown = mCage && mCage->NeedsCareSoon() ? ResetIdleTimerShort() : ResetIdleTimer();
            mIdle = true;
            mFrame = 0;
            mFrameStep = 1;
            if (mSprite)
                mSprite->mParams.mFlags &= ~kDrawMirrorX;
        }
    }
    FollowWalker();
}

void FRSalePet::ShowFrame(const std::shared_ptr<TAnimatedTexture>& animation, unsigned int frame, bool mirrored) {
    if (!mSprite)
        return;
    if (mSprite->GetAnimation() != animation)
        mSprite->SetImage(animation);
    mSprite->SetFrame(int(Wrap(frame, animation)));
    if (mirrored)
        mSprite->mParams.mFlags |= kDrawMirrorX;
    else
        mSprite->mParams.mFlags &= ~kDrawMirrorX;
}

void FRSalePet::ShowFacing(const std::shared_ptr<TAnimatedTexture>* set, Facing facing, unsigned int frame) {
    const FacingImage image = FacingImageOf(facing);
    ShowFrame(set[image.picture], frame, image.mirrored);
}

void FRSalePet::UpdateJump() {
    const bool up = mJumpKind == HopKind::kUp || mJumpKind == HopKind::kUpMirrored;
    const std::shared_ptr<TAnimatedTexture>& shown = up ? mJumpUp : mJumpDown;
    mFrame = Wrap(mFrame, mJumpUp);
    ShowFrame(shown, mFrame, mJumpKind == HopKind::kUpMirrored || mJumpKind == HopKind::kDownMirrored);
    const int count = FrameCount(shown);
    switch (mJumpState) {
    case JumpState::kCrouching:
        if (mUpdates % 5 == 0)
            mFrame = count > 0 ? (mFrame + 1) % unsigned(count) : 0u;
        // Without jump pictures the crouch has no frames to count through: take off at once.
        if (mFrame >= 5 || count == 0)
            mJumpState = JumpState::kInTheAir;
        break;
    case JumpState::kInTheAir:
        mFrame = unsigned(int(mWalker.GetProgress() * 5.0f + 5.0f));
        if (mWalker.IsDone())
            mJumpState = JumpState::kLanding;
        break;
    case JumpState::kLanding:
        if (mUpdates % 5 == 0) {
            if (mFrame == 0) {
                mJumpState = JumpState::kNone;
                mFrame = 0;
            } else {
                mFrame = count > 0 ? (mFrame + 1) % unsigned(count) : 0u;
            }
        }
        break;
    default:
        break;
    }
}

void FRSalePet::UpdateAnimation() {
    if (!mSprite)
        return;
    if (mSpecies == PetSpecies::kFish) {
        if (mSprite->GetTexture() != mFishImage)
            mSprite->SetImage(mFishImage);
        return;
    }
    if (mSpecies == PetSpecies::kBird || mSpecies == PetSpecies::kRabbit) {
        ShowFrame(mBody, mFrame, false);
        return;
    }
    mSprite->mParams.mFlags &= ~kDrawMirrorX;
    if (mSpecies == PetSpecies::kKitten && mJumpKind != HopKind::kNone && (mJumpState != JumpState::kNone || !mIdle)) {
        UpdateJump();
        return;
    }
    if (!mWalker.IsDone()) {
        const unsigned int frame = unsigned(int(mWalker.GetDistance() * 0.5f));
        ShowFacing(mWalk, mWalker.GetFacing(), frame);
        return;
    }
    if (mIdle && IsPenSpecies(mSpecies))
        ShowFacing(mIdleAnims, mWalker.GetFacing(), mFrame);
}
