// What the keeper does on reaching a clicked target: one row per kind of target, chosen by the
// target's kind string and what the hands carry. This is where clicks become sales, put-backs,
// pick-ups, bowl swaps and vet visits.
#include "engine/sound/sound.h"
#include "game/actors/adoptable_pet.h"
#include "game/actors/bowl.h"
#include "game/actors/customer.h"
#include "game/actors/pet_accessory.h"
#include "game/actors/sale_pet.h"
#include "game/actors/shop_keeper.h"
#include "game/actors/tool.h"
#include "game/core/shared_assets.h"
#include "game/core/shop_world.h"

#include <cstdlib>

namespace {

// Turns the end of a keeper's walk into an action. OnArrive either queues the target again behind
// a walk or, from the same or a side cell, hands it to the handler that the table gives for its
// kind. The handlers move things between the two hands with PickUp, Drop and PutBack, and reach
// stock, stations and customers through the KeeperShopLink. Stock changes only after a hand move
// that succeeded. A handler's result decides just whether the tutorial target is cleared.
bool IsPet(const FRActor* item) {
    return item && (item->GetKind() == ActorKind::SalePet || item->GetKind() == ActorKind::AdoptablePet);
}

PetSpecies SpeciesIn(const FRActor* item) {
    return IsPet(item) ? static_cast<const FRSalePet*>(item)->GetSpecies() : PetSpecies::kAny;
}

// Paths longer than this make the keeper sigh before setting off.
constexpr size_t kReliefPath = 5;

}  // namespace

void FRShopKeeper::OnArrive(FRActor* target, int x, int y) {
    if (!target || !target->CanInteract())
        return;
    const CellPos cell = target->GetCell();
    const int dx = std::abs(mWalker.mPosition.x - cell.x), dy = std::abs(mWalker.mPosition.y - cell.y);
    // From (3, 4) a target at (4, 4) gives 1 + 0 and is acted on; one at (4, 5) gives 1 + 1 and is
    // walked to first.
    if (dx + dy >= 2) {
        // Not beside it yet (a diagonal neighbour counts as away): walk there, then act.
        AddWaypoint(kWaypointAction, x, y, target, true);
        WalkTo(cell.x, cell.y, true);
        if (mPath.size() > kReliefPath)
            mReliefRequested = true;
        return;
    }
    struct Row {
        ActorKind kind;
        bool (FRShopKeeper::*act)(FRActor&, int, int);  // false: the tutorial target stays set
    };
    static const Row kRows[] = {
        {ActorKind::Cage, &FRShopKeeper::ArriveAtCage},
        {ActorKind::Customer, &FRShopKeeper::ArriveAtCustomer},
        {ActorKind::SalePet, &FRShopKeeper::ArriveAtPet},
        {ActorKind::AdoptablePet, &FRShopKeeper::ArriveAtPet},
        {ActorKind::Tool, &FRShopKeeper::ArriveAtTool},
        {ActorKind::AccessoryStand, &FRShopKeeper::ArriveAtAccessoryStation},
        {ActorKind::Accessory, &FRShopKeeper::ArriveAtAccessory},
        {ActorKind::Bowl, &FRShopKeeper::ArriveAtBowl},
        {ActorKind::BowlDispenser, &FRShopKeeper::ArriveAtBowlDispenser},
        {ActorKind::GravelDispenser, &FRShopKeeper::ArriveAtGravelDispenser},
        {ActorKind::WaterDispenser, &FRShopKeeper::ArriveAtWaterDispenser},
        {ActorKind::VetStation, &FRShopKeeper::ArriveAtVetStation},
    };
    // The handlers cast the target unchecked, so a row must pair a kind with the handler for its
    // class. A kind without a row does nothing.
    for (const Row& row : kRows)
        if (target->GetKind() == row.kind) {
            if ((this->*row.act)(*target, x, y))
                GetLink().ClearTutorialTarget(*target);
            return;
        }
}

bool FRShopKeeper::ArriveAtCage(FRActor& cage, int, int) {
    KeeperShopLink& link = GetLink();
    FRSalePet* last = nullptr;
    for (int slot = 0; slot < 5; ++slot) {
        FRSalePet* pet = link.CagePet(cage, slot);
        if (!pet)
            continue;
        // Repeated until it fails, so a pet held in both hands goes back twice, with +1 for each
        // outside a challenge.
        while (PutBack(*pet)) {
            if (!link.IsChallenge())
                link.ChangeStock(*pet, +1);
            last = pet;
        }
    }
    if (last)
        link.PlayReplaceSound(*last);
    return true;
}

