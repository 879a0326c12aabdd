// The shop floor in the real game with the committed data: a story week-1 day in a play window
// inside the engine, played through the window's own mouse handlers and ticks. The keeper takes
// a fish out of its tank and puts it back; a neglected tank is fed and cleaned by dragging its
// supplies onto it, and its fish can be taken again. A customer who wants a red fish is served
// one and walks out with it.
#include "engine/core/engine_layers.h"
#include "engine/core/engine_main.h"
#include "engine/core/global_settings.h"
#include "engine/graphics/animated_sprite.h"
#include "game/core/game_settings.h"
#include "game/core/shop_world.h"
#include "game/core/startup/game_main.h"
#include "game/screens/play_window.h"
#include "game/core/startup/tests/headless_game_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr PetColour kRed = PetColour::kRed;
constexpr int kFishFood = 0, kVacuumPump = 1;

class ShopFloorPlayTest : public HeadlessGameTest {
protected:
    ShopFloorPlayTest() : HeadlessGameTest("shopfloor") {}

    // The game started with the committed data; the body gets a story play window whose world
    // has begun week 1 (a running tutorial skipped).
    void PlayWeekOne(const std::function<void(TGame&)>& body) {
        ASSERT_EQ(RunEngine([&](TApplication* application) {
                      TGameSession session(application);
                      SetGlobalSetting(kSettingWorldSeed, "7");
                      std::unique_ptr<TGame> game(static_cast<TGame*>(TGame::Create()));
                      game->Init(nullptr);
                      ShopWorld& world = game->GetWorld();
                      world.mProgress.At(ProgressRecord::kWeek) = 0;
                      game->PrepareNextWeek();
                      ASSERT_EQ(world.GetWeek(), 1);
                      // The base tutorial starts on the day's fifth tick.
                      Ticks(*game, 5);
                      ASSERT_TRUE(world.IsTutorialRunning());
                      game->SkipTutorial();
                      body(*game);
                  }),
                  0);
    }

    static void Ticks(TGame& game, int count) {
        for (int i = 0; i < count; ++i)
            game.OnTick();
    }
    // Ticks until the condition holds, at most the given number; answers whether it did.
    static bool TickUntil(TGame& game, int most, const std::function<bool()>& condition) {
        for (int i = 0; i < most && !condition(); ++i)
            game.OnTick();
        return condition();
    }
    // The screen point over an actor's sprite position.
    static TPoint ScreenPoint(ShopWorld& world, FRActor& actor) {
        const TVec2 view = world.GetViewOffset();
        const auto& transform = actor.GetSprite()->mParams.mTransform;
        return TPoint(int(transform.m[2][0] + view.x), int(transform.m[2][1] + view.y));
    }
    // A point over the tank's picture where the mouse finds the tank itself, not a fish.
    static std::optional<TPoint> TankPoint(ShopWorld& world) {
        FRPetCage& tank = world.mCages[kCageSlotFishTank];
        const TRect bounds = tank.GetSprite()->GetBounds(DrawParams(), -1);
        const TVec2 view = world.GetViewOffset();
        for (int y = bounds.bottom - 1; y > bounds.top; y -= 4)
            for (int x = bounds.left + 1; x < bounds.right; x += 4) {
                const TPoint point(x + int(view.x), y + int(view.y));
                if (world.FindActorAt(point, DrawParams(), 1, -1) == &tank)
                    return point;
            }
        return std::nullopt;
    }
    static void Move(TGame& game, const TPoint& point) { game.OnMouseMove(&point); }
    static void Click(TGame& game, const TPoint& point) {
        Move(game, point);
        game.OnMouseDown(&point);
        game.OnMouseUp(&point);
    }
};

