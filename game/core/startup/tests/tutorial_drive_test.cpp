// Each committed tutorial played to its end in the real game with the committed data, the way a
// player does it: clicks where the pointer's arrow points (else at the part the target asks for),
// drags onto the drop target, a loose pet carried back to its cage, the mop rubbed over the mess.
// What the arrow's tip rests on, as drawn, is picked in every view of every step, on the shop
// floor and on the shop screen between weeks.
#include "engine/core/event.h"
#include "engine/core/global_settings.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "engine/ui/modal_window.h"
#include "engine/ui/window_manager.h"
#include "game/core/game_settings.h"
#include "game/core/shop_world.h"
#include "game/core/startup/tests/headless_game_test.h"
#include "game/screens/play_window.h"
#include "game/screens/shopping/shopping_screen.h"
#include "platform/display/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kStartBudget = 4000;  // ticks for the tutorial to start once the week begins
constexpr int kTickBudget = 12000;  // ticks from its start to its end
constexpr int kTicksPerAction = 4;  // the player acts once every few ticks, as a person would
constexpr int kPointerGap = 8;      // pixels from the arrow at rest to what it points at
constexpr float kBobFar = 12.5f;    // the bob's furthest swing from rest
constexpr int kPastTip = 4;         // pixels past the tip a player reads as what it names
constexpr int kAimReach = 28;       // pixels past the tip within which the named thing begins (half an arrow)

