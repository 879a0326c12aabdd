// Customers' wishes, their availability, walking out, and mood while waiting.
#include "game/actors/customer.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/animated_texture.h"
#include "game/actors/actor_sparkles.h"
#include "engine/core/global_settings.h"
#include "engine/core/path_map.h"
#include "engine/core/tests/test_folder.h"
#include "game/actors/tests/customer_fixture.h"
#include "game/core/usage_metrics.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>

// Drives customers through a live world and reads back what they accept, feel and do. A test sets
// stock, upgrades and floor cells on mWorld, makes a customer, then either asks it directly or
// advances it with Think or ThinkStill and checks its state, mood and the world's walk-out
// counters. Table-driven tests share one world across rows, so they end each round with
// RemoveCustomers(true) and set the flags they depend on anew. Where a wish is drawn at random,
// the seed has to be set before the draw. SetMood takes a share of 1, while GetMood answers on a
// scale of 0 to 1000.
TEST_F(CustomerTest, WishTests) {
    struct Case {
        const char* name;
        PetSpecies wishSpecies;
        PetColour wishColour;
        bool wantsVet;
        PetSpecies petSpecies;
        PetColour petColour;
        bool petVet;
        bool accepted;
        // What the call leaves of a starting 1.0. A yellow fish taken for a red one brings it to
        // 0.8; a refused pet, such as the green hamster, leaves it at 1.0.
        float score;
    };
    const Case cases[] = {
        {"a kitten of any colour", PetSpecies::kKitten, PetColour::kRed, false, PetSpecies::kKitten, PetColour::kBlue,
         false, true, 1.0f},
        {"a puppy of any colour", PetSpecies::kPuppy, PetColour::kGreen, false, PetSpecies::kPuppy, PetColour::kRed,
         false, true, 1.0f},
        {"a yellow fish for a red one", PetSpecies::kFish, PetColour::kRed, false, PetSpecies::kFish,
         PetColour::kYellow, false, true, 0.8f},
        {"a yellow bird for a blue one", PetSpecies::kBird, PetColour::kBlue, false, PetSpecies::kBird,
         PetColour::kYellow, false, true, 0.8f},
        {"a green hamster for a red one", PetSpecies::kHamster, PetColour::kRed, false, PetSpecies::kHamster,
         PetColour::kGreen, false, false, 1.0f},
        {"the wished kind", PetSpecies::kFish, PetColour::kBlue, false, PetSpecies::kFish, PetColour::kBlue, false,
         true, 1.0f},
        {"another species", PetSpecies::kFish, PetColour::kRed, false, PetSpecies::kRabbit, PetColour::kRed, false,
         false, 1.0f},
        {"any pet", PetSpecies::kAny, PetColour::kAny, false, PetSpecies::kHedgehog, PetColour::kGreen, false, true,
         1.0f},
        {"vet mark wished, pet unmarked", PetSpecies::kFish, PetColour::kRed, true, PetSpecies::kFish, PetColour::kRed,
         false, false, 1.0f},
        {"vet mark wished and given", PetSpecies::kFish, PetColour::kRed, true, PetSpecies::kFish, PetColour::kRed,
         true, true, 1.0f},
    };
    for (const Case& c : cases) {
        FRCustomer& customer = Make(CustomerType::kDad, c.wishSpecies, c.wishColour, {6, 6}, c.wantsVet);
        FRSalePet& pet = Pet(c.petSpecies, c.petColour);
        // Reset for each row, because AcceptsItem changes it in place and a 0.8 from one row would
        // otherwise carry into the next.
        float score = 1.0f;
        EXPECT_EQ(customer.AcceptsItem(&pet, score, c.petVet, PetSpecies::kAny), c.accepted) << c.name;
        EXPECT_FLOAT_EQ(score, c.score) << c.name;
        mWorld->RemoveCustomers(true);
    }

    FRCustomer& customer = Make(CustomerType::kDad, PetSpecies::kFish, PetColour::kRed);
    // The vet argument is true in the first two calls below, so a vet mark alone does not make an
    // empty hand or an unrelated actor acceptable.
    float score = 1.0f;
    EXPECT_FALSE(customer.AcceptsItem(nullptr, score, true, PetSpecies::kAny)) << "an empty hand";
    FRActor stranger(mWorld.get(), TString(), false);
    EXPECT_FALSE(customer.AcceptsItem(&stranger, score, true, PetSpecies::kAny)) << "neither pet, bowl nor accessory";
    FRBowl bowl(mWorld.get());
    EXPECT_FALSE(customer.AcceptsItem(&bowl, score, false, PetSpecies::kAny)) << "an empty bowl";
}

