// Customer traffic: spawning, wishes by type and week, challenge stock and the queue.
#include "game/core/tests/built_world.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Checks how customers come into the shop and leave it: where a spawn starts and which lists it
// enters, what each customer type asks for, how week, stock and pens change those wishes, and the
// way from the queue to removal. StoryWeek or Build has to run first; both leave the shop in
// mWorld, where Choose draws a single wish and Wishes gathers many draws into a set. Such a set
// shows which wishes turned up and which did not in that many draws. The last test plays the same
// stretch of days from seeds and compares the outcomes.
class TrafficTest : public BuiltWorldTest {
protected:
    struct Wish {
        PetColour colour = PetColour::kAny, second = PetColour::kAny;
        PetSpecies species = PetSpecies::kAny;
        bool accessory = false, bowl = false, gravel = false, vet = false;
    };
    Wish Choose(CustomerType type) {
        Wish w;
        mWorld->ChooseWish(type, w.colour, w.second, w.species, w.accessory, w.bowl, w.gravel, w.vet);
        return w;
    }
    // The (species, colour) wishes of a type over many draws, as their numbers.
    std::set<std::pair<int, int>> Wishes(CustomerType type, int draws = 400) {
        // Species comes first, colour second. The cases below read species 0 as fish, 1 as birds,
        // 4 as hamsters, 5 as rabbits and 7 as any pet, and colours 0 to 5 as red, yellow, green,
        // blue, rainbow and any, so {0, 4} is a rainbow fish.
        std::set<std::pair<int, int>> seen;
        for (int i = 0; i < draws; ++i) {
            const Wish w = Choose(type);
            seen.insert({Number(w.species), Number(w.colour)});
        }
        return seen;
    }
};

}  // namespace

TEST_F(TrafficTest, SpawnedCustomersComeInAtTheFrontUpToTwenty) {
    ShopWorld& w = StoryWeek(3);
    // Pinned before the first spawn because the start cells checked after the loop depend on it:
    // with 2 here, two customers start at kSecondStartCell and the third at kFirstStartCell.
    w.mSpawnSequence = 2;
    std::vector<FRCustomer*> spawned;
    for (int i = 0; i < 20; ++i) {
        FRCustomer* c = w.SpawnCustomer(kCustomerTypeList[i % kCustomerTypes], PetColour::kRed, PetColour::kAny,
                                        PetSpecies::kFish, false, false, false, false);
        // A null customer has to end the test here, since the checks below call through the
        // pointer.
        ASSERT_TRUE(c) << i;
        spawned.push_back(c);
        EXPECT_EQ(w.mCustomers.front().get(), c) << "the newest is customer 0";
        // The two lists grow at opposite ends: a newcomer goes to the front of mCustomers, which
        // shifts the index of everyone already there, but to the back of mDrawList.
        EXPECT_EQ(w.mDrawList.back(), c);
        EXPECT_EQ(c->GetCell(), w.mScenery[kSceneryCounter].GetCell()) << "served across the sales counter";
    }
    // The first two of a day come from the far end of the street.
    EXPECT_EQ(spawned[0]->GetPositionCell(), kSecondStartCell);
    EXPECT_EQ(spawned[1]->GetPositionCell(), kSecondStartCell);
    EXPECT_EQ(spawned[2]->GetPositionCell(), kFirstStartCell);
    // With twenty customers in the shop a spawn returns null and leaves the list as it was, so
    // callers must be ready for a null result.
    EXPECT_EQ(w.SpawnCustomer(CustomerType::kDad, PetColour::kRed, PetColour::kAny, PetSpecies::kFish, false, false,
                              false, false),
              nullptr)
        << "the 21st";
    EXPECT_EQ(w.mCustomers.size(), 20u);
}

TEST_F(TrafficTest, WishesByCustomerType) {
    ShopWorld& w = StoryWeek(52);
    EXPECT_EQ(Wishes(CustomerType::kWestern), (std::set<std::pair<int, int>>{{7, 5}})) << "a western wants any pet";
    EXPECT_EQ(Wishes(CustomerType::kAgent), (std::set<std::pair<int, int>>{{2, 5}, {3, 5}}))
        << "an agent a kitten or a puppy";
    // Comparing whole sets checks both ways: each listed wish came up at least once in 400 draws,
    // and no other did. For a dude that is any pet, or a fish, rabbit or bird of any colour.
    EXPECT_EQ(Wishes(CustomerType::kDude), (std::set<std::pair<int, int>>{{7, 5}, {0, 5}, {5, 5}, {1, 5}}));
    for (int i = 0; i < 200; ++i) {
        for (CustomerType type :
             {CustomerType::kDad, CustomerType::kWestern, CustomerType::kAgent, CustomerType::kDude}) {
            const Wish wish = Choose(type);
            EXPECT_FALSE(wish.bowl || wish.gravel || wish.vet) << "type " << Number(type) << " wants nothing more";
        }
        const CustomerType drawn = kCustomerTypeList[i % kCustomerTypes];
        // A western is replaced by a dad, so the rule about the second colour below is not asked
        // of westerns.
        const Wish wish = Choose(drawn == CustomerType::kWestern ? CustomerType::kDad : drawn);
        // The second colour is tied to the first: it is a real colour other than rainbow when the
        // first is kAny, and kAny when the first is already a definite colour.
        if (wish.colour == PetColour::kAny)
            EXPECT_TRUE(IsPetColour(wish.second) && wish.second != PetColour::kRainbow) << "any colour draws a second";
        else
            EXPECT_EQ(wish.second, PetColour::kAny);
    }
    (void)w;
}