// The arrow's tip as drawn: of the pixels of `region` that differ between a frame with the arrow and
// one without, the middle of those furthest the way it points. None when the arrow draws nothing.
std::optional<TPoint> TipBetween(const std::vector<uint32_t>& with, const std::vector<uint32_t>& without,
                                 const TRect& region, const TPoint& way) {
    int best = -1 << 30, sumX = 0, sumY = 0, count = 0;
    for (int y = std::max(region.top, 0); y < std::min(region.bottom, 600); ++y)
        for (int x = std::max(region.left, 0); x < std::min(region.right, 800); ++x) {
            const size_t i = size_t((y - region.top) * region.Width() + x - region.left);
            if (with[i] == without[i])
                continue;
            const int along = x * way.x + y * way.y;
            if (along > best) {
                best = along;
                sumX = sumY = count = 0;
            }
            if (along == best) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    if (count == 0)
        return std::nullopt;
    return TPoint(sumX / count, sumY / count);
}

class TutorialDriveTest : public HeadlessGameTest {
protected:
    TutorialDriveTest() : HeadlessGameTest("tutorialdrive") {}
};

// A screen point on the actor where the mouse finds the actor itself and the named hot spot.
std::optional<TPoint> PointOn(ShopWorld& w, FRActor& actor, const TString& hotspot) {
    const TVec2 view = w.GetViewOffset();
    std::vector<TPoint> candidates;
    if (actor.GetSprite()) {
        const auto& transform = actor.GetSprite()->mParams.mTransform;
        candidates.emplace_back(int(transform.m[2][0] + view.x), int(transform.m[2][1] + view.y));
    }
    TRect bounds;
    actor.GetBounds(bounds);
    for (int y = bounds.top; y < bounds.bottom; y += 3)
        for (int x = bounds.left; x < bounds.right; x += 3)
            candidates.emplace_back(x + int(view.x), y + int(view.y));
    for (const TPoint& point : candidates)
        if (w.FindActorAt(point, DrawParams(), 1, -1) == &actor && actor.GetHotspotAt(w.FloorPoint(point)) == hotspot)
            return point;
    return std::nullopt;
}

// A screen point over a cage's picture, whatever of its pets is drawn there.
std::optional<TPoint> PointOverCage(ShopWorld& w, FRActor& cage) {
    const TVec2 view = w.GetViewOffset();
    TRect bounds;
    cage.GetBounds(bounds);
    for (int y = bounds.bottom - 1; y > bounds.top; y -= 3)
        for (int x = bounds.left + 1; x < bounds.right; x += 3) {
            const TPoint point(x + int(view.x), y + int(view.y));
            if (cage.HitTest(w.FloorPoint(point), DrawParams(), 1))
                return point;
        }
    return std::nullopt;
}

// The player: one action at a time on what the running tutorial points at and waits for.
class Player {
public:
    explicit Player(TGame& game) : mGame(game), w(game.GetWorld()) {}

    // While the pointer shows, its arrow stands clear of the bubble and its tip on nothing the step
    // refuses, with the view where it is and scrolled to either end of the floor, as a player may
    // scroll it while the step waits.
    void LookAtThePointer() {
        if (!w.mPointerShown)
            return;
        MeasureThePointer();
        const TRect bubble = w.mTutorial.IsBubbleShown() ? w.mTutorial.GetBubble().GetPictureRect() : TRect();
        const TVec2 view = w.mViewOffset;
        for (const float x : {view.x, w.mScrollMin.x, w.mScrollMax.x}) {
            w.mViewOffset.x = x;
            w.PlaceTutorialPointer(true);
            LookAtTheTip(x == view.x);
            const TRect arrow = w.TutorialPointerRect();
            TRect both;
            both.Intersect(arrow, bubble);
            if (both.right > both.left && both.bottom > both.top)
                mHidden.push_back("on the bubble at line " + std::to_string(w.mTutorial.GetLineIndex()) +
                                  " with the view at " + std::to_string(int(x)));
        }
        w.mViewOffset = view;
        w.PlaceTutorialPointer(true);
    }

    // What the arrow's tip rests on as drawn (the tip as it bobs, and a few pixels past it), picked
    // as a click there would be: never a part of the target the step refuses, nor another thing
    // that takes a click. In the view the player has, the point where the thing it names begins
    // past the tip is where the player clicks.
    void LookAtTheTip(bool playersView) {
        if (playersView)
            mAim.reset();
        FRActor* target = w.mPointerTarget;
        if (!target || w.mCurrentEscapee >= 0 || PointsAtDrop() || w.mPointerSideFor != target)
            return;
        const TRect box = w.TutorialPointerRect();
        const int hud = int(w.GetHudBottomOver(float(box.left), float(box.right)));
        if (box.left < 0 || box.right > 800 || box.top < hud || box.bottom > 600)
            return;  // the step does not show its arrow in this view
        const ArrowSide side = w.mPointerSide;
        const TPoint way = side == ArrowSide::kRight   ? TPoint(-1, 0)
                           : side == ArrowSide::kLeft  ? TPoint(1, 0)
                           : side == ArrowSide::kAbove ? TPoint(0, 1)
                                                       : TPoint(0, -1);
        const std::optional<std::pair<TPoint, TPoint>> tips = DrawnTips(box, side, way);
        const std::string where =
            "line " + std::to_string(w.mTutorial.GetLineIndex()) + " (" + ActorKindName(target->GetKind()) +
            (w.mTargetModifier.IsEmpty() ? "" : std::string(" ") + w.mTargetModifier.CStr()) + ", view at " +
            std::to_string(int(w.mViewOffset.x)) + ", side " + std::to_string(Index(side)) + ")";
        if (!tips) {
            mHidden.push_back("not drawn at " + where);
            return;
        }
        const auto [rest, far] = *tips;
        const int swing = std::abs(far.x - rest.x) + std::abs(far.y - rest.y);
        std::string restsOn;
        for (int k = -swing; k <= kPastTip; ++k) {
            const TPoint at(rest.x + way.x * k, rest.y + way.y * k);
            const std::string wrong = Refused(target, at);
            if (!wrong.empty())
                mTipFaults.push_back(where + ": the tip rests on " + wrong);
            if (k == 0)
                restsOn = What(at);
        }
        // How far past the tip at rest the thing the step names begins: the first point a click
        // picks it or (the mess the mop rubs, which no click picks) it draws. The player clicks
        // at the first point that picks it.
        int reach = -1;
        for (int k = 0; k <= kAimReach; ++k) {
            const TPoint at(rest.x + way.x * k, rest.y + way.y * k);
            const TVec2 floor = w.FloorPoint(at);
            if (target->GetHotspotAt(floor) != Named())
                continue;
            const bool picked = w.FindActorAt(at, DrawParams(), 1, -1) == target;
            if (reach < 0 && (picked || target->HitTest(floor, DrawParams(), 1)))
                reach = k;
            if (picked) {
                if (playersView)
                    mAim = at;
                break;
            }
        }
        mTips.insert(where + ": tip on " + restsOn + ", " +
                     (reach < 0 ? "nothing it names within " + std::to_string(kAimReach) + " px"
                                : "what it names " + std::to_string(reach) + " px past it"));
    }

    // The arrow's tip at rest and at the bob's far end: of the pixels the arrow changes, the one
    // furthest the way it points (the middle of a flat tip). None when the arrow draws nothing.
    std::optional<std::pair<TPoint, TPoint>> DrawnTips(const TRect& box, ArrowSide side, const TPoint& way) {
        const std::string key =
            std::to_string(box.left) + "," + std::to_string(box.top) + "," + std::to_string(Index(side));
        if (const auto known = mTipCache.find(key); known != mTipCache.end())
            return known->second;
        const TRect region(box.left - 16, box.top - 16, box.right + 16, box.bottom + 16);
        const float bob = w.mBobPhase;
        w.mPointerShown = false;
        const std::vector<uint32_t> without = Frame(region);
        w.mPointerShown = true;
        w.mBobPhase = 0.0f;
        const std::vector<uint32_t> atRest = Frame(region);
        w.mBobPhase = kBobFar;
        const std::vector<uint32_t> atFar = Frame(region);
        w.mBobPhase = bob;
        std::optional<std::pair<TPoint, TPoint>> tips;
        const std::optional<TPoint> rest = TipBetween(atRest, without, region, way),
                                    far = TipBetween(atFar, without, region, way);
        if (rest && far)
            tips = std::pair(*rest, *far);
        mTipCache[key] = tips;
        return tips;
    }

    // The world drawn as the play window draws it, read inside the region (row by row).
    std::vector<uint32_t> Frame(const TRect& region) {
        std::vector<uint32_t> pixels(size_t(region.Width() * region.Height()), 0u);
        TRenderFacade& facade = *TRenderFacade::Get();
        if (!facade.BeginDraw(false))
            return pixels;
        facade.PushClipRect(region);
        facade.FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 0, 1));
        if (facade.Begin2d()) {
            w.Draw();
            facade.End2d();
        }
        facade.PopClipRect();
        facade.EndDraw(false);
        const tw::platform::Surface& surface = *facade.GetRenderer()->GetDrawingSurface();
        for (int y = std::max(region.top, 0); y < std::min(region.bottom, 600); ++y)
            for (int x = std::max(region.left, 0); x < std::min(region.right, 800); ++x)
                pixels[size_t((y - region.top) * region.Width() + x - region.left)] = surface.ReadArgb(x, y);
        return pixels;
    }

    // What a click at the point picks that the step refuses while the arrow names the target:
    // another named part of the target, or another thing that takes a click; "" for none.
    std::string Refused(FRActor* target, const TPoint& at) {
        FRActor* picked = w.FindActorAt(at, DrawParams(), 1, -1);
        if (!picked || picked == &w.mScenery[kSceneryCounter])
            return "";
        if (picked == target) {
            const TString part = target->GetHotspotAt(w.FloorPoint(at));
            return part.IsEmpty() || part == Named() ? "" : What(at);
        }
        // A pet inside the cage named is the cage's.
        const auto* pet = dynamic_cast<const FRSalePet*>(picked);
        if (pet && pet->GetCage() == target)
            return "";
        return What(at);
    }

    // Whether the pointer shows where the thing in hand goes: until it is taken up, it is at the
    // thing to drag.
    bool PointsAtDrop() const { return w.mDropTarget && (w.GetDraggedObject() || w.mMopInHand); }

    // The part of the target the step names; any fish of a tank names no part of the tank.
    TString Named() const { return w.mTargetModifier == "anyfish" ? TString() : w.mTargetModifier; }

    // What a click at the point picks, in words.
    std::string What(const TPoint& at) {
        FRActor* picked = w.FindActorAt(at, DrawParams(), 1, -1);
        if (!picked)
            return "the floor";
        if (picked == &w.mScenery[kSceneryCounter])
            return "the counter";
        const TString part = picked->GetHotspotAt(w.FloorPoint(at));
        return std::string(ActorKindName(picked->GetKind())) +
               (part.IsEmpty() ? "" : std::string(" (") + part.CStr() + ")");
    }

    // Where the step shows it, the arrow at rest touches what it points at (a customer, the loose
    // pet, the mess, a stack or station, or a point of the floor) and stands on the screen below
    // the HUD whenever that thing does.
    void MeasureThePointer() {
        const TVec2 view = w.GetViewOffset();
        TRect target;
        std::string what;
        if (FRActor* actor = w.mPointerTarget; actor && actor->GetSprite() && w.mCurrentEscapee < 0 &&
                                               !PointsAtDrop()) {
            actor->GetBounds(target);
            if (actor == &w.mVetStation && w.mVetStation.GetPatient())
                target = w.mVetStation.GetUseRect();
            what = ActorKindName(actor->GetKind());
        } else if (!w.mPointerTarget && w.mCurrentEscapee < 0 && !PointsAtDrop()) {
            target = TRect(int(w.mArrowPos.x), int(w.mArrowPos.y), int(w.mArrowPos.x) + 1, int(w.mArrowPos.y) + 1);
            what = "a point of the floor";
        } else {
            return;  // a drop: the pointer is at the cage the carried thing goes to
        }
        target = TRect(target.left + int(view.x), target.top + int(view.y), target.right + int(view.x),
                       target.bottom + int(view.y));
        const bool targetInSight = target.left >= 0 && target.right <= 800 && target.bottom <= 600 &&
                                   target.top >= int(w.GetHudBottomOver(float(target.left), float(target.right)));
        const TRect arrow = w.TutorialPointerRect();
        const int gap = std::max({0, target.left - arrow.right, arrow.left - target.right, target.top - arrow.bottom,
                                  arrow.top - target.bottom});
        const bool arrowInSight = arrow.left >= 0 && arrow.right <= 800 && arrow.bottom <= 600 &&
                                  arrow.top >= int(w.GetHudBottomOver(float(arrow.left), float(arrow.right)));
        const std::string where = " (" + what + ", line " + std::to_string(w.mTutorial.GetLineIndex()) + ")";
        if (gap > kPointerGap)
            mHidden.push_back(std::to_string(gap) + " px from what it points at" + where);
        if (targetInSight && !arrowInSight)
            mHidden.push_back("off the screen or under the HUD" + where);
        ++mMeasured[what];
    }

    // Answers a description of what could not be done, or "" when the action went well or
    // nothing was to be done.
    std::string Act() {
        LookAtThePointer();
        if (w.mMopInHand) {
            FRActor* mess = w.mPointerShown ? w.mPointerTarget : nullptr;
            if (!mess || mess->GetKind() != ActorKind::Mess) {
                // Held until the pointer names the mess; put back once it points at nothing.
                if (!w.mPointerShown)
                    Release(mAt);
                return "";
            }
            // Rub back and forth over the mess, a few strokes at a time.
            if (!mess->GetSprite())
                return "the mess has no picture to rub";
            const TRect bounds = mess->GetSprite()->GetBounds(DrawParams(), -1);
            const TVec2 view = w.GetViewOffset();
            // The mop scrubs with its head, the lower part of its picture under the hand.
            TRect mop;
            w.mMop.GetBounds(mop);
            const int head = (mop.bottom - mop.top) / 3;
            for (int stroke = 0; stroke < 4; ++stroke) {
                const int dx = (mRub++ % 2) ? 8 : -8;
                Move(TPoint((bounds.left + bounds.right) / 2 + dx + int(view.x),
                            (bounds.top + bounds.bottom) / 2 - head + int(view.y)));
            }
            return "";
        }
        if (w.mCurrentEscapee >= 0) {
            if (!w.mWaitForInteract)
                return "";  // hold the pet until the tutorial asks for the drop
            FRSalePet* pet = w.mEscapedPets[w.mCurrentEscapee].GetPet();
            FRActor* cage = pet ? pet->GetCage() : nullptr;
            const std::optional<TPoint> over = cage ? PointOverCage(w, *cage) : std::nullopt;
            if (!over)
                return "the carried pet has no cage to go back to";
            Move(*over);
            Release(*over);
            return "";
        }
        if (w.GetDraggedObject()) {
            const std::optional<TPoint> over = w.mDropTarget ? PointOverCage(w, *w.mDropTarget) : std::nullopt;
            if (!over)
                return "nowhere to drop the dragged supply";
            Move(*over);
            Release(*over);
            return "";
        }
        // A click on the target, or a drag that starts on it.
        if (!w.mWaitForClick && !(w.mWaitForInteract && w.mTutorialTarget))
            return "";
        if (!w.mTutorialTarget) {
            const TPoint anywhere(400, 300);
            Move(anywhere);
            Press(anywhere);
            Release(anywhere);
            return "";
        }
        FRActor* target = w.mTutorialTarget;
        TString hotspot = w.mTargetModifier;
        if (hotspot == "anyfish") {
            target = nullptr;
            for (PetColour colour : {PetColour::kRed, PetColour::kGreen, PetColour::kBlue}) {
                FRSalePet* fish = w.GetSalePet(PetSpecies::kFish, colour);
                if (fish && fish->GetCount() > 0) {
                    target = fish;
                    break;
                }
            }
            hotspot = TString();
            if (!target)
                return "no fish to pick";
        }
        // Where the arrow points at the target, the player clicks there; else where it shows.
        const bool aimed = w.mPointerShown && w.mPointerTarget == target && w.mPointerSideFor == target &&
                           !PointsAtDrop() && w.mCurrentEscapee < 0;
        // A figure on its way is clicked once it stands where the arrow points.
        const auto* walker = dynamic_cast<const FRTileActor*>(target);
        if (aimed && !mAim && walker && !walker->IsStopped())
            return "";
        if (aimed && !mAim) {
            mTipFaults.push_back("line " + std::to_string(w.mTutorial.GetLineIndex()) + ": nothing of " +
                                 ActorKindName(target->GetKind()) + " the step takes within " +
                                 std::to_string(kAimReach) + " px past the arrow's tip");
            return "the arrow points at nothing the step takes";
        }
        const std::optional<TPoint> at = aimed ? mAim : PointOn(w, *target, hotspot);
        if (!at)
            return std::string("no point on ") + ActorKindName(target->GetKind()) + " with hot spot \"" +
                   hotspot.CStr() + "\"";
        // The player has to see what the pointer names: the bubble's text does not cover it.
        if (w.mTutorial.IsBubbleShown()) {
            const TutorialBubble& bubble = w.mTutorial.GetBubble();
            const TRect& placed = bubble.GetTextRect();
            const TRect size = bubble.MeasureBox(bubble.GetChosenBox());
            if (placed.left <= at->x && at->x < placed.left + size.Width() && placed.top <= at->y &&
                at->y < placed.top + size.Height())
                mCovered.push_back(std::string(ActorKindName(target->GetKind())) + " at line " +
                                   std::to_string(w.mTutorial.GetLineIndex()));
        }
        Move(*at);
        Press(*at);
        // The mop, a loose pet and a dragged supply stay in the hand while the button is down.
        const bool hold = target == &w.mMop || target->GetKind() == ActorKind::EscapedPet || w.GetDraggedObject();
        if (!hold)
            Release(*at);
        // The click where the arrow points goes on: the step waits for it no more.
        if (aimed && !hold && w.mTutorialTarget == target && (w.mWaitForClick || w.mWaitForInteract) &&
            !w.GetDraggedObject())
            mTipFaults.push_back("line " + std::to_string(w.mTutorial.GetLineIndex()) + ": a click where the arrow " +
                                 "points at " + ActorKindName(target->GetKind()) + " does not go on");
        return "";
    }

    // The targets found under the bubble's text.
    std::vector<std::string> mCovered;
    // Where the pointer's arrow was hidden or astray.
    std::vector<std::string> mHidden;
    // How often the pointer was measured at each kind of thing.
    std::map<std::string, int> mMeasured;
    // Where the arrow's tip rested on what the step refuses, or its click did not go on.
    std::vector<std::string> mTipFaults;
    // What the tip rested on at each step and view, and how far past it the thing named begins.
    std::set<std::string> mTips;