TEST_F(CustomerTest, AccessoriesByTheOtherHandsSpecies) {
    struct Case {
        AccessoryType type;
        // The species held in the other hand, which decides whether the accessory suits. The
        // customer's own wish for a puppy plays no part: the diver is taken when a fish comes with
        // it.
        PetSpecies otherSpecies;
        bool accepted;
    };
    const Case cases[] = {
        {AccessoryType::kRedCollar, PetSpecies::kKitten, true},       // a red collar with a kitten
        {AccessoryType::kRedCollar, PetSpecies::kFish, false},        // but not with a fish
        {AccessoryType::kDiver, PetSpecies::kFish, true},             // the diver with a fish
        {AccessoryType::kBone, PetSpecies::kPuppy, true},             // the bone with a puppy
        {AccessoryType::kBone, PetSpecies::kKitten, false},           // not with a kitten
        {AccessoryType::kHamsterWheel, PetSpecies::kHedgehog, true},  // the wheel with a hedgehog
        {AccessoryType::kHamsterWheel, PetSpecies::kBird, false},     // nothing suits a bird
        {AccessoryType::kBlackCollar, PetSpecies::kAny, false},       // nothing in the other hand
    };
    // Spawned with an accessory wish but no particular one, so the table below tests suitability
    // alone.
    FRCustomer* any = mWorld->SpawnCustomer(CustomerType::kGirl, PetColour::kRed, PetColour::kAny, PetSpecies::kPuppy,
                                            true, false, false, false);
    EXPECT_EQ(any->GetWishedAccessory(), AccessoryType::kAny);
    EXPECT_FALSE(any->InsistsOnAccessory());
    for (const Case& c : cases)
        EXPECT_EQ(any->AcceptsAccessory(c.type, c.otherSpecies), c.accepted)
            << Number(c.type) << " with " << Number(c.otherSpecies);

    // A particular accessory, once wished, is the only one taken, whatever the pet.
    for (int kind = kSupplyBone; kind <= kSupplyHamsterWheel; ++kind)
        mWorld->SetSupplyCount(kind, 1, false);
    // The draw may come out as "any" again, so seeds are tried until it names a particular
    // accessory. The bound of 49 tries keeps the loop finite, and the assertion after it catches a
    // run that never found one.
    for (uint32_t seed = 1; seed < 50 && any->GetWishedAccessory() == AccessoryType::kAny; ++seed) {
        mWorld->SeedRandom(seed);
        any->ChooseAccessoryWish();
    }
    const AccessoryType wished = any->GetWishedAccessory();
    ASSERT_NE(wished, AccessoryType::kAny);
    EXPECT_TRUE(any->InsistsOnAccessory());
    // With nothing in the other hand a customer open to any accessory refused the black collar
    // above; one who insists takes the wished accessory even so.
    EXPECT_TRUE(any->AcceptsAccessory(wished, PetSpecies::kAny));
    // Offers a collar that is certain not to be the wished one: the black if red was wished,
    // otherwise the red. A collar is among the things wished for a puppy, so the refusal comes
    // from the insistence and not from a bad match.
    EXPECT_FALSE(any->AcceptsAccessory(
        wished == AccessoryType::kRedCollar ? AccessoryType::kBlackCollar : AccessoryType::kRedCollar,
        PetSpecies::kPuppy));
}

