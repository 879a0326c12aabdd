// Where a sale pet's stock number stands: beside the pet, inside its cage, clear of its cage-mates'.
#include "game/actors/sale_pet.h"
#include "engine/graphics/animated_sprite.h"
#include "game/actors/pet_cage.h"
#include "game/core/game_mode.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float kShopPictureWidth = 1024.0f;
constexpr float kHalf = float(FRSalePet::kStockLabelHalfHeight);

// Two numbers of up to two digits side by side or one over the other.
bool Overlap(const TVec2& a, const TVec2& b) {
    return std::fabs(a.x - b.x) < 4.0f * kHalf && std::fabs(a.y - b.y) < 2.0f * kHalf;
}

}  // namespace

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
    const TVec2 wanted = WantedStockLabelCentre();
    if (!mCage)
        return wanted;
    // Pets swim and walk past each other; the earlier slot keeps its place and this number steps
    // a whole row or column to the nearest place inside the cage where it reads apart from the others.
    std::vector<TVec2> taken;
    for (int slot = 0; slot < FRPetCage::kSlots; ++slot) {
        FRSalePet* other = mCage->GetPet(slot);
        if (other == this)
            break;
        if (other && other->ShowsStockLabel())
            taken.push_back(other->StockLabelCentre());
    }
    TRect room(int(wanted.x), int(wanted.y), int(wanted.x), int(wanted.y));
    if (mCage->GetSprite()) {
        const TRect cage = mCage->GetSprite()->GetBounds(DrawParams(), -1);
        room = TRect(std::min(int(wanted.x), cage.left + int(2.0f * kHalf)),
                     std::min(int(wanted.y), cage.top + int(kHalf) + 2),
                     std::max(int(wanted.x), cage.right - int(2.0f * kHalf)), int(wanted.y));
    }
    // The nearest free place a whole row up or a column aside, inside the cage: below the pet lie
    // the cage's front rim and base, drawn over the number.
    std::vector<TVec2> places;
    for (int column = -2; column <= 2; ++column)
        for (int row = -FRPetCage::kSlots; row <= FRPetCage::kSlots; ++row) {
            const TVec2 at(wanted.x + 4.0f * kHalf * float(column), wanted.y + 2.0f * kHalf * float(row));
            if (at.x >= float(room.left) && at.x <= float(room.right) && at.y >= float(room.top) &&
                at.y <= float(room.bottom))
                places.push_back(at);
        }
    std::stable_sort(places.begin(), places.end(), [&](const TVec2& a, const TVec2& b) {
        const auto far = [&](const TVec2& p) { return std::fabs(p.x - wanted.x) + 2.0f * std::fabs(p.y - wanted.y); };
        return far(a) < far(b);
    });
    for (const TVec2& at : places)
        if (std::none_of(taken.begin(), taken.end(), [&](const TVec2& t) { return Overlap(at, t); }))
            return at;
    return wanted;
}