private:
    void Move(const TPoint& point) {
        mAt = point;
        mGame.OnMouseMove(&point);
    }
    void Press(const TPoint& point) { mGame.OnMouseDown(&point); }
    void Release(const TPoint& point) { mGame.OnMouseUp(&point); }

    TGame& mGame;
    ShopWorld& w;
    TPoint mAt;
    int mRub = 0;
    // Where the thing the arrow names begins past its tip, in the player's view.
    std::optional<TPoint> mAim;
    std::map<std::string, std::optional<std::pair<TPoint, TPoint>>> mTipCache;
};

struct TutorialCase {
    int number;
    int week;                       // the week it starts in
    std::vector<int> doneBefore;    // tutorials a player reaching that week has finished
    std::function<void(ShopWorld&)> beforeWeek;  // what was bought between weeks
    std::function<void(ShopWorld&)> onFirstDay;  // what happens on the floor
};

// Plays one tutorial in a new game; answers the ticks it took, or -1 with a failure recorded.
int PlayTutorial(const TutorialCase& c) {
    std::unique_ptr<TGame> game(static_cast<TGame*>(TGame::Create()));
    game->Init(nullptr);
    ShopWorld& w = game->GetWorld();
    for (int done : c.doneBefore)
        w.mTutorial.SetDone(done, true);
    // The weeks before begin one after another (their gifts given), unplayed.
    for (int week = 1; week < c.week; ++week)
        game->PrepareNextWeek();
    if (c.beforeWeek)
        c.beforeWeek(w);
    game->PrepareNextWeek();
    EXPECT_EQ(w.GetWeek(), c.week);
    if (c.onFirstDay)
        c.onFirstDay(w);
    for (int i = 0; i < kStartBudget && !w.IsTutorialRunning(); ++i)
        game->OnTick();
    EXPECT_TRUE(w.IsTutorialRunning()) << "tutorial " << c.number << " never started";
    EXPECT_EQ(w.mTutorial.GetCurrent(), c.number);
    if (w.mTutorial.GetCurrent() != c.number)
        return -1;

    Player player(*game);
    std::string trouble;
    int ticks = 0, wait = 0;
    for (; ticks < kTickBudget && w.IsTutorialRunning(); ++ticks) {
        if (ticks % kTicksPerAction == 0) {
            // After a failed action the player looks again a little later.
            const std::string problem = wait > 0 ? std::string() : player.Act();
            wait = problem.empty() ? std::max(0, wait - 1) : 10;
            if (!problem.empty() && trouble.empty())
                trouble = problem + " at line " + std::to_string(w.mTutorial.GetLineIndex());
        }
        game->OnTick();
    }
    EXPECT_FALSE(w.IsTutorialRunning()) << "tutorial " << c.number << " still at line "
                                        << w.mTutorial.GetLineIndex() << " of " << w.mTutorial.GetLineCount()
                                        << " after " << kTickBudget << " ticks; " << trouble;
    EXPECT_TRUE(w.IsTutorialDone(c.number)) << "tutorial " << c.number;
    for (const std::string& covered : player.mCovered)
        ADD_FAILURE() << "tutorial " << c.number << ": the bubble covers " << covered;
    // Once per place is enough to read.
    std::sort(player.mHidden.begin(), player.mHidden.end());
    player.mHidden.erase(std::unique(player.mHidden.begin(), player.mHidden.end()), player.mHidden.end());
    for (const std::string& hidden : player.mHidden)
        ADD_FAILURE() << "tutorial " << c.number << ": the pointer's arrow is " << hidden;
    std::sort(player.mTipFaults.begin(), player.mTipFaults.end());
    player.mTipFaults.erase(std::unique(player.mTipFaults.begin(), player.mTipFaults.end()), player.mTipFaults.end());
    for (const std::string& fault : player.mTipFaults)
        ADD_FAILURE() << "tutorial " << c.number << ", " << fault;
    for (const std::string& tip : player.mTips)
        std::cout << "tutorial " << c.number << ", " << tip << "\n";
    std::string measured;
    for (const auto& [what, times] : player.mMeasured)
        measured += (measured.empty() ? "" : ", ") + what + " " + std::to_string(times);
    testing::Test::RecordProperty("pointer" + std::to_string(c.number), measured);
    std::cout << "tutorial " << c.number << ": the pointer measured at " << measured << "\n";
    EXPECT_EQ(w.mTutorialResult, TutorialResult::kCompleted) << "tutorial " << c.number << " finished, not skipped";
    return w.IsTutorialRunning() ? -1 : ticks;
}