TEST_F(CustomerTest, AccessoryAndBowlWishesUnderASeed) {
    for (int kind = kSupplyBone; kind <= kSupplyHamsterWheel; ++kind)
        mWorld->SetSupplyCount(kind, 1, false);
    // Has to follow the loop above, which could otherwise put a diver back in stock and let the
    // fish row draw it.
    mWorld->SetSupplyCount(kSupplyDiver, 0, false);  // no divers
    // A puppy's wish is any accessory, the bone or a collar; a kitten's never the bone; a fish's
    // only "any" without divers in stock.
    struct AccessoryCase {
        PetSpecies species;
        // The exact set of outcomes over all seeds: a value missing from the draws fails the row
        // just as an unexpected one does.
        std::set<AccessoryType> allowed;
    };
    constexpr AccessoryType kAny = AccessoryType::kAny;
    constexpr AccessoryType kCollars[] = {AccessoryType::kRedCollar, AccessoryType::kBlackCollar,
                                          AccessoryType::kBlueCollar};
    const AccessoryCase accessoryCases[] = {
        {PetSpecies::kPuppy, {kAny, AccessoryType::kBone, kCollars[0], kCollars[1], kCollars[2]}},
        {PetSpecies::kKitten, {kAny, kCollars[0], kCollars[1], kCollars[2]}},
        {PetSpecies::kFish, {kAny}},
        {PetSpecies::kHamster, {kAny, AccessoryType::kHamsterWheel}},
        {PetSpecies::kBird, {kAny}}};
    for (const AccessoryCase& c : accessoryCases) {
        FRCustomer* customer = mWorld->SpawnCustomer(CustomerType::kGirl, PetColour::kRed, PetColour::kAny, c.species,
                                                     true, false, false, false);
        std::set<AccessoryType> seen;
        // One customer is enough here, since ChooseAccessoryWish draws again on every call. 200
        // seeds give each allowed value ample chance to appear; for a puppy that is five values.
        for (uint32_t seed = 1; seed <= 200; ++seed) {
            mWorld->SeedRandom(seed);
            customer->ChooseAccessoryWish();
            seen.insert(customer->GetWishedAccessory());
        }
        EXPECT_EQ(seen, c.allowed) << "species " << Number(c.species);
        mWorld->RemoveCustomers(true);
    }

    struct BowlCase {
        const char* name;
        PetSpecies species;
        // The wish needs both sides to agree: gravel is what the customer asks for, the stations
        // are what the shop owns. Without the gravel station a fish's bowl is wished with no
        // substrate, and without the water station no bowl is wished at all.
        bool gravel, waterStation, gravelStation;
        bool wanted;
        std::set<BowlType> types;
        std::set<Substrate> substrates;
        bool water;
    };
    const std::set<Substrate> gravels = {Substrate::kGreen, Substrate::kPurple, Substrate::kBrown};
    const std::set<BowlType> bowls = {BowlType::kRound, BowlType::kSquare};
    const std::set<BowlType> cageOrSquare = {BowlType::kSquare, BowlType::kSmallCage};
    const BowlCase bowlCases[] = {
        {"fish with gravel", PetSpecies::kFish, true, true, true, true, bowls, gravels, true},
        {"fish, no gravel station", PetSpecies::kFish, true, true, false, true, bowls, {Substrate::kNone}, true},
        {"fish without gravel", PetSpecies::kFish, false, true, true, true, bowls, {Substrate::kNone}, true},
        {"bird", PetSpecies::kBird, false, true, false, true, {BowlType::kSmallCage}, {Substrate::kStraw}, false},
        {"hamster", PetSpecies::kHamster, false, true, false, true, cageOrSquare, {Substrate::kStraw}, false},
        {"kitten", PetSpecies::kKitten, false, true, false, false, {}, {}, false},
        {"no water station", PetSpecies::kFish, false, false, true, false, {}, {}, false},
    };
    for (const BowlCase& c : bowlCases) {
        // Set before spawning, because the bowl wish is settled while the customer is being
        // spawned and depends on these upgrades.
        mWorld->SetUpgradeFlag(kUpgradeWaterStation, c.waterStation, false);
        mWorld->SetUpgradeFlag(kUpgradeGravelStation, c.gravelStation, false);
        std::set<BowlType> types;
        std::set<Substrate> substrates;
        bool wanted = false, water = false;
        // Unlike the accessory wish, the bowl is drawn in SpawnCustomer, so each seed needs a new
        // customer.
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            mWorld->SeedRandom(seed);
            FRCustomer* customer =
                mWorld->SpawnCustomer(CustomerType::kWoman, PetColour::kRed, PetColour::kAny, c.species, false, true,
                                      c.gravel, false);
            // Wanted and water keep the last seed's answer, while types and substrates gather over
            // all 60. Water is read only when a bowl is wanted, so it stays false for the kitten.
            wanted = customer->WantsBowl();
            if (wanted) {
                types.insert(customer->GetWishedBowl().mType);
                substrates.insert(customer->GetWishedBowl().mSubstrate);
                water = customer->GetWishedBowl().mWater;
            }
            mWorld->RemoveCustomers(true);
        }
        EXPECT_EQ(wanted, c.wanted) << c.name;
        EXPECT_EQ(types, c.types) << c.name;
        EXPECT_EQ(substrates, c.substrates) << c.name;
        EXPECT_EQ(water, c.water) << c.name;
    }
}

