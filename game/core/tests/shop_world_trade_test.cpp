// Trading with the catalogue: the refusal codes in their order, purchases and sales with what
// they move, cage upgrades that bring their supplies, the accessory stand's limit, the switches'
// effects on the fittings, new bowls and the sale jingle.
#include "engine/core/path_map.h"
#include "engine/core/tests/test_folder.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/texture.h"
#include "engine/sound/sound.h"
#include "game/core/tests/built_world.h"
#include "game/core/usage_metrics.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace {

// Everything a refused trade must leave alone.
struct ShopState {
    std::array<int32_t, ProgressRecord::kValueCount> progress{};
    std::vector<int32_t> catalogue;
    // Sale pets come first, then adoptable pets, then accessories, in one list. The world's
    // containers keep their order, so equal positions mean the same item.
    std::vector<int> stock;
    std::vector<AdoptState> adoptStates;
    std::vector<NewItemFlag> newItems;

    // Copies the values, so the snapshot stays as it was while trades change the world; a second
    // one taken afterwards is compared with it.
    explicit ShopState(ShopWorld& w) {
        for (int i = 0; i < ProgressRecord::kValueCount; ++i)
            progress[size_t(i)] = w.mProgress.At(i);
        for (int i = 0; i < ShopCatalog::kEntryCount; ++i)
            catalogue.push_back(w.mCatalog.EntryAt(i).mCount);
        for (const FRSalePet& pet : w.mSalePets)
            stock.push_back(pet.GetCount());
        for (const FRAdoptablePet& pet : w.mAdoptablePets) {
            stock.push_back(pet.GetCount());
            adoptStates.push_back(pet.GetAdoptState());
        }
        for (const FRPetAccessory& accessory : w.mAccessories)
            stock.push_back(accessory.GetStock());
        newItems.assign(std::begin(w.mNewItemFlags), std::end(w.mNewItemFlags));
    }
    // The defaulted comparison covers each member, so a field added to the struct is compared
    // without further code, as long as the constructor fills it.
    bool operator==(const ShopState&) const = default;
};

}  // namespace

// Shop() gives a full shop without cash, and a test then grants money and takes away just the
// stock or upgrade its case is about. Cash() and SetCash() act on mWorld, the fixture's current
// world.
class TradeTest : public BuiltWorldTest {
protected:
    // A story shop late in the year with every cage and pen, everything on offer and no cash.
    ShopWorld& Shop() {
        ShopWorld& w = StoryWeek(45);
        // Relies on the order of the ids: the cages and pens lie at or below kUpgradeRabbitPen.
        for (UpgradeId id : kUpgradeIds)
            if (id <= kUpgradeRabbitPen)
                w.SetUpgradeFlag(id, true, false);
        w.SetUpgradeFlag(kUpgradePegboard, true, false);
        w.mProgress.At(ProgressRecord::kCash) = 0;
        // An unlock week of 0 keeps the week from holding an entry back, so a test can set an
        // earlier week afterwards without losing the offer, as the usage log test does with week
        // 3.
        for (int i = 0; i < ShopCatalog::kEntryCount; ++i)
            w.mCatalog.EntryAt(i).mUnlockWeek = 0;
        for (int i = 0; i < ShopCatalog::kAdoptableEntries; ++i)
            w.mCatalog.AdoptableEntry(i).mCount = 1;
        return w;
    }
    int Cash() { return mWorld->mProgress.At(ProgressRecord::kCash); }
    void SetCash(int cash) { mWorld->mProgress.At(ProgressRecord::kCash) = cash; }
    // The first adoptable pet of a species still in the shelter.
    int ShelterPet(PetSpecies species) {
        // Looks at the state as well as the species, so once a kitten is adopted the next call
        // gives another. With none left it returns -1, which AdoptPet answers with
        // kTradeUnavailable.
        for (int i = 0; i < ShopCatalog::kAdoptableEntries; ++i)
            if (mWorld->mAdoptablePets[size_t(i)].GetSpecies() == species &&
                mWorld->mAdoptablePets[size_t(i)].GetAdoptState() == AdoptState::kShelter)
                return i;
        return -1;
    }
};

