// Where a sale pet's stock number stands: beside the pet, inside its cage, clear of its cage-mates'.
#include "game/actors/sale_pet.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/render_facade.h"
#include "game/actors/pet_cage.h"
#include "game/core/game_mode.h"
#include "game/core/shop_world.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr float kShopPictureWidth = 1024.0f;
constexpr float kHalf = float(FRSalePet::kStockLabelHalfHeight);
// Half a digit's width as drawn, outline included.
constexpr float kDigitHalfWidth = 8.0f;

// Steps of whole columns (two digits wide) and rows (a line high) from where a number wants to
// stand, nearest first.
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

// Whether a number centred at `at` stands in the room, which leaves space for two digits each side
// of it: a narrower number may reach this much further out.
bool Inside(const TVec2& at, const TRect& room, float halfWidth) {
    const float spare = 2.0f * kHalf - halfWidth;
    return at.x >= float(room.left) - spare && at.x <= float(room.right) + spare && at.y >= float(room.top) &&
           at.y <= float(room.bottom) && at.x >= 2.0f * kHalf && at.x <= kShopPictureWidth - 2.0f * kHalf;
}

// Pixels between a number centred at `at` and a body.
float GapTo(const TVec2& at, const TRect& body) {
    return std::max({0.0f, float(body.left) - (at.x + kDigitHalfWidth), (at.x - kDigitHalfWidth) - float(body.right),
                     float(body.top) - (at.y + kHalf), (at.y - kHalf) - float(body.bottom)});
}

// Whether a number centred at `at` lies over a pet's body.
bool Covers(const TVec2& at, const TRect& body) {
    return at.x + kDigitHalfWidth > float(body.left) && at.x - kDigitHalfWidth < float(body.right) &&
           at.y + kHalf > float(body.top) && at.y - kHalf < float(body.bottom);
}

}  // namespace

bool FRSalePet::StockLabelsOverlap(const TVec2& a, const TVec2& b) {
    // Two digits each, side by side, or a line's height apart.
    return std::fabs(a.x - b.x) < 4.0f * kDigitHalfWidth && std::fabs(a.y - b.y) < 2.0f * kHalf;
}

bool FRSalePet::ShowsStockLabel() {
    return IsEnabled() && mSprite && CageFedAndClean() && !IsChallengeModeActive() && !IsPenSpecies(mSpecies);
}

TRect FRSalePet::StockLabelRoom() {
    const TVec2 at = GetPosition();
    TRect room(int(at.x), int(at.y), int(at.x), int(at.y));
    if (mCage && mCage->GetSprite()) {
        // Room for two digits inside the cage's picture: drawn over the front, a number low in
        // the cage still shows, beside a pet at the bottom.
        const TRect cage = mCage->GetSprite()->GetBounds(DrawParams(), -1);
        const int left = cage.left + int(2.0f * kHalf), top = cage.top + int(kHalf) + 2;
        room = TRect(left, top, std::max(left, cage.right - int(2.0f * kHalf)),
                     std::max(top, cage.bottom - int(kHalf) - 2));
    }
    // And on the shop's picture, which a cage at its edge may overhang.
    room.left = std::max(room.left, int(2.0f * kHalf));
    room.right = std::max(room.left, std::min(room.right, int(kShopPictureWidth - 2.0f * kHalf)));
    return room;
}

