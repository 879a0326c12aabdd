// Loading and drawing the feeder and bowl gauges.
#include "game/actors/feeder_images.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/texture.h"
#include "game/core/shared_assets.h"
#include "game/core/shop_world.h"

#include <cmath>

namespace {

// The row order is the first index of mLevels and must agree with the array numbers in kSets. Row
// 3 at level 2, for example, loads "food/cat_feeder02".
const char* const kLevelFormats[9] = {"food/fishfeeder_%02d", "food/bird_feeder_%02d", "food/bird_bowl_%02d",
                                      "food/cat_feeder%02d",  "food/catbowl_%02d",     "food/dog_feeder%02d",
                                      "food/dogbowl_%02d",    "food/sa_feeder%02d",    "food/sa_bowl_%02d"};
// Indexed by gauge set. Fish has no entry, which is why the constructor's second loop starts at 1;
// set 5 shares the cat's picture.
const char* const kFullFeeders[6] = {nullptr, kBirdFeederFull, kCatFeederFull, kDogFeederFull, kSmallFeederFull,
                                     kCatFeederFull};

struct GaugeSet {
    int feeder, bowl;  // arrays of level pictures
    float feederScale, bowlScale;
};
// One row per gauge set, in the order FeederSetOf() returns. Fish names array 0 for both feeder
// and bowl, and set 5 reuses the cat arrays 3 and 4 at three quarters size.
const GaugeSet kSets[6] = {{0, 0, 1.0f, 1.0f},  {1, 2, 0.75f, 1.0f}, {3, 4, 1.0f, 1.0f},
                           {5, 6, 1.0f, 1.0f},  {7, 8, 0.75f, 1.0f}, {3, 4, 0.75f, 0.75f}};

// The lower picture, the upper one faded in by the blend, and the upper once more added on top
// while the gauge blinks.
void DrawLevels(const std::shared_ptr<TTexture>& lower, const std::shared_ptr<TTexture>& upper, float blend, float x,
                float y, float alpha, float scale, bool blink) {
    // The lower picture keeps its full alpha while the upper is laid over it at alpha times blend,
    // so the gauge doesn't turn see-through halfway between two levels.
    if (lower)
        lower->DrawAt(x, y, alpha, scale, 0.0f, 0);
    if (!upper)
        return;
    if (blend > 0)
        upper->DrawAt(x, y, alpha * blend, scale, 0.0f, 0);
    if (blink) {
        TRenderFacade* facade = TRenderFacade::Get();
        facade->SetBlendMode(kBlendAdditive);
        upper->DrawAt(x, y, alpha, scale, 0.0f, 0);
        // The blend mode belongs to the shared facade, so it has to go back to normal or whatever
        // is drawn next would be added too.
        facade->SetBlendMode(kBlendNormal);
    }
}

}  // namespace

// The world must not be null, since its assets are read straight away. An empty set comes from the
// default constructor, where the pictures stay null and IsLoaded() is false.
FeederImages::FeederImages(ShopWorld* world) : mWorld(world) {
    for (int array = 0; array < 9; ++array)
        for (int level = kLevels - 1; level >= 0; --level)
            mLevels[array][level] = world->GetAssets().GetTexture(TString::Format(kLevelFormats[array], level));
    for (int set = 1; set < 6; ++set)
        mFull[set] = world->GetAssets().GetTexture(TString(kFullFeeders[set]));
}

int FeederImages::FeederSetOf(UpgradeId cageKind) {
    switch (cageKind) {
    case kUpgradeFishTank:
    case kUpgradeExoticFishTank:
    case kUpgradeUltraFishTank:
        return 0;
    case kUpgradeBirdCage:
    case kUpgradeExoticBirdCage:
        return 1;
    case kUpgradeKittyPen:
        return 2;
    case kUpgradePuppyPen:
        return 3;
    case kUpgradeHedgehogPen:
        return 5;
    // Any kind not listed above counts as a small animal, so a new cage kind shows the
    // small-animal gauge until it gets a case of its own.
    default:
        return 4;
    }
}

// The levels split 0 to 1 into levels - 1 equal steps. With 4 levels a fraction of 0.5 lies
// between levels 1 and 2, giving a blend of 0.5. A fraction at or beyond either end gives the same
// picture for upper and lower with blend 0; NaN, which is not equal to itself, counts as empty.
void FeederImages::LevelBlend(float fraction, int levels, int& upper, int& lower, float& blend) {
    blend = 0;
    // One picture or none has nothing to blend between.
    if (levels < 2 || fraction <= 0 || !(fraction == fraction)) {
        upper = lower = 0;
        return;
    }
    if (fraction >= 1) {
        upper = lower = levels - 1;
        return;
    }
    const float step = 1.0f / float(levels - 1);
    int i = int(fraction / step);
    // Rounding can lift a fraction just under 1 to the last level, and upper would then index one
    // past the end.
    if (i > levels - 2)
        i = levels - 2;
    // The division can also round up across a step boundary; stepping back keeps the blend from
    // going negative.
    while (i > 0 && fraction < float(i) * step)
        --i;
    lower = i;
    upper = i + 1;
    blend = (fraction - float(i) * step) / step;
}

