// The level pictures of every cage's feeder and bowl gauge, and how a level blends between them.
// The world owns the one set; cages reach it through the world's member.
#pragma once
#include "engine/core/rect.h"
#include "engine/core/vec.h"
#include "game/core/upgrade_ids.h"

#include <memory>

class ShopWorld;
class TTexture;

class FeederImages {
public:
    static constexpr int kLevels = 4;  // 0 empty .. 3 full

    FeederImages() = default;
    explicit FeederImages(ShopWorld* world);

    // The gauge set of a cage kind: 0 fish, 1 bird, 2 cat, 3 dog, 4 small animal, 5 hedgehog.
    static int FeederSetOf(UpgradeId cageKind);
    // The two level pictures around a fill fraction and how far it lies from the lower one.
    static void LevelBlend(float fraction, int levels, int& upper, int& lower, float& blend);

    void Draw(int set, const TVec2& position, float food, float reserve, bool hasAutoFeeder, bool hasUltraFeeder,
              bool mirrored, float alpha) const;

    // The rectangle the gauge's pictures cover when drawn at `position`, in its coordinates.
    TRect Extent(int set, const TVec2& position, bool hasAutoFeeder, bool hasUltraFeeder, bool mirrored) const;
    bool IsLoaded() const { return mWorld != nullptr; }

private:
    ShopWorld* mWorld = nullptr;
    // Fish feeder, bird feeder, bird bowl, cat feeder, cat bowl, dog feeder, dog bowl, small-animal
    // feeder, small-animal bowl.
    std::shared_ptr<TTexture> mLevels[9][kLevels];
    // The full feeder the ultrafeeder shows, by set (none for fish).
    std::shared_ptr<TTexture> mFull[6];
    TVec2 mFeederOffset{16.0f, -32.0f};
};
