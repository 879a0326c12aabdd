// The store pet's day: resting, roaming after waiting customers and the rival, messes, going home.
#include "game/actors/store_pet.h"
#include "engine/core/log.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/animated_texture.h"
#include "engine/sound/sound.h"
#include "game/actors/customer.h"
#include "game/actors/facing_table.h"
#include "game/actors/floor_grid.h"
#include "game/core/shop_world.h"
#include "game/core/sound_groups.h"

#include <cmath>

namespace {
// A row of kKinds is picked with Number(kind), so the rows must stay in the order of StorePetKind.
// LoadAnimations joins prefix, underscore and facing suffix into a texture name.
struct KindLook {
    const char* prefix;
    const char* pickup;
    const char* drop;
};
// By kind; none chosen yet looks and sounds like the kitten.
const KindLook kKinds[4] = {
    {"shop_cat/sc", "audio/sfx/kitten_meow.ogg", "audio/sfx/kitten_replace.ogg"},
    {"puppies/pup_s", "audio/sfx/puppy_pickup.ogg", "audio/sfx/puppy_replace.ogg"},
    {"hedgehogs/hhp", "audio/sfx/hedgehog_pickup.ogg", "audio/sfx/hedgehog_replace.ogg"},
    {"shop_cat/sc", "audio/sfx/kitten_meow.ogg", "audio/sfx/kitten_replace.ogg"},
};
constexpr float kMoodToCheer = 800.0f;

}  // namespace

// mPetKind is still kNone here, so the first picture and sounds come from the last table row. With
// a world the doghouse cell replaces the start cell passed in, and as the pet is not resting yet,
// a Think that finds it stopped there sends it to rest through GoHome.
FRStorePet::FRStorePet(FloorGrid* grid, ShopWorld* world, float speed, int startX, int startY, bool secondStart)
    : FRTileActor(grid, kLayerStorePet, speed, world, startX, startY, secondStart) {
    mKind = ActorKind::StorePet;
    LoadAnimations();
    if (mSprite) {
        const std::shared_ptr<TAnimatedTexture>& front = mAnims[Number(mPetKind)][kWalkLf];
        mSprite->SetImage(front);
        mSprite->SetFrame(front && front->GetFrameCount() > 0 ? 0 : -1);
        mSprite->mParams.mTransform.Scale(0.8f);
        SetOffset(TVec2(0.0f, front ? 0.3f * float(front->GetHeight()) : 0.0f));
    }
    LoadSounds();
    mResting = false;
    ResetMessCountdown();
    mRestTimer = kRestTicks;
    mFollowed = nullptr;
    if (mWorld) {
        const CellPos home = mWorld->GetDoghouseCell();
        PlaceOnCell(home.x, home.y);
    }
}

// Loads the pictures of all four kinds at once, so SetKind has just the sounds to reload.
void FRStorePet::LoadAnimations() {
    for (int kind = 0; kind < 4; ++kind)
        for (int facing = 0; facing < 4; ++facing)
            mAnims[kind][facing] =
                TAnimatedTexture::Get(TString::Format("%s_%s", kKinds[kind].prefix, kFacingSuffixes[facing]));
}

void FRStorePet::LoadSounds() {
    mPickupSound = TSound::Get(TString(kKinds[Number(mPetKind)].pickup), true, kEffectsGroup);
    mDropSound = TSound::Get(TString(kKinds[Number(mPetKind)].drop), true, kEffectsGroup);
}

// mPetKind indexes kKinds and mAnims without further checks, so a number outside 0 to 3 becomes
// kNone before it is stored. LoadSounds reads mPetKind and has to come after.
void FRStorePet::SetKind(StorePetKind kind) {
    if (!StorePetKindFromNumber(Number(kind))) {
        LogPrintf("FRStorePet::SetKind: no store pet of kind %d", Number(kind));
        kind = StorePetKind::kNone;
    }
    mPetKind = kind;
    LoadSounds();
}

void FRStorePet::PlayDropSound() {
    if (mDropSound)
        mDropSound->Play(false);
}

// mFollowed is not owned and Think reads through it, so a customer has to be forgotten here before
// it is destroyed. The path stays as it is.
void FRStorePet::ForgetCustomer(const FRActor* customer) {
    if (customer && mFollowed == customer)
        mFollowed = nullptr;
}

// For a non-negative random number the result lies between 250 and 499: 1260 % 250 is 10, which
// gives 260 ticks.
void FRStorePet::ResetMessCountdown() { mMessCountdown = mWorld ? mWorld->Rand() % 250 + 250 : 250; }

