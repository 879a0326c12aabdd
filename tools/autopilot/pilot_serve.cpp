// The pilot's service at the counter: one customer's order is put together a click at a time
// (the pet fetched, treated at the vet station, put into a bowl made and filled at the stations,
// an accessory taken from the stand) and handed over; whatever the order cannot use goes back.
#include "tools/autopilot/pilot.h"
#include "tools/autopilot/plan.h"

#include "game/actors/bowl.h"
#include "game/actors/pet_accessory.h"
#include "game/core/shop_world.h"
#include "game/screens/play_window.h"

#include <algorithm>
#include <vector>

namespace {

bool IsPet(const FRActor* item) {
    return item && (item->GetKind() == ActorKind::SalePet || item->GetKind() == ActorKind::AdoptablePet);
}

// What the keeper carries, read from his two hands.
struct Hands {
    FRSalePet* pet = nullptr;  // a pet carried in a hand (not in a bowl)
    bool petMark = false;
    bool petFirst = false;  // in the first hand, the one the vet station takes from
    FRBowl* bowl = nullptr;
    FRPetAccessory* accessory = nullptr;
    int free = 0;
};

Hands ReadHands(const FRShopKeeper& keeper) {
    Hands hands;
    FRActor* const held[2] = {keeper.GetFirstHeldItem(), keeper.GetSecondHeldItem()};
    const bool marks[2] = {keeper.GetFirstVetMark(), keeper.GetSecondVetMark()};
    for (int hand = 0; hand < 2; ++hand) {
        FRActor* item = held[hand];
        if (!item) {
            ++hands.free;
        } else if (IsPet(item) && !hands.pet) {
            hands.pet = static_cast<FRSalePet*>(item);
            hands.petMark = marks[hand];
            hands.petFirst = hand == 0;
        } else if (item->GetKind() == ActorKind::Bowl) {
            hands.bowl = static_cast<FRBowl*>(item);
        } else if (item->GetKind() == ActorKind::Accessory) {
            hands.accessory = static_cast<FRPetAccessory*>(item);
        }
    }
    return hands;
}

// An order of a pet alone: no bowl, no vet.
bool IsPlainOrder(const FRCustomer& customer) { return !customer.WantsBowl() && !customer.WantsVetMark(); }

PetSpecies SpeciesOf(const FRActor* item) {
    return IsPet(item) ? static_cast<const FRSalePet*>(item)->GetSpecies() : PetSpecies::kAny;
}

// Whether the customer would buy what the keeper holds, decided as the hand-over decides it.
bool WouldBuy(const FRCustomer& customer, const FRShopKeeper& keeper) {
    FRActor* const hands[2] = {keeper.GetFirstHeldItem(), keeper.GetSecondHeldItem()};
    const bool marks[2] = {keeper.GetFirstVetMark(), keeper.GetSecondVetMark()};
    const bool petInBowl = keeper.GetHeldBowl() && static_cast<FRBowl*>(keeper.GetHeldBowl())->GetPet();
    if (!petInBowl && !keeper.IsHolding(ActorKind::SalePet) && !keeper.IsHolding(ActorKind::AdoptablePet))
        return false;
    bool main = false, extra = false;
    for (int hand = 0; hand < 2; ++hand) {
        float score = 1.0f;
        if (!customer.AcceptsItem(hands[hand], score, marks[hand], SpeciesOf(hands[1 - hand])) || score <= 0)
            continue;
        (hands[hand]->GetKind() == ActorKind::Accessory ? extra : main) = true;
    }
    return main && (extra || !customer.InsistsOnAccessory());
}

// The bowl dispenser's hotspot that hands out a bowl of the type.
const char* BowlShelfSpot(BowlType type) {
    switch (type) {
    case BowlType::kRound: return "circle";
    case BowlType::kSquare: return "square";
    case BowlType::kSmallCage: return "cage";
    }
    return nullptr;
}

// Whether a pet goes into a bowl of the type once filled (fish in water; birds in the small cage;
// hamsters, rabbits and hedgehogs in straw, not in the round bowl).
bool FitsBowlType(PetSpecies species, BowlType type) {
    switch (species) {
    case PetSpecies::kFish: return type != BowlType::kSmallCage;
    case PetSpecies::kBird: return type == BowlType::kSmallCage;
    case PetSpecies::kHamster:
    case PetSpecies::kRabbit:
    case PetSpecies::kHedgehog: return type != BowlType::kRound;
    case PetSpecies::kKitten:
    case PetSpecies::kPuppy:
    case PetSpecies::kAny: return false;
    }
    return false;
}

// A pet in stock the customer's wish takes, the exact kind first; null when none.
FRSalePet* StockPetFor(ShopWorld& world, const FRCustomer& customer) {
    FRSalePet* best = nullptr;
    float bestScore = 0.0f;
    auto consider = [&](FRSalePet& pet) {
        float score = 1.0f;
        if (pet.GetAvailableCount() <= 0 || !pet.IsEnabled() || !customer.AcceptsPet(&pet, score, true) || score <= 0)
            return;
        if (customer.WantsBowl() && !FitsBowlType(pet.GetSpecies(), customer.GetWishedBowl().mType))
            return;
        if (!best || score > bestScore) {
            best = &pet;
            bestScore = score;
        }
    };
    if (FRSalePet* exact = world.GetSalePet(customer.GetWishedSpecies(), customer.GetWishedColour()))
        consider(*exact);
    for (FRSalePet& pet : world.mSalePets)
        consider(pet);
    for (FRAdoptablePet& pet : world.mAdoptablePets)
        if (pet.GetAdoptState() == AdoptState::kStore)
            consider(pet);
    return best;
}

// The accessory on the stand the customer takes with a pet of the species; null when none.
FRPetAccessory* AccessoryFor(ShopWorld& world, const FRCustomer& customer, PetSpecies species) {
    if (!customer.WantsAccessory())
        return nullptr;
    for (AccessoryType type : kAccessoryTypes) {
        auto* accessory = dynamic_cast<FRPetAccessory*>(world.GetSupplyByKind(AccessoryItemKind(type)));
        if (accessory && accessory->IsEnabled() && accessory->GetStock() > 0 && customer.AcceptsAccessory(type, species))
            return accessory;
    }
    return nullptr;
}

// The gravel the customer wants in the bowl, as the gravel station's hotspot; null for none.
const char* GravelSpot(Substrate substrate) {
    switch (substrate) {
    case Substrate::kGreen: return "green";
    case Substrate::kPurple: return "purple";
    case Substrate::kBrown: return "brown";
    case Substrate::kRed:
    case Substrate::kStraw:
    case Substrate::kNone: break;
    }
    return nullptr;
}

// Whether a bowl (without a pet) can still become the one the customer wants.
bool BowlOnTheWay(const FRCustomer& customer, const FRBowl& bowl) {
    const BowlWish& wish = customer.GetWishedBowl();
    if (bowl.GetType() != wish.mType || bowl.GetPet())
        return false;
    if (bowl.HasSubstrate() && wish.mSubstrate != Substrate::kNone && bowl.GetSubstrate() != wish.mSubstrate)
        return false;
    return !bowl.HasWater() || wish.mWater;
}

// A pet matching the wish somewhere the pilot can take it from without the stock.
bool PetInReach(ShopWorld& world, const FRCustomer& customer) {
    const FRShopKeeper& keeper = world.mKeeper;
    for (FRActor* item : {keeper.GetFirstHeldItem(), keeper.GetSecondHeldItem()}) {
        if (IsPet(item) && customer.MatchesWish(static_cast<FRSalePet*>(item)))
            return true;
        if (item && item->GetKind() == ActorKind::Bowl && static_cast<FRBowl*>(item)->GetPet() &&
            customer.MatchesWish(static_cast<FRBowl*>(item)->GetPet()))
            return true;
    }
    FRSalePet* patient = world.mVetStation.GetPatient();
    return patient && customer.MatchesWish(patient);
}

// Seconds the customer still waits at its type's rate (a mood step every 0.2 s).
float SecondsLeft(const FRCustomer& customer) {
    static const float kRates[kCustomerTypes] = {4, 5, 8, 7, 1, 5, 10, 4};
    return customer.GetMood() / kRates[Number(customer.GetCustomerType())] * 0.2f;
}

// About how long the order takes: a pet fetched and handed over, more for what comes with it
// (a fill runs 4.8 s, a treatment as long).
float OrderSeconds(const FRCustomer& customer) {
    float seconds = 4.0f;
    if (customer.WantsAccessory())
        seconds += 1.5f;
    if (customer.WantsVetMark())
        seconds += 7.0f;
    if (customer.WantsBowl())
        seconds += customer.GetWishedBowl().mSubstrate != Substrate::kNone ? 14.0f : 8.0f;
    return seconds;
}

void OrderForService(std::vector<FRCustomer*>& waiting) {
    auto key = [](const FRCustomer* customer) { return ServiceKey(SecondsLeft(*customer), OrderSeconds(*customer)); };
    std::stable_sort(waiting.begin(), waiting.end(), [&](const FRCustomer* a, const FRCustomer* b) { return key(a) < key(b); });
}

}  // namespace