void FeederImages::Draw(int set, const TVec2& position, float food, float reserve, bool hasAutoFeeder,
                        bool hasUltraFeeder, bool mirrored, float alpha) const {
    if (set < 0 || set > 5)
        return;
    const GaugeSet& gauge = kSets[set];
    const unsigned int ticks = mWorld ? mWorld->GetTicks() : 0u;
    // The blink is on for 10 ticks of every 20, while food is above 0 and below a quarter. An
    // empty bowl does not blink.
    bool blink = ticks % 20u < 10u && food > 0 && food < 0.25f;

    std::shared_ptr<TTexture> feederLower, feederUpper, bowlLower, bowlUpper;
    float feederBlend = 0, bowlBlend = 0;
    // The ultrafeeder ignores food and reserve and shows single full pictures. The upper pictures
    // stay null, so DrawLevels() stops after the lower one. For fish both lower pictures are null,
    // and nothing is drawn.
    if (hasUltraFeeder) {
        feederLower = mFull[set];
        bowlLower = set == 0 ? nullptr : mLevels[gauge.bowl][kLevels - 1];
        blink = false;
    } else {
        int upper = 0, lower = 0;
        if (hasAutoFeeder) {
            LevelBlend(reserve, kLevels, upper, lower, feederBlend);
            feederLower = mLevels[gauge.feeder][lower];
            feederUpper = mLevels[gauge.feeder][upper];
        }
        LevelBlend(food, kLevels, upper, lower, bowlBlend);
        bowlLower = mLevels[gauge.bowl][lower];
        bowlUpper = mLevels[gauge.bowl][upper];
    }
    if (hasAutoFeeder) {
        // The offset scales with the bowl, not the feeder. For set 5, (16, -32) becomes (12, -24),
        // and mirroring puts the feeder 12 to the left instead of the right. The feeder goes
        // first, so the bowl covers it where they overlap.
        const float dx = mFeederOffset.x * gauge.bowlScale, dy = mFeederOffset.y * gauge.bowlScale;
        const float x = mirrored ? position.x - dx : position.x + dx;
        DrawLevels(feederLower, feederUpper, feederBlend, x, position.y + dy, alpha, gauge.feederScale, blink);
    }
    DrawLevels(bowlLower, bowlUpper, bowlBlend, position.x, position.y, alpha, gauge.bowlScale, blink);
}

TRect FeederImages::Extent(int set, const TVec2& position, bool hasAutoFeeder, bool hasUltraFeeder,
                           bool mirrored) const {
    TRect extent(0, 0, 0, 0);
    if (set < 0 || set > 5)
        return extent;
    const GaugeSet& gauge = kSets[set];
    // Each picture centred on its point, at its scale.
    const auto add = [&](const std::shared_ptr<TTexture>& picture, float x, float y, float scale) {
        if (!picture)
            return;
        const float halfWidth = 0.5f * scale * float(picture->GetWidth());
        const float halfHeight = 0.5f * scale * float(picture->GetHeight());
        // Edges round outwards so that partly covered pixels count. A picture 33 wide at scale
        // 0.75 around x = 100 spans 87.625 to 112.375 and gives 87 to 113.
        const TRect r(int(std::floor(x - halfWidth)), int(std::floor(y - halfHeight)), int(std::ceil(x + halfWidth)),
                      int(std::ceil(y + halfHeight)));
        // The first picture replaces the empty rectangle, which keeps the point (0, 0) from being
        // joined in. After that Union() gets a copy, because extent is both an input and the
        // result.
        if (extent.IsEmpty())
            extent = r;
        else
            extent.Union(TRect(extent), r);
    };
    // The full-level picture stands for the gauge at every level, so the rectangle doesn't change
    // as food runs down.
    add(mLevels[gauge.bowl][kLevels - 1], position.x, position.y, gauge.bowlScale);
    if (hasAutoFeeder || hasUltraFeeder) {
        const float dx = mFeederOffset.x * gauge.bowlScale, dy = mFeederOffset.y * gauge.bowlScale;
        add(hasUltraFeeder ? mFull[set] : mLevels[gauge.feeder][kLevels - 1], mirrored ? position.x - dx : position.x + dx,
            position.y + dy, gauge.feederScale);
    }
    return extent;
}