// The shop screen as the game opens it between weeks (its script, its buttons) over the game's
// world, the shopping tutorial played on it as a player does: a click anywhere while the bubble
// asks for one, else a click where the arrow's tip points. What the tip rests on as drawn, and a
// few pixels past it, is what a click there picks: never another tab, card or button than the
// step wants; and the click where the wanted thing begins past the tip goes on. Every bubble
// stands clear of the cards. What each bubble says is kept beside what the screen shows then.
class ShopPlayer {
public:
    ShopPlayer(ShopWorld& world, TModalWindow& modal, TShopping& shop) : w(world), mModal(modal), mShop(shop) {}

    // One action; answers what could not be done, or "".
    std::string Act() {
        LookAtTheBubble();
        NoteWhatIsSaid();
        if (w.mWaitForClick) {
            const TRect bubble = w.mTutorial.IsBubbleShown() ? w.mTutorial.GetBubble().GetPictureRect() : TRect();
            Click(TPoint((bubble.left + bubble.right) / 2, (bubble.top + bubble.bottom) / 2));
            return "";
        }
        const ShopTargetKind kind = w.mShopTargetKind;
        if (kind == ShopTargetKind::kNone || !mShop.IsArrowPlaced())
            return "";
        const TPoint way = kind == ShopTargetKind::kTab ? TPoint(0, 1) : TPoint(1, 0);
        const std::optional<TPoint> tip = DrawnTip(way);
        const std::string where = Step(kind, w.mShopTargetIndex);
        if (!tip) {
            mFaults.push_back("the arrow of " + where + " is not drawn");
            return "no arrow";
        }
        for (int k = 0; k <= kPastTip; ++k) {
            const std::string picked = Picks(TPoint(tip->x + way.x * k, tip->y + way.y * k));
            if (!picked.empty() && picked != where)
                mFaults.push_back(where + ": the tip rests on " + picked);
        }
        int reach = -1;
        for (int k = 0; k <= kAimReach && reach < 0; ++k)
            if (Picks(TPoint(tip->x + way.x * k, tip->y + way.y * k)) == where)
                reach = k;
        const std::string restsOn = Picks(*tip);
        const int cards = mShop.GetPage(mShop.GetCurrentPage()).ShownCount();
        mTips.insert("shopping, " + where + " on " + std::to_string(cards) + " cards: tip on " + (restsOn.empty() ? "the wall" : restsOn) + ", " +
                     (reach < 0 ? "nothing it names within " + std::to_string(kAimReach) + " px"
                                : "what it names " + std::to_string(reach) + " px past it"));
        if (reach < 0) {
            mFaults.push_back(where + ": nothing the step takes within " + std::to_string(kAimReach) +
                              " px past the arrow's tip");
            return "the arrow points at nothing the step takes";
        }
        const size_t line = w.mTutorial.GetLineIndex();
        Click(TPoint(tip->x + way.x * reach, tip->y + way.y * reach));
        if (w.mShopTargetKind == kind && w.mTutorial.GetLineIndex() == line)
            mFaults.push_back("a click where the arrow points at " + where + " does not go on");
        return "";
    }