// Some cases have several reasons to refuse at once, and the code returned shows which is looked
// at first. For buying a fish the order is cash, then stock left in the catalogue, then whether
// the kind is offered at all.
TEST_F(TradeTest, RefusalsComeInTheirOrderAndChangeNothing) {
    struct Case {
        const char* what;
        // Kept apart from the trade so that the snapshot can be taken between the two, after the
        // case's own changes.
        std::function<void(ShopWorld&)> setup;
        std::function<int(ShopWorld&)> trade;
        int code;
    };
    auto fish = [](ShopWorld& w) -> FRSalePet& { return *w.GetSalePet(PetSpecies::kFish, PetColour::kRed); };
    const Case cases[] = {
        {"a fish one dollar short, none left and not offered: cash decides first",
         [&](ShopWorld& w) {
             w.mProgress.At(ProgressRecord::kCash) = 4;
             // An unlimited entry can be bought at a count of 0, so it must be made limited before
             // 0 can mean none left.
             w.mCatalog.PetEntry(PetSpecies::kFish, PetColour::kRed).mUnlimited = false;
             w.mCatalog.PetEntry(PetSpecies::kFish, PetColour::kRed).mCount = 0;
             w.SetUpgradeFlag(kUpgradeFishTank, false, false);
         },
         [](ShopWorld& w) { return w.BuyPet(PetSpecies::kFish, PetColour::kRed); }, kTradeLowCash},
        {"an adoption costs 100", [](ShopWorld& w) { w.mProgress.At(ProgressRecord::kCash) = 99; },
         [&](ShopWorld& w) { return w.AdoptPet(ShelterPet(PetSpecies::kKitten)); }, kTradeLowCash},
        {"a full tank",
         [&](ShopWorld& w) {
             // The money rules out kTradeLowCash, so the answer comes from the tank, which twenty
             // red fish fill.
             w.mProgress.At(ProgressRecord::kCash) = 500;
             fish(w).SetCount(20);
         },
         [](ShopWorld& w) { return w.BuyPet(PetSpecies::kFish, PetColour::kRed); }, kTradeFullCapacity},
        {"free fish food already held: the limit, not the cash", [](ShopWorld&) {},
         [](ShopWorld& w) { return w.BuySupply(kSupplyFishFood); }, kTradePurchaseLimit},
        {"an owned upgrade", [](ShopWorld& w) { w.mProgress.At(ProgressRecord::kCash) = 5000; },
         [](ShopWorld& w) { return w.BuyUpgrade(kUpgradeHamsterPen); }, kTradePurchaseLimit},
        {"none left before not offered",
         [](ShopWorld& w) {
             // The same shop as in the first case, but with enough cash: now the missing stock
             // decides, ahead of the missing tank.
             w.mProgress.At(ProgressRecord::kCash) = 500;
             w.mCatalog.PetEntry(PetSpecies::kFish, PetColour::kRed).mUnlimited = false;
             w.mCatalog.PetEntry(PetSpecies::kFish, PetColour::kRed).mCount = 0;
             w.SetUpgradeFlag(kUpgradeFishTank, false, false);
         },
         [](ShopWorld& w) { return w.BuyPet(PetSpecies::kFish, PetColour::kRed); }, kTradeOutOfStock},
        {"an exotic fish without the exotic tank",
         [](ShopWorld& w) {
             w.mProgress.At(ProgressRecord::kCash) = 500;
             w.SetUpgradeFlag(kUpgradeExoticFishTank, false, false);
         },
         [](ShopWorld& w) { return w.BuyPet(PetSpecies::kFish, PetColour::kRainbow); }, kTradeUnavailable},
        {"selling a kind not offered, even with stock",
         [&](ShopWorld& w) {
             w.SetUpgradeFlag(kUpgradeExoticFishTank, false, false);
             // Three in stock rule out kTradeNoPetsToSell, so the refusal comes from the missing
             // tank.
             w.GetSalePet(PetSpecies::kFish, PetColour::kRainbow)->SetCount(3);
         },
         [](ShopWorld& w) { return w.SellPet(PetSpecies::kFish, PetColour::kRainbow); }, kTradeUnavailable},
        {"selling a kind with none in stock", [&](ShopWorld& w) { fish(w).SetCount(0); },
         [](ShopWorld& w) { return w.SellPet(PetSpecies::kFish, PetColour::kRed); }, kTradeNoPetsToSell},
        {"kittens are never sold back", [](ShopWorld&) {},
         [](ShopWorld& w) { return w.SellPet(PetSpecies::kKitten, PetColour::kRed); }, kTradeNoPetsToSell},
    };
    for (const Case& c : cases) {
        // Built anew for each case, because the set-ups take away tanks and stock that later cases
        // count on.
        ShopWorld& w = Shop();
        c.setup(w);
        const ShopState before(w);
        EXPECT_EQ(c.trade(w), c.code) << c.what;
        EXPECT_TRUE(ShopState(w) == before) << c.what;
    }
}