bool Pilot::CanServe(ShopWorld& world, const FRCustomer& customer) {
    if (customer.WantsVetMark() && !world.mVetStation.IsEnabled())
        return false;
    if (customer.WantsBowl()) {
        if (!world.mBowlDispenser.IsEnabled() || !world.mWaterDispenser.IsEnabled())
            return false;
        if (GravelSpot(customer.GetWishedBowl().mSubstrate) && !world.mGravelDispenser.IsEnabled())
            return false;
    }
    if (customer.InsistsOnAccessory()) {
        const FRShopKeeper& keeper = world.mKeeper;
        const Hands hands = ReadHands(keeper);
        if (!(hands.accessory && hands.accessory->GetType() == customer.GetWishedAccessory()) &&
            !AccessoryFor(world, customer, PetSpecies::kAny))
            return false;
    }
    return PetInReach(world, customer) || StockPetFor(world, customer);
}

bool Pilot::ClickOn(FRActor& actor) {
    std::optional<TPoint> at = actor.GetKind() == ActorKind::Cage ? CagePoint(static_cast<FRPetCage&>(actor))
                                                                  : PointOn(mGame.GetWorld(), actor);
    if (!at)
        return false;
    Click(*at);
    return true;
}

bool Pilot::ClickSpot(FRActor& station, const StationHotspots& spots, const char* name) {
    ShopWorld& world = mGame.GetWorld();
    const int index = spots.IndexOf(TString(name));
    if (index < 0)
        return false;
    const TRect& rect = spots.GetRect(index);
    const TVec2 view = world.GetViewOffset();
    // A point of the spot where the mouse finds the station itself (a pet behind may cover some)
    // and the station names the spot (a bowl drawn in front takes the click there). The shelf's
    // bowls overlap: there the spot is also asked at the floor point the click lands on, which
    // the view's fraction may move a pixel onto the bowl in front.
    const TString wanted(name);
    const bool shelf = &station == &world.mBowlDispenser;
    for (int y = rect.top + 1; y < rect.bottom; y += 2)
        for (int x = rect.left + 1; x < rect.right; x += 2) {
            const TVec2 floor{float(x), float(y)};
            const TPoint point(int(floor.x + view.x), int(floor.y + view.y));
            if (station.GetHotspotAt(floor) == wanted &&
                (!shelf || station.GetHotspotAt(world.FloorPoint(point)) == wanted) &&
                world.FindActorAt(point, DrawParams(), 1, -1) == &station) {
                Click(point);
                return true;
            }
        }
    return false;
}

