// Trading with the shop catalogue (selling stock back, buying pets, supplies and upgrades,
// adopting), switching supplies and upgrades on and off with what they change in the shop, the
// keeper's new bowls and the sale jingle.
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/string_table.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/texture.h"
#include "engine/sound/sound.h"
#include "game/core/shared_assets.h"
#include "game/core/shop_world.h"
#include "game/core/usage_metrics.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

constexpr int kAdoptionPrice = 100;
constexpr int kStandLimit = 20;  // accessories of one kind on the stand
constexpr float kFastKeeperSpeed = 12.0f;
constexpr float kKeeperSpeed = 9.0f;

// What the shop pays for one animal and credits for one sold back, by species and colour.
const int kTradePrices[kPetSpeciesCount][kPetColourCount + 1] = {
    {5, 4, 5, 5, 50, 0}, {20, 15, 20, 20, 250, 0}, {80, 1, 80, 80, 1, 0}, {100, 1, 100, 100, 1, 0},
    {3, 1, 3, 3, 1, 0},  {10, 1, 10, 10, 1, 0},    {30, 1, 30, 30, 1, 0},
};

const int kSupplyPrices[kSupplyCount] = {0, 0, 50, 50, 50, 50, 50, 50, 50, 50, 1, 1, 1, 1, 1, 1};

const int kUpgradePrices[kUpgradeCount] = {
    0,    500,  200,  200,  200,  200,  200,  200,  200,  0,    0,    50,   1000, 50,
    50,   50,   50,   50,   50,   500,  2000, 500,  250,  250,  500,  1000, 1500, 2000,
    200,  1000, 250,  2000, 250,  2000, 2500, 2500, 2500, 2500, 2500, 2500,
};

// The two supplies that come with each cage or pen, upgrades kUpgradeFishTank..kUpgradeRabbitPen.
const int kCageSupplies[Index(kUpgradeRabbitPen) + 1][2] = {
    {kSupplyFishFood, kSupplyVacuumPump}, {kSupplyFishFood, kSupplyVacuumPump}, {kSupplyBirdSeed, kSupplyNewspaper},
    {kSupplyBirdSeed, kSupplyNewspaper},  {kSupplySmallFood, kSupplyShavings},  {kSupplyDogFood, kSupplyNewspaper},
    {kSupplyCatFood, kSupplyKittyLitter}, {kSupplyCatFood, kSupplyShavings},    {kSupplySmallFood, kSupplyShavings}};

// Kinds the catalogue prices: a species with a colour ("any" too) within the catalogue's pet table.
bool IsTradedPetKind(PetSpecies species, PetColour colour) {
    // SellPet and BuyPet index kTradePrices directly once this has answered true, so whatever it
    // accepts must have a row and a column there.
    return ShopCatalog::HasPetEntry(species, colour);
}

// A range test: it holds as long as the accessories stand together in the supply numbering, from
// the bone to the hamster wheel.
bool IsAccessorySupply(int kind) { return kind >= kSupplyBone && kind <= kSupplyHamsterWheel; }

int CashOf(ShopWorld& world) { return world.GetProgress().At(ProgressRecord::kCash); }

// A bought pet as the usage log names it: "any pet", "any fish", "any red", or the card's
// title with its colour and species ("Red Fish aka red fish").
TString PetPurchaseText(PetSpecies species, PetColour colour) {
    static const char* const kColours[] = {"red", "yellow", "green", "blue", "rainbow", "any"};
    static const char* const kSpecies[] = {"fish", "bird", "kitten", "puppy", "hamster", "rabbit", "hedgehog", "any"};
    // The clamp keeps the lookup inside the arrays, whose order must follow the species and colour
    // numbers. A number past the end reads "any", matching the two tests below.
    const char* colourName = kColours[std::clamp(Number(colour), 0, Number(PetColour::kAny))];
    const char* speciesName = kSpecies[std::clamp(Number(species), 0, Number(PetSpecies::kAny))];
    const bool anyColour = Number(colour) >= Number(PetColour::kAny);
    const bool anySpecies = Number(species) >= Number(PetSpecies::kAny);
    if (anyColour && anySpecies)
        return TString("any pet");
    if (anyColour || anySpecies)
        return TString::Format("any %s", anyColour ? speciesName : colourName);
    // Red fish make the label "redfishtitle". Without a string table, or without that label in it,
    // the label stands in for the title and the log reads "redfishtitle aka red fish".
    const TString label = TString::Format("%s%stitle", colourName, speciesName);
    TApplication* application = TApplication::Get();
    TStringTable* strings = application ? application->GetStringTable() : nullptr;
    const TString title = strings && strings->HasLabel(label) ? strings->GetString(label) : label;
    return TString::Format("%s aka %s %s", title.CStr(), colourName, speciesName);
}