// Each number is checked against its table before cash or stock is looked at. The calls try values
// past either end, such as -1 and 16 for AdoptPet, and also a pair that has no entry, the rainbow
// hedgehog.
TEST_F(TradeTest, ArgumentsOutsideTheTablesAreUnavailableBeforeAnythingElse) {
    ShopWorld& w = Shop();
    // Stored as calls and run later, so that the snapshot below is taken before the first of them.
    const std::function<int()> trades[] = {
        [&] { return w.SellPet(static_cast<PetSpecies>(-1), PetColour::kRed); },
        [&] { return w.SellPet(PetSpecies::kAny, PetColour::kRed); },
        [&] { return w.SellPet(PetSpecies::kFish, static_cast<PetColour>(6)); },
        [&] { return w.SellPet(PetSpecies::kHedgehog, PetColour::kRainbow); },
        [&] { return w.BuyPet(PetSpecies::kFish, static_cast<PetColour>(-1)); },
        [&] { return w.BuyPet(static_cast<PetSpecies>(12), PetColour::kGreen); },
        [&] { return w.BuyPet(PetSpecies::kHedgehog, PetColour::kAny); },
        [&] { return w.AdoptPet(-1); },
        [&] { return w.AdoptPet(16); },
        [&] { return w.BuySupply(-1); },
        [&] { return w.BuySupply(16); },
        [&] { return w.BuyUpgrade(static_cast<UpgradeId>(-1)); },
        [&] { return w.BuyUpgrade(static_cast<UpgradeId>(40)); },
    };
    // No cash: a table read first would answer "low cash" (or worse).
    const ShopState before(w);
    for (size_t i = 0; i < std::size(trades); ++i)
        EXPECT_EQ(trades[i](), kTradeUnavailable) << "call " << i;
    EXPECT_TRUE(ShopState(w) == before);
}

// Buying and selling back are mirror images. For a red fish at 5 the cash goes 5, 0, 5, the shop's
// stock 2, 3, 2 and the catalogue count 5, 4, 5.
TEST_F(TradeTest, PetsAreBoughtAndSoldBackAtTheTablePrice) {
    struct Case {
        PetSpecies species;
        PetColour colour;
        int price;
    };
    using enum PetSpecies;
    const Case cases[] = {{kFish, PetColour::kRed, 5},      {kFish, PetColour::kYellow, 4},
                          {kFish, PetColour::kRainbow, 50}, {kBird, PetColour::kRainbow, 250},
                          {kHamster, PetColour::kGreen, 3}, {kRabbit, PetColour::kBlue, 10},
                          {kHedgehog, PetColour::kRed, 30}};
    for (const Case& c : cases) {
        ShopWorld& w = Shop();
        FRSalePet& pet = *w.GetSalePet(c.species, c.colour);
        pet.SetCount(2);
        CatalogEntry& entry = w.mCatalog.PetEntry(c.species, c.colour);
        entry.mCount = 5;
        // The exact price is set, so a price one dollar higher would refuse the purchase and one
        // dollar lower would leave change.
        SetCash(c.price);
        EXPECT_EQ(w.BuyPet(c.species, c.colour), kTradeDone) << Number(c.species) << "," << Number(c.colour);
        EXPECT_EQ(Cash(), 0) << "exactly the price";
        EXPECT_EQ(pet.GetCount(), 3);
        EXPECT_EQ(entry.mCount, 4);
        EXPECT_EQ(w.SellPet(c.species, c.colour), kTradeDone);
        EXPECT_EQ(Cash(), c.price);
        EXPECT_EQ(pet.GetCount(), 2);
        EXPECT_EQ(entry.mCount, 5);
    }
}