TEST_F(CustomerTest, WishAvailability) {
    struct Case {
        const char* name;
        PetSpecies species;
        PetColour colour;
        bool vet;
        PetSpecies stockSpecies;
        PetColour stockColour;
        // Whether the shop owns the vet station. A wish for a vet mark needs both the pet and the
        // station: the red fish in stock does not satisfy it alone.
        bool vetStation;
        bool available;
    };
    const Case cases[] = {
        {"in stock", PetSpecies::kFish, PetColour::kRed, false, PetSpecies::kFish, PetColour::kRed, false, true},
        {"a yellow one will do", PetSpecies::kHamster, PetColour::kGreen, false, PetSpecies::kHamster,
         PetColour::kYellow, false, true},
        {"none of the kind", PetSpecies::kFish, PetColour::kRed, false, PetSpecies::kFish, PetColour::kBlue, false,
         false},
        {"any pet, something in stock", PetSpecies::kAny, PetColour::kAny, false, PetSpecies::kRabbit,
         PetColour::kGreen, false, true},
        {"vet mark without the vet station", PetSpecies::kFish, PetColour::kRed, true, PetSpecies::kFish,
         PetColour::kRed, false, false},
        {"vet mark with it", PetSpecies::kFish, PetColour::kRed, true, PetSpecies::kFish, PetColour::kRed, true, true},
    };
    for (const Case& c : cases) {
        // Empties the whole sale stock, so that the single pet added next is the only thing that
        // can satisfy the wish.
        for (FRSalePet& pet : mWorld->mSalePets)
            pet.SetCount(0);
        Pet(c.stockSpecies, c.stockColour).SetCount(1);
        mWorld->SetUpgradeFlag(kUpgradeVetStation, c.vetStation, false);
        FRCustomer& customer = Make(CustomerType::kDad, c.species, c.colour, {6, 6}, c.vet);
        EXPECT_EQ(customer.IsWishAvailable(), c.available) << c.name;
        mWorld->RemoveCustomers(true);
    }

    // Kittens and puppies come from the adoptable pets that are in the shop.
    FRCustomer& kittenWish = Make(CustomerType::kDad, PetSpecies::kKitten, PetColour::kAny);
    EXPECT_FALSE(kittenWish.IsWishAvailable());
    // Stock and state are both needed: with a count of 1 the kitten still does not count until its
    // state becomes kStore.
    mWorld->mAdoptablePets[3] = ShelterPet(mWorld.get(), PetSpecies::kKitten, PetColour::kRed);
    mWorld->mAdoptablePets[3].SetCount(1);
    EXPECT_FALSE(kittenWish.IsWishAvailable()) << "still in the shelter";
    mWorld->mAdoptablePets[3].SetAdoptState(AdoptState::kStore);
    EXPECT_TRUE(kittenWish.IsWishAvailable());
    // Swaps the two sources: a sale kitten with count 1 and an adoptable one with count 0. The
    // answer turns false, so kittens are looked up among the adoptable pets only.
    Pet(PetSpecies::kKitten, PetColour::kRed).SetCount(1);
    mWorld->mAdoptablePets[3].SetCount(0);
    EXPECT_FALSE(kittenWish.IsWishAvailable()) << "a kitten is never a sale pet";
}

TEST_F(CustomerTest, AWishOutOfStockIsStillAvailableWhereverThePetIs) {
    // No stock at all: the red fish is found in a hand, a held bowl, a station's bowl, the vet's
    // table or loose on the floor, and only there.
    FRSalePet& fish = Pet(PetSpecies::kFish, PetColour::kRed);
    FRCustomer& customer = Make(CustomerType::kDad, PetSpecies::kFish, PetColour::kRed);
    // The baseline for the checks below. Each place is emptied again before the next is filled, so
    // a true answer can only come from the place under test.
    ASSERT_FALSE(customer.IsWishAvailable());
    FRShopKeeper& keeper = mWorld->mKeeper;
    FRBowl bowl(mWorld.get());
    bowl.AddWater();
    // The fish stays in this bowl to the end of the test. A bowl that nobody holds and no station
    // carries does not count, which is why the wish is unavailable again once the keeper drops the
    // fish.
    ASSERT_TRUE(bowl.AddPet(&fish, false));

    ASSERT_TRUE(keeper.PickUp(&fish, false));
    EXPECT_TRUE(customer.IsWishAvailable()) << "in the keeper's hand";
    ASSERT_TRUE(keeper.Drop(&fish));
    ASSERT_FALSE(customer.IsWishAvailable());

    ASSERT_TRUE(keeper.PickUp(&bowl, false));
    EXPECT_TRUE(customer.IsWishAvailable()) << "in a bowl the keeper holds";
    ASSERT_TRUE(keeper.Drop(&bowl));

    // The casts give both list entries one base pointer type, which the loop needs to deduce its
    // element type.
    for (FRFillStation* station : {static_cast<FRFillStation*>(&mWorld->mGravelDispenser),
                                   static_cast<FRFillStation*>(&mWorld->mWaterDispenser)}) {
        station->PlaceItem(&bowl);
        EXPECT_TRUE(customer.IsWishAvailable()) << "in a bowl on " << ActorKindName(station->GetKind());
        station->PlaceItem(nullptr);
        ASSERT_FALSE(customer.IsWishAvailable());
    }

    mWorld->mVetStation.SetPatient(&fish, false);
    EXPECT_TRUE(customer.IsWishAvailable()) << "on the vet's table";
    mWorld->mVetStation.SetPatient(nullptr, false);
    ASSERT_FALSE(customer.IsWishAvailable());

    mWorld->mEscapedPets[2] = FREscapedPet(&mWorld->mFloor, &fish, 2, 1.0f, mWorld.get(), 6, 7);
    EXPECT_TRUE(customer.IsWishAvailable()) << "loose on the floor";
    // The slot still holds the fish's entry and only its active flag changes, so the search has to
    // look at the flag and not just at the stored pet.
    mWorld->mEscapedPets[2].SetActive(false);
    EXPECT_FALSE(customer.IsWishAvailable()) << "a slot no longer active holds nothing";
}