bool Pilot::ServeCustomer() {
    ShopWorld& world = mGame.GetWorld();
    if (!KeeperIdle())
        return false;
    std::vector<FRCustomer*> waiting;
    for (const auto& customer : world.mCustomers)
        if (customer->CanInteract() && !customer->IsServed() && customer->GetState() != CustomerState::kLeaving)
            waiting.push_back(customer.get());
    OrderForService(waiting);
    // Whoever buys what the hands already hold is served first.
    for (FRCustomer* customer : waiting)
        if (WouldBuy(*customer, world.mKeeper) && ClickOn(*customer)) {
            mTarget = customer;
            return true;
        }
    if (VacateVetStation(waiting))
        return true;
    ++mServeCalls;
    // (A customer gone frees its address for the next.)
    for (auto it = mSetAside.begin(); it != mSetAside.end();)
        it = std::find(waiting.begin(), waiting.end(), it->first) == waiting.end() ? mSetAside.erase(it) : std::next(it);
    // A customer whose order came to a stop is left a while, so that the others are served.
    auto setAside = [&](const FRCustomer* customer) {
        auto it = mSetAside.find(customer);
        return it != mSetAside.end() && mServeCalls - it->second < kSetAsideCalls;
    };
    FRCustomer* target = nullptr;
    for (FRCustomer* customer : waiting)
        if (customer == mTarget && !setAside(customer) && CanServe(world, *customer))
            target = customer;
    for (size_t i = 0; !target && i < waiting.size(); ++i)
        if (!setAside(waiting[i]) && CanServe(world, *waiting[i]))
            target = waiting[i];
    mTarget = target;
    if (!target)
        return ClearHands(nullptr, waiting);
    if (ClearHands(target, waiting))
        return true;
    const Step step = NextStep(*target);
    if (step == Step::kStuck)
        mSetAside[target] = mServeCalls;
    if (step != Step::kWaiting)
        return step == Step::kClicked;
    // While a bowl fills or a pet is treated, customers who want only a pet are served (not
    // with a bowl in hand: a fetched pet would go into it).
    if (world.mKeeper.GetHeldBowl())
        return false;
    for (FRCustomer* customer : waiting)
        if (customer != target && IsPlainOrder(*customer) && CanServe(world, *customer) &&
            NextStep(*customer) == Step::kClicked)
            return true;
    return false;
}

