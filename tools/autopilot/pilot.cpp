// The autopilot's hands: one mouse action at a time on a play window.
#include "tools/autopilot/pilot.h"

#include "engine/graphics/animated_sprite.h"
#include "game/core/shop_world.h"
#include "game/screens/play_window.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kHoldTicks = 150;
constexpr float kThird = 1000.0f / 3.0f;

}  // namespace

std::optional<TPoint> Pilot::PointOn(ShopWorld& world, FRActor& actor, const char* hotspot) {
    TRect bounds;
    actor.GetBounds(bounds);
    if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) {
        if (!actor.GetSprite())
            return std::nullopt;
        bounds = actor.GetSprite()->GetBounds(DrawParams(), -1);
    }
    // A customer behind a counter answers on its wish bubble as well.
    if (auto* customer = dynamic_cast<FRCustomer*>(&actor)) {
        const TRect bubble = customer->GetBubbleRect();
        if (bubble.right > bubble.left) {
            bounds.left = std::min(bounds.left, bubble.left);
            bounds.top = std::min(bounds.top, bubble.top);
            bounds.right = std::max(bounds.right, bubble.right);
            bounds.bottom = std::max(bounds.bottom, bubble.bottom);
        }
    }
    const TVec2 view = world.GetViewOffset();
    // From the middle outwards: the middle of a picture is the likeliest to be opaque.
    const int cx = (bounds.left + bounds.right) / 2, cy = (bounds.top + bounds.bottom) / 2;
    const int reach = std::max(bounds.right - bounds.left, bounds.bottom - bounds.top) / 2 + 1;
    for (int r = 0; r <= reach; r += 3)
        for (int dy = -r; dy <= r; dy += 3)
            for (int dx = -r; dx <= r; dx += 3) {
                if (std::max(std::abs(dx), std::abs(dy)) != r)
                    continue;
                const TPoint point(cx + dx + int(view.x), cy + dy + int(view.y));
                if (world.FindActorAt(point, DrawParams(), 1, -1) != &actor)
                    continue;
                if (hotspot && actor.GetHotspotAt(world.FloorPoint(point)) != hotspot)
                    continue;
                return point;
            }
    return std::nullopt;
}

int Pilot::Act() {
    mSpent = 0;
    ShopWorld& world = mGame.GetWorld();
    if (world.IsTutorialRunning()) {
        // Outside the pointer's steps the floor ignores clicks; a loose pet is still caught
        // and a mess mopped (a tutorial may wait for either).
        mLastAction = FollowPointer() ? "pointer" : CatchLoosePet() ? "loose" : Mop() ? "mop" : "idle";
    } else {
        mLastAction = ServeCustomer()    ? "serve"
                      : CareForCages()   ? "cage"
                      : CatchLoosePet()  ? "loose"
                      : Mop()            ? "mop"
                                         : "idle";
    }
    return mSpent;
}

bool Pilot::KeeperIdle() const {
    FRShopKeeper& keeper = mGame.GetWorld().mKeeper;
    return keeper.GetPath().empty() && keeper.IsStopped();
}

void Pilot::Click(const TPoint& point) {
    mGame.OnMouseMove(&point);
    mGame.OnMouseDown(&point);
    mGame.OnMouseUp(&point);
}

void Pilot::Drag(const TPoint& from, const TPoint& to, FRActor* dropOn, const std::function<bool()>& holdUntil) {
    mGame.OnMouseMove(&from);
    mGame.OnMouseDown(&from);
    for (int i = 0; holdUntil && i < kHoldTicks && !holdUntil(); ++i) {
        mTick();
        ++mSpent;
    }
    constexpr int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        const TPoint at(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
        mGame.OnMouseMove(&at);
        mTick();
        ++mSpent;
    }
    // The view may have scrolled under a pointer near the edge: the drop aims afresh.
    std::optional<TPoint> end = to;
    if (dropOn)
        if (std::optional<TPoint> again = dropOn->GetKind() == ActorKind::Cage
                                              ? CagePoint(*static_cast<FRPetCage*>(dropOn))
                                              : PointOn(mGame.GetWorld(), *dropOn))
            end = again;
    mGame.OnMouseMove(&*end);
    mGame.OnMouseUp(&*end);
}

std::optional<TPoint> Pilot::CagePoint(FRPetCage& cage) {
    ShopWorld& world = mGame.GetWorld();
    // The floor gives a cage the mouse only while it can be used (something it takes is held or
    // dragged); before that, a search of its box through the floor's picking cannot succeed.
    if (cage.CanInteract())
        if (std::optional<TPoint> point = PointOn(world, cage))
            return point;
    // A cage covered by its pets: any point of its picture its own hit test takes.
    if (!cage.GetSprite())
        return std::nullopt;
    const TRect bounds = cage.GetSprite()->GetBounds(DrawParams(), -1);
    const TVec2 view = world.GetViewOffset();
    for (int y = bounds.bottom - 1; y > bounds.top; y -= 3)
        for (int x = bounds.left + 1; x < bounds.right; x += 3) {
            const TPoint point(x + int(view.x), y + int(view.y));
            if (cage.HitTest(world.FloorPoint(point), DrawParams(), 1))
                return point;
        }
    return std::nullopt;
}