TEST_F(CustomerTest, AnUnavailableWishEndsInAWalkOut) {
    // The usage log, recording into a folder of its own, gets the wish the shop could not serve.
    const std::string folder = MakeTestFolder("nostock");
    // Kept so the roots can be put back afterwards; they are process-wide settings that later
    // tests would otherwise inherit.
    const TString oldUser = GetUserFolder(), oldCommon = GetCommonFolder(), oldDesktop = GetDesktopFolderRoot();
    SetPathRoots(folder.c_str(), folder.c_str(), folder.c_str());
    // Switched on before the recorder is built, and the recorder is built before the customer
    // starts to think, so that the walk-out is recorded.
    SetGlobalSetting("usagemetrics", "1");
    // Held by pointer so the test can destroy it at a chosen moment, before it opens the log file.
    auto metrics = std::make_unique<UsageMetrics>();

    // Browsing: each roll that finds nothing costs patience; the third walks out.
    FRCustomer& browser = Make(CustomerType::kGirl, PetSpecies::kFish, PetColour::kRed);
    int thinks = 0;
    // Browsers roll for a decision, so the number of thinks varies. The limit of 500 ends the loop
    // should the customer never leave.
    while (browser.GetState() == CustomerState::kBrowsing && thinks < 500) {
        ThinkStill(browser);
        ++thinks;
    }
    // The recorder goes first, while its folder is still the current root; only then are the
    // setting and the roots put back and the file read.
    metrics.reset();
    SetGlobalSetting("usagemetrics", TString());
    SetPathRoots(oldUser, oldCommon, oldDesktop);
    std::ifstream log(folder + "/metrics.txt");
    std::string line;
    std::getline(log, line);
    // A result of 0 from rfind with start 0 means the line begins with this event name. The line
    // then has to end with the week number and the wish text in quotes.
    EXPECT_EQ(line.rfind("LevelOrderNoStock, ", 0), 0u) << line;
    EXPECT_TRUE(line.ends_with(", " + std::to_string(mWorld->GetWeek()) + ", \"" + browser.WishText().CStr() + "\""))
        << line;
    EXPECT_EQ(browser.GetState(), CustomerState::kLeaving);
    EXPECT_EQ(browser.GetPatience(), 0);
    EXPECT_EQ(mWorld->GetWalkOuts(), 1);
    EXPECT_EQ(mWorld->mUnservedWalkOuts, 1);
    // A further think in the leaving state must not raise the walk-out count again.
    ThinkStill(browser);
    EXPECT_EQ(mWorld->GetWalkOuts(), 1) << "counted once";

    // Waiting: the wish goes out of stock; at most three thinks later the customer goes.
    FRCustomer& waiter = Waiting(CustomerType::kDad);
    ThinkStill(waiter);
    EXPECT_EQ(waiter.GetState(), CustomerState::kWaiting);
    Pet(PetSpecies::kFish, PetColour::kRed).SetCount(0);
    for (int i = 0; i < 3 && waiter.GetState() == CustomerState::kWaiting; ++i)
        ThinkStill(waiter);
    EXPECT_EQ(waiter.GetState(), CustomerState::kLeaving);
    EXPECT_EQ(mWorld->GetWalkOuts(), 2);
}

