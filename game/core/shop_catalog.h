// What the shop offers: a stock count, three flags and an unlock week for every pet kind,
// supply, upgrade and adoptable-pet slot, and the rules that unlock them.
#pragma once
#include "game/actors/pet_kind.h"
#include "game/core/upgrade_ids.h"

#include <cstdint>

// The catalogue's pages, one per tab of the shopping screen.
constexpr int kShopTabCount = 9;

class ShopWorld;
class TFile;
class WordList;

struct CatalogEntry {
    int32_t mCount = 0;      // stock left; for non-pets 1 = can be bought
    bool mUnlimited = true;  // can be bought whatever the count
    bool mSeen = false;      // offered in an earlier week: no "new" label
    bool mOffered = false;   // unlocked and shown; stays set
    int32_t mUnlockWeek = 0;

    CatalogEntry() = default;
    bool IsAvailable() const { return mCount > 0 || mUnlimited; }
    void Save(TFile* file) const;
    bool Load(WordList& words);
};

class ShopCatalog {
public:
    static constexpr int kPetEntries = 40;
    static constexpr int kSupplyEntries = 16;
    static constexpr int kUpgradeEntries = kUpgradeCount;
    static constexpr int kAdoptableEntries = 16;
    static constexpr int kEntryCount = kPetEntries + kSupplyEntries + kUpgradeEntries + kAdoptableEntries;
    // A pet kind's place in the pet table: six columns a species, "any" the sixth; hedgehogs end
    // the table at their blue.
    static constexpr int PetIndex(PetSpecies species, PetColour colour) {
        return Number(species) * (kPetColourCount + 1) + Number(colour);
    }
    // Whether the pet table has an entry for the kind.
    static constexpr bool HasPetEntry(PetSpecies species, PetColour colour) {
        return IsPetSpecies(species) && PetColourFromNumber(Number(colour)) && PetIndex(species, colour) < kPetEntries;
    }

    ShopCatalog() = default;
    explicit ShopCatalog(ShopWorld* world);
    ~ShopCatalog() = default;

    // An index outside the tables is logged and answered by a blank scratch entry; the
    // adoptable slot is masked to 0..15.
    CatalogEntry& PetEntry(PetSpecies species, PetColour colour);
    CatalogEntry& SupplyEntry(int kind);
    CatalogEntry& UpgradeEntry(UpgradeId id);
    CatalogEntry& AdoptableEntry(int slot);
    CatalogEntry& EntryAt(int runPosition) { return mEntries[runPosition]; }

    void RandomizeStock();
    void CommitFlags();
    void Refresh();

    bool IsPetUnlocked(PetSpecies species, PetColour colour) const;
    bool IsSupplyUnlocked(int kind) const;
    bool IsUpgradeUnlocked(UpgradeId id) const;
    bool IsAdoptableUnlocked(int slot) const;

    void Save(TFile* file) const;
    bool Load(WordList& words);

private:
    bool PassesWeek(int unlockWeek) const;
    CatalogEntry& Scratch(const char* method, int a, int b);

    CatalogEntry mEntries[kEntryCount];
    ShopWorld* mWorld = nullptr;
    CatalogEntry mScratch;
};