bool Pilot::FollowPointer() {
    ShopWorld& world = mGame.GetWorld();
    FRActor* target = world.mTutorialTarget;
    if (target && world.mDropTarget) {
        std::optional<TPoint> from = target == &world.mMop ? PointOn(world, world.mMop) : PointOn(world, *target);
        std::optional<TPoint> to = world.mDropTarget->GetKind() == ActorKind::Cage
                                       ? CagePoint(*static_cast<FRPetCage*>(world.mDropTarget))
                                       : PointOn(world, *world.mDropTarget);
        if (!to && world.mDropTarget->GetSprite()) {
            const TVec2 at = world.mDropTarget->GetPosition() + world.GetViewOffset();
            to = TPoint(int(at.x), int(at.y));
        }
        if (!from || !to)
            return false;
        Drag(*from, *to, world.mDropTarget);
        return true;
    }
    if (target && target->GetKind() == ActorKind::EscapedPet) {
        auto* loose = static_cast<FREscapedPet*>(target);
        FRPetCage* cage = loose->GetPet() ? static_cast<FRPetCage*>(loose->GetPet()->GetCage()) : nullptr;
        std::optional<TPoint> from = PointOn(world, *target);
        std::optional<TPoint> to = cage ? CagePoint(*cage) : std::nullopt;
        if (!from || !to)
            return false;
        // Held until the tutorial, which takes the press as its click, waits for the pet's
        // return: dropped sooner, the return would go unseen.
        Drag(*from, *to, cage, [&world] { return world.mWaitForInteract || !world.IsTutorialRunning(); });
        return true;
    }
    if (target == &world.mMop) {
        // Picked up and held: the tutorial then points at the mess, which is rubbed away.
        std::optional<TPoint> at = PointOn(world, world.mMop);
        if (!at)
            return false;
        mGame.OnMouseMove(&*at);
        mGame.OnMouseDown(&*at);
        for (int i = 0; i < kHoldTicks && world.IsTutorialRunning(); ++i) {
            FRActor* mess = world.mPointerShown ? world.mPointerTarget : nullptr;
            if (mess && mess->GetKind() == ActorKind::Mess && mess->GetSprite()) {
                Rub(static_cast<FRMess*>(mess), kHoldTicks);
                break;
            }
            mTick();
            ++mSpent;
        }
        mGame.OnMouseUp(&*at);
        return true;
    }
    if (target) {
        const TString& modifier = world.mTargetModifier;
        // The click counts only on the hotspot the modifier names ("" for the plain picture).
        std::optional<TPoint> at = PointOn(world, *target, modifier == "anyfish" ? nullptr : modifier.CStr());
        if (!at)
            return false;
        Click(*at);
        return true;
    }
    if (world.mWaitForClick) {
        // A click anywhere on the floor answers a bare "click" wait.
        const TPoint floor(400, 400);
        Click(floor);
        return true;
    }
    return false;
}

bool Pilot::TendCage(FRPetCage& cage) {
    ShopWorld& world = mGame.GetWorld();
    int supplyKind = -1;
    if (cage.GetFood() < kThird && cage.GetFoodKind() >= 0)
        supplyKind = cage.GetFoodKind();
    else if (cage.GetCleanliness() < kThird && cage.GetCleaningKind() >= 0)
        supplyKind = cage.GetCleaningKind();
    if (supplyKind < 0)
        return false;
    FRActor* supply = world.GetSupplyByKind(supplyKind);
    std::optional<TPoint> from = supply ? PointOn(world, *supply) : std::nullopt;
    std::optional<TPoint> to = CagePoint(cage);
    if (!from || !to)
        return false;
    Drag(*from, *to, &cage);
    return true;
}

bool Pilot::CareForCages() {
    ShopWorld& world = mGame.GetWorld();
    for (UpgradeId id : kUpgradeIds) {
        FRActor* actor = world.GetCageByKind(id);
        // A cage answers the mouse only while its supply is dragged: not asked before.
        if (actor && actor->GetKind() == ActorKind::Cage && actor->IsEnabled() &&
            TendCage(*static_cast<FRPetCage*>(actor)))
            return true;
    }
    return false;
}

bool Pilot::CatchLoosePet() {
    ShopWorld& world = mGame.GetWorld();
    for (FREscapedPet& loose : world.mEscapedPets) {
        if (!loose.IsActive() || loose.IsCarried() || !loose.GetPet())
            continue;
        auto* cage = dynamic_cast<FRPetCage*>(loose.GetPet()->GetCage());
        std::optional<TPoint> from = PointOn(world, loose);
        std::optional<TPoint> to = cage ? CagePoint(*cage) : std::nullopt;
        if (!from || !to)
            continue;
        Drag(*from, *to, cage);
        return true;
    }
    return false;
}

bool Pilot::Rub(FRMess* mess, int ticks) {
    ShopWorld& world = mGame.GetWorld();
    TRect mop;
    world.mMop.GetBounds(mop);
    // The mop scrubs with its head, the lower third of its picture, below the hand.
    const int head = (mop.bottom - mop.top) / 3;
    auto lying = [&] {
        for (const auto& each : world.mMesses)
            if (each.get() == mess)
                return true;
        return false;
    };
    for (int i = 0; i < ticks && lying(); ++i) {
        if (!mess->GetSprite())
            break;
        const TRect bounds = mess->GetSprite()->GetBounds(DrawParams(), -1);
        // The view may scroll under a pointer near the edge: each stroke aims afresh.
        const TVec2 view = world.GetViewOffset();
        const TPoint at((bounds.left + bounds.right) / 2 + (i % 2 ? 8 : -8) + int(view.x),
                        (bounds.top + bounds.bottom) / 2 - head + int(view.y));
        mGame.OnMouseMove(&at);
        mTick();
        ++mSpent;
    }
    return !lying();
}

bool Pilot::Mop() {
    ShopWorld& world = mGame.GetWorld();
    if (world.mMesses.empty() || !world.mMesses.front()->GetSprite())
        return false;
    std::optional<TPoint> from = PointOn(world, world.mMop);
    if (!from)
        return false;
    mGame.OnMouseMove(&*from);
    mGame.OnMouseDown(&*from);
    Rub(world.mMesses.front().get(), kActionTicks - 2);
    mGame.OnMouseUp(&*from);
    return true;
}