// An adoption moves the cash, the pen's contents, the pet's own link to its pen, its state and the
// catalogue count. These must agree afterwards, and a refused adoption must leave them as they
// were.
TEST_F(TradeTest, AdoptionPutsThePetInItsPenOrTakesItOutAgain) {
    ShopWorld& w = Shop();
    for (PetSpecies species : {PetSpecies::kKitten, PetSpecies::kPuppy}) {
        const int index = ShelterPet(species);
        ASSERT_GE(index, 0);
        FRAdoptablePet& pet = w.mAdoptablePets[size_t(index)];
        FRPetCage& pen = species == PetSpecies::kKitten ? w.mCages[kCageSlotKittyPen] : w.mCages[kCageSlotPuppyPen];
        SetCash(150);
        EXPECT_EQ(w.AdoptPet(index), kTradeDone) << Number(species);
        EXPECT_EQ(Cash(), 50);
        EXPECT_TRUE(pen.Contains(&pet));
        EXPECT_EQ(pet.GetCage(), &pen);
        EXPECT_EQ(pet.GetAdoptState(), AdoptState::kStore);
        EXPECT_EQ(w.mCatalog.AdoptableEntry(index).mCount, 0);

        // Offered again by mistake: the pet is not put in its pen twice.
        w.mCatalog.AdoptableEntry(index).mCount = 1;
        SetCash(150);
        // The pet's state is already kStore, and that decides, although the catalogue shows one
        // and the cash would do.
        EXPECT_EQ(w.AdoptPet(index), kTradeOutOfStock);
        EXPECT_EQ(Cash(), 150);
        EXPECT_EQ(pet.GetCage(), &pen);
    }

    // The stock refuses (a shelter pet counted as in stock): the pen slot is given back.
    const int index = ShelterPet(PetSpecies::kKitten);
    ASSERT_GE(index, 0);
    FRAdoptablePet& pet = w.mAdoptablePets[size_t(index)];
    // A contradiction made by hand: the state says shelter, the count says in stock. The 150 left
    // over from the loop covers the price, so the adoption gets as far as the pen before the stock
    // refuses it.
    pet.SetCount(1);
    const ShopState before(w);
    EXPECT_EQ(w.AdoptPet(index), kTradeFullCapacity);
    // Cages are not part of ShopState, so the pen and the pet's link to it are checked on their
    // own.
    EXPECT_FALSE(w.mCages[kCageSlotKittyPen].Contains(&pet));
    EXPECT_EQ(pet.GetCage(), nullptr);
    EXPECT_TRUE(ShopState(w) == before);
}

// Buying a pen also brings the supplies that go with it. Small food starts at 0 and shavings at 1,
// so one purchase shows both outcomes: the food arrives and is announced, while the shavings keep
// the flag they had.
TEST_F(TradeTest, CageUpgradesBringOnlyTheSuppliesNotYetHeld) {
    ShopWorld& w = Shop();
    w.SetUpgradeFlag(kUpgradeHamsterPen, false, false);
    w.SetSupplyCount(kSupplySmallFood, 0, false);
    w.SetSupplyCount(kSupplyShavings, 1, false);
    w.mCatalog.UpgradeEntry(kUpgradeHamsterPen).mCount = 1;
    // The pen costs exactly this. The small food is not charged on top, or the cash would not end
    // at 0 with the trade done.
    SetCash(200);
    EXPECT_EQ(w.BuyUpgrade(kUpgradeHamsterPen), kTradeDone);
    EXPECT_EQ(Cash(), 0);
    EXPECT_TRUE(w.HasUpgrade(kUpgradeHamsterPen));
    EXPECT_EQ(w.mCatalog.UpgradeEntry(kUpgradeHamsterPen).mCount, 0) << "no longer on offer";
    EXPECT_EQ(w.mProgress.Supply(kSupplySmallFood), 1) << "small food comes with the pen";
    EXPECT_EQ(w.mCatalog.SupplyEntry(kSupplySmallFood).mCount, 0);
    EXPECT_EQ(w.mNewItemFlags[ShopWorld::SupplyNewItemSlot(kSupplySmallFood)], NewItemFlag::kAnnounced) << "announced";
    EXPECT_EQ(w.mNewItemFlags[ShopWorld::SupplyNewItemSlot(kSupplyShavings)], NewItemFlag::kHeld)
        << "shavings were held already";
    EXPECT_EQ(w.mNewItemFlags[ShopWorld::UpgradeNewItemSlot(kUpgradeHamsterPen)], NewItemFlag::kAnnounced);

    // Taking the pen away leaves every supply as it was.
    w.SetSupplyCount(kSupplyShavings, 0, false);
    // With small food at 1 and shavings at 0, a removal that took or gave supplies would change
    // one of the two. The pen itself goes back on offer with a count of 1.
    w.SetUpgradeFlag(kUpgradeHamsterPen, false, false);
    EXPECT_EQ(w.mProgress.Supply(kSupplySmallFood), 1);
    EXPECT_EQ(w.mProgress.Supply(kSupplyShavings), 0);
    EXPECT_EQ(w.mCatalog.UpgradeEntry(kUpgradeHamsterPen).mCount, 1);
    EXPECT_EQ(w.mNewItemFlags[ShopWorld::UpgradeNewItemSlot(kUpgradeHamsterPen)], NewItemFlag::kNotHeld);
}