// Call it after the payment and the change of stock: the cash is read here, so the log gets the
// balance that is left.
void ReportPurchase(ShopWorld& world, const TString& text, int stock, int price) {
    if (UsageMetrics* metrics = UsageMetrics::Active())
        metrics->WriteInventoryChosenStory(text, world.GetWeek(), 1, stock, price, CashOf(world));
}

void PlayTill(ShopWorld& world) {
    if (std::shared_ptr<TSound> till = world.GetAssets().GetSound(TString(kTillSound)))
        till->Play(false);
}

// An id outside its catalogue table: logged as the method's, and refused.
bool IsOutOfTable(const char* method, const char* what, int id, int count) {
    if (id >= 0 && id < count)
        return false;
    LogPrintf("ShopWorld::%s: no %s %d", method, what, id);
    return true;
}

// A purchase of the catalogue, in the order its refusals are told: the cash, the limit of what
// may be held, the catalogue's stock, then whether it is unlocked yet. Pays when nothing refuses.
int PayForPurchase(ShopWorld& world, int price, bool atLimit, bool inStock, bool unlocked) {
    // Each refusal returns before the cash is touched, so a caller that gets anything but
    // kTradeDone has nothing to undo. On kTradeDone the money is already gone and the caller must
    // deliver the goods.
    if (CashOf(world) < price)
        return kTradeLowCash;
    if (atLimit)
        return kTradePurchaseLimit;
    if (!inStock)
        return kTradeOutOfStock;
    if (!unlocked)
        return kTradeUnavailable;
    PlayTill(world);
    world.AddCash(-price);
    return kTradeDone;
}

}  // namespace

// The price for callers that have not checked the kind: one that fails the checks costs 0 instead
// of reading outside the table.
int PetCostToShop(PetSpecies species, PetColour colour) {
    return IsPetSpecies(species) && PetColourFromNumber(Number(colour))
               ? kTradePrices[Number(species)][Number(colour)]
               : 0;
}

int SupplyCostToShop(int kind) { return kind >= 0 && kind < kSupplyCount ? kSupplyPrices[kind] : 0; }

int UpgradeCostToShop(UpgradeId id) { return IsUpgradeId(id) ? kUpgradePrices[Index(id)] : 0; }

// Takes negative amounts for spending and does not check that the cash suffices; the buying
// methods do that first. The sum is made in 64 bits and then limited, so adding 100 at 2147483647
// leaves that value rather than wrapping to a negative one.
void ShopWorld::AddCash(int amount) {
    int32_t& cash = mProgress.At(ProgressRecord::kCash);
    cash = int32_t(std::clamp<int64_t>(int64_t(cash) + amount, INT32_MIN, INT32_MAX));
    FlagCashRefresh();
}

// Counts a donation in the lasting total and in today's, with the same limits as the cash. It does
// not add to the cash itself. Without the donation box the amount is dropped.
void ShopWorld::AddDonation(int amount) {
    if (!HasUpgrade(kUpgradeDonationBox))
        return;
    int32_t& total = mProgress.At(ProgressRecord::kDonations);
    total = int32_t(std::clamp<int64_t>(int64_t(total) + amount, INT32_MIN, INT32_MAX));
    mDonationsToday = int(std::clamp<int64_t>(int64_t(mDonationsToday) + amount, INT32_MIN, INT32_MAX));
}

// The rows follow the numbers of the trade codes, so a new code needs its row at the same place
// and a new upper bound below. Success and unknown codes give an empty script.
const char* RefusalDialogScript(int code) {
    static const char* const kScripts[] = {
        "",
        "DisplayDialog { 'scripts/ok.lua', title='lowcash', body='lowcashbody' };",
        "DisplayDialog { 'scripts/ok.lua', title='fullcapacity', body='fullcapacitybody' };",
        "DisplayDialog { 'scripts/ok.lua', title='purchaselimit', body='purchaselimitbody' };",
        "DisplayDialog { 'scripts/ok.lua', title='outofstock', body='outofstockbody' };",
        "DisplayDialog { 'scripts/ok.lua', title='unavailable', body='unavailablebody' };",
        "DisplayDialog { 'scripts/ok.lua', title='nopetstosell', body='nopetstosellbody' };",
    };
    return code >= 0 && code <= kTradeNoPetsToSell ? kScripts[code] : "";
}