TEST_F(TrafficTest, StoryWishesWaitForTheirWeek) {
    struct Case {
        int week;
        CustomerType type;
        std::pair<int, int> wish;
        bool seen;
    };
    constexpr CustomerType kWoman = CustomerType::kWoman, kBusinessman = CustomerType::kBusinessman;
    const Case cases[] = {
        {2, kWoman, {5, 5}, false},         // rabbits from week 3
        {3, kWoman, {5, 5}, true},
        {18, kWoman, {1, 0}, false},        // red birds from week 19
        {20, kWoman, {1, 0}, true},
        {20, kWoman, {1, 3}, true},         // so are blue ones
        {7, kBusinessman, {0, 1}, false},   // yellow fish from week 8
        {8, kBusinessman, {0, 1}, true},
        {16, kBusinessman, {0, 4}, false},  // rainbow fish from week 17
        {17, kBusinessman, {0, 4}, true},
    };
    // The week is set up anew for each row before drawing, so the rows do not depend on their
    // order.
    for (const Case& c : cases) {
        StoryWeek(c.week);
        // A set holds a pair at most once, so count gives 1 or 0 however often the wish was drawn.
        EXPECT_EQ(Wishes(c.type, 600).count(c.wish), c.seen ? 1u : 0u)
            << "week " << c.week << " type " << Number(c.type) << " wish " << c.wish.first << "," << c.wish.second;
    }
}

TEST_F(TrafficTest, ChallengeWishesNeedStockAndFittings) {
    ShopWorld& w = Build(true);
    // All stock and the four fittings are cleared first, so that whatever the later draws ask for
    // can be put down to the one pet stocked further on.
    for (FRSalePet& pet : w.mSalePets)
        pet.SetCount(0);
    for (FRAdoptablePet& pet : w.mAdoptablePets)
        pet.SetCount(0);
    for (UpgradeId id : {kUpgradePegboard, kUpgradeWaterStation, kUpgradeVetStation, kUpgradeGravelStation})
        w.SetUpgradeFlag(id, false, false);
    for (int i = 0; i < 100; ++i) {
        const Wish wish = Choose(CustomerType::kGranny);
        EXPECT_EQ(wish.species, PetSpecies::kAny) << "nothing in stock: any pet";
        EXPECT_FALSE(wish.accessory || wish.bowl || wish.gravel || wish.vet) << "no fittings for extras";
    }
    // Sale pets lie in rows of five colours per species, so the index is species * 5 + colour:
    // hamster 4 and green 2 give slot 22.
    w.mSalePets[size_t(4 * 5 + 2)].SetCount(3);  // green hamsters only
    const auto wishes = Wishes(CustomerType::kGranny);
    for (const auto& wish : wishes)
        EXPECT_TRUE(wish == std::make_pair(4, 2) || wish == std::make_pair(7, 5)) << wish.first << "," << wish.second;
    // Needed besides the loop, which would also pass if every draw had been the plain any-pet wish
    // {7, 5}.
    EXPECT_TRUE(wishes.count({4, 2}));
}

TEST_F(TrafficTest, AdoptablePuppiesAndKittensNeedTheirPens) {
    ShopWorld& w = StoryWeek(12);
    struct Case {
        PetSpecies species;
        UpgradeId pen;
    };
    const Case cases[] = {{PetSpecies::kPuppy, kUpgradePuppyPen}, {PetSpecies::kKitten, kUpgradeKittyPen}};
    for (const Case& c : cases) {
        // Slot 0 is given the species under test, so the same slot is checked once as a puppy and
        // once as a kitten.
        w.mAdoptablePets[0] = FRAdoptablePet(c.species, &w);
        // Both pens are cleared in each round; otherwise the pen granted in the first round would
        // still be there in the second.
        for (UpgradeId pen : {kUpgradePuppyPen, kUpgradeKittyPen})
            w.SetUpgradeFlag(pen, false, false);
        EXPECT_FALSE(w.mCatalog.IsAdoptableUnlocked(16)) << "slot 16 is slot 0, species " << Number(c.species);
        w.SetUpgradeFlag(c.pen, true, false);
        // Only this species' own pen has been given back, and that is enough to unlock the slot in
        // week 12.
        EXPECT_TRUE(w.mCatalog.IsAdoptableUnlocked(0)) << Number(c.species);
    }
    StoryWeek(10);
    // Read through mWorld, not w, so that the check looks at the shop the second StoryWeek call
    // set up.
    EXPECT_FALSE(mWorld->mCatalog.IsAdoptableUnlocked(0)) << "before week 11";
}

