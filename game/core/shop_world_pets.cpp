// The world's pet records: looking them up, the week's new fish and the adoptable pets' turnover.
#include "game/core/shop_world.h"

// Gives checked access to the world's pet records and changes them in two passes. AddNewFish
// raises the stock of random fish found through GetSalePet. UpdateAdoptablePets brings each
// adoptable pet's state, its pen and its catalog entry into line, replacing pets that are gone.
// Both lookups return null for arguments they do not cover.
FRSalePet* ShopWorld::GetSalePet(PetSpecies species, PetColour colour) {
    // "Any" colour would alias the next species' first kind; kittens and puppies are sold adopted.
    if (!IsPetSpecies(species) || IsPenSpecies(species) || !IsPetColour(colour))
        return nullptr;
    return &mSalePets[SalePetIndex(species, colour)];
}

FRAdoptablePet* ShopWorld::GetAdoptablePet(int index) {
    if (index < 0 || index >= kAdoptablePetCount)
        return nullptr;
    return &mAdoptablePets[size_t(index)];
}

void ShopWorld::AddNewFish() {
    const int count = Rand() % 3 + 1;
    const int week = GetWeek();
    for (int i = 0; i < count; ++i) {
        // The week widens the range of the roll: before week 8 red, green and blue have 3 chances
        // in 9 each, weeks 8 to 16 add yellow with 2 in 11, and later weeks add rainbow with 1 in
        // 12.
        const int r = week < 8 ? Rand() % 9 : week <= 16 ? Rand() % 11 : Rand() % 12;
        const PetColour colour = r <= 2    ? PetColour::kRed
                                 : r <= 5  ? PetColour::kGreen
                                 : r <= 8  ? PetColour::kBlue
                                 : r <= 10 ? PetColour::kYellow
                                           : PetColour::kRainbow;
        if (FRSalePet* fish = GetSalePet(PetSpecies::kFish, colour))
            fish->ChangeStock(1);  // refused when the tank holds 20
    }
}

void ShopWorld::UpdateAdoptablePets() {
    for (int i = 0; i < kAdoptablePetCount; ++i) {
        FRAdoptablePet& pet = mAdoptablePets[size_t(i)];
        const PetSpecies species = pet.GetSpecies();
        FRPetCage* pen = species == PetSpecies::kKitten  ? &mCages[kCageSlotKittyPen]
                         : species == PetSpecies::kPuppy ? &mCages[kCageSlotPuppyPen]
                                                         : nullptr;
        if (pen)
            pen->RemovePet(&pet);
        if (pet.GetAdoptState() == AdoptState::kStore && !pet.GetCage()) {
            const int slot = pen ? pen->AddPet(&pet) : -1;
            if (slot < 0) {
                pet.SetAdoptState(AdoptState::kGone);
            } else if (pet.GetCount() != 0 || pet.ChangeStock(1)) {
                pet.PutInCage(pen, slot);
                mCatalog.AdoptableEntry(i).mCount = 0;
            } else {
                // The pen slot was already taken when the stock change was refused, so it is given
                // back.
                pen->RemovePet(&pet);
                pet.SetAdoptState(AdoptState::kGone);
            }
        }
        // Comes after the store step so that a pet which found no place is replaced in the same
        // pass, by a new one of its species.
        if (pet.GetAdoptState() == AdoptState::kGone)
            pet = FRAdoptablePet(species, this);
        // Tested last, so a replacement that starts in the shelter is handled too.
        if (pet.GetAdoptState() == AdoptState::kShelter) {
            if (FRPetCage* cage = pet.GetCage()) {
                cage->RemovePet(&pet);
                if (pet.GetCage())
                    pet.PutInCage(nullptr, 0);
            }
            pet.SetCount(0);
            mCatalog.AdoptableEntry(i).mCount = 1;
        }
    }
}
