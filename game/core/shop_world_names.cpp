// The tables that turn names of shop objects, colours, species, supplies, upgrades and
// customer types into the world's objects and ids, and back.
#include "game/core/event_language.h"
#include "game/core/shop_world.h"

namespace {

// Converts between the text names of shop things and the world's objects and ids. Name to object
// runs through the table in FindObjectByName, which gets its supplies from GetSupplyByKind.
// Colour, species and customer names run through IndexOf, where the position found selects the id.
// The way back reads a name array by position after a validity check, and an id that fails it
// gives an empty string. The order of each name array is therefore part of its meaning. Object
// lookups return pointers to things the world keeps, so callers must not delete them, and must
// expect null.
const char* const kSupplyNames[kSupplyCount] = {"fish food",    "vacuum pump",     "bird seed",   "newspaper",
                                                "small food",   "dog food",        "cat food",    "shavings",
                                                "kitty litter", "super fish food", "bone",        "red collar",
                                                "black collar", "diver",           "blue collar", "hamster wheel"};
// Read by position through Index(id), so an entry inserted or moved here renames the upgrades
// after it. The size comes from kUpgradeCount: one name too few would still compile and leave a
// null pointer at the end.
const char* const kUpgradeNames[kUpgradeCount] = {"fish tank",
                                       "exotic fish tank",
                                       "bird cage",
                                       "exotic bird cage",
                                       "hamster pen",
                                       "puppy pen",
                                       "kitty pen",
                                       "hedgehog pen",
                                       "rabbit pen",
                                       "donation box",
                                       "cash register",
                                       "snails",
                                       "speed upgrade",
                                       "bird autofeeder",
                                       "puppy autofeeder",
                                       "kitten autofeeder",
                                       "hamster autofeeder",
                                       "rabbit autofeeder",
                                       "hedgehog autofeeder",
                                       "cleanbot",
                                       "ultra fish tank",
                                       "fish breeder",
                                       "self cleaning litter",
                                       "pegboard",
                                       "spring decals",
                                       "summer decals",
                                       "fall decals",
                                       "winter decals",
                                       "water station",
                                       "sliding door",
                                       "vet station",
                                       "gravel station",
                                       "carpet",
                                       "paw carpet",
                                       "bird ultrafeeder",
                                       "puppy ultrafeeder",
                                       "kitten ultrafeeder",
                                       "hamster ultrafeeder",
                                       "rabbit ultrafeeder",
                                       "hedgehog ultrafeeder"};

// Returns the position of the first entry equal to name. The caller chooses what an unknown name
// yields: ColourFromName passes the number of kAny, CustomerTypeFromName passes 0. The array must
// hold at least count non-null strings.
int IndexOf(const char* const* names, int count, const TString& name, int missing) {
    for (int i = 0; i < count; ++i)
        if (name == TString(names[i]))
            return i;
    return missing;
}

}  // namespace

// Compares the name with each row in turn and returns null when none matches. Several names can
// lead to one object: "rabbit pen" and "rabbit cage" give the same cage, "shopkeeper" and "cassie"
// the same keeper. Having an upgrade name is not enough to be found here: "donation box" has no
// row and gives null.
FRActor* ShopWorld::FindObjectByName(const TString& name) {
    struct Entry {
        const char* name;
        FRActor* object;
    };
    // Built anew on each call because the rows hold addresses belonging to this world. Made
    // static, it would go on handing out the first world's objects to any later one.
    const Entry table[] = {
        {"fish tank", &mCages[kCageSlotFishTank]},
        {"exotic fish tank", &mCages[kCageSlotExoticFishTank]},
        {"ultra fish tank", &mCages[kCageSlotUltraFishTank]},
        {"bird cage", &mCages[kCageSlotBirdCage]},
        {"exotic bird cage", &mCages[kCageSlotExoticBirdCage]},
        {"hamster pen", &mCages[kCageSlotHamsterPen]},
        {"rabbit pen", &mCages[kCageSlotRabbitPen]},
        {"rabbit cage", &mCages[kCageSlotRabbitPen]},
        {"puppy pen", &mCages[kCageSlotPuppyPen]},
        {"kitty pen", &mCages[kCageSlotKittyPen]},
        {"hedgehog pen", &mCages[kCageSlotHedgehogPen]},
        {"fish food", GetSupplyByKind(kSupplyFishFood)},
        {"vacuum pump", GetSupplyByKind(kSupplyVacuumPump)},
        {"bird seed", GetSupplyByKind(kSupplyBirdSeed)},
        {"newspaper", GetSupplyByKind(kSupplyNewspaper)},
        {"dog food", GetSupplyByKind(kSupplyDogFood)},
        {"cat food", GetSupplyByKind(kSupplyCatFood)},
        {"shavings", GetSupplyByKind(kSupplyShavings)},
        {"kitty litter", GetSupplyByKind(kSupplyKittyLitter)},
        {"small food", GetSupplyByKind(kSupplySmallFood)},
        {"cleanbot", &mCleanBot},
        {"mop", &mMop},
        {"bone", GetSupplyByKind(kSupplyBone)},
        {"red collar", GetSupplyByKind(kSupplyRedCollar)},
        {"black collar", GetSupplyByKind(kSupplyBlackCollar)},
        {"diver", GetSupplyByKind(kSupplyDiver)},
        {"blue collar", GetSupplyByKind(kSupplyBlueCollar)},
        {"hamster wheel", GetSupplyByKind(kSupplyHamsterWheel)},
        {"antagonist", &mAntagonist},
        {"celebrity", &mCelebrity},
        {"store pet", &mStorePet},
        {"bowl station", &mBowlDispenser},
        {"fill station", &mGravelDispenser},
        {"gravel station", &mGravelDispenser},
        {"water station", &mWaterDispenser},
        {"vet station", &mVetStation},
        {"shopkeeper", &mKeeper},
        {"cassie", &mKeeper},
    };
    for (const Entry& entry : table)
        if (name == TString(entry.name))
            return entry.object;
    return nullptr;
}