// An unlimited entry sells at a count of 0, and the count is lowered only while it is above 0:
// starting from 1, it reads 0 after each of the three purchases.
TEST_F(TradeTest, AnUnlimitedKindIsBoughtPastItsCountWhichStaysAtZero) {
    ShopWorld& w = Shop();
    FRSalePet& pet = *w.GetSalePet(PetSpecies::kFish, PetColour::kRed);
    pet.SetCount(0);
    CatalogEntry& entry = w.mCatalog.PetEntry(PetSpecies::kFish, PetColour::kRed);
    entry.mCount = 1;
    entry.mUnlimited = true;
    for (int i = 0; i < 3; ++i) {
        SetCash(5);
        EXPECT_EQ(w.BuyPet(PetSpecies::kFish, PetColour::kRed), kTradeDone) << "purchase " << i;
        EXPECT_EQ(entry.mCount, 0) << "never negative, else the week's snapshot is refused on loading";
    }
    EXPECT_EQ(pet.GetCount(), 3);

    // An empty stand keeps the limit of twenty of a kind out of the way.
    w.mAccessories[Index(AccessoryTypeOfSupply(kSupplyBone))].SetStock(0);
    CatalogEntry& bones = w.mCatalog.SupplyEntry(kSupplyBone);
    bones.mCount = 0;
    bones.mUnlimited = true;
    // A bone costs 1, so this pays for exactly the two purchases below.
    SetCash(2);
    EXPECT_EQ(w.BuySupply(kSupplyBone), kTradeDone);
    EXPECT_EQ(w.BuySupply(kSupplyBone), kTradeDone);
    EXPECT_EQ(bones.mCount, 0);
}

// Two limits are at work. Bird seed is counted in the progress record and held once, while bones
// and divers are stock on the accessory stand, up to twenty of a kind.
TEST_F(TradeTest, SuppliesAreHeldOnceAndTheStandTakesTwentyOfAKind) {
    ShopWorld& w = Shop();
    w.SetSupplyCount(kSupplyBirdSeed, 0, false);
    SetCash(50);
    EXPECT_EQ(w.BuySupply(kSupplyBirdSeed), kTradeDone);
    EXPECT_EQ(Cash(), 0);
    EXPECT_EQ(w.mProgress.Supply(kSupplyBirdSeed), 1);
    EXPECT_EQ(w.mCatalog.SupplyEntry(kSupplyBirdSeed).mCount, 0);
    EXPECT_EQ(w.mNewItemFlags[ShopWorld::SupplyNewItemSlot(kSupplyBirdSeed)], NewItemFlag::kAnnounced);
    // Pays for a second helping, so the refusal is due to the seed already held and not to the
    // cash.
    SetCash(50);
    EXPECT_EQ(w.BuySupply(kSupplyBirdSeed), kTradePurchaseLimit);

    FRPetAccessory& bone = w.mAccessories[Index(AccessoryTypeOfSupply(kSupplyBone))];
    CatalogEntry& bones = w.mCatalog.SupplyEntry(kSupplyBone);
    bones.mCount = 3;
    bone.SetStock(19);
    SetCash(1);
    EXPECT_EQ(w.BuySupply(kSupplyBone), kTradeDone) << "the twentieth bone";
    EXPECT_EQ(Cash(), 0);
    EXPECT_EQ(bones.mCount, 2);
    bone.SetStock(20);
    // There is money for one and the catalogue still has two, so only the stock of twenty can
    // refuse.
    SetCash(1);
    EXPECT_EQ(w.BuySupply(kSupplyBone), kTradePurchaseLimit) << "the twenty-first";
    EXPECT_EQ(Cash(), 1);
    // The limit is per kind: the diver goes on another hook.
    w.mAccessories[Index(AccessoryTypeOfSupply(kSupplyDiver))].SetStock(0);
    // Paid for with the dollar that the refused bone left in the cash.
    EXPECT_EQ(w.BuySupply(kSupplyDiver), kTradeDone);
}

