// The station that fills a bowl on it with water, or with straw for birds and small animals.
#pragma once
#include "game/actors/fill_station.h"

class FRWaterDispenser : public FRFillStation {
public:
    FRWaterDispenser() = default;
    explicit FRWaterDispenser(ShopWorld* world);

    // The keeper's action at the clicked point (floor pixels): water into a bowl without water or
    // straw, straw into an empty square bowl or small cage; anything else is refused aloud.
    void Use(int x, int y);
    bool IsFillingWater() const { return mFillingWater; }

protected:
    void ClearFilling() override { mFillingWater = false; }

private:
    std::shared_ptr<TSound> mWaterSound;
    std::shared_ptr<TSound> mStrawSound;
    bool mFillingWater = false;
};
