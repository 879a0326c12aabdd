// The floor's pets and visitors ticked as the world ticks them, for the visitors' benches.
#pragma once
#include "bench/support/bench_shop.h"
#include "game/core/shop_world.h"

// Keeps the floor busy between ticks: the store pet out, the rival and the celebrity in the shop,
// hedgehogs and hamsters loose, and `messes` messes on the floor.
inline void KeepFloorPetsBusy(ShopWorld& w, int messes) {
    if (w.mStorePet.IsResting())
        w.mStorePet.LeaveHome();
    if (!w.mAntagonistPresent)
        w.SpawnAntagonist();
    if (!w.mCelebrityPresent)
        w.SpawnCelebrity();
    for (PetSpecies species : {PetSpecies::kHamster, PetSpecies::kHedgehog})
        for (PetColour colour : {PetColour::kRed, PetColour::kGreen, PetColour::kBlue}) {
            FRSalePet& pet = w.mSalePets[SalePetIndex(species, colour)];
            if (pet.GetCount() == 0)
                pet.SetCount(3);
            w.LetPetEscape(&pet);
        }
    for (int tries = 0; w.GetMessCount() < messes && tries < 20; ++tries) {
        const CellPos cell = w.mFloor.RandomFreeCell(w.GetRandom());
        w.AddMess(cell.x, cell.y);
    }
}

// One tick of the store pet, the rival, the celebrity, the loose pets, the cleanbot and the messes,
// in the world tick's order; the mess updates' allocations are counted apart.
inline void TickFloorPets(ShopWorld& w, long long& messAllocations, long long& bubbleAllocations) {
    w.mStorePet.UpdateWalk();
    w.mStorePet.Think();
    w.mStorePet.Animate();
    for (FRVisitor* v : {static_cast<FRVisitor*>(&w.mAntagonist), static_cast<FRVisitor*>(&w.mCelebrity)})
        v->UpdateWalk();
    w.mAntagonist.Think();
    w.mAntagonist.Animate();
    if (w.mAntagonist.GetState() == VisitorState::kGone)
        w.RemoveAntagonist();
    w.mCelebrity.Think();
    w.mCelebrity.Animate();
    if (w.mCelebrity.GetState() == VisitorState::kGone)
        w.RemoveCelebrity();
    for (FREscapedPet& pet : w.mEscapedPets)
        if (pet.IsActive()) {
            pet.UpdateWalk();
            pet.Think();
            pet.Animate();
        }
    w.mCleanBot.UpdateWalk();
    w.mCleanBot.Think();
    w.mCleanBot.UpdateFacingImage();
    for (const auto& mess : w.mMesses)
        if (mess->IsAlmostClean())
            mess->Scrub(2.0f);
    w.RemoveMesses(false);
    for (const auto& mess : w.mMesses) {
        const bool bubbling = mess->IsSparkling();
        const long long before = NewCallCount();
        mess->UpdateWalk();
        mess->Update();
        (bubbling ? bubbleAllocations : messAllocations) += NewCallCount() - before;
    }
}