    std::vector<std::string> mFaults;
    std::set<std::string> mTips;
    // Each bubble once, as "STEP; page P open, tabs T...: TEXT".
    std::vector<std::string> mSaid;

private:
    void NoteWhatIsSaid() {
        if (!w.mTutorial.IsBubbleShown())
            return;
        std::string tabs;
        for (int tab = 0; tab < kShopTabCount; ++tab)
            if (!mShop.GetPage(tab).IsEmpty())
                tabs += " " + std::to_string(tab);
        const std::string step = w.mWaitForClick ? std::string("a click")
                                 : w.mShopTargetKind == ShopTargetKind::kNone
                                     ? std::string("nothing")
                                     : Step(w.mShopTargetKind, w.mShopTargetIndex);
        const std::string said = step + "; page " + std::to_string(mShop.GetCurrentPage()) + " open, tabs" + tabs +
                                 ": " + w.mTutorial.GetBubble().GetText().CStr();
        if (mSaid.empty() || mSaid.back() != said)
            mSaid.push_back(said);
    }

    // The bubble's picture stands clear of every card the page shows.
    void LookAtTheBubble() {
        if (!w.mTutorial.IsBubbleShown())
            return;
        const TRect bubble = w.mTutorial.GetBubble().GetPictureRect();
        const int shown = mShop.GetPage(mShop.GetCurrentPage()).ShownCount();
        for (int slot = 0; slot < shown; ++slot) {
            const TPoint corner = CatalogPage::SlotCorner(slot);
            TRect both;
            both.Intersect(bubble, TRect(corner.x, corner.y, corner.x + CatalogPage::kCardWidth,
                                         corner.y + CatalogPage::kCardHeight));
            if (both.right > both.left && both.bottom > both.top)
                mFaults.push_back("the bubble at line " + std::to_string(w.mTutorial.GetLineIndex()) + " covers card " +
                                  std::to_string(slot) + " of " + std::to_string(shown));
        }
    }