// Setting a flag or a count directly, without a purchase, must still carry its effects along: the
// food's picture, the keeper's speed and the cage a pet belongs to follow the switch, and follow
// it back.
TEST_F(TradeTest, SwitchesMoveTheFittingsAndFlagTheirAnnouncements) {
    ShopWorld& w = Shop();
    // Two separate pictures are registered under the names the shop looks up, so the food's
    // texture can be told apart by pointer.
    w.GetAssets().AddAsset(TString("food/fishfood"), Picture("food/fishfood.png", 8, 8, false));
    w.GetAssets().AddAsset(TString("food/2xfishfood"), Picture("food/2xfishfood.png", 8, 8, false));
    const std::shared_ptr<TTexture> plain = w.GetAssets().GetTexture(TString("food/fishfood"));
    const std::shared_ptr<TTexture> super = w.GetAssets().GetTexture(TString("food/2xfishfood"));
    // If both textures were null, the pointer comparisons below could pass without showing
    // anything.
    ASSERT_TRUE(plain && super);
    FRActor* food = w.GetSupplyByKind(kSupplyFishFood);
    ASSERT_TRUE(food && food->GetSprite());

    w.SetSupplyCount(kSupplySuperFishFood, 1, false);
    EXPECT_EQ(food->GetSprite()->GetTexture(), super);
    EXPECT_EQ(w.mCatalog.SupplyEntry(kSupplySuperFishFood).mCount, 0);
    EXPECT_EQ(w.mNewItemFlags[ShopWorld::SupplyNewItemSlot(kSupplySuperFishFood)], NewItemFlag::kHeld)
        << "held without an announcement";
    // An announcement is asked for here, but a supply taken away has nothing to announce: its flag
    // goes to kNotHeld and the catalogue offers it again.
    w.SetSupplyCount(kSupplySuperFishFood, 0, true);
    EXPECT_EQ(food->GetSprite()->GetTexture(), plain);
    EXPECT_EQ(w.mCatalog.SupplyEntry(kSupplySuperFishFood).mCount, 1);
    EXPECT_EQ(w.mNewItemFlags[ShopWorld::SupplyNewItemSlot(kSupplySuperFishFood)], NewItemFlag::kNotHeld);

    w.SetUpgradeFlag(kUpgradeSpeed, true, false);
    EXPECT_FLOAT_EQ(w.mKeeper.GetWalker().mSpeed, 12.0f);
    w.SetUpgradeFlag(kUpgradeSpeed, false, false);
    EXPECT_FLOAT_EQ(w.mKeeper.GetWalker().mSpeed, 9.0f);

    // The ultra tank takes in the fish of both other tanks. Switched off, it must send them back
    // by colour: red, green and blue to the plain tank, yellow and rainbow to the exotic one.
    w.SetUpgradeFlag(kUpgradeUltraFishTank, true, false);
    for (PetColour colour : kPetColours)
        EXPECT_EQ(w.GetSalePet(PetSpecies::kFish, colour)->GetCage(), &w.mCages[kCageSlotUltraFishTank])
            << "ultra tank, fish " << Number(colour);
    w.SetUpgradeFlag(kUpgradeUltraFishTank, false, false);
    for (PetColour colour : {PetColour::kRed, PetColour::kGreen, PetColour::kBlue})
        EXPECT_EQ(w.GetSalePet(PetSpecies::kFish, colour)->GetCage(), &w.mCages[kCageSlotFishTank]) << Number(colour);
    for (PetColour colour : {PetColour::kYellow, PetColour::kRainbow})
        EXPECT_EQ(w.GetSalePet(PetSpecies::kFish, colour)->GetCage(), &w.mCages[kCageSlotExoticFishTank])
            << Number(colour);

    // Red and blue are the birds that change cage: without the upgrade they live in the plain one.
    w.SetUpgradeFlag(kUpgradeExoticBirdCage, true, false);
    EXPECT_EQ(w.GetSalePet(PetSpecies::kBird, PetColour::kRed)->GetCage(), &w.mCages[kCageSlotExoticBirdCage]);
    EXPECT_EQ(w.GetSalePet(PetSpecies::kBird, PetColour::kBlue)->GetCage(), &w.mCages[kCageSlotExoticBirdCage]);
    w.SetUpgradeFlag(kUpgradeExoticBirdCage, false, false);
    EXPECT_EQ(w.GetSalePet(PetSpecies::kBird, PetColour::kRed)->GetCage(), &w.mCages[kCageSlotBirdCage]);
    EXPECT_EQ(w.GetSalePet(PetSpecies::kBird, PetColour::kBlue)->GetCage(), &w.mCages[kCageSlotBirdCage]);
}