TEST_F(CustomerTest, BrowsersDecideAtOnceWhenTheShopCloses) {
    // Girls and grannies browse on a one-in-two roll; after closing nobody rolls: a browser whose
    // wish is in stock heads for the counter, one whose wish is nowhere leaves, at the next think.
    Pet(PetSpecies::kFish, PetColour::kRed).SetCount(5);
    std::vector<CellPos> free;
    // Collects ten separate unblocked cells, one for each customer, taking every second row.
    for (int x = 3; x < kFloorWidth && free.size() < 10; ++x)
        for (int y = 3; y < kFloorHeight && free.size() < 10; y += 2)
            if (!mWorld->mFloor.CellAt(x, y).IsBlocked(1))
                free.push_back({x, y});
    ASSERT_EQ(free.size(), 10u);
    // The pointers are kept while further customers are made, so the world must not move existing
    // customers when it adds one.
    std::vector<FRCustomer*> stocked, unstocked;
    // Eight customers, girls and grannies by turns. Were they still rolling one in two, all eight
    // would head for the counter at their first think only once in 256 runs.
    for (size_t i = 0; i < 8; ++i)
        stocked.push_back(
            &Make(i % 2 ? CustomerType::kGirl : CustomerType::kGranny, PetSpecies::kFish, PetColour::kRed, free[i]));
    for (size_t i = 8; i < 10; ++i)
        unstocked.push_back(&Make(CustomerType::kGranny, PetSpecies::kBird, PetColour::kGreen, free[i]));
    // Closes the shop after everyone is placed, so the next think of each customer is its first
    // after closing.
    mWorld->mShiftTimeLeft = 0;
    for (FRCustomer* c : stocked) {
        ThinkStill(*c);
        EXPECT_EQ(c->GetState(), CustomerState::kToCounter);
    }
    for (FRCustomer* c : unstocked) {
        ThinkStill(*c);
        // During opening hours one failed look only costs patience, so leaving after a single
        // think shows that closing cuts this short.
        EXPECT_EQ(c->GetState(), CustomerState::kLeaving);
    }
    EXPECT_EQ(mWorld->mUnservedWalkOuts, 2);
}

TEST_F(CustomerTest, MoodFallsWhileWaitingByTypeAndShop) {
    struct Case {
        const char* name;
        CustomerType type;
        bool rival, celebrity, bowl, decor, carpet;
        // Mood points lost in one think, out of 1000. A dad loses 4; the rival visitor makes that
        // 5.2, the celebrity 3, and all the soothing things together bring it down to 0.4.
        float loss;
    };
    const Case cases[] = {
        {"a dad", CustomerType::kDad, false, false, false, false, false, 4.0f},
        {"the rival visitor", CustomerType::kDad, true, false, false, false, false, 4.0f * 1.3f},
        {"the celebrity", CustomerType::kDad, false, true, false, false, false, 4.0f * 0.75f},
        {"everything that soothes", CustomerType::kDad, false, true, true, true, true, 4.0f * 0.1f},
        {"a western", CustomerType::kWestern, false, false, false, false, false, 1.0f},
        {"a secret agent", CustomerType::kAgent, false, false, false, false, false, 10.0f},
    };
    mWorld->mCustomerSpeed = 1.0f;
    for (const Case& c : cases) {
        // Every influence is set for each row, also to false, so nothing lingers from the row
        // before.
        mWorld->mAntagonistPresent = c.rival;
        mWorld->mCelebrityPresent = c.celebrity;
        mWorld->SetUpgradeFlag(kUpgradeWaterStation, c.bowl, false);
        mWorld->SetUpgradeFlag(kUpgradeSpringDecals, c.decor, false);  // spring's decor; week 0 is spring
        mWorld->SetUpgradeFlag(kUpgradeCarpet, c.carpet, false);
        // The water station has to be in place by now: a bowl wished without it would be dropped
        // and the row would measure the wrong loss. The WantsBowl assertion guards this.
        FRCustomer* customer = mWorld->SpawnCustomer(c.type, PetColour::kRed, PetColour::kAny, PetSpecies::kFish, false,
                                                     c.bowl, false, false);
        // The wish must be in stock, since a waiting customer whose wish is missing soon leaves.
        Pet(PetSpecies::kFish, PetColour::kRed).SetCount(1);
        ASSERT_TRUE(customer->PlaceOnCell(mWorld->mFloor.GetCounterSpot(0).x, mWorld->mFloor.GetCounterSpot(0).y));
        customer->SetState(CustomerState::kWaiting);
        ASSERT_EQ(customer->WantsBowl(), c.bowl) << c.name;
        ThinkStill(*customer);
        // Subtracting two floats near 1000 leaves a small rounding error, hence a tolerance and
        // not an exact comparison.
        EXPECT_NEAR(1000.0f - customer->GetMood(), c.loss, 1e-3) << c.name;
        mWorld->RemoveCustomers(true);
    }
}