    static std::string Step(ShopTargetKind kind, int index) {
        return (kind == ShopTargetKind::kTab ? "tab " : kind == ShopTargetKind::kBuy ? "card " : "the sell button of card ") +
               std::to_string(index);
    }

    // What a click at the point picks, in the words of Step(); "" for nothing.
    std::string Picks(const TPoint& at) {
        if (TWindow* skip = mModal.FindChild(TString("skiptutorial"), -1); skip && skip->GetScreenRect().Contains(at))
            return "Skip Tutorial";
        // Of overlapping tabs the hovered one takes the click: any tab under the point may.
        for (int tab = 0; tab < kShopTabCount; ++tab)
            if (!mShop.GetPage(tab).IsEmpty() && mShop.GetTabStrip().GetTab(tab)->HitTest(at.x, at.y))
                return Step(ShopTargetKind::kTab, tab);
        const CatalogPage& page = mShop.GetPage(mShop.GetCurrentPage());
        if (const int card = page.BuyHitCard(at); card >= 0)
            return Step(ShopTargetKind::kBuy, card);
        if (const int card = page.SellHitCard(at); card >= 0)
            return Step(ShopTargetKind::kSell, card);
        if (const int card = page.AreaHitCard(at, false); card >= 0)
            return Step(ShopTargetKind::kBuy, card);
        return "";
    }

