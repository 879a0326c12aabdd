// The autopilot's hands: one action at a time on a play window, chosen in a fixed order (the
// tutorial's pointer, the least patient customer it can serve, cages below a third fed or clean,
// loose pets, the mop), done only with the window's mouse calls.
#pragma once
#include "engine/core/point.h"

#include <functional>
#include <optional>

class FRActor;
class FRCustomer;
class FRPetCage;
class ShopWorld;
class TGame;

class Pilot {
public:
    // tick advances the window one tick; an action may spend some of its 20 ticks holding the
    // mouse. Answers the ticks spent.
    Pilot(TGame& game, std::function<void()> tick) : mGame(game), mTick(std::move(tick)) {}
    int Act();

    // A screen point where the mouse finds the actor (and, when given, its hotspot); none when
    // no point of its picture answers.
    static std::optional<TPoint> PointOn(ShopWorld& world, FRActor& actor, const char* hotspot = nullptr);
    // Whether the pilot has a way to serve the customer now: a wish it serves (a fetched pet,
    // no bowl, accessory or vet mark) with the pet in stock, or already in the keeper's hand.
    static bool CanServe(ShopWorld& world, const FRCustomer& customer);

private:
    bool FollowPointer();
    bool ServeCustomer();
    bool CareForCages();
    bool CatchLoosePet();
    bool Mop();
    bool PutBackUnwanted();
    bool KeeperIdle() const;

    void Click(const TPoint& point);
    // Presses on one point, moves to the other over the remaining ticks and releases there.
    void Drag(const TPoint& from, const TPoint& to);
    std::optional<TPoint> CagePoint(FRPetCage& cage);

    TGame& mGame;
    std::function<void()> mTick;
    int mSpent = 0;
};
