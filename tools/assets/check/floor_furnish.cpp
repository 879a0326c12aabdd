// The floor check's furnishing: a story week's fittings and pets, a quiet floor with its cages
// cared for, bowls in use at the stations and customers at the counter.
#include "tools/assets/check/floor_check.h"
#include "game/actors/adoptable_pet.h"
#include "game/actors/customer.h"
#include "game/core/shop_world.h"
#include "game/core/supply_kinds.h"
#include "game/core/upgrade_ids.h"

#include <string>
#include <utility>

void FurnishStoryWeek(ShopWorld& world, int week, bool older) {
    world.mProgress.At(ProgressRecord::kWeek) = week;
    ShopCatalog& catalog = world.mCatalog;
    for (UpgradeId id : kUpgradeIds) {
        const bool replaced = older && (id == kUpgradeUltraFishTank || id == kUpgradeExoticBirdCage);
        if (catalog.UpgradeEntry(id).mUnlockWeek <= week && !replaced && !world.HasUpgrade(id))
            world.SetUpgradeFlag(id, true, false);
    }
    for (int kind = kSupplyFishFood; kind <= kSupplyKittyLitter; ++kind)
        if (catalog.SupplyEntry(kind).mUnlockWeek <= week && !world.HasSupply(kind))
            world.SetSupplyCount(kind, 1, false);
    for (int kind = kSupplyBone; kind <= kSupplyHamsterWheel; ++kind)
        if (catalog.SupplyEntry(kind).mUnlockWeek <= week)
            world.mAccessories[Index(AccessoryTypeOfSupply(kind))].SetStock(5);

    // Every slot of the pens for kittens and puppies holds a pet: the colours on sale, then
    // animals up for adoption. The other cages keep the pets they were built with.
    for (PetSpecies species : {PetSpecies::kKitten, PetSpecies::kPuppy}) {
        FRPetCage& pen = world.mCages[species == PetSpecies::kKitten ? kCageSlotKittyPen : kCageSlotPuppyPen];
        if (!pen.IsEnabled())
            continue;
        for (PetColour colour : kPetColours) {
            FRSalePet* pet = world.GetSalePet(species, colour);
            if (!pet || !IsPetKindBuilt(species, colour) || pen.Contains(pet))
                continue;
            if (catalog.PetEntry(species, colour).mUnlockWeek > week)
                continue;
            const int slot = pen.AddPet(pet);
            if (slot >= 0)
                pet->PutInCage(&pen, slot);
        }
        if (week >= catalog.AdoptableEntry(0).mUnlockWeek)
            for (FRAdoptablePet& pet : world.mAdoptablePets) {
                if (pet.GetSpecies() != species || pen.Contains(&pet))
                    continue;
                const int slot = pen.AddPet(&pet);
                if (slot < 0)
                    break;
                pet.SetCount(1);
                pet.SetAdoptState(AdoptState::kStore);
                pet.PutInCage(&pen, slot);
            }
    }
    for (FRPetCage* cage : PresentCages(world))
        for (int slot = 0; slot < FRPetCage::kSlots; ++slot)
            if (FRSalePet* pet = cage->GetPet(slot); pet && pet->GetCount() <= 0)
                pet->SetCount(3);
    world.ApplyUpgradeEffects();
    world.mAccessoryStand.PlaceAccessories();
}

std::string StoryFloorKey(ShopWorld& world) {
    std::string key;
    for (UpgradeId id : kUpgradeIds)
        key += world.HasUpgrade(id) ? '1' : '0';
    key += ' ';
    for (int kind = 0; kind < kSupplyCount; ++kind) {
        FRActor* supply = world.GetSupplyByKind(kind);
        key += supply && supply->IsEnabled() ? '1' : '0';
    }
    key += ' ';
    for (FRPetCage* cage : PresentCages(world))
        for (int slot = 0; slot < FRPetCage::kSlots; ++slot)
            key += cage->GetPet(slot) ? '1' : '0';
    key += " season " + std::to_string(Number(world.SeasonOf()));
    key += world.IsAfterWeekNine() ? " store pet" : "";
    return key;
}

void CareForCages(ShopWorld& world) {
    for (FRPetCage* cage : PresentCages(world)) {
        cage->SetFood(1.0f);
        cage->SetCleanliness(1.0f);
    }
}

void QuietFloor(ShopWorld& world) {
    // Every tutorial counts as taken, or the next tick starts the first again and its bubble
    // stands over the floor.
    world.StopTutorial(true);
    for (int tutorial = 0; tutorial < kTutorialCount; ++tutorial)
        world.mTutorial.SetDone(tutorial, true);
    world.mEvents.clear();
    world.RemoveCustomers(true);
    world.mSpawnTimer = 1e9f;
    world.mRandomEventTimer = 1e9f;
    world.mEscapeTimer = 0;
    world.mEscapeDelayMin = world.mEscapeDelayRange = -1;
    world.mShiftTimeLeft = 1e6f;
    world.mFocusActor = nullptr;
    CareForCages(world);
}

void PutBowlsInUse(ShopWorld& world) {
    // A round and a square bowl, as the keeper leaves them to be filled.
    const std::pair<BowlPlace, FRFillStation*> stations[] = {{BowlPlace::kGravelStation, &world.mGravelDispenser},
                                                             {BowlPlace::kWaterStation, &world.mWaterDispenser}};
    const BowlType types[] = {BowlType::kRound, BowlType::kSquare};
    for (int i = 0; i < 2; ++i) {
        const auto& [place, station] = stations[i];
        if (!station->IsEnabled() || station->GetItem())
            continue;
        FRBowl& bowl = world.mBowls[i];
        bowl = FRBowl(&world, types[i]);
        station->PlaceItem(&bowl);
        bowl.SetPlace(place);
    }
}

void FillCustomerSpots(ShopWorld& world, int onlySpot) {
    // Each kind of customer in turn: they differ in height and width.
    for (int spot = 0; spot < 4; ++spot) {
        if (onlySpot >= 0 && spot != onlySpot)
            continue;
        FRCustomer* customer = world.SpawnCustomer(kCustomerTypeList[spot * 3 % kCustomerTypes], PetColour::kRed,
                                                   PetColour::kRed, PetSpecies::kKitten, false, false, false, false);
        if (!customer)
            return;
        const CellPos cell = world.mFloor.GetCounterSpot(spot);
        customer->PlaceOnCell(cell.x, cell.y);
        customer->SetState(CustomerState::kWaiting);
        customer->SetWaiting(true);
        // Stood on its cell as a tick leaves it: its picture there and its depth from it.
        customer->UpdateWalk();
        customer->Animate(false);
        customer->RefreshDepth();
    }
    world.SortDrawList();
}
