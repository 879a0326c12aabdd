// The catalogue's built-in unlock weeks, its unlock rules, and its text form.
#include "game/core/shop_catalog.h"
#include "engine/core/log.h"
#include "game/core/game_mode.h"
#include "game/core/progress_record.h"
#include "game/core/shop_world.h"
#include "game/core/word_list.h"

namespace {

constexpr int kPetBase = 0;
constexpr int kSupplyBase = ShopCatalog::kPetEntries;
constexpr int kUpgradeBase = kSupplyBase + ShopCatalog::kSupplyEntries;
constexpr int kAdoptableBase = kUpgradeBase + ShopCatalog::kUpgradeEntries;

// Unlock weeks of the pets, seven columns a species (the seventh is never read).
const int kPetUnlockWeeks[7 * 7] = {
    0,  8,  0,  0,  17, 0,  0,  // fish
    19, 25, 19, 19, 34, 19, 0,  // bird
    15, 0,  15, 15, 0,  15, 0,  // kitten
    12, 0,  12, 12, 0,  12, 0,  // puppy
    42, 0,  42, 42, 0,  42, 0,  // hamster
    3,  0,  3,  3,  0,  3,  0,  // rabbit
    33, 0,  33, 33, 0,  0,  0,  // hedgehog
};
const int kSupplyUnlockWeeks[kSupplyCount] = {0, 0, 19, 12, 3, 12, 15, 3, 15, 4, 38, 23, 40, 23, 38, 40};
const int kUpgradeUnlockWeeks[kUpgradeCount] = {0,  8,  19, 25, 42, 12, 15, 33, 3,  9,  0,  21, 16, 32,
                                                28, 35, 44, 18, 36, 22, 27, 1,  29, 23, 4,  1,  1,  1,
                                                5,  1,  6,  20, 1,  10, 27, 31, 35, 40, 45, 50};
constexpr int kAdoptableUnlockWeek = 11;

// The cage that each species' common colours (red, green, blue) need.
const UpgradeId kSpeciesPen[kPetSpeciesCount] = {kUpgradeFishTank,   kUpgradeBirdCage,   kUpgradeKittyPen,
                                                 kUpgradePuppyPen,   kUpgradeHamsterPen, kUpgradeRabbitPen,
                                                 kUpgradeHedgehogPen};

}  // namespace

void CatalogEntry::Save(TFile* file) const {
    WriteFileText(file, "%d %s%s%s%d ", mCount, mUnlimited ? "1 " : "0 ", mSeen ? "1 " : "0 ", mOffered ? "1 " : "0 ",
                  mUnlockWeek);
}

bool CatalogEntry::Load(WordList& words) {
    int unlimited = 0, seen = 0, offered = 0;
    if (!words.NextInt(mCount) || !words.NextInt(unlimited) || !words.NextInt(seen) || !words.NextInt(offered) ||
        !words.NextInt(mUnlockWeek))
        return false;
    mUnlimited = unlimited != 0;
    mSeen = seen != 0;
    mOffered = offered != 0;
    return true;
}

ShopCatalog::ShopCatalog(ShopWorld* world) : mWorld(world) {
    const bool challenge = IsChallengeModeActive();
    for (int i = 0; i < kPetEntries; ++i) {
        CatalogEntry& entry = mEntries[kPetBase + i];
        entry = CatalogEntry();
        entry.mUnlockWeek = kPetUnlockWeeks[(i / 6) * 7 + i % 6];
        entry.mUnlimited = !challenge;
    }
    for (int kind = 0; kind < kSupplyEntries; ++kind) {
        CatalogEntry& entry = mEntries[kSupplyBase + kind];
        entry.mCount = 1;
        entry.mUnlimited = !challenge && kind >= kSupplyBone;
        entry.mSeen = entry.mOffered = false;
        entry.mUnlockWeek = kSupplyUnlockWeeks[kind];
    }
    for (UpgradeId id : kUpgradeIds) {
        CatalogEntry& entry = UpgradeEntry(id);
        entry.mCount = 1;
        entry.mUnlimited = entry.mSeen = entry.mOffered = false;
        entry.mUnlockWeek = kUpgradeUnlockWeeks[Index(id)];
    }
    for (int slot = 0; slot < kAdoptableEntries; ++slot) {
        CatalogEntry& entry = mEntries[kAdoptableBase + slot];
        entry.mCount = 1;
        entry.mUnlimited = entry.mSeen = entry.mOffered = false;
        entry.mUnlockWeek = kAdoptableUnlockWeek;
    }
    if (challenge)
        RandomizeStock();
}

