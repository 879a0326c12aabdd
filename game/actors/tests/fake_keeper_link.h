// A shop behind the keeper made of plain records: pet stocks kept in the pets' own counts with
// the real stock rule, bowls that take what they are told to, stations, a vet station and
// customers with set answers. Cages are the real ones: their slots and levels are asked as the
// world asks them. Every call that changes the shop is written to a log, in order.
#pragma once
#include "game/actors/bowl.h"
#include "game/actors/customer.h"
#include "game/actors/keeper_shop_link.h"
#include "game/actors/pet_accessory.h"
#include "game/actors/pet_cage.h"
#include "game/actors/sale_pet.h"
#include "game/actors/shop_keeper.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// Stands in for the shop in keeper tests: a test fills the public records, runs the keeper, then
// reads the records and the joined log. Answers come from maps keyed by actor address, and a bowl,
// customer or station not yet set up gets a default record the first time it is asked about.
// Sounds, sales, hand-overs and station clicks leave a log line and change no record, while stock,
// bowl and station-item changes show up in the records alone. Setting the patient does both. None
// of the pointers are owned here, so the actors must outlive their use through this link.
class FakeKeeperLink : public KeeperShopLink {
public:
    // Unless a test says otherwise, a bowl is empty, unmarked, without substrate and willing to
    // take a pet.
    struct Bowl {
        FRSalePet* pet = nullptr;
        bool vetMark = false;
        bool accepts = true;
        Substrate substrate = Substrate::kNone;
    };
    struct Customer {
        // An actor missing from the map is refused, so an entry with score 0 still means accepted.
        std::map<const FRActor*, float> scores;  // items accepted, with the score each gets
        bool insists = false, wantsVetMark = false, wantsBowl = false, wantsGravel = false;
    };

    // While set, stock changes succeed without touching any count.
    bool challenge = false;
    std::map<const FRActor*, Bowl> bowls;
    std::map<const FRActor*, Customer> customers;
    std::map<const FRActor*, int> accessoryStock;
    // An unset station reads as holding null and not filling, since a map lookup creates a zeroed
    // value.
    std::map<FillStation, FRActor*> stationItem;
    std::map<FillStation, bool> stationFilling;
    bool treating = false;
    FRSalePet* patient = nullptr;
    bool patientMark = false;
    // Order matters: Log() joins the lines just as they were pushed.
    std::vector<std::string> log;

    // Gives the kind, not the identity, so two actors of one kind read alike in the log. Null is
    // written as "none".
    static std::string Name(const FRActor* actor) { return actor ? ActorKindName(actor->GetKind()) : "none"; }

