// Which cards each page of the shop shows, in every story week and at each challenge level: on
// every page, each of its offers that the catalogue's rules open at that moment, in page order,
// at most eight. Played by a player who buys nothing and by one who buys every upgrade, the super
// fish food and every shelter pet as soon as offered, so that the offers that wait for a purchase
// come too.
#include "game/screens/shopping/shopping_screen.h"

#include "engine/ui/asset_loaders.h"
#include "engine/ui/font_layer.h"
#include "engine/ui/window_manager.h"
#include "game/core/tests/built_world.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An offer as the catalogue knows it; a shelter line stands for every adoptable pet of a species.
struct Offer {
    enum Kind { kPet, kSupply, kUpgrade, kChallengeUpgrade, kShelter } kind;
    int index, colour;
};
constexpr Offer Pet(PetSpecies species, PetColour colour) { return {Offer::kPet, Number(species), Number(colour)}; }
constexpr Offer Supply(int kind) { return {Offer::kSupply, kind, 0}; }
constexpr Offer Upgrade(UpgradeId id) { return {Offer::kUpgrade, Number(id), 0}; }
// Sold only in challenge play: the story gives these fittings itself.
constexpr Offer ChallengeUpgrade(UpgradeId id) { return {Offer::kChallengeUpgrade, Number(id), 0}; }
constexpr Offer Shelter(PetSpecies species) { return {Offer::kShelter, Number(species), 0}; }

// Each tab's offers in the order its page lays them out. Kittens and puppies come only from the
// shelter; hedgehogs, hamsters and rabbits only in red, green and blue, birds in no green.
using enum PetColour;
const std::vector<Offer> kTabOffers[kShopTabCount] = {
    {Pet(PetSpecies::kFish, kRed), Pet(PetSpecies::kFish, kGreen), Pet(PetSpecies::kFish, kBlue),
     Pet(PetSpecies::kFish, kYellow), Pet(PetSpecies::kFish, kRainbow), Upgrade(kUpgradeExoticFishTank),
     Supply(kSupplySuperFishFood), Upgrade(kUpgradeSnails), ChallengeUpgrade(kUpgradeUltraFishTank),
     Upgrade(kUpgradeFishBreeder)},
    {ChallengeUpgrade(kUpgradeRabbitPen), Pet(PetSpecies::kRabbit, kRed), Pet(PetSpecies::kRabbit, kGreen),
     Pet(PetSpecies::kRabbit, kBlue), Upgrade(kUpgradeRabbitAutoFeeder), Upgrade(kUpgradeRabbitUltraFeeder)},
    {Upgrade(kUpgradePuppyPen), Upgrade(kUpgradePuppyAutoFeeder), Upgrade(kUpgradePuppyUltraFeeder),
     Shelter(PetSpecies::kPuppy)},
    {Upgrade(kUpgradeKittyPen), Upgrade(kUpgradeKittenAutoFeeder), Upgrade(kUpgradeKittenUltraFeeder),
     Upgrade(kUpgradeSelfCleaningLitter), Shelter(PetSpecies::kKitten)},
    {Upgrade(kUpgradeBirdCage), Pet(PetSpecies::kBird, kRed), Pet(PetSpecies::kBird, kBlue),
     Upgrade(kUpgradeExoticBirdCage), Pet(PetSpecies::kBird, kYellow), Pet(PetSpecies::kBird, kRainbow),
     Upgrade(kUpgradeBirdAutoFeeder), Upgrade(kUpgradeBirdUltraFeeder)},
    {Upgrade(kUpgradeHedgehogPen), Pet(PetSpecies::kHedgehog, kRed), Pet(PetSpecies::kHedgehog, kGreen),
     Pet(PetSpecies::kHedgehog, kBlue), Upgrade(kUpgradeHedgehogAutoFeeder), Upgrade(kUpgradeHedgehogUltraFeeder)},
    {Upgrade(kUpgradeHamsterPen), Pet(PetSpecies::kHamster, kRed), Pet(PetSpecies::kHamster, kGreen),
     Pet(PetSpecies::kHamster, kBlue), Upgrade(kUpgradeHamsterAutoFeeder), Upgrade(kUpgradeHamsterUltraFeeder)},
    {Upgrade(kUpgradePegboard), Supply(kSupplyBone), Supply(kSupplyBlackCollar), Supply(kSupplyBlueCollar),
     Supply(kSupplyRedCollar), Supply(kSupplyDiver), Supply(kSupplyHamsterWheel)},
    {Upgrade(kUpgradeSpeed), Upgrade(kUpgradeCleanBot), Upgrade(kUpgradeVetStation), Upgrade(kUpgradeSpringDecals),
     Upgrade(kUpgradeSummerDecals), Upgrade(kUpgradeFallDecals), Upgrade(kUpgradeWinterDecals),
     ChallengeUpgrade(kUpgradeGravelStation), Upgrade(kUpgradeSlidingDoor), Upgrade(kUpgradeCarpet),
     Upgrade(kUpgradePawCarpet)}};