// Answers for more than cages: the cleaning robot and the stations are found here too, hence the
// general FRActor return type. Upgrades without a case, such as a carpet or an autofeeder, give
// null.
FRActor* ShopWorld::GetCageByKind(UpgradeId upgradeId) {
    switch (upgradeId) {
    case kUpgradeFishTank: return &mCages[kCageSlotFishTank];
    case kUpgradeExoticFishTank: return &mCages[kCageSlotExoticFishTank];
    case kUpgradeBirdCage: return &mCages[kCageSlotBirdCage];
    case kUpgradeExoticBirdCage: return &mCages[kCageSlotExoticBirdCage];
    case kUpgradeHamsterPen: return &mCages[kCageSlotHamsterPen];
    case kUpgradePuppyPen: return &mCages[kCageSlotPuppyPen];
    case kUpgradeKittyPen: return &mCages[kCageSlotKittyPen];
    case kUpgradeHedgehogPen: return &mCages[kCageSlotHedgehogPen];
    case kUpgradeRabbitPen: return &mCages[kCageSlotRabbitPen];
    case kUpgradeCleanBot: return &mCleanBot;
    case kUpgradeUltraFishTank: return &mCages[kCageSlotUltraFishTank];
    case kUpgradeWaterStation: return &mBowlDispenser;
    case kUpgradeVetStation: return &mVetStation;
    case kUpgradeGravelStation: return &mGravelDispenser;
    default: return nullptr;
    }
}

// The kind picks one of two stores by range. A negative kind, one past the hamster wheel, or one
// between the kitty litter and the bone falls through to null.
FRActor* ShopWorld::GetSupplyByKind(int supplyKind) {
    // A stacked supply sits in its tool slot, an accessory in the stand slot of its type.
    if (supplyKind >= 0 && supplyKind <= kSupplyKittyLitter)
        return &mTools[kToolSlotOfSupply[supplyKind]];
    // This range check has to come before the conversion: AccessoryTypeOfSupply answers kBone for
    // any kind it does not list, so an unchecked bad kind would come back as the bone.
    if (supplyKind >= kSupplyBone && supplyKind <= kSupplyHamsterWheel)
        return &mAccessories[Index(AccessoryTypeOfSupply(supplyKind))];
    return nullptr;
}

PetColour ShopWorld::ColourFromName(const TString& name) {
    // The result is dereferenced without a test, which relies on PetColourFromNumber accepting
    // each position in kEventColours as well as the number of kAny, the answer for an unknown
    // name.
    return *PetColourFromNumber(IndexOf(kEventColours, kPetColourCount, name, Number(PetColour::kAny)));
}

PetSpecies ShopWorld::SpeciesFromName(const TString& name) {
    // Works as ColourFromName does: an unknown name becomes kAny, and each number passed must
    // convert, since the result is dereferenced untested.
    return *PetSpeciesFromNumber(IndexOf(kEventSpecies, kPetSpeciesCount, name, Number(PetSpecies::kAny)));
}

TString ShopWorld::SpeciesName(PetSpecies species) {
    return IsPetSpecies(species) ? TString(kEventSpecies[Number(species)]) : TString();
}

// Kind 3 gives "newspaper"; -1 or kSupplyCount gives an empty string instead of reading outside
// the array.
TString ShopWorld::SupplyName(int kind) {
    return kind >= 0 && kind < kSupplyCount ? TString(kSupplyNames[kind]) : TString();
}

TString ShopWorld::UpgradeName(UpgradeId id) { return IsUpgradeId(id) ? TString(kUpgradeNames[Index(id)]) : TString(); }

CustomerType ShopWorld::CustomerTypeFromName(const TString& name) {
    static const char* const kTypes[kCustomerTypes] = {"man",     "woman",  "businessman", "girl",
                                                       "western", "granny", "agent",       "dude"};
    // An unknown name falls back to position 0, the same result as "man", so a caller cannot tell
    // a misspelt type from that one. kTypes must keep the order of kCustomerTypeList.
    return kCustomerTypeList[IndexOf(kTypes, kCustomerTypes, name, 0)];
}

// The bone has no case of its own and shares the default with every unlisted kind, so callers must
// check the range first, as GetSupplyByKind does.
AccessoryType AccessoryTypeOfSupply(int supplyKind) {
    switch (supplyKind) {
    case kSupplyRedCollar: return AccessoryType::kRedCollar;
    case kSupplyBlackCollar: return AccessoryType::kBlackCollar;
    case kSupplyDiver: return AccessoryType::kDiver;
    case kSupplyBlueCollar: return AccessoryType::kBlueCollar;
    case kSupplyHamsterWheel: return AccessoryType::kHamsterWheel;
    default: return AccessoryType::kBone;
    }
}
