// The keeper's arrival actions with fake cages, pets, stations and customers: the distance rule,
// put-backs and pick-ups with their stock counts, tools, the vet station, bowls and service.
#include "game/actors/accessory_stand.h"
#include "game/actors/adoptable_pet.h"
#include "game/actors/bowl_dispenser.h"
#include "game/actors/gravel_dispenser.h"
#include "game/actors/mop.h"
#include "game/actors/vet_station.h"
#include "game/actors/water_dispenser.h"
#include "game/actors/bowl.h"
#include "game/actors/customer.h"
#include "game/actors/pet_accessory.h"
#include "game/actors/pet_cage.h"
#include "game/actors/shop_keeper.h"
#include "game/actors/tests/fake_keeper_link.h"
#include "game/actors/tests/world_fixture.h"
#include "game/actors/tool.h"

class ArrivalTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        SetObstacles({});
        Keeper() = FRShopKeeper(&mWorld->mFloor, mWorld.get(), 9.0f);
        Keeper().SetLink(&mLink);
        ASSERT_TRUE(Keeper().PlaceOnCell(5, 5));
        // The bare world's fittings are empty: give them their kinds, and own the pegboard and
        // the vet station.
        mWorld->mProgress.Upgrade(kUpgradePegboard) = mWorld->mProgress.Upgrade(kUpgradeVetStation) = 1;
        mWorld->mAccessoryStand = FRAccessoryStand(mWorld.get());
        mWorld->mVetStation = FRVetStation(mWorld.get());
        mWorld->mProgress.Upgrade(kUpgradeWaterStation) = 1;  // the bowl dispenser and the water station
        mWorld->mProgress.Upgrade(kUpgradeGravelStation) = 1;
        mWorld->mBowlDispenser = FRBowlDispenser(mWorld.get());
        mWorld->mGravelDispenser = FRGravelDispenser(mWorld.get());
        mWorld->mWaterDispenser = FRWaterDispenser(mWorld.get());
    }
    // A target whose use cell is beside the keeper.
    template <typename T>
    T& Beside(T& actor) {
        actor.SetCell(5, 6);
        return actor;
    }
    FRSalePet Pet(PetSpecies species, PetColour colour, int count) {
        FRSalePet pet(species, colour, mWorld.get());
        pet.SetCount(count);
        return pet;
    }

    // The world's own keeper: cages ask it what it carries.
    FRShopKeeper& Keeper() { return mWorld->mKeeper; }
    // A cage of a kind whose upgrade is owned, so that it is on the floor.
    FRPetCage Cage(UpgradeId kind, int foodKind, int cleanKind) {
        mWorld->mProgress.Upgrade(kind) = 1;
        return FRPetCage(mWorld.get(), kind, foodKind, cleanKind);
    }
    // Puts a pet into the next free slot of a cage, as the world does.
    static void Seat(FRPetCage& cage, FRSalePet& pet) { pet.PutInCage(&cage, cage.AddPet(&pet)); }

    FakeKeeperLink mLink;
};

TEST_F(ArrivalTest, OnlyATargetOneStepAwayIsActedOn) {
    FRTool food(0, mWorld.get());
    mWorld->mProgress.Supply(kSupplyFishFood) = 1;
    food.SetCell(6, 6);  // diagonal: two steps in cells
    Keeper().OnArrive(&food, 40, 50);
    EXPECT_EQ(Keeper().GetFirstHeldItem(), nullptr);
    const std::vector<Waypoint>& path = Keeper().GetPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back().mKind, kWaypointAction) << "the action is queued after the walk";
    EXPECT_EQ(path.back().mTarget, &food);
    EXPECT_EQ(path.back().mX, 40);
    EXPECT_EQ(path.front().mKind, kWaypointMove);
    EXPECT_EQ(mLink.Log(), "");

    Keeper().ClearPath();
    food.SetCell(5, 4);
    Keeper().OnArrive(&food, 40, 50);
    EXPECT_EQ(Keeper().GetFirstHeldItem(), &food) << "one step away it acts";
    EXPECT_EQ(mLink.Log(), "tutorial cleared");

    // A far target makes the keeper sigh at the start of the long walk.
    Keeper().ClearPath();
    FRTool seed(2, mWorld.get());
    mWorld->mProgress.Supply(kSupplyBirdSeed) = 1;
    seed.SetCell(15, 12);
    Keeper().OnArrive(&seed, 0, 0);
    EXPECT_GT(Keeper().GetPath().size(), 5u);
    Keeper().ClearPath();
    Keeper().Drop(&food);
    for (int i = 0; i < 40 && Keeper().GetAction() != kKeeperPhew; ++i) {
        ++mWorld->mTicks;
        Keeper().UpdateWalk();
        Keeper().Update();
    }
    EXPECT_EQ(Keeper().GetAction(), kKeeperPhew);
}