// Sells one animal back at the price it is bought for: a red fish brings 5, a rainbow bird 250. It
// then returns to the catalogue's count and can be bought again.
int ShopWorld::SellPet(PetSpecies species, PetColour colour) {
    if (!IsTradedPetKind(species, colour)) {
        LogPrintf("ShopWorld::SellPet: no pet kind %d, %d", Number(species), Number(colour));
        return kTradeUnavailable;
    }
    const int price = kTradePrices[Number(species)][Number(colour)];
    if (!mCatalog.IsPetUnlocked(species, colour))
        return kTradeUnavailable;
    FRSalePet* pet = GetSalePet(species, colour);
    // ChangeStock both tests and takes the animal. It comes after the other refusals, so no later
    // one can leave the stock reduced without payment.
    if (!pet || !pet->ChangeStock(-1))
        return kTradeNoPetsToSell;
    PlayTill(*this);
    AddCash(price);
    mCatalog.PetEntry(species, colour).mCount += 1;
    return kTradeDone;
}

// Does not use PayForPurchase, because whether there is room is learned only by adding the animal.
// That is tried last, when cash, catalogue stock and lock have passed, and the payment follows at
// once.
int ShopWorld::BuyPet(PetSpecies species, PetColour colour) {
    if (!IsTradedPetKind(species, colour)) {
        LogPrintf("ShopWorld::BuyPet: no pet kind %d, %d", Number(species), Number(colour));
        return kTradeUnavailable;
    }
    const int price = kTradePrices[Number(species)][Number(colour)];
    CatalogEntry& entry = mCatalog.PetEntry(species, colour);
    if (CashOf(*this) < price)
        return kTradeLowCash;
    if (!entry.IsAvailable())
        return kTradeOutOfStock;
    if (!mCatalog.IsPetUnlocked(species, colour))
        return kTradeUnavailable;
    FRSalePet* pet = GetSalePet(species, colour);
    if (!pet || !pet->ChangeStock(1))
        return kTradeFullCapacity;
    PlayTill(*this);
    AddCash(-price);
    // An unlimited entry is bought past its count: the count stays at 0, where the week's
    // snapshot (which refuses a negative count) can still be read back.
    if (entry.mCount > 0)
        entry.mCount -= 1;
    ReportPurchase(*this, PetPurchaseText(species, colour), pet->GetCount(), price);
    return kTradeDone;
}

// Moves one particular pet from the shelter to the pen of its species for a fixed price. The pen
// slot and the stock are both secured before any cash is taken.
int ShopWorld::AdoptPet(int index) {
    FRAdoptablePet* pet = GetAdoptablePet(index);
    if (!pet) {
        LogPrintf("ShopWorld::AdoptPet: no adoptable pet %d", index);
        return kTradeUnavailable;
    }
    if (CashOf(*this) < kAdoptionPrice)
        return kTradeLowCash;
    CatalogEntry& entry = mCatalog.AdoptableEntry(index);
    // A pet already taken in would otherwise sit in two places of its pen.
    if (!entry.IsAvailable() || pet->GetAdoptState() != AdoptState::kShelter)
        return kTradeOutOfStock;
    if (!mCatalog.IsAdoptableUnlocked(index))
        return kTradeUnavailable;
    // Only kittens and puppies have a pen to go to. For another species the pointer stays null and
    // the adoption is refused as having no room.
    FRPetCage* pen = pet->GetSpecies() == PetSpecies::kKitten  ? &mCages[kCageSlotKittyPen]
                     : pet->GetSpecies() == PetSpecies::kPuppy ? &mCages[kCageSlotPuppyPen]
                                                               : nullptr;
    if (!pen)
        return kTradeFullCapacity;
    const int slot = pen->AddPet(pet);
    if (slot < 0)
        return kTradeFullCapacity;
    // The pen already holds the pet at this point, so a refusal must take it out again, or the
    // slot would stay occupied by a pet that was not adopted.
    if (!pet->ChangeStock(1)) {
        pen->RemovePet(pet);
        return kTradeFullCapacity;
    }
    pet->PutInCage(pen, slot);
    // Leaving the shelter state is what makes a second adoption of the same pet fail the test
    // above.
    pet->SetAdoptState(AdoptState::kStore);
    PlayTill(*this);
    AddCash(-kAdoptionPrice);
    entry.mCount = 0;
    ReportPurchase(*this, TString::Format("adopted %s", SpeciesName(pet->GetSpecies()).CStr()), pet->GetCount(),
                   kAdoptionPrice);
    return kTradeDone;
}