CatalogEntry& ShopCatalog::Scratch(const char* method, int a, int b) {
    LogPrintf("ShopCatalog::%s: no entry for %d, %d", method, a, b);
    mScratch = CatalogEntry();
    mScratch.mUnlimited = false;
    return mScratch;
}

CatalogEntry& ShopCatalog::PetEntry(PetSpecies species, PetColour colour) {
    // Hedgehogs have only colours red..blue: the table ends at run position 39.
    if (!HasPetEntry(species, colour))
        return Scratch("PetEntry", Number(species), Number(colour));
    return mEntries[kPetBase + PetIndex(species, colour)];
}

CatalogEntry& ShopCatalog::SupplyEntry(int kind) {
    if (kind < 0 || kind >= kSupplyEntries)
        return Scratch("SupplyEntry", kind, 0);
    return mEntries[kSupplyBase + kind];
}

CatalogEntry& ShopCatalog::UpgradeEntry(UpgradeId id) {
    if (!IsUpgradeId(id))
        return Scratch("UpgradeEntry", Number(id), 0);
    return mEntries[kUpgradeBase + Number(id)];
}

CatalogEntry& ShopCatalog::AdoptableEntry(int slot) { return mEntries[kAdoptableBase + (slot & 15)]; }

void ShopCatalog::RandomizeStock() {
    if (!mWorld) {
        LogPrintf("ShopCatalog::RandomizeStock: the catalogue has no world");
        return;
    }
    for (int i = 0; i < kPetEntries; ++i)
        mEntries[kPetBase + i].mCount = mWorld->Rand() % 10 + 1;
    for (int kind = kSupplyBone; kind <= kSupplyBlueCollar; ++kind)
        mEntries[kSupplyBase + kind].mCount = mWorld->Rand() % 5 + 1;
}

void ShopCatalog::CommitFlags() {
    for (int i = 0; i < kAdoptableBase; ++i)
        if (mEntries[i].mOffered)
            mEntries[i].mSeen = true;
}

void ShopCatalog::Refresh() {
    for (int i = 0; i < kPetEntries; ++i) {
        CatalogEntry& entry = mEntries[kPetBase + i];
        if (!entry.mOffered)
            entry.mOffered = IsPetUnlocked(*PetSpeciesFromNumber(i / (kPetColourCount + 1)),
                                           *PetColourFromNumber(i % (kPetColourCount + 1)));
    }
    for (int kind = 0; kind < kSupplyEntries; ++kind) {
        CatalogEntry& entry = mEntries[kSupplyBase + kind];
        if (!entry.mOffered)
            entry.mOffered = IsSupplyUnlocked(kind);
    }
    for (UpgradeId id : kUpgradeIds) {
        CatalogEntry& entry = UpgradeEntry(id);
        if (!entry.mOffered)
            entry.mOffered = IsUpgradeUnlocked(id);
    }
    const Season now = mWorld ? mWorld->SeasonOf() : Season::kSpring;
    for (Season season : kSeasons) {
        CatalogEntry& entry = UpgradeEntry(DecalsOf(season));
        if (entry.mOffered && season != now)
            entry.mSeen = false;
    }
}

bool ShopCatalog::PassesWeek(int unlockWeek) const {
    if (IsChallengeModeActive())
        return true;
    return unlockWeek <= (mWorld ? mWorld->GetWeek() : 0);
}

bool ShopCatalog::IsPetUnlocked(PetSpecies species, PetColour colour) const {
    if (!HasPetEntry(species, colour))
        return false;
    const int index = PetIndex(species, colour);
    if (!PassesWeek(mEntries[kPetBase + index].mUnlockWeek) || !mWorld)
        return false;
    switch (colour) {
    case PetColour::kRed:
    case PetColour::kGreen:
    case PetColour::kBlue:
        return mWorld->HasUpgrade(kSpeciesPen[Number(species)]);
    case PetColour::kYellow:
    case PetColour::kRainbow:
        if (species == PetSpecies::kFish)
            return mWorld->HasUpgrade(kUpgradeExoticFishTank);
        if (species == PetSpecies::kBird)
            return mWorld->HasUpgrade(kUpgradeExoticBirdCage);
        return true;
    case PetColour::kAny:
        return true;
    }
    return true;
}