// The exotic bird cage's four birds sit on its four perches: the red and blue birds moved in
// from the plain cage keep the places the exotic cage holds for them.
TEST_F(TradeTest, EachBirdOfTheExoticCageSitsOnAPerchOfItsOwn) {
    ShopWorld& w = Shop();
    w.SetUpgradeFlag(kUpgradeExoticBirdCage, true, false);
    FRPetCage& cage = w.mCages[kCageSlotExoticBirdCage];
    // Holds the places seen so far. Each bird is compared with those before it, so the four are
    // checked in all six pairs.
    std::vector<TVec2> perches;
    for (PetColour colour : {PetColour::kRed, PetColour::kYellow, PetColour::kBlue, PetColour::kRainbow}) {
        FRSalePet* bird = w.GetSalePet(PetSpecies::kBird, colour);
        ASSERT_TRUE(bird && bird->GetCage() == &cage) << Number(colour);
        const TVec2 at = bird->GetPosition();
        for (const TVec2& other : perches)
            EXPECT_FALSE(at.x == other.x && at.y == other.y) << "bird " << Number(colour) << " shares a perch";
        perches.push_back(at);
    }
}

// MakeBowl needs an empty hand and a bowl whose place is kLoose. Here it takes the first one,
// gives it the type asked for and marks it carried; when the hand or the place is lacking it
// returns false.
TEST_F(TradeTest, ABowlIsMadeIntoAFreeHandFromAFreePlace) {
    ShopWorld& w = Shop();
    EXPECT_TRUE(w.MakeBowl(BowlType::kSmallCage));
    EXPECT_EQ(w.mKeeper.GetHeldBowl(), &w.mBowls[0]);
    EXPECT_EQ(w.mBowls[0].GetPlace(), BowlPlace::kCarried);
    EXPECT_EQ(w.mBowls[0].GetType(), BowlType::kSmallCage);
    EXPECT_FALSE(w.MakeBowl(BowlType::kRound)) << "one bowl in the hands at a time";
    EXPECT_EQ(w.mBowls[1].GetPlace(), BowlPlace::kLoose);

    // Every place in use: nothing is made.
    w.mKeeper.Drop(&w.mBowls[0]);
    // The bowl was dropped first, so the hands are empty and only the places can make the next
    // call fail.
    w.mBowls[0].SetPlace(BowlPlace::kGravelStation);
    w.mBowls[1].SetPlace(BowlPlace::kWaterStation);
    w.mBowls[2].SetPlace(BowlPlace::kGravelStation);
    EXPECT_FALSE(w.MakeBowl(BowlType::kSquare));
    EXPECT_EQ(w.mKeeper.GetHeldBowl(), nullptr);
}