TEST_F(ShopFloorPlayTest, TheKeeperTakesAFishAndPutsItBackAndANeglectedTankIsFedAndCleaned) {
    PlayWeekOne([](TGame& game) {
        ShopWorld& w = game.GetWorld();
        FRShopKeeper& keeper = w.mKeeper;
        FRPetCage& tank = w.mCages[kCageSlotFishTank];
        FRSalePet* red = w.GetSalePet(PetSpecies::kFish, kRed);
        ASSERT_NE(red, nullptr);
        ASSERT_EQ(red->GetCage(), &tank) << "the red fish swims in the fish tank";
        ASSERT_EQ(red->GetCount(), 5);
        auto handsEmpty = [&] { return !keeper.GetFirstHeldItem() && !keeper.GetSecondHeldItem(); };
        auto holdsRed = [&] {
            const auto* held = dynamic_cast<const FRSalePet*>(keeper.GetFirstHeldItem());
            return held && held->GetSpecies() == PetSpecies::kFish && held->GetColour() == kRed;
        };
        ASSERT_TRUE(handsEmpty());

        // The red fish: the keeper walks to the tank and takes one out.
        TPoint fish = ScreenPoint(w, *red);
        ASSERT_EQ(w.FindActorAt(fish, DrawParams(), 1, -1), red) << "the mouse finds the fish it is over";
        const TVec2 start = keeper.GetPosition();
        Click(game, fish);
        EXPECT_FALSE(keeper.GetPath().empty()) << "the click gives the keeper a task";
        ASSERT_TRUE(TickUntil(game, 1500, holdsRed)) << "the keeper holds the red fish";
        EXPECT_NE(keeper.GetPosition(), start) << "the keeper walked";
        EXPECT_EQ(red->GetCount(), 4);

        // The tank: the fish goes back.
        std::optional<TPoint> tankPoint = TankPoint(w);
        ASSERT_TRUE(tankPoint) << "the tank answers while its fish is carried";
        Click(game, *tankPoint);
        ASSERT_TRUE(TickUntil(game, 1500, handsEmpty)) << "the fish is put back";
        EXPECT_EQ(red->GetCount(), 5);
        Ticks(game, 20);

        // A tank out of food and dirty: its fish are not taken.
        tank.SetFood(0);
        tank.SetCleanliness(0);
        Ticks(game, 2);
        fish = ScreenPoint(w, *red);
        Click(game, fish);
        EXPECT_TRUE(keeper.GetPath().empty()) << "the click gives the keeper nothing to do";
        Ticks(game, 200);
        EXPECT_TRUE(handsEmpty());
        EXPECT_EQ(red->GetCount(), 5);

        // Fish food dragged from its stack onto the tank, then the vacuum pump.
        for (int supply : {kFishFood, kVacuumPump}) {
            FRActor* stack = w.GetSupplyByKind(supply);
            ASSERT_NE(stack, nullptr) << "supply " << supply;
            const TPoint over = ScreenPoint(w, *stack);
            Move(game, over);
            EXPECT_EQ(w.FindActorAt(over, DrawParams(), 1, -1), stack) << "supply " << supply;
            EXPECT_EQ(w.mCursorState, CursorState::kOpenHand) << "the open hand over the stack, supply " << supply;
            game.OnMouseDown(&over);
            EXPECT_EQ(w.GetDraggedObject(), stack) << "supply " << supply;
            EXPECT_EQ(w.mCursorState, CursorState::kGrab) << "the grabbing hand while dragging, supply " << supply;
            tankPoint = TankPoint(w);
            ASSERT_TRUE(tankPoint) << "the tank answers the dragged supply " << supply;
            Move(game, *tankPoint);
            EXPECT_EQ(w.mCursorState, CursorState::kGrab) << "supply " << supply;
            game.OnMouseUp(&*tankPoint);
            EXPECT_EQ(w.GetDraggedObject(), nullptr) << "supply " << supply;
        }
        EXPECT_EQ(tank.GetFood(), 1000.0f);
        EXPECT_EQ(tank.GetReserve(), 1000.0f);
        EXPECT_EQ(tank.GetCleanliness(), 1000.0f);

        // The fish can be taken again.
        Ticks(game, 2);
        fish = ScreenPoint(w, *red);
        ASSERT_EQ(w.FindActorAt(fish, DrawParams(), 1, -1), red);
        Click(game, fish);
        ASSERT_TRUE(TickUntil(game, 1500, holdsRed));
        EXPECT_EQ(red->GetCount(), 4);
    });
}