bool ShopCatalog::IsSupplyUnlocked(int kind) const {
    if (kind < 0 || kind >= kSupplyEntries || !mWorld || !PassesWeek(mEntries[kSupplyBase + kind].mUnlockWeek))
        return false;
    if (kind == kSupplySuperFishFood)
        return mWorld->HasSupply(kSupplyFishFood);
    if (kind >= kSupplyBone)
        return mWorld->HasUpgrade(kUpgradePegboard);
    return true;
}

bool ShopCatalog::IsUpgradeUnlocked(UpgradeId id) const {
    if (!IsUpgradeId(id) || !mWorld || !PassesWeek(mEntries[kUpgradeBase + Number(id)].mUnlockWeek))
        return false;
    const ShopWorld& w = *mWorld;
    switch (id) {
    case kUpgradeExoticFishTank:
    case kUpgradeBirdCage:
    case kUpgradeSnails: return w.HasUpgrade(kUpgradeFishTank);
    case kUpgradeExoticBirdCage: return w.HasUpgrade(kUpgradeBirdCage);
    case kUpgradeBirdAutoFeeder: return w.HasUpgrade(kUpgradeBirdCage) && w.HasSupply(kSupplyBirdSeed);
    case kUpgradePuppyAutoFeeder: return w.HasUpgrade(kUpgradePuppyPen) && w.HasSupply(kSupplyDogFood);
    case kUpgradeKittenAutoFeeder: return w.HasUpgrade(kUpgradeKittyPen) && w.HasSupply(kSupplyCatFood);
    case kUpgradeHamsterAutoFeeder: return w.HasUpgrade(kUpgradeHamsterPen) && w.HasSupply(kSupplySmallFood);
    case kUpgradeRabbitAutoFeeder: return w.HasUpgrade(kUpgradeRabbitPen) && w.HasSupply(kSupplySmallFood);
    case kUpgradeHedgehogAutoFeeder: return w.HasUpgrade(kUpgradeHedgehogPen) && w.HasSupply(kSupplyCatFood);
    case kUpgradeCleanBot: return w.IsAfterWeekNine();
    case kUpgradeUltraFishTank:
        return w.HasUpgrade(kUpgradeExoticFishTank) && w.HasUpgrade(kUpgradeSnails) &&
               w.HasSupply(kSupplySuperFishFood);
    case kUpgradeSelfCleaningLitter: return w.HasUpgrade(kUpgradeKittyPen) && w.HasSupply(kSupplyKittyLitter);
    case kUpgradeSpringDecals:
    case kUpgradeSummerDecals:
    case kUpgradeFallDecals:
    case kUpgradeWinterDecals: return DecalsOf(w.SeasonOf()) == id;
    case kUpgradePawCarpet: return w.HasUpgrade(kUpgradeCarpet);
    case kUpgradeBirdUltraFeeder:
    case kUpgradePuppyUltraFeeder:
    case kUpgradeKittenUltraFeeder:
    case kUpgradeHamsterUltraFeeder:
    case kUpgradeRabbitUltraFeeder:
    case kUpgradeHedgehogUltraFeeder: return w.HasUpgrade(AutoFeederOfUltraFeeder(id));
    default: return true;
    }
}

bool ShopCatalog::IsAdoptableUnlocked(int slot) const {
    slot &= 15;
    if (!PassesWeek(mEntries[kAdoptableBase + slot].mUnlockWeek))
        return false;
    if (!mWorld || size_t(slot) >= mWorld->mAdoptablePets.size())
        return true;
    // A puppy needs the puppy pen, a kitten the kitty pen.
    const PetSpecies species = mWorld->mAdoptablePets[size_t(slot)].GetSpecies();
    if (species == PetSpecies::kPuppy)
        return mWorld->HasUpgrade(kUpgradePuppyPen);
    if (species == PetSpecies::kKitten)
        return mWorld->HasUpgrade(kUpgradeKittyPen);
    return true;
}

void ShopCatalog::Save(TFile* file) const {
    for (const CatalogEntry& entry : mEntries)
        entry.Save(file);
}

bool ShopCatalog::Load(WordList& words) {
    for (CatalogEntry& entry : mEntries)
        if (!entry.Load(words))
            return false;
    return true;
}
