// Where a sale pet's stock number stands: beside the pet, inside its cage, clear of its cage-mates'.
#include "game/actors/sale_pet.h"
#include "engine/graphics/animated_sprite.h"
#include "game/actors/pet_cage.h"
#include "game/core/game_mode.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr float kShopPictureWidth = 1024.0f;
constexpr float kHalf = float(FRSalePet::kStockLabelHalfHeight);

// Steps of whole columns (four half-heights, two digits wide) and rows (two half-heights) from
// where a number wants to stand, nearest first (a row counting twice a column).
struct Step {
    int column, row;
};
constexpr int kColumnReach = 2, kRowReach = FRPetCage::kSlots;
using Steps = std::array<Step, (2 * kColumnReach + 1) * (2 * kRowReach + 1)>;

const Steps& NearestSteps() {
    static const Steps steps = [] {
        Steps all{};
        size_t i = 0;
        for (int column = -kColumnReach; column <= kColumnReach; ++column)
            for (int row = -kRowReach; row <= kRowReach; ++row)
                all[i++] = {column, row};
        const auto far = [](const Step& s) { return 4 * std::abs(s.column) + 4 * std::abs(s.row); };
        std::stable_sort(all.begin(), all.end(), [&](const Step& a, const Step& b) { return far(a) < far(b); });
        return all;
    }();
    return steps;
}

}  // namespace

bool FRSalePet::StockLabelsOverlap(const TVec2& a, const TVec2& b) {
    return std::fabs(a.x - b.x) < 4.0f * kHalf && std::fabs(a.y - b.y) < 2.0f * kHalf;
}

bool FRSalePet::ShowsStockLabel() {
    return IsEnabled() && mSprite && CageFedAndClean() && !IsChallengeModeActive() && mSpecies != 2 &&
           mSpecies != 3;
}

TVec2 FRSalePet::WantedStockLabelCentre() {
    if (!mSprite)
        return GetPosition();
    const TRect own = mSprite->GetBounds(DrawParams(), -1);
    TVec2 centre(float(own.right), float(own.bottom));
    if (mCage && mCage->GetSprite()) {
        // Room for two digits inside the cage's picture, clear of the front rim along its bottom.
        const TRect cage = mCage->GetSprite()->GetBounds(DrawParams(), -1);
        const float left = float(cage.left) + 2.0f * kHalf, top = float(cage.top) + kHalf + 2.0f;
        centre.x = std::clamp(centre.x, left, std::max(left, float(cage.right) - 2.0f * kHalf));
        centre.y = std::clamp(centre.y, top, std::max(top, float(cage.bottom) - 2.5f * kHalf));
    }
    // And on the shop's picture, which a cage at its edge may overhang.
    centre.x = std::clamp(centre.x, 2.0f * kHalf, kShopPictureWidth - 2.0f * kHalf);
    return centre;
}

TVec2 FRSalePet::StockLabelCentre() {
    if (!mCage)
        return WantedStockLabelCentre();
    // Pets swim and walk past each other: the earlier slot keeps its place, and each number after
    // it steps clear of the numbers placed before it.
    std::array<TVec2, FRPetCage::kSlots> taken;
    int count = 0;
    for (int slot = 0; slot < FRPetCage::kSlots; ++slot) {
        FRSalePet* pet = mCage->GetPet(slot);
        if (pet != this && !(pet && pet->ShowsStockLabel()))
            continue;
        const TVec2 at = pet->StockLabelCentreClearOf(taken.data(), count);
        if (pet == this)
            return at;
        taken[size_t(count++)] = at;
    }
    return StockLabelCentreClearOf(taken.data(), count);
}

TVec2 FRSalePet::StockLabelCentreClearOf(const TVec2* taken, int count) {
    const TVec2 wanted = WantedStockLabelCentre();
    // A whole row up or a column aside, inside the cage: below the pet lie the cage's front rim and
    // base, drawn over the number.
    TRect room(int(wanted.x), int(wanted.y), int(wanted.x), int(wanted.y));
    if (mCage && mCage->GetSprite()) {
        const TRect cage = mCage->GetSprite()->GetBounds(DrawParams(), -1);
        room = TRect(std::min(int(wanted.x), cage.left + int(2.0f * kHalf)),
                     std::min(int(wanted.y), cage.top + int(kHalf) + 2),
                     std::max(int(wanted.x), cage.right - int(2.0f * kHalf)), int(wanted.y));
    }
    for (const Step& step : NearestSteps()) {
        const TVec2 at(wanted.x + 4.0f * kHalf * float(step.column), wanted.y + 2.0f * kHalf * float(step.row));
        if (at.x < float(room.left) || at.x > float(room.right) || at.y < float(room.top) || at.y > float(room.bottom))
            continue;
        if (std::none_of(taken, taken + count, [&](const TVec2& t) { return StockLabelsOverlap(at, t); }))
            return at;
    }
    return wanted;
}