    // The arrow's tip as drawn on the whole screen.
    std::optional<TPoint> DrawnTip(const TPoint& way) {
        const ShopTargetKind kind = w.mShopTargetKind;
        const std::vector<uint32_t> with = Frame();
        w.mShopTargetKind = ShopTargetKind::kNone;  // no arrow is drawn for no target
        const std::vector<uint32_t> without = Frame();
        w.mShopTargetKind = kind;
        return TipBetween(with, without, TRect(0, 0, 800, 600), way);
    }

    // The screen with its buttons, drawn as the window manager draws it.
    std::vector<uint32_t> Frame() {
        std::vector<uint32_t> pixels(size_t(800 * 600), 0u);
        TRenderFacade& facade = *TRenderFacade::Get();
        if (!facade.BeginDraw(false))
            return pixels;
        facade.FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 0, 1));
        mModal.DrawTree();
        facade.EndDraw(false);
        const tw::platform::Surface& surface = *facade.GetRenderer()->GetDrawingSurface();
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                pixels[size_t(y * 800 + x)] = surface.ReadArgb(x, y);
        return pixels;
    }

    void Click(const TPoint& at) {
        for (const int code : {kEventMouseMove, kEventMouseDown, kEventMouseUp}) {
            TEvent event;
            event.code = code;
            event.x = at.x;
            event.y = at.y;
            TWindowManager::Get()->HandleEvent(&event);
        }
    }

    ShopWorld& w;
    TModalWindow& mModal;
    TShopping& mShop;
};

