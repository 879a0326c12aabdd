// Customer traffic, the pet roster and the per-tick update of the actors' own work: customers
// come in at the front of the list, wish for what the shop can give, and are cleared away once
// gone; every actor's base update, the effects and the presentation of new items run here.
#include "game/core/game_mode.h"
#include "game/core/shop_world.h"

namespace {
constexpr size_t kMaxCustomers = 20;
constexpr int kWishTries = 100;

// Extras wished by customer type, in percent.
constexpr int kAccessoryChance[kCustomerTypes] = {0, 0, 0, 50, 0, 25, 0, 25};
constexpr int kBowlChance[kCustomerTypes] = {0, 25, 25, 25, 0, 25, 0, 0};
constexpr int kGravelChance[kCustomerTypes] = {0, 0, 25, 0, 0, 25, 0, 0};
constexpr int kVetChance[kCustomerTypes] = {0, 25, 25, 0, 0, 25, 0, 0};

// The week a wish can first come up, by species and colour, "any" the last of each.
constexpr int kWishUnlockWeek[kPetSpeciesCount + 1][kPetColourCount + 1] = {
    {0, 8, 0, 0, 17, 0},    {19, 25, 19, 19, 34, 19}, {15, 0, 15, 15, 0, 15}, {12, 0, 12, 12, 0, 12},
    {42, 0, 42, 42, 0, 42}, {3, 0, 3, 3, 0, 3},       {33, 0, 33, 33, 0, 33}, {1, 1, 1, 1, 1, 0},
};

// Pickers by customer type for r / 25 = 0..3: 'n' any, 'a'..'e' PickWishA..E.
constexpr char kWishPickers[kCustomerTypes][4] = {
    {'n', 'n', 'a', 'b'}, {'a', 'a', 'b', 'c'}, {'b', 'c', 'd', 'e'}, {'b', 'c', 'c', 'd'},
    {'n', 'n', 'n', 'n'}, {'c', 'c', 'd', 'e'}, {'c', 'c', 'c', 'c'}, {'n', 'n', 'a', 'a'},
};
}  // namespace

FRCustomer* ShopWorld::AddCustomer(std::unique_ptr<FRCustomer> customer) {
    if (!customer)
        return nullptr;
    FRCustomer* added = customer.get();
    mCustomers.insert(mCustomers.begin(), std::move(customer));
    AddToDrawList(added);
    return added;
}

FRCustomer* ShopWorld::SpawnCustomer(CustomerType type, PetColour colour, PetColour secondColour, PetSpecies species,
                                     bool wantsAccessory, bool wantsBowl, bool wantsGravel, bool wantsVetCheck) {
    if (mCustomers.size() >= kMaxCustomers)
        return nullptr;
    auto customer = std::make_unique<FRCustomer>(type, mFloor, this, colour, secondColour, species, wantsAccessory,
                                                 wantsBowl, wantsGravel, wantsVetCheck, mSpawnSequence > 0);
    const CellPos counter = mScenery[kSceneryCounter].GetCell();
    customer->SetCell(counter.x, counter.y);
    --mSpawnSequence;
    return AddCustomer(std::move(customer));
}

void ShopWorld::PickWishA(PetColour& colour, PetSpecies& species) {
    colour = PetColour::kAny;
    const PetSpecies kSpecies[3] = {PetSpecies::kFish, PetSpecies::kRabbit, PetSpecies::kBird};
    species = kSpecies[Rand() % 3];
}

void ShopWorld::PickWishB(PetColour& colour, PetSpecies& species) {
    const PetSpecies kSpecies[3] = {PetSpecies::kFish, PetSpecies::kRabbit, PetSpecies::kBird};
    species = kSpecies[Rand() % 3];
    const int r = Rand();
    if (species == PetSpecies::kBird) {
        colour = Rand() % 2 == 0 ? PetColour::kRed : PetColour::kBlue;
    } else {
        const PetColour kColours[3] = {PetColour::kRed, PetColour::kBlue, PetColour::kGreen};
        colour = kColours[r % 3];
    }
}