bool FRShopKeeper::ArriveAtPet(FRActor& target, int, int) {
    KeeperShopLink& link = GetLink();
    auto& pet = static_cast<FRSalePet&>(target);
    // The cage is checked before the hands, and stock drops only once a hand has taken the pet.
    // The false is the vet mark: a pet from its cage starts without one.
    if (link.IsCageFedAndClean(pet) && PickUp(&pet, false)) {
        if (!link.IsChallenge())
            link.ChangeStock(pet, -1);
        link.PlayPickupSound(pet);
    }
    return true;
}

bool FRShopKeeper::ArriveAtTool(FRActor& target, int, int) {
    // The mop shares the kind string but is carried by the mouse, never by the keeper: it is
    // the world's one mop, told apart by being that object.
    if (mWorld && &target == &mWorld->mMop)
        return true;
    auto* tool = static_cast<FRTool*>(&target);
    // Dropping is tried first, so a click on a tool in hand puts it down and a click on another
    // tries to take it.
    if (Drop(tool))
        tool->PlayDropSound();
    else if (PickUp(tool, false))
        tool->PlayPickupSound();
    return true;
}

bool FRShopKeeper::ArriveAtAccessoryStation(FRActor&, int, int) {
    if (!mWorld)
        return true;
    // Walks the supply kinds by number, so those between the two ends must stay consecutive; one
    // held in both hands is returned twice.
    for (int kind = kSupplyBone; kind <= kSupplyHamsterWheel; ++kind) {
        FRActor* accessory = mWorld->GetSupplyByKind(kind);
        while (accessory && Drop(accessory))
            GetLink().AddAccessoryStock(static_cast<FRPetAccessory&>(*accessory), 1);
    }
    return true;
}

bool FRShopKeeper::ArriveAtAccessory(FRActor& target, int, int) {
    if (!PickUp(&target, false))
        return true;
    GetLink().AddAccessoryStock(static_cast<FRPetAccessory&>(target), -1);
    if (mWorld)
        if (std::shared_ptr<TSound> sound = mWorld->GetAssets().GetSound(TString(kPickUpSound)))
            sound->Play(false);
    return true;
}

bool FRShopKeeper::ArriveAtBowl(FRActor& target, int, int) {
    KeeperShopLink& link = GetLink();
    auto& bowl = static_cast<FRBowl&>(target);
    FRActor* first = mFirstHand;
    FRActor* second = mSecondHand;
    // A pet leaves the hand only after the bowl has accepted it, and its vet mark goes along. The
    // first hand has precedence, and the fill station under the bowl is tried only if neither hand
    // gave a pet.
    if (IsPet(first) && link.BowlAddPet(bowl, static_cast<FRSalePet*>(first), mFirstVetMark))
        Drop(first);
    else if (IsPet(second) && link.BowlAddPet(bowl, static_cast<FRSalePet*>(second), mSecondVetMark))
        Drop(second);
    else if (FillStation station{}; StationAt(bowl.GetPlace(), station))
        link.KeeperTakeFromStation(station);
    return true;
}

bool FRShopKeeper::ArriveAtBowlDispenser(FRActor&, int x, int y) {
    GetLink().UseBowlDispenser(x, y);
    return true;
}

bool FRShopKeeper::ArriveAtGravelDispenser(FRActor&, int x, int y) {
    return ArriveAtFillStation(FillStation::kGravel, x, y);
}

bool FRShopKeeper::ArriveAtWaterDispenser(FRActor&, int x, int y) {
    return ArriveAtFillStation(FillStation::kWater, x, y);
}

bool FRShopKeeper::ArriveAtFillStation(FillStation station, int x, int y) {
    KeeperShopLink& link = GetLink();
    FRActor* held = GetHeldBowl();
    // An empty station takes any held bowl without a pet: a bowl with gravel goes on to the
    // water, and the other way round.
    if (!link.StationItem(station) && (!held || !link.BowlPet(static_cast<FRBowl&>(*held))))
        link.KeeperTakeFromStation(station);
    if (!link.IsStationFilling(station))
        link.UseStation(station, x, y);
    return true;
}