TEST_F(ShopFloorPlayTest, ACustomerIsServedTheRedFishHeWantsAndLeavesWithIt) {
    PlayWeekOne([](TGame& game) {
        ShopWorld& w = game.GetWorld();
        FRShopKeeper& keeper = w.mKeeper;
        FRSalePet* red = w.GetSalePet(PetSpecies::kFish, kRed);
        ASSERT_NE(red, nullptr);
        const int stock = red->GetCount();
        const int earnings = w.GetDayEarnings();
        // The week's scripted customers stay away: he is alone in the shop, so the list empties
        // only when he has gone, and a walk-out could only be his.
        w.mEvents.clear();
        ASSERT_TRUE(w.mCustomers.empty());
        FRCustomer* man =
            w.SpawnCustomer(CustomerType::kDad, kRed, PetColour::kAny, PetSpecies::kFish, false, false, false, false);
        ASSERT_NE(man, nullptr);
        man->SetWish(kRed, PetSpecies::kFish);

        // The keeper fetches a red fish while the man walks to a counter.
        Click(game, ScreenPoint(w, *red));
        ASSERT_TRUE(TickUntil(game, 1500, [&] { return keeper.IsHolding(ActorKind::SalePet); }));
        ASSERT_TRUE(TickUntil(game, 3000, [&] { return man->CanInteract(); })) << "the man reaches a counter";
        Ticks(game, 2);

        // A click on him: the keeper brings him the fish and the sale is made.
        const TPoint at = ScreenPoint(w, *man);
        ASSERT_EQ(w.FindActorAt(at, DrawParams(), 1, -1), man) << "the mouse finds the waiting man";
        Click(game, at);
        ASSERT_TRUE(TickUntil(game, 1500, [&] { return man->IsServed(); })) << "the keeper serves him";
        EXPECT_FALSE(keeper.IsHolding(ActorKind::SalePet));
        EXPECT_EQ(red->GetCount(), stock - 1) << "one red fish fewer in the tank";
        EXPECT_EQ(w.mCustomersServed, 1);
        std::vector<std::string> texts;
        for (const PopupText& popup : w.mPopups.GetPopups())
            texts.push_back(popup.mBlock->GetText().CStr());
        ASSERT_FALSE(texts.empty()) << "the amounts rise over the pet";
        EXPECT_EQ(texts.front(), "<center><outline color='ffffff' size=2>+$15</outline></center>");
        EXPECT_NEAR(w.mPopups.GetPopups().front().mPosition.x, man->GetTopCenter().x, 10.0f) << "over the man";
        ASSERT_EQ(texts.size(), 2u) << "served well inside his 250 speed ticks";
        EXPECT_EQ(texts[1], "<center><outline color='ffffff' size=2>+$7 Speed!</outline></center>");
        EXPECT_EQ(w.GetDayEarnings(), earnings + 22);

        EXPECT_TRUE(TickUntil(game, 100, [&] { return w.GetHud().GetCashText() == "$22"; }))
            << "the HUD counts up to the takings, not past them: " << w.GetHud().GetCashText().CStr();

        // He walks out with it and is gone.
        EXPECT_EQ(man->GetState(), CustomerState::kLeaving);
        ASSERT_TRUE(TickUntil(game, 3000, [&] { return w.mCustomers.empty(); })) << "he leaves the shop";
        EXPECT_EQ(w.GetWalkOuts(), 0) << "a served customer is no walk-out";
    });
}

}  // namespace