// Plays the shopping tutorial on the shop that opens before `week`, with the upgrades owned;
// answers the ticks it took, or -1 with a failure recorded. `said` gets what its bubbles said.
int PlayShoppingTutorial(int week, const std::vector<UpgradeId>& upgrades, std::vector<std::string>* said = nullptr) {
    std::unique_ptr<TGame> game(static_cast<TGame*>(TGame::Create()));
    game->Init(nullptr);
    ShopWorld& w = game->GetWorld();
    w.mTutorial.SetDone(kTutorialBase, true);
    for (int i = 1; i < week; ++i)
        game->PrepareNextWeek();
    w.AddCash(500);  // the takings of the week before
    for (UpgradeId upgrade : upgrades)
        w.SetUpgradeFlag(upgrade, true, true);
    TWindowManager* manager = TWindowManager::Get();
    auto* modal = new TModalWindow();  // the manager owns it once pushed
    manager->PushModal(modal);
    EXPECT_TRUE(manager->RunWindowScript(modal, "scripts/shopping.lua"));
    TWindow* window = modal->FindChild(TString("shopping"), -1);
    auto* shop = window && window->IsKindOf(TShopping::GetFactory()) ? static_cast<TShopping*>(window) : nullptr;
    EXPECT_NE(shop, nullptr) << "the shop screen built by its script";
    int ticks = 0;
    if (shop) {
        ShopPlayer player(w, *modal, *shop);
        std::string trouble;
        shop->OnTick();  // the tutorial starts with the screen's first tick
        EXPECT_TRUE(w.IsTutorialRunning()) << "week " << week;
        for (; ticks < kTickBudget && w.IsTutorialRunning(); ++ticks) {
            if (ticks % kTicksPerAction == 0)
                if (const std::string problem = player.Act(); !problem.empty() && trouble.empty())
                    trouble = problem + " at line " + std::to_string(w.mTutorial.GetLineIndex());
            shop->OnTick();
        }
        EXPECT_FALSE(w.IsTutorialRunning()) << "week " << week << ": still at line " << w.mTutorial.GetLineIndex()
                                            << "; " << trouble;
        EXPECT_TRUE(w.IsTutorialDone(kTutorialShopping)) << "week " << week;
        std::sort(player.mFaults.begin(), player.mFaults.end());
        player.mFaults.erase(std::unique(player.mFaults.begin(), player.mFaults.end()), player.mFaults.end());
        for (const std::string& fault : player.mFaults)
            ADD_FAILURE() << "the shop before week " << week << ", " << fault;
        for (const std::string& tip : player.mTips)
            std::cout << "tutorial 1 before week " << week << ", " << tip << "\n";
        if (said)
            *said = player.mSaid;
    }
    manager->PopModal();
    manager->RunDeferredDeletes();
    return w.IsTutorialRunning() ? -1 : ticks;
}

TEST_F(TutorialDriveTest, EveryTutorialPlayedAlongItsPointerReachesItsEnd) {
    const TutorialCase cases[] = {
        {kTutorialBase, 1, {}, nullptr, nullptr},
        {kTutorialBowls, 5, {kTutorialBase, kTutorialShopping}, nullptr, nullptr},
        {kTutorialGravel, 20, {kTutorialBase, kTutorialShopping, kTutorialBowls, kTutorialVet, kTutorialMop}, nullptr,
         nullptr},
        {kTutorialVet, 7, {kTutorialBase, kTutorialShopping, kTutorialBowls},
         [](ShopWorld& w) { w.SetUpgradeFlag(kUpgradeVetStation, true, true); }, nullptr},
        // The first pets that can get out are adopted puppies in a bought pen; the week's own
        // escape rule lets one out, a little sooner than it would.
        {kTutorialMop, 12, {kTutorialBase, kTutorialShopping, kTutorialBowls, kTutorialVet},
         [](ShopWorld& w) {
             w.AddCash(2000);
             w.SetUpgradeFlag(kUpgradePuppyPen, true, true);
         },
         [](ShopWorld& w) {
             int adopted = 0;
             for (int i = 0; i < 10; ++i)
                 adopted += w.AdoptPet(i) == kTradeDone ? 1 : 0;
             EXPECT_GT(adopted, 0) << "a puppy is taken in";
             w.mEscapeTimer = 1.0f;
         }},
    };
    ASSERT_EQ(RunEngine([&](TApplication* application) {
                  TGameSession session(application);
                  SetGlobalSetting(kSettingWorldSeed, "7");
                  for (const TutorialCase& c : cases) {
                      SCOPED_TRACE("tutorial " + std::to_string(c.number));
                      const int ticks = PlayTutorial(c);
                      RecordProperty("ticks" + std::to_string(c.number), ticks);
                  }
                  // The shop's first page at its fewest cards and full (eight of nine fish cards).
                  SCOPED_TRACE("tutorial 1");
                  std::vector<std::string> said;
                  RecordProperty("ticks1", PlayShoppingTutorial(2, {}, &said));
                  // The first shop shows two tabs, fish (its page open, the Fish Breeder on it) and
                  // upgrades: its words are true of them. "Each tab holds one kind of pet. Click
                  // the fish tab." was not.
                  const std::string kTabStep = "tab 0; page 0 open, tabs 0 8: Each tab opens a page. Fish is open: click "
                                               "its tab.";
                  std::string all;
                  for (const std::string& line : said)
                      all += "\n  " + line;
                  EXPECT_NE(std::find(said.begin(), said.end(), kTabStep), said.end()) << "said:" << all;
                  RecordProperty("ticks1full", PlayShoppingTutorial(31, {kUpgradeExoticFishTank}));
              }),
              0);
}

}  // namespace
