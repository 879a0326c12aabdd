// The keeper's questions answered by the world's pets, cages, bowls, stations and customers.
#include "game/actors/keeper_shop_link.h"
#include "game/actors/shop_keeper.h"
#include "game/core/game_mode.h"
#include "game/core/shop_world.h"

namespace {
// Answers the keeper's questions by forwarding each call to the pet, cage, bowl, customer or
// station concerned. Calls that go through mWorld test it first: without a world, commands do
// nothing and queries give false or null. Calls that take a pet, bowl or customer by reference go
// straight to that object. The challenge question alone is answered by the game mode, not by the
// world or an actor.
FRFillStation* StationIn(ShopWorld* world, FillStation station) {
    if (!world)
        return nullptr;
    switch (station) {
    case FillStation::kGravel: return &world->mGravelDispenser;
    case FillStation::kWater: return &world->mWaterDispenser;
    }
    // Reached only by a value outside the two cases; the callers take null as having no station.
    return nullptr;
}
}  // namespace

bool WorldKeeperShopLink::IsChallenge() { return IsChallengeModeActive(); }

int WorldKeeperShopLink::AvailableCount(FRSalePet& pet) { return pet.GetAvailableCount(); }

bool WorldKeeperShopLink::ChangeStock(FRSalePet& pet, int delta) { return pet.ChangeStock(delta); }

// A pet without a cage counts as not ready, so ArriveAtPet does not pick it up.
bool WorldKeeperShopLink::IsCageFedAndClean(FRSalePet& pet) { return pet.GetCage() && pet.GetCage()->IsFedAndClean(); }

void WorldKeeperShopLink::LeaveCage(FRSalePet& pet) {
    // Pets without a cage are left alone, so the sale can call this without asking first.
    if (FRPetCage* cage = pet.GetCage())
        cage->RemovePet(&pet);
}

// The cast is unchecked: the actor must be a cage, which ArriveAtCage gets from the kind table.
FRSalePet* WorldKeeperShopLink::CagePet(FRActor& cage, int slot) {
    return static_cast<FRPetCage&>(cage).GetPet(slot);
}

void WorldKeeperShopLink::PlayPickupSound(FRSalePet& pet) { pet.PlayPickupSound(); }

void WorldKeeperShopLink::PlayReplaceSound(FRSalePet& pet) { pet.PlayReplaceSound(); }

bool WorldKeeperShopLink::BowlAddPet(FRBowl& bowl, FRSalePet* pet, bool vetMark) { return bowl.AddPet(pet, vetMark); }

FRSalePet* WorldKeeperShopLink::BowlPet(FRBowl& bowl) { return bowl.GetPet(); }

bool WorldKeeperShopLink::BowlVetMark(FRBowl& bowl) { return bowl.GetVetMark(); }

void WorldKeeperShopLink::BowlClearPet(FRBowl& bowl) { bowl.ClearPet(); }

Substrate WorldKeeperShopLink::BowlSubstrate(FRBowl& bowl) { return bowl.GetSubstrate(); }


void WorldKeeperShopLink::AddAccessoryStock(FRPetAccessory& accessory, int n) { accessory.AddStock(n); }

void WorldKeeperShopLink::UseBowlDispenser(int x, int y) {
    if (mWorld)
        mWorld->mBowlDispenser.Use(x, y);
}

bool WorldKeeperShopLink::IsStationFilling(FillStation station) {
    FRFillStation* fitting = StationIn(mWorld, station);
    // Without a world this is false, so ArriveAtFillStation goes on to UseStation, which then does
    // nothing.
    return fitting && fitting->IsFilling();
}

FRActor* WorldKeeperShopLink::StationItem(FillStation station) {
    FRFillStation* fitting = StationIn(mWorld, station);
    return fitting ? fitting->GetItem() : nullptr;
}

void WorldKeeperShopLink::PlaceOnStation(FillStation station, FRActor* item) {
    if (FRFillStation* fitting = StationIn(mWorld, station))
        fitting->PlaceItem(item);
}

void WorldKeeperShopLink::UseStation(FillStation station, int x, int y) {
    if (!mWorld)
        return;
    // Picks the dispenser by its own switch, not through StationIn, so a new FillStation needs a
    // case in both.
    switch (station) {
    case FillStation::kGravel: mWorld->mGravelDispenser.Use(x, y); break;
    case FillStation::kWater: mWorld->mWaterDispenser.Use(x, y); break;
    }
}

bool WorldKeeperShopLink::IsTreating() { return mWorld && mWorld->mVetStation.IsTreating(); }

FRSalePet* WorldKeeperShopLink::Patient() { return mWorld ? mWorld->mVetStation.GetPatient() : nullptr; }

// Read this before SetPatient replaces the patient, as ArriveAtVetStation does.
bool WorldKeeperShopLink::PatientVetMark() { return mWorld && mWorld->mVetStation.GetPatientVetMark(); }

void WorldKeeperShopLink::SetPatient(FRSalePet* pet, bool vetMark) {
    if (mWorld)
        mWorld->mVetStation.SetPatient(pet, vetMark);
}

// The null test comes first, so an empty hand leaves score untouched; ArriveAtCustomer reads
// scores only for accepted items.
bool WorldKeeperShopLink::AcceptsItem(FRCustomer& customer, FRActor* item, float& score, bool vetMark,
                                      PetSpecies otherSpecies) {
    // Nothing in a hand is never what a customer wants.
    return item && customer.AcceptsItem(item, score, vetMark, otherSpecies);
}

bool WorldKeeperShopLink::InsistsOnAccessory(FRCustomer& customer) { return customer.InsistsOnAccessory(); }

bool WorldKeeperShopLink::WantsVetMark(FRCustomer& customer) { return customer.WantsVetMark(); }

bool WorldKeeperShopLink::WantsBowl(FRCustomer& customer) { return customer.WantsBowl(); }

bool WorldKeeperShopLink::WantsGravel(FRCustomer& customer) { return customer.WantsGravel(); }

void WorldKeeperShopLink::RejectOffer(FRCustomer& customer) { customer.RejectOffer(); }

void WorldKeeperShopLink::OnServed(FRCustomer& customer) { customer.OnServed(); }

// A null extra stands for a sale without an accessory; ArriveAtCustomer calls this only with a
// main item.
void WorldKeeperShopLink::CompleteSale(FRCustomer& customer, FRActor* main, FRActor* extra, bool vetMark) {
    if (mWorld)
        mWorld->CompleteSale(&customer, main, extra, vetMark);
}

void WorldKeeperShopLink::CountDelivery() {
    if (mWorld)
        mWorld->CountDelivery();
}

void WorldKeeperShopLink::KeeperTakeFromStation(FillStation station) {
    if (mWorld)
        mWorld->KeeperTakeFromStation(station);
}

void WorldKeeperShopLink::KeeperPutDownItem() {
    if (mWorld)
        mWorld->KeeperPutDownItem();
}

void WorldKeeperShopLink::ClearTutorialTarget(FRActor& reached) {
    if (mWorld)
        mWorld->ClearTutorialTargetOf(reached);
}