bool FRShopKeeper::ArriveAtVetStation(FRActor&, int, int) {
    KeeperShopLink& link = GetLink();
    if (link.IsTreating())
        return true;
    if (FRSalePet* patient = link.Patient()) {
        // The vet's place is cleared only after a hand took the patient, so a failed pick-up
        // leaves the pet there with its mark. Either way the visit ends here: a pet in hand is not
        // handed over in the same arrival.
        if (PickUp(patient, link.PatientVetMark()))
            link.SetPatient(nullptr, false);
        return true;
    }
    if (IsPet(mFirstHand)) {
        auto* pet = static_cast<FRSalePet*>(mFirstHand);
        link.SetPatient(pet, mFirstVetMark);
        Drop(pet);
    }
    return true;
}

// The one handler that can return false: with no pet in a hand or in the held bowl nothing is
// offered, no rejection is made and the tutorial target stays.
bool FRShopKeeper::ArriveAtCustomer(FRActor& target, int, int) {
    KeeperShopLink& link = GetLink();
    auto& customer = static_cast<FRCustomer&>(target);
    FRActor* bowl = GetHeldBowl();
    const bool petInBowl = bowl && link.BowlPet(static_cast<FRBowl&>(*bowl));
    if (!petInBowl && !IsHolding(ActorKind::SalePet) && !IsHolding(ActorKind::AdoptablePet))
        return false;

    FRActor* const hands[2] = {mFirstHand, mSecondHand};
    const bool marks[2] = {mFirstVetMark, mSecondVetMark};
    float scores[2] = {1.0f, 1.0f};
    // Each item is judged together with the species in the other hand. An empty hand must come
    // back as not accepted, since choose follows the pointer of an accepted one.
    const bool accepted[2] = {
        link.AcceptsItem(customer, hands[0], scores[0], marks[0], SpeciesIn(hands[1])),
        link.AcceptsItem(customer, hands[1], scores[1], marks[1], SpeciesIn(hands[0])),
    };
    // The best accepted item of each sort; the second hand wins only with a greater score.
    auto choose = [&](bool accessory) {
        int chosen = -1;
        for (int hand = 0; hand < 2; ++hand) {
            if (!accepted[hand] || (hands[hand]->GetKind() == ActorKind::Accessory) != accessory)
                continue;
            // Scores 0.6 and 0.6 keep hand 0, 0.6 and 0.8 choose hand 1; an accepted item scoring
            // 0 is not chosen.
            if (scores[hand] > (chosen < 0 ? 0.0f : scores[chosen]))
                chosen = hand;
        }
        return chosen;
    };
    const int mainHand = choose(false);
    const int extraHand = choose(true);
    const bool insists = link.InsistsOnAccessory(customer);
    // An accessory alone is never a sale. On a rejection both hands keep what they hold.
    if (mainHand < 0 || (extraHand < 0 && insists)) {
        link.RejectOffer(customer);
        return true;
    }
    FRActor* main = hands[mainHand];
    FRActor* extra = extraHand >= 0 ? hands[extraHand] : nullptr;
    const bool mainIsBowl = main->GetKind() == ActorKind::Bowl;
    // A pet in a bowl has its mark stored with the bowl, not with the hand.
    const bool vetMark = mainIsBowl ? link.BowlVetMark(static_cast<FRBowl&>(*main)) : marks[mainHand];
    link.CompleteSale(customer, main, extra, vetMark);

    // One chain, so a sale counts at most one delivery here: an accessory not insisted on beside
    // an unasked vet mark still counts once.
    if (extra && !insists)
        link.CountDelivery();
    else if (vetMark && !link.WantsVetMark(customer))
        link.CountDelivery();
    else if (mainIsBowl &&
             (!link.WantsBowl(customer) ||
              (!link.WantsGravel(customer) && link.BowlSubstrate(static_cast<FRBowl&>(*main)) != Substrate::kNone)))
        link.CountDelivery();

    if (main->GetKind() == ActorKind::AdoptablePet) {
        if (!link.IsChallenge()) {
            link.LeaveCage(static_cast<FRSalePet&>(*main));
            static_cast<FRAdoptablePet&>(*main).SetAdoptState(AdoptState::kGone);
        }
    } else if (mainIsBowl) {
        FRSalePet* inBowl = link.BowlPet(static_cast<FRBowl&>(*main));
        if (inBowl && inBowl->GetKind() == ActorKind::AdoptablePet) {
            link.LeaveCage(*inBowl);
            static_cast<FRAdoptablePet&>(*inBowl).SetAdoptState(AdoptState::kGone);
        }
        link.KeeperPutDownItem();
    }
    // The hands are emptied late because the steps above still read the bowl and the pet in it.
    Drop(main);
    Drop(extra);
    link.OnServed(customer);
    return true;
}
