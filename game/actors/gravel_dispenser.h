// The station that puts brown, purple or green gravel into a bowl on it.
#pragma once
#include "game/actors/fill_station.h"
#include "game/actors/substrate.h"

class FRGravelDispenser : public FRFillStation {
public:
    FRGravelDispenser() = default;
    explicit FRGravelDispenser(ShopWorld* world);

    // The keeper's action at the clicked point (floor pixels): a colour's hotspot fills an empty
    // bowl; a small cage, a bowl with a substrate or a point beside the colours is refused aloud.
    void Use(int x, int y);
    // The gravel being poured; none between fills.
    Substrate GetColour() const { return mColour; }

protected:
    void ClearFilling() override { mColour = Substrate::kNone; }

private:
    std::shared_ptr<TSound> mFillSound;
    Substrate mColour = Substrate::kNone;
};