// A customer waiting for a wish in stock walks out once the mood is used up, at 0: the mood never
// falls below it. One think's worth above 0, the customer waits one think more.
TEST_F(CustomerTest, AWaitingCustomerWhoseMoodRunsOutWalksOut) {
    const struct {
        float mood;  // of 1
        // A start of 0.006 is 6 points: the first think leaves 2, the second stops at 0 where 2
        // minus 4 would be negative, and the third finds 0 and leaves. Reaching 0 is therefore not
        // yet leaving; the next think is.
        int thinks;  // before leaving
    } kCases[] = {{0.0f, 1}, {0.002f, 2}, {0.006f, 3}};  // a dad loses 4 of 1000 a think
    mWorld->mCustomerSpeed = 1.0f;
    for (const auto& c : kCases) {
        // Read anew each round because the count keeps growing over the cases.
        const int walkOuts = mWorld->GetWalkOuts();
        FRCustomer& customer = Waiting(CustomerType::kDad);
        customer.SetMood(c.mood);
        for (int think = 1; think < c.thinks; ++think) {
            ThinkStill(customer);
            EXPECT_EQ(customer.GetState(), CustomerState::kWaiting) << c.mood << ", think " << think;
        }
        ThinkStill(customer);
        EXPECT_EQ(customer.GetState(), CustomerState::kLeaving) << c.mood;
        EXPECT_EQ(customer.GetMood(), 0.0f) << c.mood;
        EXPECT_EQ(mWorld->GetWalkOuts(), walkOuts + 1) << c.mood;
        mWorld->RemoveCustomers(true);
    }
}

TEST_F(CustomerTest, StorePetDelightsUpToFullMood) {
    FRCustomer& customer = Make(CustomerType::kWoman, PetSpecies::kFish, PetColour::kRed);
    customer.SetMood(0.5f);
    // Marks the cell the customer stands on. The delight depends on the cell, not on the
    // customer's wish or the stock.
    mWorld->mFloor.CellAt(6, 6).mStorePet = true;
    ThinkStill(customer);
    // 500 plus a gain of 5 in one think.
    EXPECT_FLOAT_EQ(customer.GetMood(), 505.0f) << "a woman's mood rate";
    EXPECT_TRUE(customer.IsSparkling());
    EXPECT_EQ(customer.GetSparkles()->GetScriptName(), TString("particles/ptcl_hearts.lua"));
    EXPECT_EQ(customer.GetState(), CustomerState::kBrowsing) << "the think ends there";
    // 999 plus 5 would be 1004, so this checks that the gain stops at 1000.
    customer.SetMood(0.999f);
    ThinkStill(customer);
    EXPECT_FLOAT_EQ(customer.GetMood(), 1000.0f);
}

TEST_F(CustomerTest, DelightShowsSmileysOrHeartsByType) {
    const TString smileys("particles/ptcl_smileys.lua"), hearts("particles/ptcl_hearts.lua");
    const std::map<CustomerType, TString> expected = {
        {CustomerType::kDad, smileys},   {CustomerType::kWoman, hearts},    {CustomerType::kBusinessman, smileys},
        {CustomerType::kGirl, hearts},   {CustomerType::kWestern, smileys}, {CustomerType::kGranny, hearts},
        {CustomerType::kAgent, smileys}, {CustomerType::kDude, hearts}};
    // Set once for all types, since each new customer is made on this same cell.
    mWorld->mFloor.CellAt(6, 6).mStorePet = true;
    for (CustomerType type : kCustomerTypeList) {
        FRCustomer& customer = Make(type, PetSpecies::kFish, PetColour::kRed);
        ThinkStill(customer);
        ASSERT_TRUE(customer.IsSparkling()) << Number(type);
        // The lookup with at throws for a type missing from the map, so a type added to
        // kCustomerTypeList fails here until its particles are listed.
        EXPECT_EQ(customer.GetSparkles()->GetScriptName(), expected.at(type)) << "type " << Number(type);
        mWorld->RemoveCustomers(true);
    }
}

TEST_F(CustomerTest, SpeedBonusWhileTheCounterRuns) {
    FRCustomer& customer = Waiting(CustomerType::kWestern);  // a western's mood lasts
    EXPECT_EQ(customer.GetSpeedCounter(), 250);
    ThinkStill(customer);
    EXPECT_TRUE(customer.IsWaiting());
    EXPECT_EQ(customer.GetSpeedCounter(), 250) << "counting starts once it waits";
    // The counter drops by one a think: 249 thinks take 250 down to 1, where the bonus still
    // holds. The next reaches 0 and ends it.
    for (int i = 0; i < 249; ++i)
        customer.Think();
    EXPECT_TRUE(customer.HasSpeedBonus());
    customer.Think();
    EXPECT_EQ(customer.GetSpeedCounter(), 0);
    EXPECT_FALSE(customer.HasSpeedBonus());
    // One think past the end, to show that the counter stops at 0 and does not go negative.
    customer.Think();
    EXPECT_EQ(customer.GetSpeedCounter(), 0);
}