bool Pilot::VacateVetStation(const std::vector<FRCustomer*>& waiting) {
    ShopWorld& world = mGame.GetWorld();
    FRVetStation& vet = world.mVetStation;
    FRSalePet* patient = vet.GetPatient();
    const FRShopKeeper& keeper = world.mKeeper;
    if (!patient || vet.IsTreating() || keeper.GetFirstHeldItem() || keeper.GetSecondHeldItem())
        return false;
    for (const FRCustomer* customer : waiting)
        if (customer->MatchesWish(patient))
            return false;
    return ClickOn(vet);
}

bool Pilot::ClearHands(FRCustomer* customer, const std::vector<FRCustomer*>& waiting) {
    ShopWorld& world = mGame.GetWorld();
    const Hands hands = ReadHands(world.mKeeper);
    // A pet a customer who wants only a pet takes is kept: the hand-over comes first.
    if (hands.pet)
        for (const FRCustomer* other : waiting)
            if (other != customer && IsPlainOrder(*other) && other->MatchesWish(hands.pet))
                return false;
    const bool wantsVet = customer && customer->WantsVetMark();
    if (hands.bowl) {
        FRSalePet* inBowl = hands.bowl->GetPet();
        float score = 1.0f;
        const bool useful =
            customer && customer->WantsBowl() &&
            (inBowl ? customer->AcceptsItem(hands.bowl, score, hands.bowl->GetVetMark(), PetSpecies::kAny)
                    : BowlOnTheWay(*customer, *hands.bowl) &&
                          !(wantsVet && !world.mVetStation.GetPatient() && !(hands.pet && hands.petMark)));
        if (!useful)
            return ClickSpot(world.mBowlDispenser, world.mBowlDispenser.GetHotspots(), "junk");
    }
    if (hands.pet) {
        bool useful = customer && customer->MatchesWish(hands.pet);
        if (useful && customer->WantsBowl() && !FitsBowlType(hands.pet->GetSpecies(), customer->GetWishedBowl().mType))
            useful = false;
        // The vet station takes the pet only from the first hand.
        if (useful && wantsVet && !hands.petMark && !hands.petFirst)
            useful = false;
        if (!useful) {
            // No room back in its cage: it stays in the hand until someone wants it.
            if (hands.pet->GetAvailableCount() >= (IsPenSpecies(hands.pet->GetSpecies()) ? 1 : 20))
                return false;
            auto* cage = dynamic_cast<FRPetCage*>(hands.pet->GetCage());
            return cage && ClickOn(*cage);
        }
    }
    if (hands.accessory) {
        const PetSpecies species = hands.pet ? hands.pet->GetSpecies() : PetSpecies::kAny;
        if (!customer || !customer->WantsAccessory() || !customer->AcceptsAccessory(hands.accessory->GetType(), species))
            return ClickOn(world.mAccessoryStand);
    }
    return false;
}