std::string CardName(int category, int index, int colour) {
    switch (category) {
    case CatalogItem::kPetKind: return "pet " + std::to_string(index) + "/" + std::to_string(colour);
    case CatalogItem::kSupply: return "supply " + std::to_string(index);
    case CatalogItem::kUpgrade: return "upgrade " + std::to_string(index);
    case CatalogItem::kAdoptable: return "shelter slot " + std::to_string(index);
    default: return "category " + std::to_string(category);
    }
}

class ShopPagesTest : public BuiltWorldTest {
protected:
    void SetUp() override {
        BuiltWorldTest::SetUp();
        mFonts = std::make_unique<TFontLayer>();
        RegisterEngineAssetLoaders();
        CopyAsset("fonts/kidprint.mvec");
        mManager = std::make_unique<TWindowManager>();
        mManager->InstallScript();
    }
    void TearDown() override {
        mShop.reset();
        mWorld.reset();
        mManager.reset();
        BuiltWorldTest::TearDown();
        mFonts.reset();
    }

    // What the catalogue's rules offer on a tab now, in page order, at most the eight a page shows.
    std::vector<std::string> Offered(int tab) {
        ShopWorld& w = *mWorld;
        ShopCatalog& catalog = w.GetCatalog();
        const bool challenge = IsChallengeModeActive();
        std::vector<std::string> names;
        for (const Offer& offer : kTabOffers[tab]) {
            const auto id = UpgradeId(offer.index);
            switch (offer.kind) {
            case Offer::kPet: {
                const auto species = PetSpecies(offer.index);
                const auto colour = PetColour(offer.colour);
                if (catalog.IsPetUnlocked(species, colour))
                    names.push_back(CardName(CatalogItem::kPetKind, offer.index, offer.colour));
                break;
            }
            case Offer::kSupply:
                if (catalog.IsSupplyUnlocked(offer.index) && catalog.SupplyEntry(offer.index).IsAvailable())
                    names.push_back(CardName(CatalogItem::kSupply, offer.index, 0));
                break;
            case Offer::kChallengeUpgrade:
            case Offer::kUpgrade:
                if ((offer.kind == Offer::kUpgrade || challenge) && catalog.IsUpgradeUnlocked(id) &&
                    catalog.UpgradeEntry(id).IsAvailable())
                    names.push_back(CardName(CatalogItem::kUpgrade, offer.index, 0));
                break;
            case Offer::kShelter:
                for (int slot = 0; slot < ShopWorld::kAdoptablePetCount; ++slot)
                    if (FRAdoptablePet* pet = w.GetAdoptablePet(slot);
                        pet && Number(pet->GetSpecies()) == offer.index && catalog.IsAdoptableUnlocked(slot) &&
                        catalog.AdoptableEntry(slot).IsAvailable())
                        names.push_back(CardName(CatalogItem::kAdoptable, slot, 0));
                break;
            }
        }
        if (names.size() > size_t(CatalogPage::kShownCards))
            names.resize(size_t(CatalogPage::kShownCards));
        return names;
    }

    // The cards a page of the open shop shows, in the order of their places on the screen.
    std::vector<std::string> Shown(int tab) const {
        const CatalogPage& page = mShop->GetPage(tab);
        std::vector<std::string> names;
        for (int i = 0; i < page.Size(); ++i) {
            const TVec2 at = page.GridPosition(i);
            if (at.x == CatalogPage::kOffScreenX && at.y == CatalogPage::kOffScreenY)
                continue;
            const CatalogItem& card = *page.At(i);
            names.push_back(CardName(card.GetCategory(), card.GetIndex(), card.GetColour()));
        }
        EXPECT_EQ(int(names.size()), page.ShownCount()) << "tab " << tab;
        return names;
    }