// Accessories pile up to 20 of a kind on the stand; any other supply is held once, so owning it is
// already the limit.
int ShopWorld::BuySupply(int kind) {
    if (IsOutOfTable("BuySupply", "supply", kind, kSupplyCount))
        return kTradeUnavailable;
    const int price = kSupplyPrices[kind];
    FRPetAccessory* accessory = IsAccessorySupply(kind) ? &mAccessories[Index(AccessoryTypeOfSupply(kind))] : nullptr;
    const bool atLimit = accessory ? accessory->GetStock() >= kStandLimit : mProgress.Supply(kind) != 0;
    CatalogEntry& entry = mCatalog.SupplyEntry(kind);
    const int paid = PayForPurchase(*this, price, atLimit, entry.IsAvailable(), mCatalog.IsSupplyUnlocked(kind));
    if (paid != kTradeDone)
        return paid;
    if (accessory) {
        // An accessory lowers the catalogue's count by one, and a count already at 0 stays there.
        // For the other supplies SetSupplyCount clears the catalogue's count itself.
        accessory->AddStock(1);
        if (entry.mCount > 0)
            entry.mCount -= 1;
    } else {
        SetSupplyCount(kind, 1, true);
    }
    ReportPurchase(*this, SupplyName(kind), accessory ? accessory->GetStock() : mProgress.Supply(kind), price);
    return kTradeDone;
}

int ShopWorld::BuyUpgrade(UpgradeId id) {
    if (IsOutOfTable("BuyUpgrade", "upgrade", Number(id), kUpgradeCount))
        return kTradeUnavailable;
    const int price = kUpgradePrices[Index(id)];
    // Owning the upgrade counts as the limit, so a second purchase is refused before anything is
    // paid.
    const int paid = PayForPurchase(*this, price, HasUpgrade(id), mCatalog.UpgradeEntry(id).IsAvailable(),
                                    mCatalog.IsUpgradeUnlocked(id));
    if (paid != kTradeDone)
        return paid;
    SetUpgradeFlag(id, true, true);
    ReportPurchase(*this, UpgradeName(id), HasUpgrade(id) ? 1 : 0, price);
    return kTradeDone;
}

// Keeps three records in step: the count held, the catalogue's offer and the new-item flag. A
// count of 0 puts the supply back on offer with one piece.
void ShopWorld::SetSupplyCount(int kind, int count, bool announce) {
    if (kind < 0 || kind >= kSupplyCount) {
        LogPrintf("ShopWorld::SetSupplyCount: no supply %d", kind);
        return;
    }
    mProgress.Supply(kind) = count;
    // A held supply is no longer on offer.
    mCatalog.SupplyEntry(kind).mCount = count == 0 ? 1 : 0;
    // The super food has no place of its own here: it changes the picture of the ordinary fish
    // food, which ApplyUpgradeEffects sets.
    if (kind == kSupplySuperFishFood)
        ApplyUpgradeEffects();
    MarkNewItem(SupplyNewItemSlot(kind), count != 0, announce);
}

// The flag is written before the effects are applied, because ApplyUpgradeEffects works out speed,
// cages and places from the flags.
void ShopWorld::SetUpgradeFlag(UpgradeId id, bool owned, bool announce) {
    if (!IsUpgradeId(id)) {
        LogPrintf("ShopWorld::SetUpgradeFlag: no upgrade %d", Number(id));
        return;
    }
    mProgress.Upgrade(id) = owned ? 1 : 0;
    mCatalog.UpgradeEntry(id).mCount = owned ? 0 : 1;
    // A cage brings its supplies; a supply already held stays, also when the cage goes.
    if (id <= kUpgradeRabbitPen)
        for (int supply : kCageSupplies[Index(id)])
            if (mProgress.Supply(supply) == 0)
                SetSupplyCount(supply, owned ? 1 : 0, announce);
    ApplyUpgradeEffects();
    MarkNewItem(UpgradeNewItemSlot(id), owned, announce);
}

// Items without a slot are skipped, which also keeps kNoNewItem from being used as an index. An
// item no longer held loses its mark whatever announce says.
void ShopWorld::MarkNewItem(int slot, bool held, bool announce) {
    if (slot == kNoNewItem)
        return;
    if (!held) {
        mNewItemFlags[slot] = NewItemFlag::kNotHeld;
    } else if (announce) {
        // The flag is set before the announcement, so whatever AnnounceNewItem does finds the item
        // already marked.
        mNewItemFlags[slot] = NewItemFlag::kAnnounced;
        AnnounceNewItem(slot);
    } else {
        mNewItemFlags[slot] = NewItemFlag::kHeld;
    }
}