TEST_F(ArrivalTest, CagePutsBackEveryCarriedPetOfItsKindsWithOneSound) {
    FRPetCage cage = Cage(kUpgradeFishTank, kSupplyFishFood, kSupplyVacuumPump);
    FRSalePet red = Pet(PetSpecies::kFish, PetColour::kRed, 18), blue = Pet(PetSpecies::kFish, PetColour::kBlue, 20);
    FRSalePet carriedRed = Pet(PetSpecies::kFish, PetColour::kRed, 0),
              alsoRed = Pet(PetSpecies::kFish, PetColour::kRed, 0);
    Seat(cage, blue);
    Seat(cage, red);
    Keeper().PickUp(&carriedRed, false);
    Keeper().PickUp(&alsoRed, false);
    Keeper().OnArrive(&Beside(cage), 0, 0);
    EXPECT_EQ(red.GetCount(), 20);
    EXPECT_EQ(Keeper().GetFirstHeldItem(), nullptr);
    EXPECT_EQ(mLink.Log(), "replace sound; tutorial cleared");

    // A full stock refuses the put-back; the pet stays in the hand.
    mLink.log.clear();
    FRSalePet blueFish = Pet(PetSpecies::kFish, PetColour::kBlue, 0);
    Keeper().PickUp(&blueFish, false);
    Keeper().OnArrive(&cage, 0, 0);
    EXPECT_EQ(Keeper().GetFirstHeldItem(), &blueFish);
    EXPECT_EQ(blue.GetCount(), 20);
    EXPECT_EQ(mLink.Log(), "tutorial cleared");

    // A fish carried in a bowl goes back too; the bowl stays in the hand.
    mLink.log.clear();
    Keeper().Drop(&blueFish);
    red.SetCount(19);
    FRBowl bowl(mWorld.get());
    FRSalePet bowled = Pet(PetSpecies::kFish, PetColour::kRed, 0);
    Keeper().PickUp(&bowl, false);
    ASSERT_TRUE(Keeper().PickUp(&bowled, false));
    ASSERT_EQ(mLink.bowls[&bowl].pet, &bowled);
    EXPECT_TRUE(cage.CanInteract()) << "the cage answers a keeper whose bowl holds one of its fish";
    Keeper().OnArrive(&cage, 0, 0);
    EXPECT_EQ(mLink.bowls[&bowl].pet, nullptr);
    EXPECT_EQ(red.GetCount(), 20);
    EXPECT_EQ(Keeper().GetFirstHeldItem(), &bowl);
    EXPECT_EQ(mLink.Log(), "replace sound; tutorial cleared");
}

TEST_F(ArrivalTest, PetsAreTakenOnlyFromAFedCleanCageAndChallengeCountsNothing) {
    struct Case {
        const char* what;
        float food, cleanliness;
        bool challenge;
        bool taken;
        int stockAfter;
    };
    // A neglected cage's pet refuses the keeper altogether: nothing runs, the tutorial target
    // stays set.
    const Case cases[] = {
        {"fed and clean", 1.0f, 1.0f, false, true, 4},
        {"unfed", 0.0f, 1.0f, false, false, 5},
        {"dirty", 1.0f, 0.0f, false, false, 5},
        {"challenge mode", 1.0f, 1.0f, true, true, 5},
    };
    for (const Case& c : cases) {
        FRPetCage cage = Cage(kUpgradeHamsterPen, kSupplySmallFood, kSupplyShavings);
        FRSalePet pet = Pet(PetSpecies::kHamster, PetColour::kGreen, 5);
        Seat(Beside(cage), pet);
        cage.SetFood(c.food);
        cage.SetCleanliness(c.cleanliness);
        mLink.challenge = c.challenge;
        mLink.log.clear();
        Keeper().OnArrive(&Beside(pet), 0, 0);
        EXPECT_EQ(Keeper().GetFirstHeldItem() == &pet, c.taken) << c.what;
        EXPECT_EQ(pet.GetCount(), c.stockAfter) << c.what;
        EXPECT_EQ(mLink.Log(), c.taken ? "pickup sound; tutorial cleared" : "") << c.what;
        // Put back into its own cage: challenge mode leaves the count alone again.
        Keeper().OnArrive(&cage, 0, 0);
        EXPECT_EQ(Keeper().GetFirstHeldItem(), nullptr) << c.what;
        EXPECT_EQ(pet.GetCount(), 5) << c.what;
    }
}

