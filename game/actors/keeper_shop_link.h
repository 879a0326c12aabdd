// What the shopkeeper asks of the pets, cages, bowls, stations and customers it deals with. In
// play the world's fittings answer (WorldKeeperShopLink); the keeper's tests answer with fakes, so
// the hands and the arrival table are checked without a whole shop behind them.
#pragma once
#include "engine/core/vec.h"
#include "game/actors/bowl_place.h"
#include "game/actors/pet_kind.h"
#include "game/actors/substrate.h"

class FRActor;
class FRBowl;
class FRCustomer;
class FRPetAccessory;
class FRSalePet;
class ShopWorld;

class KeeperShopLink {
public:
    virtual ~KeeperShopLink() = default;

    virtual bool IsChallenge() = 0;

    // Pets and their cages.
    virtual int AvailableCount(FRSalePet& pet) = 0;
    // The stock rule of a pet put back (+1) or taken (-1), with the world's record of its kind.
    virtual bool ChangeStock(FRSalePet& pet, int delta) = 0;
    virtual bool IsCageFedAndClean(FRSalePet& pet) = 0;
    virtual void LeaveCage(FRSalePet& pet) = 0;
    virtual FRSalePet* CagePet(FRActor& cage, int slot) = 0;
    virtual void PlayPickupSound(FRSalePet& pet) = 0;
    virtual void PlayReplaceSound(FRSalePet& pet) = 0;

    // Bowls.
    virtual bool BowlAddPet(FRBowl& bowl, FRSalePet* pet, bool vetMark) = 0;
    virtual FRSalePet* BowlPet(FRBowl& bowl) = 0;
    virtual bool BowlVetMark(FRBowl& bowl) = 0;
    virtual void BowlClearPet(FRBowl& bowl) = 0;
    virtual Substrate BowlSubstrate(FRBowl& bowl) = 0;

    // Accessories and the fill stations.
    virtual void AddAccessoryStock(FRPetAccessory& accessory, int n) = 0;
    virtual void UseBowlDispenser(int x, int y) = 0;
    virtual bool IsStationFilling(FillStation station) = 0;
    virtual FRActor* StationItem(FillStation station) = 0;
    virtual void PlaceOnStation(FillStation station, FRActor* item) = 0;
    virtual void UseStation(FillStation station, int x, int y) = 0;

    // The vet station.
    virtual bool IsTreating() = 0;
    virtual FRSalePet* Patient() = 0;
    virtual bool PatientVetMark() = 0;
    virtual void SetPatient(FRSalePet* pet, bool vetMark) = 0;

    // Customers.
    virtual bool AcceptsItem(FRCustomer& customer, FRActor* item, float& score, bool vetMark,
                             PetSpecies otherSpecies) = 0;
    virtual bool InsistsOnAccessory(FRCustomer& customer) = 0;
    virtual bool WantsVetMark(FRCustomer& customer) = 0;
    virtual bool WantsBowl(FRCustomer& customer) = 0;
    virtual bool WantsGravel(FRCustomer& customer) = 0;
    virtual void RejectOffer(FRCustomer& customer) = 0;
    virtual void OnServed(FRCustomer& customer) = 0;
    virtual void CompleteSale(FRCustomer& customer, FRActor* main, FRActor* extra, bool vetMark) = 0;
    virtual void CountDelivery() = 0;

    // The world's own keeper operations and tutorial.
    virtual void KeeperTakeFromStation(FillStation station) = 0;
    virtual void KeeperPutDownItem() = 0;
    // The keeper has done his part on `reached`: the tutorial's target goes when it is that.
    virtual void ClearTutorialTarget(FRActor& reached) = 0;
};

// The link to the world the keeper lives in.
class WorldKeeperShopLink : public KeeperShopLink {
public:
    explicit WorldKeeperShopLink(ShopWorld* world) : mWorld(world) {}

    bool IsChallenge() override;
    int AvailableCount(FRSalePet& pet) override;
    bool ChangeStock(FRSalePet& pet, int delta) override;
    bool IsCageFedAndClean(FRSalePet& pet) override;
    void LeaveCage(FRSalePet& pet) override;
    FRSalePet* CagePet(FRActor& cage, int slot) override;
    void PlayPickupSound(FRSalePet& pet) override;
    void PlayReplaceSound(FRSalePet& pet) override;
    bool BowlAddPet(FRBowl& bowl, FRSalePet* pet, bool vetMark) override;
    FRSalePet* BowlPet(FRBowl& bowl) override;
    bool BowlVetMark(FRBowl& bowl) override;
    void BowlClearPet(FRBowl& bowl) override;
    Substrate BowlSubstrate(FRBowl& bowl) override;
    void AddAccessoryStock(FRPetAccessory& accessory, int n) override;
    void UseBowlDispenser(int x, int y) override;
    bool IsStationFilling(FillStation station) override;
    FRActor* StationItem(FillStation station) override;
    void PlaceOnStation(FillStation station, FRActor* item) override;
    void UseStation(FillStation station, int x, int y) override;
    bool IsTreating() override;
    FRSalePet* Patient() override;
    bool PatientVetMark() override;
    void SetPatient(FRSalePet* pet, bool vetMark) override;
    bool AcceptsItem(FRCustomer& customer, FRActor* item, float& score, bool vetMark, PetSpecies otherSpecies) override;
    bool InsistsOnAccessory(FRCustomer& customer) override;
    bool WantsVetMark(FRCustomer& customer) override;
    bool WantsBowl(FRCustomer& customer) override;
    bool WantsGravel(FRCustomer& customer) override;
    void RejectOffer(FRCustomer& customer) override;
    void OnServed(FRCustomer& customer) override;
    void CompleteSale(FRCustomer& customer, FRActor* main, FRActor* extra, bool vetMark) override;
    void CountDelivery() override;
    void KeeperTakeFromStation(FillStation station) override;
    void KeeperPutDownItem() override;
    void ClearTutorialTarget(FRActor& reached) override;

private:
    ShopWorld* mWorld;
};