TEST_F(CustomerTest, Reactions) {
    FRCustomer& customer = Waiting(CustomerType::kDad);
    // A refused offer costs one point of patience and starts the denial timer at 50, which then
    // drops by one a think: 49 thinks leave 1.
    customer.RejectOffer();
    EXPECT_EQ(customer.GetPatience(), 2);
    EXPECT_EQ(customer.GetDenialTimer(), 50);
    for (int i = 0; i < 49; ++i)
        customer.Think();
    EXPECT_EQ(customer.GetDenialTimer(), 1);
    customer.Think();
    EXPECT_EQ(customer.GetDenialTimer(), 0);

    // Serving moves the customer straight to the leaving state but plans no route yet, so the path
    // is empty until it thinks.
    customer.OnServed();
    EXPECT_TRUE(customer.IsServed());
    EXPECT_EQ(customer.GetState(), CustomerState::kLeaving);
    EXPECT_TRUE(customer.GetPath().empty());
    customer.Think();
    EXPECT_FALSE(customer.IsWaiting()) << "a served customer waits for nothing";
    // WalkOut has no effect on a customer who is already leaving, which keeps a served customer
    // out of the walk-out count.
    customer.WalkOut();
    EXPECT_EQ(mWorld->GetWalkOuts(), 0) << "a customer on the way out is not walked out";
}

TEST_F(CustomerTest, LeavingCountsTheMoodOnceAndEndsAtTheExit) {
    FRCustomer& customer = Make(CustomerType::kDad, PetSpecies::kFish, PetColour::kRed);
    customer.SetMood(0.6f);
    customer.SetState(CustomerState::kLeaving);
    ThinkStill(customer);
    ThinkStill(customer);  // held up at the door: asked to leave again
    // Two thinks in the leaving state add a single sample. It is stored as a share of 1, so 0.6
    // and not 600.
    EXPECT_EQ(mWorld->mMeanCount, 1);
    EXPECT_FLOAT_EQ(mWorld->mMeanSample, 0.6f);
    ASSERT_FALSE(customer.GetPath().empty());
    EXPECT_EQ(customer.GetPath().back().mX, kLeaveCell.x);
    // Puts the customer on the exit cell directly instead of walking the path; one think there
    // turns leaving into gone.
    ASSERT_TRUE(customer.PlaceOnCell(kLeaveCell.x, kLeaveCell.y));
    customer.Think();
    EXPECT_EQ(customer.GetState(), CustomerState::kGone);
}

TEST_F(CustomerTest, SteppingIntoAMessCosts150Mood) {
    FRCustomer& customer = Make(CustomerType::kDad, PetSpecies::kFish, PetColour::kRed, {6, 6});
    mWorld->mFloor.CellAt(7, 7).mMess = true;
    // The charge falls on entering the cell: 1000 becomes 850. The second step leaves the mess for
    // a clean cell and costs nothing more.
    StepTo(customer, 7, 7);
    EXPECT_FLOAT_EQ(customer.GetMood(), 850.0f);
    StepTo(customer, 8, 8);
    EXPECT_FLOAT_EQ(customer.GetMood(), 850.0f) << "a clean cell costs nothing";
}

TEST_F(CustomerTest, ScriptValuesOutsideTheTablesChangeNothing) {
    FRCustomer& customer = Make(CustomerType::kDad, PetSpecies::kBird, PetColour::kGreen);
    // Each call pairs one value outside its range with a valid one. The wish is taken whole or not
    // at all, so the valid half must not get through either.
    customer.SetWish(static_cast<PetColour>(6), PetSpecies::kFish);
    customer.SetWish(PetColour::kRed, static_cast<PetSpecies>(8));
    customer.SetWish(static_cast<PetColour>(-1), PetSpecies::kFish);
    EXPECT_EQ(customer.GetWishedSpecies(), PetSpecies::kBird);
    EXPECT_EQ(customer.GetWishedColour(), PetColour::kGreen);
    // The "any" values count as valid, unlike the out-of-range ones above.
    customer.SetWish(PetColour::kAny, PetSpecies::kAny);
    EXPECT_EQ(customer.GetWishedSpecies(), PetSpecies::kAny);
    // Neither value may reach the mood: NaN in particular would make every later comparison with
    // it false.
    customer.SetMood(std::numeric_limits<float>::quiet_NaN());
    customer.SetMood(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(customer.GetMood(), 1000.0f);
    // All five bad calls above together leave one log entry.
    EXPECT_EQ(CountLogged("FRCustomer::"), 1) << "logged once";
    // Finite values outside 0 to 1 are clamped rather than ignored: 2.0 gives 1000 and -0.5 gives
    // 0.
    customer.SetMood(2.0f);
    EXPECT_FLOAT_EQ(customer.GetMood(), 1000.0f);
    customer.SetMood(-0.5f);
    EXPECT_FLOAT_EQ(customer.GetMood(), 0.0f);
}