TEST_F(ArrivalTest, ToolsAndAccessoriesGoBetweenShelfAndHands) {
    FRTool food(0, mWorld.get());
    mWorld->mProgress.Supply(kSupplyFishFood) = 1;
    Keeper().OnArrive(&Beside(food), 0, 0);
    EXPECT_EQ(Keeper().GetFirstHeldItem(), &food);
    Keeper().OnArrive(&food, 0, 0);
    EXPECT_EQ(Keeper().GetFirstHeldItem(), nullptr) << "a second visit puts it back";
    // The mop is "a tool" too, but the keeper never takes it: the mouse carries it.
    mWorld->mProgress.At(ProgressRecord::kWeek) = 10;
    FRMop& mop = mWorld->mMop = FRMop(mWorld.get());
    Keeper().OnArrive(&Beside(mop), 0, 0);
    EXPECT_EQ(Keeper().GetFirstHeldItem(), nullptr) << "the mop stays where it is";

    FRPetAccessory& bone = mWorld->mAccessories[Index(AccessoryType::kBone)];
    bone = FRPetAccessory(mWorld.get());
    bone.SetStock(1);
    // An accessory is used from its stand's cell.
    FRActor& stand = Beside(mWorld->mAccessoryStand);
    mWorld->mAccessoryStand.SetAccessory(0, &bone);
    Keeper().OnArrive(&bone, 0, 0);
    EXPECT_EQ(Keeper().GetFirstHeldItem(), &bone);
    EXPECT_EQ(mLink.accessoryStock[&bone], -1);
    Keeper().OnArrive(&stand, 0, 0);
    EXPECT_EQ(Keeper().GetFirstHeldItem(), nullptr);
    EXPECT_EQ(mLink.accessoryStock[&bone], 0);
}

TEST_F(ArrivalTest, VetStationTreatsTheFirstHandPetAndGivesPatientsBack) {
    FRActor& vet = Beside(mWorld->mVetStation);
    FRSalePet bird = Pet(PetSpecies::kBird, PetColour::kRed, 3), fish = Pet(PetSpecies::kFish, PetColour::kRed, 3);
    FRTool food(0, mWorld.get());

    // Only the first hand is looked at.
    Keeper().PickUp(&food, false);
    Keeper().PickUp(&bird, true);
    Keeper().OnArrive(&vet, 0, 0);
    EXPECT_EQ(mLink.patient, nullptr);
    Keeper().Drop(&food);
    Keeper().OnArrive(&vet, 0, 0);
    EXPECT_EQ(mLink.patient, &bird);
    EXPECT_TRUE(mLink.patientMark);
    EXPECT_EQ(Keeper().GetFirstHeldItem(), nullptr);

    // While treating nothing happens; then the patient comes back with its mark.
    mLink.treating = true;
    Keeper().OnArrive(&vet, 0, 0);
    EXPECT_EQ(Keeper().GetFirstHeldItem(), nullptr);
    mLink.treating = false;
    Keeper().PickUp(&food, false);
    Keeper().OnArrive(&vet, 0, 0);
    EXPECT_EQ(Keeper().GetSecondHeldItem(), &bird);
    EXPECT_TRUE(Keeper().GetSecondVetMark());
    EXPECT_EQ(mLink.patient, nullptr);

    // With both hands full the patient stays, and the keeper says so.
    mLink.patient = &fish;
    Keeper().OnArrive(&vet, 0, 0);
    EXPECT_EQ(mLink.patient, &fish);
    EXPECT_FLOAT_EQ(Keeper().GetVoiceTimer(), 1.0f);
}

