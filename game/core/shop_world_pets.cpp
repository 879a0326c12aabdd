// The world's pet records: looking them up, the week's new fish and the adoptable pets' turnover.
#include "game/core/shop_world.h"

FRSalePet* ShopWorld::GetSalePet(int species, int colour) {
    // Colour 5 would alias the next species' first kind; kittens and puppies are sold adopted.
    if (species < 0 || species > 6 || species == 2 || species == 3 || colour < 0 || colour > 4)
        return nullptr;
    return &mSalePets[size_t(species * 5 + colour)];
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
        const int r = week < 8 ? Rand() % 9 : week <= 16 ? Rand() % 11 : Rand() % 12;
        const int colour = r <= 2 ? 0 : r <= 5 ? 2 : r <= 8 ? 3 : r <= 10 ? 1 : 4;
        if (FRSalePet* fish = GetSalePet(0, colour))
            fish->ChangeStock(1);  // refused when the tank holds 20
    }
}

void ShopWorld::UpdateAdoptablePets() {
    for (int i = 0; i < kAdoptablePetCount; ++i) {
        FRAdoptablePet& pet = mAdoptablePets[size_t(i)];
        const int species = pet.GetSpecies();
        FRPetCage* pen = species == 2   ? &mCages[kCageSlotKittyPen]
                         : species == 3 ? &mCages[kCageSlotPuppyPen]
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
                pen->RemovePet(&pet);
                pet.SetAdoptState(AdoptState::kGone);
            }
        }
        if (pet.GetAdoptState() == AdoptState::kGone)
            pet = FRAdoptablePet(species, this);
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