// The combo serves as an index into the four sounds, held between 0 and 3: -1 gives the first
// jingle, and 4 and 9 both give the fourth.
TEST_F(TradeTest, TheJingleRisesWithTheComboUpToTheFourth) {
    ShopWorld& w = Shop();
    const char* names[4] = {"a.ogg", "b.ogg", "c.ogg", "d.ogg"};
    for (int i = 0; i < 4; ++i) {
        // One click sound under four names is enough, since the test looks at which slot is picked
        // and not at what it sounds like.
        const std::filesystem::path target = std::filesystem::path(mRoot) / "assets" / names[i];
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(std::filesystem::path(TW_SOURCE_DIR) / "assets/audio/sfx/click1.ogg", target,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // The scan follows the copying, so that the four new files are there to be listed before
    // TSound::Get asks for them by name.
    ScanAssetFolder(TString((mRoot + "/assets").c_str()), "");
    for (int i = 0; i < 4; ++i) {
        w.mSaleSounds[i] = TSound::Get(TString(names[i]), true, 1000);
        ASSERT_TRUE(w.mSaleSounds[i]);
    }
    const std::pair<int, int> combos[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {9, 3}};
    for (auto [combo, jingle] : combos) {
        w.mSaleCombo = combo;
        EXPECT_EQ(w.GetSaleSound(), w.mSaleSounds[jingle]) << combo;
        w.PlaySaleSound();
    }
}

// Codes 1 to 6 each build the title and the body from one key. For 0 and for numbers outside the
// range the result is an empty string and not null, which EXPECT_STREQ would tell apart.
TEST_F(TradeTest, EachRefusalShowsItsOwnDialog) {
    const std::pair<int, const char*> texts[] = {
        {0, ""},
        {1, "DisplayDialog { 'scripts/ok.lua', title='lowcash', body='lowcashbody' };"},
        {2, "DisplayDialog { 'scripts/ok.lua', title='fullcapacity', body='fullcapacitybody' };"},
        {3, "DisplayDialog { 'scripts/ok.lua', title='purchaselimit', body='purchaselimitbody' };"},
        {4, "DisplayDialog { 'scripts/ok.lua', title='outofstock', body='outofstockbody' };"},
        {5, "DisplayDialog { 'scripts/ok.lua', title='unavailable', body='unavailablebody' };"},
        {6, "DisplayDialog { 'scripts/ok.lua', title='nopetstosell', body='nopetstosellbody' };"},
        {-1, ""},
        {7, ""},
    };
    for (auto [code, text] : texts)
        EXPECT_STREQ(RefusalDialogScript(code), text) << code;
}

// With the usage log on, each purchase appends its line: the item, the week, one, the kind's
// stock now, the price and the cash left. Off, no file is made.
TEST_F(TradeTest, PurchasesReachTheUsageLogOnlyWhileItRecords) {
    const std::string folder = MakeTestFolder();
    // The path roots are shared by the whole program, so the old ones are kept here and put back
    // at the end.
    const TString oldUser = GetUserFolder(), oldCommon = GetCommonFolder(), oldDesktop = GetDesktopFolderRoot();
    SetPathRoots(folder.c_str(), folder.c_str(), folder.c_str());
    const std::string file = folder + "/metrics.txt";
    // The cash runs 1200 - 500 = 700 after the tank and 700 - 5 = 695 after the fish, the last
    // figures of the two lines expected below. The fish count is returned because the stock that
    // Shop() starts with is not set here.
    auto buyBoth = [&] {
        ShopWorld& w = Shop();
        // Set after Shop() has built week 45; this is the week that the log lines must show.
        w.mProgress.At(ProgressRecord::kWeek) = 3;
        w.SetUpgradeFlag(kUpgradeExoticFishTank, false, false);  // the exotic fish tank, 500
        SetCash(1200);
        EXPECT_EQ(w.BuyUpgrade(kUpgradeExoticFishTank), kTradeDone);
        EXPECT_EQ(w.BuyPet(PetSpecies::kFish, PetColour::kRed), kTradeDone);
        return w.GetSalePet(PetSpecies::kFish, PetColour::kRed)->GetCount();
    };
    // Off comes first: a pass with the log on leaves the file behind, and its absence could then
    // no longer be checked.
    for (const bool on : {false, true}) {
        SetGlobalSetting("usagemetrics", on ? "1" : "0");
        // Made after the setting is written and kept alive through the purchases. The file is read
        // before this object goes, so each line must be on disk by the time its purchase returns.
        UsageMetrics metrics;
        const int fish = buyBoth();
        if (!on) {
            EXPECT_FALSE(std::filesystem::exists(file));
            continue;
        }
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        // An assertion, because the checks below index both lines.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].rfind("InventoryChosenStory, ", 0), 0u) << lines[0];
        // After the item come week 3, one bought, one held, the price of 500 and the 700 left.
        // Only the start and the end of the line are compared, which leaves the part between them
        // open.
        EXPECT_TRUE(lines[0].ends_with(", \"exotic fish tank\", 3, 1, 1, 500, 700")) << lines[0];
        EXPECT_TRUE(lines[1].ends_with(" aka red fish\", 3, 1, " + std::to_string(fish) + ", 5, 695")) << lines[1];
    }
    SetGlobalSetting("usagemetrics", TString());
    SetPathRoots(oldUser, oldCommon, oldDesktop);
    // Removed last, once the path roots no longer point into it.
    std::filesystem::remove_all(folder);
}