// The rest timer is left alone: LeaveHome refilled it on the way out and it stands still while the
// pet is about, so a pet that walks back has all 1500 ticks of rest ahead.
void FRStorePet::GoHome() {
    if (mWorld) {
        const CellPos home = mWorld->GetDoghouseCell();
        PlaceOnCell(home.x, home.y);
    }
    ReleaseCell();  // a resting pet keeps no cell
    mResting = true;
}

void FRStorePet::ResetForDay() {
    mFollowed = nullptr;
    GoHome();
    mRestTimer = kRestTicks;
    ResetMessCountdown();
}

// Does not look at mRestTimer; a caller that wants the rest finished asks IsBusy. The pet is
// placed again first because GoHome released its cell.
void FRStorePet::LeaveHome() {
    if (!mWorld || !mWalker.mGrid)
        return;
    const CellPos home = mWorld->GetDoghouseCell();
    PlaceOnCell(home.x, home.y);
    const int spot = mWalker.mGrid->NearestFreeCounter(mWalker.CurrentPoint());
    const CellPos counter = mWalker.mGrid->GetCounterSpot(spot);
    WalkTo(counter.x, counter.y, false);
    mResting = false;
    mRestTimer = kRestTicks;
}

// Choices are made when the pet stands still, in this order: home, mess, rival, customer, walk
// home. A target is a cell read at that moment, so a rival that moves on is met by choosing again
// after the walk.
void FRStorePet::Think() {
    if (!mWorld || !mWalker.mGrid)
        return;
    ShopWorld& w = *mWorld;
    if (mResting) {
        if (mRestTimer > 0)
            --mRestTimer;
        return;
    }
    // The countdown can fall below zero during a walk, since a mess is made once the pet has
    // stopped; hence the later test for zero or less.
    if (w.GetMessCount() < 1)
        --mMessCountdown;
    if (mFollowed && (mFollowed->GetState() != CustomerState::kWaiting || mFollowed->IsInBackRow())) {
        mFollowed = nullptr;
        ClearPath();
    }
    if (!IsStopped())
        return;
    const CellPos here = mWalker.mPosition;
    const CellPos home = w.GetDoghouseCell();
    if (here == home) {
        GoHome();
        return;
    }
    if (mMessCountdown <= 0) {
        ResetMessCountdown();
        w.AddMess(here.x, here.y);
    }
    if (w.IsAntagonistPresent()) {
        auto* rival = static_cast<FRTileActor*>(w.FindObjectByName(TString("antagonist")));
        if (rival && w.mAntagonist.GetState() != VisitorState::kLeaving && !rival->IsInBackRow()) {
            const CellPos at = rival->GetPositionCell();
            WalkTo(at.x, at.y, false);
            return;
        }
    }

    bool hasTarget = false;
    CellPos target;
    // Only a customer has a mood to cheer; the rival or the celebrity may stand here too.
    if (FloorGrid::IsOnFloor(here.x, here.y)) {
        FRActor* occupant = mWalker.mGrid->CellAt(here.x, here.y).mOccupant;
        if (occupant && occupant->GetKind() == ActorKind::Customer) {
            auto* customer = static_cast<FRCustomer*>(occupant);
            if (customer->GetMood() < kMoodToCheer) {
                target = customer->GetPositionCell();
                hasTarget = true;
            }
        }
    }
    mFollowed = w.FindWaitingCustomer();
    if (mFollowed) {
        target = mFollowed->GetPositionCell();
        hasTarget = true;
    }
    if (hasTarget) {
        if (target == here)
            Step(10.0f);
        else
            WalkTo(target.x, target.y, false);
        return;
    }
    if (here == home)
        GoHome();
    else
        WalkTo(home.x, home.y, false);
}

void FRStorePet::Animate() {
    if (!mSprite)
        return;
    // A frame lasts 3 units of walked distance and ten frames make a cycle: 47 walked gives 15, so
    // frame 5.
    const int frame = int(std::floor(mWalker.mWalked / 3.0f)) % 10;
    ShowWalkFacing(*mSprite, mAnims[Number(mPetKind)], mWalker.mFacing, frame);
}

void FRStorePet::Draw() {
    if (!mWorld || !mSprite || mKind != ActorKind::StorePet || mResting || !mWorld->IsAfterWeekNine())
        return;
    if (mBlinkCounter > 0) {
        DrawBlinking();
        return;
    }
    DrawWhereWalked();
}

// Both tenths are worked out before an edge moves: a box 50 wide and 80 high loses 5 at the left
// and right and 8 at the top and bottom. A side under 10 loses nothing.
void FRStorePet::GetBounds(TRect& rect) {
    FRActor::GetBounds(rect);
    const int dx = (rect.right - rect.left) / 10, dy = (rect.bottom - rect.top) / 10;
    rect.left += dx;
    rect.right -= dx;
    rect.top += dy;
    rect.bottom -= dy;
}