// Brings the shop in line with the flags as they stand. It sets values and adds nothing up, so it
// can be called after any change and more than once: the speed becomes 12 or 9, however often it
// runs.
void ShopWorld::ApplyUpgradeEffects() {
    if (FRActor* fishFood = GetSupplyByKind(kSupplyFishFood); fishFood && fishFood->GetSprite()) {
        const int look = HasSupply(kSupplySuperFishFood) ? kSupplySuperFishFood : kSupplyFishFood;
        fishFood->GetSprite()->SetImage(mAssets.GetTexture(TString(SupplyImageName(look))));
    }
    mKeeper.SetSpeed(HasUpgrade(kUpgradeSpeed) ? kFastKeeperSpeed : kKeeperSpeed);

    using enum PetColour;
    auto place = [this](PetSpecies species, PetColour colour, FRPetCage& cage, int slot) {
        if (FRSalePet* pet = GetSalePet(species, colour))
            pet->PutInCage(&cage, slot);
    };
    FRPetCage& birds = HasUpgrade(kUpgradeExoticBirdCage) ? mCages[kCageSlotExoticBirdCage] : mCages[kCageSlotBirdCage];
    // A bird the cage already holds keeps its own perch: in the exotic cage perch 1 is the yellow
    // bird's, and two birds drawn on one spot hide each other.
    const auto perch = [&birds, this](PetColour colour, int slot) {
        // Looks through the slots for the bird itself and falls back to the given slot if the cage
        // does not hold it, as when the birds change cages. A missing bird skips the search, and
        // place then ignores it.
        FRSalePet* bird = GetSalePet(PetSpecies::kBird, colour);
        for (int held = 0; bird && held < FRPetCage::kSlots; ++held)
            if (birds.GetPet(held) == bird)
                return held;
        return slot;
    };
    place(PetSpecies::kBird, kRed, birds, perch(kRed, 0));
    place(PetSpecies::kBird, kBlue, birds, perch(kBlue, 1));
    if (HasUpgrade(kUpgradeUltraFishTank)) {
        // Red, green and blue keep slots 0 to 2 in either arrangement. Rainbow and yellow go from
        // slots 0 and 1 of the exotic tank to 3 and 4 here.
        const PetColour order[5] = {kRed, kGreen, kBlue, kRainbow, kYellow};
        for (int slot = 0; slot < 5; ++slot)
            place(PetSpecies::kFish, order[slot], mCages[kCageSlotUltraFishTank], slot);
    } else {
        place(PetSpecies::kFish, kRed, mCages[kCageSlotFishTank], 0);
        place(PetSpecies::kFish, kGreen, mCages[kCageSlotFishTank], 1);
        place(PetSpecies::kFish, kBlue, mCages[kCageSlotFishTank], 2);
        place(PetSpecies::kFish, kRainbow, mCages[kCageSlotExoticFishTank], 0);
        place(PetSpecies::kFish, kYellow, mCages[kCageSlotExoticFishTank], 1);
    }
    RebuildObstacles();
}

// Puts a new bowl in the keeper's hand, and answers false if one is held already or every bowl is
// in use. The bowls are a fixed array, and one whose place is kLoose counts as free to be
// overwritten.
bool ShopWorld::MakeBowl(BowlType type) {
    if (mKeeper.GetHeldBowl())
        return false;
    FRBowl* free = std::find_if(std::begin(mBowls), std::end(mBowls),
                                [](const FRBowl& b) { return b.GetPlace() == BowlPlace::kLoose; });
    if (free == std::end(mBowls))
        return false;
    *free = FRBowl(this, type);
    if (!mKeeper.PickUp(free, false)) {
        // Marked loose again after a failed pick-up, so the next call can find this entry;
        // otherwise it would be lost to the array.
        free->SetPlace(BowlPlace::kLoose);
        return false;
    }
    free->SetPlace(BowlPlace::kCarried);
    return true;
}

// There are four sounds, for combos 0 to 3; higher combos repeat the last one.
std::shared_ptr<TSound> ShopWorld::GetSaleSound() { return mSaleSounds[std::clamp(mSaleCombo, 0, 3)]; }

void ShopWorld::PlaySaleSound() {
    if (std::shared_ptr<TSound> jingle = GetSaleSound())
        jingle->Play(false);
    // From a combo of 4 the jingle no longer changes, and the keeper's pleasure is added to it,
    // even if the jingle itself is missing.
    if (mSaleCombo >= 4)
        PlayKeeperPleased();
}