    bool IsChallenge() override { return challenge; }
    // A negative count reads as 0, so callers never see less than an empty stock.
    int AvailableCount(FRSalePet& pet) override { return std::max(0, pet.GetCount()); }
    // Checks the count before the change. With a limit of 4, a count of 3 takes +1 and becomes 4;
    // the next +1 is refused and it stays 4. At 0, a -1 is refused in the same way.
    bool ChangeStock(FRSalePet& pet, int delta) override {
        if (challenge)
            return true;
        if (delta > 0 && AvailableCount(pet) >= FRShopKeeper::StockLimit(pet.GetSpecies()))
            return false;
        if (delta < 0 && AvailableCount(pet) <= 0)
            return false;
        pet.SetCount(pet.GetCount() + delta);
        return true;
    }
    // A pet without a cage counts as not fed and clean; the null test must stay first.
    bool IsCageFedAndClean(FRSalePet& pet) override { return pet.GetCage() && pet.GetCage()->IsFedAndClean(); }
    void LeaveCage(FRSalePet&) override { log.push_back("leave cage"); }
    // The cast is unchecked, so the caller has to pass an actor that really is a cage.
    FRSalePet* CagePet(FRActor& cage, int slot) override { return static_cast<FRPetCage&>(cage).GetPet(slot); }
    void PlayPickupSound(FRSalePet&) override { log.push_back("pickup sound"); }
    void PlayReplaceSound(FRSalePet&) override { log.push_back("replace sound"); }
    // Refuses a null pet, an occupied bowl or one told not to accept, and then leaves the stored
    // pet and mark as they were.
    bool BowlAddPet(FRBowl& bowl, FRSalePet* pet, bool vetMark) override {
        Bowl& b = bowls[static_cast<const FRActor*>(&bowl)];
        if (!pet || b.pet || !b.accepts)
            return false;
        b.pet = pet;
        b.vetMark = vetMark;
        return true;
    }
    FRSalePet* BowlPet(FRBowl& bowl) override { return bowls[static_cast<const FRActor*>(&bowl)].pet; }
    bool BowlVetMark(FRBowl& bowl) override { return bowls[static_cast<const FRActor*>(&bowl)].vetMark; }
    // The vet mark stays behind; the next successful BowlAddPet overwrites it.
    void BowlClearPet(FRBowl& bowl) override { bowls[static_cast<const FRActor*>(&bowl)].pet = nullptr; }
    Substrate BowlSubstrate(FRBowl& bowl) override { return bowls[static_cast<const FRActor*>(&bowl)].substrate; }
    void AddAccessoryStock(FRPetAccessory& accessory, int n) override {
        accessoryStock[static_cast<const FRActor*>(&accessory)] += n;
    }
    void UseBowlDispenser(int x, int y) override { log.push_back("bowl dispenser " + Point(x, y)); }
    bool IsStationFilling(FillStation station) override { return stationFilling[station]; }
    FRActor* StationItem(FillStation station) override { return stationItem[station]; }
    // Replaces whatever was there, and null empties the station. The filling flag is separate and
    // is set by the test.
    void PlaceOnStation(FillStation station, FRActor* item) override { stationItem[station] = item; }
    // Records the click without starting a fill, for example "use station gravel 70,140".
    void UseStation(FillStation station, int x, int y) override {
        log.push_back("use station " + StationWord(station) + " " + Point(x, y));
    }
    bool IsTreating() override { return treating; }
    FRSalePet* Patient() override { return patient; }
    bool PatientVetMark() override { return patientMark; }
    // Null clears the patient and logs "patient none". The treating flag is left for the test to
    // set.
    void SetPatient(FRSalePet* pet, bool vetMark) override {
        patient = pet;
        patientMark = vetMark;
        log.push_back("patient " + Name(pet));
    }
    // The score is written on acceptance and left untouched on refusal. The two unnamed arguments
    // have no influence here.
    bool AcceptsItem(FRCustomer& customer, FRActor* item, float& score, bool, PetSpecies) override {
        const Customer& c = customers[static_cast<const FRActor*>(&customer)];
        auto it = c.scores.find(item);
        if (!item || it == c.scores.end())
            return false;
        score = it->second;
        return true;
    }
    bool InsistsOnAccessory(FRCustomer& c) override { return customers[static_cast<const FRActor*>(&c)].insists; }
    bool WantsVetMark(FRCustomer& c) override { return customers[static_cast<const FRActor*>(&c)].wantsVetMark; }
    bool WantsBowl(FRCustomer& c) override { return customers[static_cast<const FRActor*>(&c)].wantsBowl; }
    bool WantsGravel(FRCustomer& c) override { return customers[static_cast<const FRActor*>(&c)].wantsGravel; }
    void RejectOffer(FRCustomer&) override { log.push_back("reject"); }
    void OnServed(FRCustomer&) override { log.push_back("served"); }
    // A sale without an extra item still names it, as "none", and " vet" is appended when the mark
    // is set.
    void CompleteSale(FRCustomer&, FRActor* main, FRActor* extra, bool vetMark) override {
        log.push_back("sale " + Name(main) + " + " + Name(extra) + (vetMark ? " vet" : ""));
    }
    void CountDelivery() override { log.push_back("delivery"); }
    void KeeperTakeFromStation(FillStation station) override { log.push_back("take from " + StationWord(station)); }
    void KeeperPutDownItem() override { log.push_back("put down"); }
    void ClearTutorialTarget(FRActor&) override { log.push_back("tutorial cleared"); }

    // Puts "; " between lines but not before the first, giving "leave cage; put down". An empty
    // log gives an empty text.
    std::string Log() const {
        std::string text;
        for (const std::string& line : log)
            text += (text.empty() ? "" : "; ") + line;
        return text;
    }

private:
    static std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    static std::string StationWord(FillStation station) { return station == FillStation::kGravel ? "gravel" : "water"; }
};
