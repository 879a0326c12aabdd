// The tutorial's pointer: an arrow beside what the step asks for, on the side where it stands on
// no other thing the player might click instead and its tip on no other part of the target.
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/texture.h"
#include "game/actors/hotspot_station.h"
#include "game/core/shop_world.h"

#include <algorithm>
#include <numbers>
#include <utility>
#include <vector>

namespace {

constexpr float kArrowHalf = 28.0f;   // the arrows are 56 pixels square
constexpr float kArrowReach = 25.0f;  // from the target's edge to the arrow's middle: the tip touches it
// Another side must be freer by this much (twelve sampled points on a stack) before the pointer
// moves there, so that it does not hop about as pets walk by.
constexpr int kSideHysteresis = 24;
// The arrow's picture ends this far inside its square at the tip.
constexpr float kTipInset = 4.0f;
// Where a carried pet goes back, the anchors stand this far inside the drop area: the tip at
// rest ends two pixels short of its anchor, a player drops on the tip's last pixels or just
// short of them, and the view's fraction may shift the drop by one more.
constexpr int kDropInside = 8;
// The bob swings the arrow up to this far out from rest (the tick's swing summed over its rise).
constexpr int kBobSwing = 13;
// A player reads the pixels just past the tip as what the arrow names, and clicks where the
// thing named begins not much further on.
constexpr int kPastTip = 4;
constexpr int kTipReach = 28;
// A side whose tip rests on a part the step refuses, or on another thing that takes a click,
// costs more than one whose named part begins far past the tip, and that more than an arrow
// over other things (at most three for each of its 289 sampled points); an arrow mostly off the
// screen, under the HUD or on the bubble costs more than any of them.
constexpr int kTipOnAnother = 2000;
constexpr int kTipAstray = 1000;
constexpr int kMostlyHidden = 4000;

int Area(const TRect& a, const TRect& b) {
    const int w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

TRect ArrowRect(const TVec2& centre) {
    // Grown by the bob's swing.
    const int half = int(kArrowHalf) + 6;
    return TRect(int(centre.x) - half, int(centre.y) - half, int(centre.x) + half, int(centre.y) + half);
}

TVec2 SideCentre(ArrowSide side, const TRect& target, const TVec2& right, const TVec2& left, float bob) {
    const float middle = float(target.left + target.right) * 0.5f;
    switch (side) {
    case ArrowSide::kRight: return TVec2(right.x + kArrowReach + bob, right.y);
    case ArrowSide::kLeft: return TVec2(left.x - kArrowReach - bob, left.y);
    case ArrowSide::kAbove: return TVec2(middle, float(target.top) - kArrowReach - bob);
    default: return TVec2(middle, float(target.bottom) + kArrowReach + bob);
    }
}

// The way the arrow of a side points, on the screen.
TVec2 SideDirection(ArrowSide side) {
    switch (side) {
    case ArrowSide::kRight: return TVec2(-1.0f, 0.0f);
    case ArrowSide::kLeft: return TVec2(1.0f, 0.0f);
    case ArrowSide::kAbove: return TVec2(0.0f, 1.0f);
    default: return TVec2(0.0f, -1.0f);
    }
}

// The click area of a station that the step names, on the floor; null for any other target.
const TRect* NamedPart(FRActor* target, const TString& name) {
    const auto* station = name.IsEmpty() ? nullptr : dynamic_cast<const FRHotspotStation*>(target);
    const int index = station ? station->GetHotspots().IndexOf(name) : -1;
    return index >= 0 ? &station->GetHotspots().GetRect(index) : nullptr;
}

}  // namespace

ArrowSide ShopWorld::PointerSide(const TRect& target, const TVec2& right, const TVec2& left, FRActor* actor) {
    // What a player clicks or watches, on the screen: pets in their cages, stacks, accessories,
    // stations, bowls, the mop, the customers and the cleanbot; not the target nor what stands
    // inside it.
    // Each with the cost of a sampled point on it: a cage's point where no pet stands now costs
    // half what a point on a pet or a station does, where a click picks another thing, and a
    // stack's a half more.
    // A bowl's station is the bowl's while a step asks for it: a click there takes the bowl.
    const DrawParams plain(TVec2(0.0f, 0.0f), 1.0f);
    std::vector<std::pair<FRActor*, int>> others;
    const FRActor* holder = StationHolding(actor);
    const auto add = [&](FRActor* other, int weight = 2) {
        if (other != actor && other != holder && other->IsEnabled() && other->GetSprite())
            others.emplace_back(other, weight);
    };
    for (FRSalePet& pet : mSalePets)
        if (pet.GetCage() && pet.GetCage() != actor)
            add(&pet);
    for (FRAdoptablePet& pet : mAdoptablePets)
        if (pet.GetCage() && pet.GetCage() != actor)
            add(&pet);
    // The cages too: their pets walk, swim and fly all over them.
    for (FRPetCage& cage : mCages)
        add(&cage, 1);
    // A stack stands still: a point on it is surely hidden, where a pet may swim or walk away.
    for (int kind = 0; kind < kSupplyCount; ++kind)
        if (FRActor* supply = GetSupplyByKind(kind))
            add(supply, 3);
    for (FRBowl& bowl : mBowls)
        add(&bowl);
    for (FRActor* station : {static_cast<FRActor*>(&mMop), static_cast<FRActor*>(&mBowlDispenser),
                             static_cast<FRActor*>(&mGravelDispenser), static_cast<FRActor*>(&mWaterDispenser),
                             static_cast<FRActor*>(&mVetStation)})
        add(station);
    for (const auto& customer : mCustomers)
        add(customer.get());
    // The cleanbot is not clicked, but the player follows it at its work.
    if (HasUpgrade(kUpgradeCleanBot) && !mCleanBot.IsCarried())
        add(&mCleanBot);

    // What the tip rests on as the arrow bobs, and a few pixels past it: another named part of the
    // target, which the step refuses, or another thing a click would pick. And whether the part
    // the step names begins just past the tip, where a player clicks.
    // Any fish of a tank is taken: no part of the tank is named.
    const TString named = mTargetModifier == "anyfish" ? TString() : mTargetModifier;
    const auto tipCost = [&](ArrowSide side) {
        const TVec2 way = SideDirection(side);
        const TVec2 rest = SideCentre(side, target, right, left, 0.0f) + way * (kArrowHalf - kTipInset);
        bool reached = false;
        for (int along = -kBobSwing; along <= kTipReach; ++along) {
            const TVec2 at = rest + way * float(along);
            const TPoint point{int(at.x), int(at.y)};
            if (point.x < 0 || point.x >= 800 || point.y < 0 || point.y >= 600)
                continue;
            const TVec2 floor = FloorPoint(point);
            // The mop is picked by its whole picture, as a click picks it.
            if (actor && actor->CanInteract() && actor->HitTest(floor, plain, actor == &mMop ? 0 : 1)) {
                const TString part = actor->GetHotspotAt(floor);
                if (part == named)
                    reached = true;
                else if (!part.IsEmpty() && along <= kPastTip)
                    return kTipOnAnother;
                continue;
            }
            if (along > kPastTip)
                continue;
            for (const auto& other : others)
                if (other.first != &mCleanBot && other.first->CanInteract() && other.first->HitTest(floor, plain, 1))
                    return kTipOnAnother;
            for (FREscapedPet& pet : mEscapedPets)
                if (pet.IsActive() && &pet != actor && pet.HitTest(floor, plain, 1))
                    return kTipOnAnother;
        }
        return reached ? 0 : kTipAstray;
    };

    // The step's speech bubble hides an arrow drawn under it, and one drawn over it hides words.
    const TRect bubble = mTutorial.IsBubbleShown() ? mTutorial.GetBubble().GetPictureRect() : TRect();

    // Each side's cost: the sampled points of the arrow's square where another thing's picture
    // is drawn, by their weight, and four times a full point for those off the screen, under
    // the HUD or on the bubble.
    constexpr int kStride = 4;
    int cost[kArrowSideCount];
    for (ArrowSide side : kArrowSides) {
        const TRect arrow = ArrowRect(SideCentre(side, target, right, left, 0.0f));
        const int hud = int(GetHudBottomOver(float(arrow.left), float(arrow.right)));
        std::vector<std::pair<FRActor*, int>> near;
        for (const auto& other : others) {
            TRect r = other.first->GetSprite()->GetBounds(DrawParams(), -1);
            r = TRect(r.left + int(mViewOffset.x), r.top + int(mViewOffset.y), r.right + int(mViewOffset.x),
                      r.bottom + int(mViewOffset.y));
            if (Area(arrow, r) > 0)
                near.push_back(other);
        }
        cost[Index(side)] = tipCost(side);
        int points = 0, hidden = 0;
        for (int y = arrow.top; y < arrow.bottom; y += kStride)
            for (int x = arrow.left; x < arrow.right; x += kStride) {
                ++points;
                if (x < 0 || x >= 800 || y < hud || y >= 600 || bubble.Contains(TPoint{x, y})) {
                    cost[Index(side)] += 8;
                    ++hidden;
                    continue;
                }
                const TVec2 floor = FloorPoint(TPoint{x, y});
                for (const auto& [other, weight] : near)
                    if (other->HitTest(floor, plain, 1)) {
                        cost[Index(side)] += weight;
                        break;
                    }
            }
        if (2 * hidden > points)
            cost[Index(side)] += kMostlyHidden;
    }
    // Ties go to the side facing the screen's middle, then to the sides of the target's height.
    const float middle = float(target.left + target.right) * 0.5f;
    const bool leftHalf = middle < 400.0f;
    const ArrowSide order[kArrowSideCount] = {leftHalf ? ArrowSide::kRight : ArrowSide::kLeft,
                                              leftHalf ? ArrowSide::kLeft : ArrowSide::kRight, ArrowSide::kAbove,
                                              ArrowSide::kBelow};
    ArrowSide best = order[0];
    for (ArrowSide side : order)
        if (cost[Index(side)] < cost[Index(best)])
            best = side;
    if (mPointerSideFor == actor && mPointerSide != ArrowSide::kNotSet &&
        cost[Index(mPointerSide)] <= cost[Index(best)] + kSideHysteresis)
        return mPointerSide;
    mPointerSideFor = actor;
    mPointerSide = best;
    return best;
}

FRActor* ShopWorld::PointerTarget(TVec2& a, TVec2& b, TRect& extent) {
    FRActor* target = nullptr;
    const bool escapeeCarried = IsEscapeeCarried();
    TRect drop;  // a carried pet's way back: the tip rests inside it from every side
    if (mDropTarget && ((mDragged && mDragged == mTutorialTarget) || mMopInHand)) {
        target = mDropTarget;
        mDropTarget->ComputeAnchor(a, 2, 1);
        mDropTarget->ComputeAnchor(b, 0, 1);
    } else if (!escapeeCarried && mPointerTarget) {
        target = mPointerTarget;
        mPointerTarget->GetAnchorPoint(a, 2, mTargetModifier);
        mPointerTarget->GetAnchorPoint(b, 0, mTargetModifier);
    } else if (FRPetCage* cage = escapeeCarried ? CageOfCarriedEscapee() : nullptr) {
        // Carrying a loose pet: the arrow shows where it goes back, its tip resting inside the
        // area where a drop puts it back (a pen's starts well inside its picture).
        target = cage;
        cage->GetBounds(drop);
        drop = TRect(drop.left + kDropInside, drop.top + kDropInside, drop.right - kDropInside,
                     drop.bottom - kDropInside);
        const float middle = float(drop.top + drop.bottom) * 0.5f;
        a = TVec2(float(drop.right), middle);
        b = TVec2(float(drop.left), middle);
    } else {
        a = b = mArrowPos;
    }
    a += mViewOffset;
    b += mViewOffset;
    // The target's extent on the screen: its picture's height, and its width from anchor to
    // anchor (a station's anchors mark the part the step is about).
    extent = TRect(int(b.x), int(a.y) - 20, int(a.x), int(a.y) + 20);
    if (target == &mVetStation && mVetStation.GetPatient()) {
        // A patient on the station: only the patient, where it lies, takes the click.
        const TRect use = mVetStation.GetUseRect();
        extent = TRect(use.left + int(mViewOffset.x), use.top + int(mViewOffset.y), use.right + int(mViewOffset.x),
                       use.bottom + int(mViewOffset.y));
        const float middle = float(extent.top + extent.bottom) * 0.5f;
        a = TVec2(float(extent.right), middle);
        b = TVec2(float(extent.left), middle);
    } else if (drop.right > drop.left) {
        extent.top = drop.top + int(mViewOffset.y);
        extent.bottom = drop.bottom + int(mViewOffset.y);
    } else if (const TRect* part = NamedPart(target, mTargetModifier)) {
        // From above or below too, the arrow points at the part the step names.
        extent.top = part->top + int(mViewOffset.y);
        extent.bottom = part->bottom + int(mViewOffset.y);
    } else if (target && target->GetSprite()) {
        const TRect picture = target->GetSprite()->GetBounds(DrawParams(), -1);
        extent.top = std::min(extent.top, picture.top + int(mViewOffset.y));
        extent.bottom = std::max(extent.bottom, picture.bottom + int(mViewOffset.y));
    }
    return target;
}

void ShopWorld::PlaceTutorialPointer(bool now) {
    TVec2 a, b;
    TRect extent;
    FRActor* target = PointerTarget(a, b, extent);
    if (now || target != mPointerSideFor || mTicks % 10u == 0u)
        PointerSide(extent, a, b, target);
}

ArrowSide ShopWorld::CurrentPointerSide(const FRActor* target, const TRect& extent) const {
    // Until the world has chosen a side for this target, the side facing the screen's middle.
    const bool chosen = mPointerSideFor == target && mPointerSide != ArrowSide::kNotSet;
    return chosen ? mPointerSide : (extent.left + extent.right) / 2 < 400 ? ArrowSide::kRight : ArrowSide::kLeft;
}

TRect ShopWorld::TutorialPointerRect() {
    TVec2 a, b;
    TRect extent;
    const FRActor* target = PointerTarget(a, b, extent);
    const TVec2 at = SideCentre(CurrentPointerSide(target, extent), extent, a, b, 0.0f);
    return TRect(int(at.x - kArrowHalf), int(at.y - kArrowHalf), int(at.x + kArrowHalf), int(at.y + kArrowHalf));
}

void ShopWorld::DrawTutorialPointer() {
    TVec2 a, b;
    TRect extent;
    const FRActor* target = PointerTarget(a, b, extent);
    const ArrowSide side = CurrentPointerSide(target, extent);
    const TVec2 at = SideCentre(side, extent, a, b, mBobPhase);
    const std::shared_ptr<TTexture>& arrow =
        side == ArrowSide::kLeft ? mOverlays[FloorOverlay::kAlertRight] : mOverlays[FloorOverlay::kAlertLeft];
    // The left-pointing arrow turned to point down from above or up from below.
    const float quarterTurn = 0.5f * std::numbers::pi_v<float>;
    const float turn = side == ArrowSide::kAbove ? -quarterTurn : side == ArrowSide::kBelow ? quarterTurn : 0.0f;
    if (arrow)
        arrow->DrawAt(at.x, at.y, 1.0f, 1.0f, turn, 0);
}