bool Pilot::TakeAccessory(const FRCustomer& customer, PetSpecies species) {
    ShopWorld& world = mGame.GetWorld();
    if (!customer.WantsAccessory())
        return false;
    for (AccessoryType type : kAccessoryTypes) {
        auto* accessory = dynamic_cast<FRPetAccessory*>(world.GetSupplyByKind(AccessoryItemKind(type)));
        if (accessory && accessory->IsEnabled() && accessory->GetStock() > 0 && customer.AcceptsAccessory(type, species) &&
            ClickOn(*accessory))
            return true;
    }
    return false;
}

Pilot::Step Pilot::NextStep(FRCustomer& customer) {
    ShopWorld& world = mGame.GetWorld();
    FRShopKeeper& keeper = world.mKeeper;
    const Hands hands = ReadHands(keeper);
    // The main item in hand: an accessory as well when one is wanted, then the hand-over.
    float score = 1.0f;
    FRActor* main = customer.WantsBowl() ? static_cast<FRActor*>(hands.bowl) : hands.pet;
    const bool mainReady =
        main && customer.AcceptsItem(main, score, customer.WantsBowl() ? false : hands.petMark, PetSpecies::kAny);
    if (mainReady) {
        // The accessory suits the pet, also one in a bowl; one that cannot be taken (none left,
        // or covered by another picture) leaves the hand-over to decide.
        const PetSpecies species = main == hands.bowl ? SpeciesOf(hands.bowl->GetPet()) : SpeciesOf(main);
        if (!hands.accessory && hands.free > 0 && TakeAccessory(customer, species))
            return Step::kClicked;
        if (!WouldBuy(customer, keeper))
            return Step::kStuck;
        return ClickOn(customer) ? Step::kClicked : Step::kWaiting;
    }
    if (customer.WantsVetMark()) {
        const Step step = VetStep(customer);
        if (step != Step::kStuck)
            return step;
    }
    if (customer.WantsBowl())
        return BowlStep(customer);
    return FetchPet(customer);
}

// The vet's part of an order: the wished pet carried to the station in the first hand and taken
// back treated. kStuck means the vet's part is done (or has nothing to do now): go on.
Pilot::Step Pilot::VetStep(FRCustomer& customer) {
    ShopWorld& world = mGame.GetWorld();
    FRVetStation& vet = world.mVetStation;
    const Hands hands = ReadHands(world.mKeeper);
    const bool treatedInHand = (hands.pet && hands.petMark && customer.MatchesWish(hands.pet)) ||
                               (hands.bowl && hands.bowl->GetPet() && hands.bowl->GetVetMark());
    if (treatedInHand)
        return Step::kStuck;
    if (FRSalePet* patient = vet.GetPatient()) {
        if (vet.IsTreating())
            return customer.WantsBowl() ? BowlStep(customer) : Step::kWaiting;
        if (!customer.MatchesWish(patient) && hands.free == 0)
            return Step::kWaiting;
        // Treated: taken, into a ready bowl in hand when there is one.
        if (hands.free == 0 && !(hands.bowl && !hands.bowl->GetPet()))
            return Step::kWaiting;
        if (customer.WantsBowl() && customer.MatchesWish(patient) &&
            !(hands.bowl && BowlOnTheWay(customer, *hands.bowl)))
            return BowlStep(customer);  // the bowl first, so the pet goes straight in
        return ClickOn(vet) ? Step::kClicked : Step::kWaiting;
    }
    if (hands.pet && customer.MatchesWish(hands.pet) && hands.petFirst)
        return ClickOn(vet) ? Step::kClicked : Step::kWaiting;
    return FetchPet(customer);
}