TEST_F(ArrivalTest, BowlsTakeAHeldPetOrSwapWithTheirStation) {
    FRBowl& bowl = mWorld->mBowls[0];
    bowl = FRBowl(mWorld.get());
    bowl.SetPlace(BowlPlace::kWaterStation);
    FRSalePet fish = Pet(PetSpecies::kFish, PetColour::kGreen, 3);
    FRTool food(0, mWorld.get());
    Keeper().PickUp(&food, false);
    Keeper().PickUp(&fish, true);
    Keeper().OnArrive(&Beside(bowl), 0, 0);
    EXPECT_EQ(mLink.bowls[&bowl].pet, &fish) << "the second-hand pet goes in";
    EXPECT_TRUE(mLink.bowls[&bowl].vetMark);
    EXPECT_EQ(Keeper().GetSecondHeldItem(), nullptr);
    mLink.log.clear();
    Keeper().OnArrive(&bowl, 0, 0);
    EXPECT_EQ(mLink.Log(), "take from water; tutorial cleared") << "without a pet to give, the bowls swap";

    // Fill stations: an empty station takes the keeper's empty bowl, then works unless filling.
    mLink.log.clear();
    Keeper().OnArrive(&Beside(mWorld->mGravelDispenser), 7, 8);
    EXPECT_EQ(mLink.Log(), "take from gravel; use station gravel 7,8; tutorial cleared");
    mLink.log.clear();
    mLink.stationFilling[FillStation::kWater] = true;
    mLink.stationItem[FillStation::kWater] = &bowl;
    Keeper().OnArrive(&Beside(mWorld->mWaterDispenser), 7, 8);
    EXPECT_EQ(mLink.Log(), "tutorial cleared");
    mLink.log.clear();
    Keeper().OnArrive(&Beside(mWorld->mBowlDispenser), 3, 4);
    EXPECT_EQ(mLink.Log(), "bowl dispenser 3,4; tutorial cleared");
}

TEST_F(ArrivalTest, AnEmptyStationTakesAHeldBowlWithoutAPet) {
    // A bowl with gravel goes on to the water station: gravel and water meet in one bowl.
    FRBowl& bowl = mWorld->mBowls[0];
    bowl = FRBowl(mWorld.get());
    Keeper().PickUp(&bowl, false);
    mLink.bowls[&bowl].substrate = Substrate::kGreen;
    Keeper().OnArrive(&Beside(mWorld->mWaterDispenser), 7, 8);
    EXPECT_EQ(mLink.Log(), "take from water; use station water 7,8; tutorial cleared");

    // A bowl with a pet in it stays in the hand.
    mLink.log.clear();
    FRSalePet fish = Pet(PetSpecies::kFish, PetColour::kGreen, 3);
    mLink.bowls[&bowl].pet = &fish;
    Keeper().OnArrive(&Beside(mWorld->mGravelDispenser), 7, 8);
    EXPECT_EQ(mLink.Log(), "use station gravel 7,8; tutorial cleared");
}

class ServiceTest : public ArrivalTest {
protected:
    void SetUp() override {
        ArrivalTest::SetUp();
        // Waiting on the counter spot just above the keeper: only such a customer can be served.
        mCustomer = std::make_unique<FRCustomer>(&mWorld->mFloor, mWorld.get(), 1.0f);
        const CellPos spot = mWorld->mFloor.GetCounterSpot(2);
        ASSERT_EQ(spot, (CellPos{5, 4}));
        ASSERT_TRUE(mCustomer->PlaceOnCell(spot.x, spot.y));
        mCustomer->SetCell(spot.x, spot.y);
        mCustomer->SetState(CustomerState::kWaiting);
    }
    FakeKeeperLink::Customer& Wishes() { return mLink.customers[mCustomer.get()]; }
    void Serve() {
        mLink.log.clear();
        Keeper().OnArrive(mCustomer.get(), 0, 0);
    }
    std::unique_ptr<FRCustomer> mCustomer;
};