void ShopWorld::PickWishC(PetColour& colour, PetSpecies& species) {
    colour = PetColour::kAny;
    species = Rand() % 2 == 0 ? PetSpecies::kPuppy : PetSpecies::kKitten;
}

void ShopWorld::PickWishD(PetColour& colour, PetSpecies& species) {
    species = Rand() % 2 == 1 ? PetSpecies::kHamster : PetSpecies::kHedgehog;
    const PetColour kColours[3] = {PetColour::kRed, PetColour::kGreen, PetColour::kBlue};
    colour = kColours[Rand() % 3];
}

void ShopWorld::PickWishE(PetColour& colour, PetSpecies& species) {
    species = Rand() % 2 == 1 ? PetSpecies::kBird : PetSpecies::kFish;
    colour = Rand() % 2 == 1 ? PetColour::kRainbow : PetColour::kYellow;
}

void ShopWorld::ChooseWish(CustomerType customerType, PetColour& colour, PetColour& secondColour, PetSpecies& species,
                           bool& wantsAccessory, bool& wantsBowl, bool& wantsGravel, bool& wantsVetCheck) {
    const int type = Number(customerType);
    const bool challenge = IsChallengeModeActive();
    secondColour = PetColour::kAny;
    bool found = false;
    for (int attempt = 0; attempt < kWishTries && !found; ++attempt) {
        const int r = Rand() % 100;
        switch (kWishPickers[type][r / 25]) {
        case 'a': PickWishA(colour, species); break;
        case 'b': PickWishB(colour, species); break;
        case 'c': PickWishC(colour, species); break;
        case 'd': PickWishD(colour, species); break;
        case 'e': PickWishE(colour, species); break;
        default:
            colour = PetColour::kAny;
            species = PetSpecies::kAny;
            break;
        }
        if (!challenge) {
            found = GetWeek() >= kWishUnlockWeek[Number(species)][Number(colour)];
            continue;
        }
        if (IsPenSpecies(species)) {
            for (const FRAdoptablePet& pet : mAdoptablePets)
                found = found || (pet.GetSpecies() == species && pet.GetCount() > 0);
        } else {
            // A wish of any colour (or any pet) is met by any pet it allows; another by its own kind.
            for (const FRSalePet& pet : mSalePets)
                if (pet.GetCount() > 0 && (species == PetSpecies::kAny || pet.GetSpecies() == species) &&
                    (colour == PetColour::kAny || pet.GetColour() == colour))
                    found = true;
        }
    }
    if (!found) {
        colour = PetColour::kAny;
        species = PetSpecies::kAny;
    }
    if (colour == PetColour::kAny) {
        const PetColour kSecond[4] = {PetColour::kRed, PetColour::kGreen, PetColour::kBlue, PetColour::kYellow};
        secondColour = kSecond[Rand() & 3];
    }
    wantsAccessory = Rand() % 100 < kAccessoryChance[type];
    wantsBowl = Rand() % 100 < kBowlChance[type];
    wantsGravel = Rand() % 100 < kGravelChance[type];
    wantsVetCheck = Rand() % 100 < kVetChance[type];
    if (challenge) {
        wantsAccessory = wantsAccessory && HasUpgrade(kUpgradePegboard);
        wantsBowl = wantsBowl && HasUpgrade(kUpgradeWaterStation);
        wantsGravel = wantsGravel && HasUpgrade(kUpgradeGravelStation);
        wantsVetCheck = wantsVetCheck && HasUpgrade(kUpgradeVetStation);
    }
}

