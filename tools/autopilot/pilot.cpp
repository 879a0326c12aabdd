#include "tools/autopilot/pilot.h"

#include "engine/graphics/animated_sprite.h"
#include "game/core/shop_world.h"
#include "game/screens/play_window.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kActionTicks = 20;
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
        FollowPointer();  // outside the pointer's steps the floor ignores the mouse
    } else if (!ServeCustomer() && !CareForCages() && !CatchLoosePet()) {
        Mop();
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

void Pilot::Drag(const TPoint& from, const TPoint& to) {
    mGame.OnMouseMove(&from);
    mGame.OnMouseDown(&from);
    constexpr int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        const TPoint at(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
        mGame.OnMouseMove(&at);
        mTick();
        ++mSpent;
    }
    mGame.OnMouseUp(&to);
}

std::optional<TPoint> Pilot::CagePoint(FRPetCage& cage) {
    ShopWorld& world = mGame.GetWorld();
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
        std::optional<TPoint> to = world.mDropTarget->GetKind() == "a cage"
                                       ? CagePoint(*static_cast<FRPetCage*>(world.mDropTarget))
                                       : PointOn(world, *world.mDropTarget);
        if (!to && world.mDropTarget->GetSprite()) {
            const TVec2 at = world.mDropTarget->GetPosition() + world.GetViewOffset();
            to = TPoint(int(at.x), int(at.y));
        }
        if (!from || !to)
            return false;
        Drag(*from, *to);
        return true;
    }
    if (target && target->GetKind() == "an escaped pet") {
        auto* loose = static_cast<FREscapedPet*>(target);
        FRPetCage* cage = loose->GetPet() ? static_cast<FRPetCage*>(loose->GetPet()->GetCage()) : nullptr;
        std::optional<TPoint> from = PointOn(world, *target);
        std::optional<TPoint> to = cage ? CagePoint(*cage) : std::nullopt;
        if (!from || !to)
            return false;
        Drag(*from, *to);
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
    Drag(*from, *to);
    return true;
}

bool Pilot::CareForCages() {
    ShopWorld& world = mGame.GetWorld();
    for (int id = 0; id < 40; ++id) {
        FRActor* actor = world.GetCageByKind(id);
        // A cage answers the mouse only while its supply is dragged: not asked before.
        if (actor && actor->GetKind() == "a cage" && actor->IsEnabled() && TendCage(*static_cast<FRPetCage*>(actor)))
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
        Drag(*from, *to);
        return true;
    }
    return false;
}

bool Pilot::Mop() {
    ShopWorld& world = mGame.GetWorld();
    if (world.mMesses.empty())
        return false;
    FRMess& mess = *world.mMesses.front();
    std::optional<TPoint> from = PointOn(world, world.mMop);
    if (!from)
        return false;
    const TVec2 centre = mess.GetPosition() + world.GetViewOffset();
    mGame.OnMouseMove(&*from);
    mGame.OnMouseDown(&*from);
    // Scrubbing is done by moving the mop over the mess.
    for (int i = 0; i < kActionTicks - 2; ++i) {
        const TPoint at(int(centre.x) + (i % 2 ? 6 : -6), int(centre.y) + (i % 4 < 2 ? 3 : -3));
        mGame.OnMouseMove(&at);
        mTick();
        ++mSpent;
    }
    const TPoint end(int(centre.x), int(centre.y));
    mGame.OnMouseUp(&end);
    return true;
}