TEST_F(ServiceTest, TheBestAcceptedPetIsSoldWithItsExtras) {
    FRSalePet yellow = Pet(PetSpecies::kFish, PetColour::kYellow, 0), red = Pet(PetSpecies::kFish, PetColour::kRed, 0);
    FRPetAccessory diver(mWorld.get());
    struct Case {
        const char* what;
        FRActor *first, *second;
        float firstScore, secondScore;
        bool insists, wantsVet, firstMark;
        const char* log;
    };
    const Case cases[] = {
        {"a yellow fish sells when nothing better is carried", &yellow, nullptr, 0.8f, 0, false, false, false,
         "sale a sellable pet + none; served; tutorial cleared"},
        {"a better second pet wins", &yellow, &red, 0.8f, 1.0f, false, false, false,
         "sale a sellable pet + none; served; tutorial cleared"},
        {"an equal second pet does not", &red, &yellow, 0.8f, 0.8f, false, false, false,
         "sale a sellable pet + none; served; tutorial cleared"},
        {"an insisting customer refuses a pet without the accessory", &red, nullptr, 1.0f, 0, true, false, false,
         "reject; tutorial cleared"},
        {"the accessory makes it a sale", &red, &diver, 1.0f, 1.0f, true, false, false,
         "sale a sellable pet + an accessory; served; tutorial cleared"},
        {"an extra counts as a delivery", &red, &diver, 1.0f, 1.0f, false, false, false,
         "sale a sellable pet + an accessory; delivery; served; tutorial cleared"},
        {"an unwished vet check counts", &red, nullptr, 1.0f, 0, false, false, true,
         "sale a sellable pet + none vet; delivery; served; tutorial cleared"},
        {"a wished one does not", &red, nullptr, 1.0f, 0, false, true, true,
         "sale a sellable pet + none vet; served; tutorial cleared"},
    };
    for (const Case& c : cases) {
        Wishes() = {};
        Wishes().scores[c.first] = c.firstScore;
        if (c.second)
            Wishes().scores[c.second] = c.secondScore;
        Wishes().insists = c.insists;
        Wishes().wantsVetMark = c.wantsVet;
        ASSERT_TRUE(Keeper().PickUp(c.first, c.firstMark)) << c.what;
        if (c.second) {
            ASSERT_TRUE(Keeper().PickUp(c.second, false)) << c.what;
        }
        Serve();
        EXPECT_EQ(mLink.Log(), c.log) << c.what;
        const bool sold = std::string(c.log).rfind("sale", 0) == 0;
        if (sold && c.second && c.second != &diver) {
            EXPECT_EQ(Keeper().GetFirstHeldItem(), &yellow) << c.what << ": the unsold pet stays";
        }
        Keeper().Drop(c.first);
        Keeper().Drop(c.second);
        ASSERT_EQ(Keeper().GetFirstHeldItem(), nullptr) << c.what;
    }
}

TEST_F(ServiceTest, NothingHappensWithoutAPetAndASoldPetLeavesAFullStock) {
    FRTool food(0, mWorld.get());
    Keeper().PickUp(&food, false);
    Serve();
    EXPECT_EQ(mLink.Log(), "") << "no pet carried: the tutorial target stays";

    // The puppy's stock is full (one), yet the sold puppy leaves the hands.
    FRSalePet puppy = Pet(PetSpecies::kPuppy, PetColour::kRed, 1);
    Keeper().Drop(&food);
    Keeper().PickUp(&puppy, false);
    Wishes().scores[&puppy] = 1.0f;
    Serve();
    EXPECT_EQ(Keeper().GetFirstHeldItem(), nullptr);

    // An adopted pet leaves its cage; a bowl sold with an adoptable pet in it too, in every mode.
    FRAdoptablePet kitten(PetSpecies::kKitten, mWorld.get());
    Keeper().PickUp(&kitten, false);
    Wishes().scores[&kitten] = 1.0f;
    Serve();
    EXPECT_EQ(kitten.GetAdoptState(), AdoptState::kGone);
    EXPECT_EQ(mLink.Log(), "sale an adoptable pet + none; leave cage; served; tutorial cleared");

    FRBowl bowl(mWorld.get());
    FRAdoptablePet hamster(PetSpecies::kPuppy, mWorld.get());
    mLink.challenge = true;
    Keeper().PickUp(&bowl, false);
    mLink.bowls[&bowl] = {&hamster, true, true, Substrate::kPurple};
    Wishes().scores[&bowl] = 1.0f;
    Wishes().wantsBowl = true;
    Wishes().wantsVetMark = true;
    Serve();
    EXPECT_EQ(hamster.GetAdoptState(), AdoptState::kGone);
    EXPECT_EQ(mLink.Log(),
              "sale a bowl + none vet; delivery; leave cage; put down; served; tutorial cleared")
        << "gravel nobody wished for is a delivery";
}