FRActor* ShopWorld::PickRandomCage() {
    FRActor* cages[10];
    int count = 0;
    if (HasUpgrade(kUpgradeUltraFishTank)) {
        cages[count++] = &mCages[kCageSlotUltraFishTank];
    } else {
        if (HasUpgrade(kUpgradeFishTank))
            cages[count++] = &mCages[kCageSlotFishTank];
        if (HasUpgrade(kUpgradeExoticFishTank))
            cages[count++] = &mCages[kCageSlotExoticFishTank];
    }
    if (HasUpgrade(kUpgradeExoticBirdCage))
        cages[count++] = &mCages[kCageSlotExoticBirdCage];
    else if (HasUpgrade(kUpgradeBirdCage))
        cages[count++] = &mCages[kCageSlotBirdCage];
    for (int index : {8, 9, 5, 6, 7})  // hamster, rabbit, puppy, kitty, hedgehog
        if (HasUpgrade(mCages[index].GetUpgradeId()))
            cages[count++] = &mCages[index];
    return count > 0 ? cages[Rand() % count] : nullptr;
}

void ShopWorld::AddMeanSample(float value) {
    ++mMeanCount;
    mMeanSample += (value - mMeanSample) / float(mMeanCount);
}

void ShopWorld::UpdateActors() {
    // The base update (depth, blinking, sparkles) of every actor; behaviour runs in the tick.
    mScenery[kSceneryCounter].Update();
    static_cast<FRActor&>(mKeeper).Update();
    mKeeper.UpdateCheer();
    static_cast<FRActor&>(mStorePet).Update();
    static_cast<FRActor&>(mAntagonist).Update();
    static_cast<FRActor&>(mCelebrity).Update();
    for (int slot = 0; slot < kEscapeSlotCount; ++slot)
        if (mEscapedPets[slot].IsActive())
            static_cast<FRActor&>(mEscapedPets[slot]).Update();
    static_cast<FRActor&>(mCleanBot).Update();
    for (const auto& customer : mCustomers)
        static_cast<FRActor&>(*customer).Update();
    for (const auto& mess : mMesses)
        static_cast<FRActor&>(*mess).Update();

    // Cages in the order ultra fish tank, fish tanks, bird cages, pens. A cage's own per-tick
    // step (depth, an award's blink and sparkles, the fed and cleaned counters) runs here on
    // all ten, once: it runs on while a presentation halts the rest of the tick, which is what
    // ends the presentation of a feeder or a cleaner.
    for (int index : {2, 0, 1, 4, 3, 5, 6, 7, 8, 9})
        mCages[index].TickEffects();
    for (FRActor* station : {static_cast<FRActor*>(&mBowlDispenser), static_cast<FRActor*>(&mWaterDispenser),
                             static_cast<FRActor*>(&mGravelDispenser), static_cast<FRActor*>(&mVetStation),
                             static_cast<FRActor*>(&mAccessoryStand)})
        station->FRActor::Update();
    for (FRSalePet& pet : mSalePets)
        if (!IsPenSpecies(pet.GetSpecies()))
            static_cast<FRActor&>(pet).Update();
    for (FRAdoptablePet& pet : mAdoptablePets)
        static_cast<FRActor&>(pet).Update();
    for (int kind = 0; kind < kSupplyCount; ++kind)
        if (FRActor* supply = GetSupplyByKind(kind))
            supply->Update();

    mEffects.Update();
    PresentNewItems();
    UpdateReveals();
}

// One new item at a time: a presentation runs until it is done, the slot is then held, and the
// next announced slot after it starts; in story mode the season music makes way for it.
void ShopWorld::PresentNewItems() {
    int from = 0;
    if (mNewItemShowing != kNoNewItem) {
        if (!IsNewItemShowDone(mNewItemShowing))
            return;
        mNewItemFlags[mNewItemShowing] = NewItemFlag::kHeld;
        from = mNewItemShowing + 1;
        mNewItemShowing = kNoNewItem;
    }
    for (int slot = from; slot < kNewItemSlots; ++slot)
        if (mNewItemFlags[slot] == NewItemFlag::kAnnounced) {
            mNewItemShowing = slot;
            ShowNewItem(slot);
            if (!IsChallengeModeActive())
                StopMusic();
            return;
        }
}

