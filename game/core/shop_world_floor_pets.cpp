// The world's side of what roams its floor besides customers: messes made and found, pets
// escaping into the four slots, the store pet's home and whom it cheers, and the donations the
// celebrity's tip brings.
#include "engine/sound/sound.h"
#include "game/core/game_mode.h"
#include "game/core/shop_world.h"

#include <cstdlib>

namespace {
constexpr float kMoodToCheer = 800.0f;

// At most 3, 4, 5, 6 messes on the floor in spring, summer, fall and winter.
int MessLimit(Season season) { return Number(season) + 3; }
// At most 1, 2, 3, 4 pets loose at once.
int EscapeLimit(Season season) { return Number(season) + 1; }
}  // namespace

FRMess* ShopWorld::AddMess(int x, int y) {
    if (GetMessCount() >= MessLimit(SeasonOf()))
        return nullptr;
    if (!IsTutorialRunning() && HasUpgrade(kUpgradePawCarpet) && Rand() % 2 == 0)
        return nullptr;
    for (const auto& mess : mMesses)
        if (mess->GetPositionCell() == CellPos{x, y})
            return nullptr;
    if (!FloorGrid::IsOnFloor(x, y))
        return nullptr;  // a walker in the street leaves nothing behind
    if (std::shared_ptr<TSound> sound = mAssets.GetSound(TString("audio/sfx/mess_on_floor.ogg")))
        sound->Play(false);
    FRMess* mess = AddMess(std::make_unique<FRMess>(&mFloor, this, 0.0f, x, y));
    mess->Step(10.0f);
    return mess;
}

FRMess* ShopWorld::FindNearestMess(int x, int y) const {
    FRMess* nearest = nullptr;
    int best = 0;
    for (const auto& mess : mMesses) {
        const CellPos cell = mess->GetPositionCell();
        const int distance = std::abs(cell.x - x) + std::abs(cell.y - y);
        if (!nearest || distance < best) {
            nearest = mess.get();
            best = distance;
        }
    }
    return nearest;
}

FRCustomer* ShopWorld::FindWaitingCustomer() {
    FRCustomer* found = nullptr;
    for (const auto& customer : mCustomers) {
        if (customer->GetState() != CustomerState::kWaiting || customer->IsInBackRow())
            continue;
        const float mood = customer->GetMood();
        if (mood < kMoodToCheer && (!found || mood < found->GetMood()))
            found = customer.get();
    }
    return found;
}

CellPos ShopWorld::GetDoghouseCell() { return mScenery[kSceneryDoghouse].GetCell(); }

bool ShopWorld::LetPetEscape(FRSalePet* pet) {
    if (!pet || pet->GetCount() == 0)
        return false;
    int loose = 0, free = -1;
    for (int slot = 0; slot < kEscapeSlotCount; ++slot) {
        if (mEscapedPets[slot].IsActive())
            ++loose;
        else if (free < 0)
            free = slot;
    }
    if (loose >= EscapeLimit(SeasonOf()) || free < 0)
        return false;
    CellPos start = pet->GetCage() ? pet->GetCage()->GetCell() : kFirstStartCell;
    // A pen's cell may lie inside its own footprint, shut in on every side: the pet would never
    // get out. It gets out at the nearest cell open to loose pets.
    if (FloorGrid::IsOnFloor(start.x, start.y) && mFloor.CellAt(start.x, start.y).IsBlocked(kLayerEscapee))
        start = mFloor.NearestFreeCell(mFloor.CellAt(start.x, start.y).mPoint, kLayerEscapee);
    FREscapedPet& slot = mEscapedPets[free];
    slot = FREscapedPet(&mFloor, pet, free, 1.0f, this, start.x, start.y);
    if (IsChallengeModeActive())
        pet->SetCount(0);
    else
        pet->ChangeStock(-1);
    AddToDrawList(&slot);
    return true;
}
