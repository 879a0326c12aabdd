// The pilot's hands in a shop set up on the real game: a pet for the vet is fetched only into the
// first hand, the one the vet station takes its patient from.
#include "tools/autopilot/autopilot.h"
#include "tools/autopilot/pilot.h"

#include "game/actors/pet_accessory.h"
#include "game/core/shop_world.h"
#include "game/screens/play_window.h"
#include "platform/tests/headless_sandbox.h"
#include "platform/tests/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr PetSpecies kFish = PetSpecies::kFish, kHamster = PetSpecies::kHamster;

// Two customers at the counter: one wants a fish of colour 1 and insists on an accessory, the
// other (soon to leave, so served first) a hamster of colour 3 with the vet's mark. The keeper
// holds the first one's fish. With the hamster fetched into the second hand, neither order can
// go on: the station takes no patient from it, and no hand is free for the accessory.
TEST(PilotHands, APetForTheVetWaitsForTheFirstHandWhileItHoldsAnotherCustomersPet) {
    const std::string home = MakeTempFolder("pilot_hands");
    UseHeadlessSandbox(home);

    bool played = false;
    const bool started = RunScene(AutopilotOptions(), [&](TGame& game, const std::function<void()>& tick) {
        ShopWorld& world = game.GetWorld();
        world.mProgress.At(ProgressRecord::kWeek) = 29;
        game.PrepareNextWeek();
        world.mEvents.clear();  // no customers but these two
        for (int tutorial = 0; tutorial < 7; ++tutorial)
            world.mTutorial.SetDone(tutorial, true);
        world.AddCash(100000);
        for (UpgradeId id : {kUpgradeFishTank, kUpgradeHamsterPen, kUpgradeVetStation, kUpgradePegboard})
            world.SetUpgradeFlag(id, true, false);
        ASSERT_TRUE(world.GetSalePet(kFish, PetColour::kYellow)->ChangeStock(3));
        ASSERT_TRUE(world.GetSalePet(kHamster, PetColour::kBlue)->ChangeStock(3));
        for (AccessoryType type : kAccessoryTypes) {
            world.SetSupplyCount(AccessoryItemKind(type), 5, false);
            auto* accessory = dynamic_cast<FRPetAccessory*>(world.GetSupplyByKind(AccessoryItemKind(type)));
            ASSERT_TRUE(accessory);
            accessory->SetStock(5);
        }

        FRCustomer* fishBuyer = world.AddCustomer(
            std::make_unique<FRCustomer>(CustomerType::kDad, world.mFloor, &world, PetColour::kYellow,
                                         PetColour::kYellow, kFish, true, false, false, false, false));
        for (int i = 0; i < 100 && !fishBuyer->InsistsOnAccessory(); ++i)
            fishBuyer->ChooseAccessoryWish();
        ASSERT_TRUE(fishBuyer->InsistsOnAccessory());
        FRCustomer* vetBuyer = world.AddCustomer(
            std::make_unique<FRCustomer>(CustomerType::kDad, world.mFloor, &world, PetColour::kBlue, PetColour::kBlue,
                                         kHamster, false, false, false, true, true));
        fishBuyer->SetState(CustomerState::kToCounter);
        vetBuyer->SetState(CustomerState::kToCounter);
        for (int i = 0; i < 30 * 50 && !(fishBuyer->CanInteract() && vetBuyer->CanInteract()); ++i)
            tick();
        ASSERT_TRUE(fishBuyer->CanInteract() && vetBuyer->CanInteract()) << "both at the counter";

        // The fish fetched as a player does: a click on it in its tank.
        FRSalePet* fish = world.GetSalePet(kFish, PetColour::kYellow);
        const std::optional<TPoint> at = Pilot::PointOn(world, *fish);
        ASSERT_TRUE(at);
        game.OnMouseMove(&*at);
        game.OnMouseDown(&*at);
        game.OnMouseUp(&*at);
        for (int i = 0; i < 20 * 50 && world.mKeeper.GetFirstHeldItem() != fish; ++i)
            tick();
        ASSERT_EQ(world.mKeeper.GetFirstHeldItem(), fish);
        // 16 s of mood left: urgent beside the fish buyer's order, which takes no time.
        vetBuyer->SetMood(0.32f);
        fishBuyer->SetMood(1.0f);

        int ticks = 0;
        bool jammed = false;
        const auto step = [&] {
            tick();
            ++ticks;
            FRActor* second = world.mKeeper.GetSecondHeldItem();
            jammed = jammed || (world.mKeeper.GetFirstHeldItem() == fish && second &&
                                second->GetKind() == ActorKind::SalePet && !world.mKeeper.GetSecondVetMark());
        };
        Pilot pilot(game, step);
        while (!fishBuyer->IsServed() && ticks < 20 * 50)
            for (int i = pilot.Act(); i < Pilot::kActionTicks; ++i)
                step();
        EXPECT_FALSE(jammed) << "an untreated pet in the second hand, out of the vet station's reach";
        EXPECT_TRUE(fishBuyer->IsServed()) << "the fish buyer takes an accessory and the fish at once";
        EXPECT_LT(ticks, 12 * 50) << "served before the other customer gave up";
        played = true;
    });
    EXPECT_TRUE(started);
    EXPECT_TRUE(played);
}

}  // namespace