    // Opens the shop and checks every page against the catalogue; with `buy`, then buys what the
    // buyer buys of the cards shown and checks again, until nothing more is bought (a purchase may
    // open another offer: the carpet the paw carpet).
    void CheckShop(const std::string& when, bool buy) {
        for (int round = 0; round < 20; ++round) {
            mShop.reset(static_cast<TShopping*>(TShopping::Create()));
            ASSERT_TRUE(mShop) << when;
            for (int tab = 0; tab < kShopTabCount; ++tab)
                EXPECT_EQ(Shown(tab), Offered(tab)) << when << ", tab " << tab << ", round " << round;
            if (!buy)
                return;
            // What the pages show now: an offer that a purchase opens waits for the next look.
            std::vector<CatalogItem*> cards;
            for (int tab = 0; tab < kShopTabCount; ++tab) {
                const CatalogPage& page = mShop->GetPage(tab);
                for (int i = 0; i < page.Size(); ++i)
                    if (Buys(*page.At(i)) && page.GridPosition(i).x != CatalogPage::kOffScreenX)
                        cards.push_back(page.At(i));
            }
            int bought = 0;
            for (CatalogItem* card : cards) {
                const int cash = Cash();
                mShop->BuyItem(*card);
                bought += Cash() < cash ? 1 : 0;  // a refusal takes nothing
            }
            if (bought == 0)
                return;
        }
        ADD_FAILURE() << when << ": still buying after 20 rounds";
    }

    int Cash() { return mWorld->GetProgress().At(ProgressRecord::kCash); }
    // What the buyer buys: the upgrades, the super fish food and the shelter pets. Pet kinds and
    // the accessories, which the stand sells on and on, open nothing more.
    static bool Buys(const CatalogItem& card) {
        switch (card.GetCategory()) {
        case CatalogItem::kUpgrade:
        case CatalogItem::kAdoptable: return true;
        case CatalogItem::kSupply: return card.GetIndex() == kSupplySuperFishFood;
        default: return false;
        }
    }

    // The buyer's cash for everything, and the floor's supplies kept in: the feeders wait for them.
    static void StockUp(ShopWorld& w) {
        w.GetProgress().At(ProgressRecord::kCash) = 1000000;
        for (int kind = kSupplyFishFood; kind <= kSupplyKittyLitter; ++kind)
            w.SetSupplyCount(kind, 1, false);
    }

    // The next story week, as "PrepareNextWeek" starts it.
    void NextWeek(ShopWorld& w) {
        w.StartDay();
        w.AdvanceWeek();
        w.GetCatalog().CommitFlags();
        w.PrepareWeek();
    }

    std::unique_ptr<TFontLayer> mFonts;
    std::unique_ptr<TWindowManager> mManager;
    std::unique_ptr<TShopping> mShop;
};

TEST_F(ShopPagesTest, EveryStoryWeekShowsWhatTheCatalogueOffersOnEachPage) {
    for (const bool buyer : {false, true}) {
        ShopWorld& w = Build(false);
        for (int week = 1; week <= 52; ++week) {
            NextWeek(w);
            ASSERT_EQ(w.GetWeek(), week);
            if (buyer)
                StockUp(w);
            ASSERT_NO_FATAL_FAILURE(CheckShop((buyer ? "buyer, week " : "week ") + std::to_string(week), buyer));
            mShop.reset();
        }
        if (!buyer)
            continue;
        // The buyer ends the year with every upgrade the story sells: each card came.
        for (const std::vector<Offer>& tab : kTabOffers)
            for (const Offer& offer : tab)
                EXPECT_TRUE(offer.kind != Offer::kUpgrade || w.GetProgress().Upgrade(UpgradeId(offer.index)) == 1)
                    << "upgrade " << offer.index;
    }
}

TEST_F(ShopPagesTest, EachChallengeLevelShowsWhatTheCatalogueOffersOnEachPage) {
    // The shop pet chosen sets the level: the puppy the first, the kitten the second, the hedgehog the third.
    const struct {
        StorePetKind pet;
        int level;
    } kLevels[] = {{StorePetKind::kPuppy, 1}, {StorePetKind::kKitten, 2}, {StorePetKind::kHedgehog, 3}};
    for (const auto& c : kLevels)
        for (const bool buyer : {false, true}) {
            ShopWorld& w = Build(true);
            w.ChooseStorePet(c.pet);
            if (buyer)
                StockUp(w);
            ASSERT_NO_FATAL_FAILURE(CheckShop((buyer ? "buyer, level " : "level ") + std::to_string(c.level), buyer));
            mShop.reset();
        }
}

}  // namespace