// The bowl's part of an order: made at the dispenser, filled with gravel, water or straw, and
// the pet put in (fetched into the bowl in hand, or dropped into the bowl on a station).
Pilot::Step Pilot::BowlStep(FRCustomer& customer) {
    ShopWorld& world = mGame.GetWorld();
    const Hands hands = ReadHands(world.mKeeper);
    const BowlWish& wish = customer.GetWishedBowl();
    FRFillStation* const stations[2] = {&world.mGravelDispenser, &world.mWaterDispenser};
    // The bowl of this order: in hand, else on a station.
    FRBowl* bowl = hands.bowl;
    FRFillStation* on = nullptr;
    for (FRFillStation* station : stations) {
        FRBowl* item = station->GetItem();
        if (!item || item == bowl)
            continue;
        float score = 1.0f;
        const bool ours =
            !bowl && (item->GetPet() ? customer.AcceptsItem(item, score, false, PetSpecies::kAny) && score > 0
                                     : BowlOnTheWay(customer, *item));
        if (ours) {
            bowl = item;
            on = station;
        } else if (!station->IsFilling() && !hands.bowl && hands.free > 0) {
            return ClickOn(*item) ? Step::kClicked : Step::kWaiting;  // someone else's: taken, then thrown away
        }
    }
    if (!bowl) {
        if (hands.free == 0)
            return Step::kStuck;
        const char* shelf = BowlShelfSpot(wish.mType);
        if (!shelf)
            return Step::kStuck;
        return ClickSpot(world.mBowlDispenser, world.mBowlDispenser.GetHotspots(), shelf) ? Step::kClicked
                                                                                          : Step::kWaiting;
    }
    if (on && on->IsFilling())
        return Step::kWaiting;
    if (on && bowl->GetPet())
        return ClickOn(*bowl) ? Step::kClicked : Step::kWaiting;  // ready: taken
    // The next filling: gravel, then straw or water.
    FRFillStation* fill = nullptr;
    const char* spot = nullptr;
    if (!bowl->HasSubstrate() && GravelSpot(wish.mSubstrate)) {
        fill = &world.mGravelDispenser;
        spot = GravelSpot(wish.mSubstrate);
    } else if (!bowl->HasSubstrate() && wish.mSubstrate == Substrate::kStraw) {
        fill = &world.mWaterDispenser;
        spot = "straw";
    } else if (wish.mWater && !bowl->HasWater()) {
        fill = &world.mWaterDispenser;
        spot = "water";
    }
    if (fill) {
        if (on && on != fill)
            return ClickOn(*bowl) ? Step::kClicked : Step::kWaiting;  // taken on to the other station
        if (!on && fill->GetItem())
            return fill->IsFilling() ? Step::kWaiting : (ClickOn(*fill->GetItem()) ? Step::kClicked : Step::kWaiting);
        if (ClickSpot(*fill, fill->GetHotspots(), spot))
            return Step::kClicked;
        // A patient on the vet station takes the clicks over the water tap: the order waits
        // while the others (the patient's own customer among them) are served.
        return world.mVetStation.GetPatient() ? Step::kStuck : Step::kWaiting;
    }
    // Filled: the pet goes in.
    if (customer.WantsVetMark()) {
        FRSalePet* patient = world.mVetStation.GetPatient();
        if (on)  // a treated pet in hand goes in; else the bowl is taken, for the patient to go into
            return ClickOn(*bowl) ? Step::kClicked : Step::kWaiting;
        if (patient && customer.MatchesWish(patient) && !world.mVetStation.IsTreating())
            return ClickOn(world.mVetStation) ? Step::kClicked : Step::kWaiting;
        return Step::kWaiting;
    }
    if (on) {
        if (hands.pet && customer.MatchesWish(hands.pet))
            return ClickOn(*bowl) ? Step::kClicked : Step::kWaiting;  // the pet in hand goes in
        return hands.free > 0 ? (ClickOn(*bowl) ? Step::kClicked : Step::kWaiting) : Step::kStuck;
    }
    return FetchPet(customer);
}

Pilot::Step Pilot::FetchPet(FRCustomer& customer) {
    ShopWorld& world = mGame.GetWorld();
    const Hands hands = ReadHands(world.mKeeper);
    if (hands.free == 0 && !hands.bowl)
        return Step::kStuck;
    // The vet station takes its patient from the first hand only: with that hand taken (a pet
    // kept for another customer), the pet would land in the second, out of the station's reach.
    if (customer.WantsVetMark() && world.mKeeper.GetFirstHeldItem())
        return Step::kStuck;
    FRSalePet* pet = StockPetFor(world, customer);
    if (!pet)
        return Step::kStuck;
    auto* cage = dynamic_cast<FRPetCage*>(pet->GetCage());
    if (cage && !cage->IsFedAndClean())
        return TendCage(*cage) ? Step::kClicked : Step::kWaiting;  // a neglected cage gives no pets
    return ClickOn(*pet) ? Step::kClicked : Step::kWaiting;
}
