// The autopilot's hands: one action at a time on a play window, chosen in a fixed order (the
// tutorial's pointer, the least patient customer it can serve, cages below a third fed or clean,
// loose pets, the mop), done only with the window's mouse calls.
#pragma once
#include "engine/core/point.h"
#include "game/actors/pet_kind.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

class FRActor;
class FRBowl;
class FRCustomer;
class FRMess;
class FRPetCage;
class FRSalePet;
class ShopWorld;
class StationHotspots;
class TGame;

class Pilot {
public:
    // Ticks an action takes.
    static constexpr int kActionTicks = 20;
    // tick advances the window one tick; an action may spend some of its 20 ticks holding the
    // mouse. Answers the ticks spent.
    Pilot(TGame& game, std::function<void()> tick) : mGame(game), mTick(std::move(tick)) {}
    int Act();
    // What the last Act did: "pointer", "serve", "cage", "loose", "mop" or "idle".
    const char* LastAction() const { return mLastAction; }

    // A screen point where the mouse finds the actor (and, when given, its hotspot); none when
    // no point of its picture answers.
    static std::optional<TPoint> PointOn(ShopWorld& world, FRActor& actor, const char* hotspot = nullptr);
    // Whether the pilot has a way to serve the customer now: a pet the wish takes in stock, in
    // the keeper's hands, a bowl or on the vet station, and the stations and accessory the
    // order needs.
    static bool CanServe(ShopWorld& world, const FRCustomer& customer);

private:
    // How far one click brought a customer's order.
    enum class Step { kClicked, kWaiting, kStuck };

    bool FollowPointer();
    // The customer being served (kept until served or gone), else the least patient one the
    // pilot can serve; one click towards the order (pilot_serve.cpp).
    bool ServeCustomer();
    Step NextStep(FRCustomer& customer);
    Step VetStep(FRCustomer& customer);
    Step BowlStep(FRCustomer& customer);
    Step FetchPet(FRCustomer& customer);
    // Takes from the stand an accessory the customer takes with a pet of the species; false when
    // none can be clicked.
    bool TakeAccessory(const FRCustomer& customer, PetSpecies species);
    // Takes off the vet station a patient no waiting customer wants (its customer walked out):
    // it covers the water tap, and goes back to its cage from the hand. True when it clicked.
    bool VacateVetStation(const std::vector<FRCustomer*>& waiting);
    // Clears the hands of what the customer's order (none: any order) cannot use; true when it clicked.
    bool ClearHands(FRCustomer* customer, const std::vector<FRCustomer*>& waiting);
    bool ClickOn(FRActor& actor);
    bool ClickSpot(FRActor& station, const StationHotspots& spots, const char* name);
    bool CareForCages();
    bool CatchLoosePet();
    bool Mop();
    // Rubs the carried mop over a mess for some ticks; answers whether the mess is gone.
    bool Rub(FRMess* mess, int ticks);
    // Drags the supply a cage lacks most (below a third) onto it; false when it lacks none.
    bool TendCage(FRPetCage& cage);
    bool KeeperIdle() const;

    void Click(const TPoint& point);
    // Presses on one point (held there until the condition holds, at most 3 s), moves to the
    // other over eight ticks and releases there, or on the drop target where the mouse finds it then.
    void Drag(const TPoint& from, const TPoint& to, FRActor* dropOn = nullptr,
              const std::function<bool()>& holdUntil = nullptr);
    std::optional<TPoint> CagePoint(FRPetCage& cage);

    TGame& mGame;
    std::function<void()> mTick;
    int mSpent = 0;
    const FRCustomer* mTarget = nullptr;
    // Customers whose order came to a stop, with the serving call it did; left for this many calls.
    static constexpr int kSetAsideCalls = 30;
    std::map<const FRCustomer*, int> mSetAside;
    int mServeCalls = 0;
    const char* mLastAction = "idle";
};