TVec2 FRSalePet::StockLabelCentre() {
    if (!mCage)
        return mSprite ? StockLabelCentreClearOf(nullptr, 0) : GetPosition();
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

void FRSalePet::PlaceStockLabels(FRPetCage& cage) {
    // As StockLabelCentre has them, in one pass: each number clear of those placed before it.
    std::array<TVec2, FRPetCage::kSlots> taken;
    int count = 0;
    for (int slot = 0; slot < FRPetCage::kSlots; ++slot) {
        FRSalePet* pet = cage.GetPet(slot);
        if (!pet || !pet->ShowsStockLabel() || !pet->mWorld)
            continue;
        const TVec2 at = pet->StockLabelCentreClearOf(taken.data(), count);
        taken[size_t(count++)] = at;
        pet->mLabel.centre = at;
        pet->mLabel.placedAt = pet->mWorld->GetTicks();
        pet->mLabel.placed = true;
    }
}

TVec2 FRSalePet::PlacedStockLabelCentre() {
    const auto placed = [this] { return mLabel.placed && mWorld && mLabel.placedAt == mWorld->GetTicks(); };
    // Outside a frame the place can be found in full and kept for the tick's frames.
    if (!placed() && mCage && TRenderFacade::Get() && !TRenderFacade::Get()->IsDrawing())
        PlaceStockLabels(*mCage);
    return placed() ? mLabel.centre : StockLabelCentre();
}

TVec2 FRSalePet::StockLabelCentreClearOf(const TVec2* taken, int count) {
    if (!mSprite)
        return GetPosition();
    // The pet's body, as a click finds it: its picture's frame has wide empty margins.
    TRect own;
    GetBounds(own);
    const TRect room = StockLabelRoom();
    // The cage-mates' pictures, which a number beside its own pet had best leave in sight.
    std::array<TRect, FRPetCage::kSlots> mates;
    int mateCount = 0;
    for (int slot = 0; mCage && slot < FRPetCage::kSlots; ++slot)
        if (FRSalePet* pet = mCage->GetPet(slot); pet && pet != this && pet->IsEnabled() && pet->mSprite)
            pet->GetBounds(mates[size_t(mateCount++)]);
    const auto clear = [&](const TVec2& at) {
        return std::none_of(taken, taken + count, [&](const TVec2& t) { return StockLabelsOverlap(at, t); });
    };
    const auto hidesMate = [&](const TVec2& at) {
        return std::any_of(mates.begin(), mates.begin() + mateCount, [&](const TRect& m) { return Covers(at, m); });
    };
    // A fitting drawn over part of the cage hides a number there: where it answers a click on or
    // near the number (a picture reaches a little past what answers a click, a bowl past its spot).
    const float halfWidth = kDigitHalfWidth * (GetAvailableCount() >= 10 ? 2.0f : 1.0f);
    const auto behind = [&](const TVec2& at) {
        constexpr float kReach = 8.0f;
        if (!mWorld || !mCage)
            return false;
        for (int i = 0; i < 9; ++i) {
            const TVec2 point(at.x + float(i % 3 - 1) * (halfWidth + kReach), at.y + float(i / 3 - 1) * (kHalf + kReach));
            if (mWorld->IsDrawnOverCage(*mCage, point))
                return true;
        }
        return false;
    };
    // Touching the picture: at its lower right, else its lower left, its upper corners, below and
    // above it; slid along the picture's side to stay in the cage and off what is drawn over it. A
    // number that stands away from its pet reads as another's.
    const float midX = float(own.left + own.right) / 2.0f;
    const float lower = float(own.bottom) - kHalf, upper = float(own.top) + kHalf;
    const float right = float(own.right) + halfWidth, left = float(own.left) - halfWidth;
    // Along the body's side, into the room where the two meet.
    const auto slide = [](float v, int bodyFrom, int bodyTo, int roomFrom, int roomTo) {
        const float from = float(std::max(bodyFrom, roomFrom)), to = float(std::min(bodyTo, roomTo));
        return from <= to ? std::clamp(v, from, to) : v;
    };
    const auto slidY = [&](float y) { return slide(y, own.top, own.bottom, room.top, room.bottom); };
    const auto slidX = [&](float x) { return slide(x, own.left, own.right, room.left, room.right); };
    const std::array<TVec2, 6> beside = {TVec2(right, slidY(lower)),         TVec2(left, slidY(lower)),
                                         TVec2(right, slidY(upper)),         TVec2(left, slidY(upper)),
                                         TVec2(slidX(midX), float(own.bottom) + kHalf),
                                         TVec2(slidX(midX), float(own.top) - kHalf)};
    for (const bool spareMates : {true, false})
        for (const TVec2& at : beside)
            if (Inside(at, room, halfWidth) && clear(at) && !(spareMates && hidesMate(at)) && !behind(at))
                return at;
    // Crowded: of the free places a few steps from each first choice, the nearest the body; one
    // behind a fitting counts as a digit and a half further off (a number further than that from
    // its pet reads as another's).
    const TVec2 wanted(std::clamp(beside[0].x, float(room.left), float(room.right)),
                       std::clamp(beside[0].y, float(room.top), float(room.bottom)));
    TVec2 best = wanted;
    float bestGap = -1.0f;
    for (const TVec2& from : beside)
        for (const Step& step : NearestSteps()) {
            const TVec2 at(from.x + 4.0f * kDigitHalfWidth * float(step.column), from.y + 2.0f * kHalf * float(step.row));
            if (!Inside(at, room, halfWidth) || !clear(at))
                continue;
            const float gap = GapTo(at, own) + (behind(at) ? 1.5f * kDigitHalfWidth : 0.0f);
            if (bestGap < 0.0f || gap < bestGap) {
                best = at;
                bestGap = gap;
            }
        }
    return best;
}