TEST_F(TrafficTest, ACustomerQueuesIsServedLeavesAndIsRemoved) {
    ShopWorld& w = StoryWeek(1);
    // Slot 0 is the red fish (0 * 5 + 0), the very pet this customer is about to ask for.
    w.mSalePets[0].SetCount(5);
    FRCustomer* customer = w.SpawnCustomer(CustomerType::kDad, PetColour::kRed, PetColour::kAny, PetSpecies::kFish,
                                           false, false, false, false);
    int ticks = 0;
    // The limit turns a customer who never gets to the counter into a failed check instead of an
    // endless loop.
    for (; customer->GetState() != CustomerState::kWaiting && ticks < 3000; ++ticks)
        w.Tick();
    ASSERT_EQ(customer->GetState(), CustomerState::kWaiting) << "after " << ticks << " ticks";
    EXPECT_TRUE(customer->CanInteract());
    // One more tick is run in the waiting state before the mood is compared, as waiting lowers it
    // tick by tick.
    w.Tick();
    EXPECT_TRUE(customer->IsWaiting());
    EXPECT_LT(customer->GetMood(), 1000.0f) << "waiting wears the mood down";

    // Called directly in place of a sale, so the test covers the customer's way out and not the
    // handling of the pet.
    customer->OnServed();
    // ticks carries on from the first loop, so 8000 bounds both together: an arrival after 1200
    // ticks leaves 6800 for the way out.
    for (; !w.mCustomers.empty() && ticks < 8000; ++ticks)
        w.Tick();
    EXPECT_TRUE(w.mCustomers.empty()) << "gone and removed";
    // The customer has left its owning list by now, so the pointer serves as an address to compare
    // and must not be followed.
    EXPECT_TRUE(std::find(w.mDrawList.begin(), w.mDrawList.end(), customer) == w.mDrawList.end());
    // One visit adds one entry to the mean, and a customer who was served does not count as a
    // walk-out.
    EXPECT_EQ(w.mMeanCount, 1);
    EXPECT_EQ(w.GetWalkOuts(), 0);
}

namespace {
struct CustomerRecord {
    int type, state;
    PetSpecies species;
    PetColour colour;
    int patience, x, y;
    AccessoryType accessory;
    float mood;
    bool bowl, served;
    // Compares member by member, the float mood exactly: two runs of one seed must do the same
    // arithmetic, so no tolerance is allowed.
    bool operator==(const CustomerRecord&) const = default;
};
}  // namespace

TEST_F(TrafficTest, OneSeedOneDay) {
    auto run = [this](const char* seed) {
        ShopWorld& w = Build(false, seed);
        w.mProgress.At(ProgressRecord::kWeek) = 29;
        w.StartDay();
        w.AdvanceWeek();
        w.mCatalog.CommitFlags();
        w.PrepareWeek();
        // Fixes the stock at three of each fish and rabbit and none of the rest, so the seed is
        // what differs between runs.
        for (FRSalePet& pet : w.mSalePets)
            pet.SetCount(pet.GetSpecies() == PetSpecies::kFish || pet.GetSpecies() == PetSpecies::kRabbit ? 3 : 0);
        // Ten arrivals 120 ticks apart take 1200 ticks; with the 2000 after them each run lasts
        // 3200.
        for (int i = 0; i < 10; ++i) {
            PetColour colour, second;
            PetSpecies species;
            bool accessory, bowl, gravel, vet;
            const CustomerType type = kCustomerTypeList[i % kCustomerTypes];
            w.ChooseWish(type, colour, second, species, accessory, bowl, gravel, vet);
            w.SpawnCustomer(type, colour, second, species, accessory, bowl, gravel, vet);
            for (int t = 0; t < 120; ++t)
                w.Tick();
        }
        for (int t = 0; t < 2000; ++t)
            w.Tick();
        std::vector<CustomerRecord> states;
        // The values are copied out because the next run builds the shop again, after which these
        // customers can no longer be asked.
        for (const auto& c : w.mCustomers)
            states.push_back({Number(c->GetCustomerType()), int(c->GetState()), c->GetWishedSpecies(),
                              c->GetWishedColour(), c->GetPatience(), c->GetPositionCell().x, c->GetPositionCell().y,
                              c->GetWishedAccessory(), c->GetMood(), c->WantsBowl(), c->IsServed()});
        return std::make_tuple(states, w.GetWalkOuts(), w.mMeanCount, w.mMeanSample, w.StateDigest());
    };
    const auto first = run("7");
    const auto second = run("7");
    // Without customers left at the end, the comparison of their records would hold for two empty
    // lists and prove nothing about them.
    EXPECT_FALSE(std::get<0>(first).empty());
    EXPECT_TRUE(first == second) << "customers, moods and wishes";
    EXPECT_FALSE(first == run("8")) << "another seed, another day";
}
