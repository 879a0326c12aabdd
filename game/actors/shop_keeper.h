// The shopkeeper the player steers: walks the floor, carries up to two items, acts on what it
// reaches, picks its own animation each tick (idle moods, blinks, relief, the cheering jump,
// walking and carrying by facing), speaks short lines and draws itself with what it carries.
#pragma once
#include "engine/core/vec.h"
#include "game/actors/facing_table.h"
#include "game/actors/keeper_shop_link.h"
#include "game/actors/tile_actor.h"

#include <memory>

class FRCustomer;
class FRSalePet;
class TAnimatedTexture;
class TSoundInstance;
class TTexture;

// Action states of the standing keeper.
constexpr int kKeeperAkimbo = 0;
constexpr int kKeeperIdle = 1;
constexpr int kKeeperBlink = 2;
constexpr int kKeeperPhew = 3;
constexpr int kKeeperCheer = 4;

// How the keeper looks for a facing with a number of carried items.
struct KeeperPose {
    WalkPicture sprite;
    bool mirrored;
    TVec2 first;   // where the first item is drawn
    TVec2 second;  // where the second item is drawn (two hands)
};

class FRShopKeeper : public FRTileActor {
public:
    static constexpr int kOutfits = 1;
    static constexpr int kAnimationsPerOutfit = 22;
    // Ticks of a celebration's jump.
    static constexpr float kJumpTime = 20.0f;

    FRShopKeeper();
    // Starts on cell (1, 1) unless told another.
    FRShopKeeper(FloorGrid* grid, ShopWorld* world, float speed, int startX = 1, int startY = 1);
    FRShopKeeper(const FRShopKeeper& other);
    FRShopKeeper& operator=(const FRShopKeeper& other);
    ~FRShopKeeper() override;

    void Draw() override;
    void OnArrive(FRActor* target, int x, int y) override;

    void ResetState();
    FRActor* GetFirstHeldItem() const { return mFirstHand; }
    FRActor* GetSecondHeldItem() const { return mSecondHand; }
    bool GetFirstVetMark() const { return mFirstVetMark; }
    bool GetSecondVetMark() const { return mSecondVetMark; }
    FRActor* GetHeldBowl() const;
    bool IsHolding(ActorKind kind) const;
    // Whether a hand, or the fish in a held bowl, is a sale pet of that species and colour (its
    // cage then takes it back).
    bool HoldsPetOfKind(PetSpecies species, PetColour colour);
    bool IsCelebrating() const { return mCheerCounter > 0 || mAction == kKeeperCheer; }

    bool PickUp(FRActor* item, bool vetMark);
    bool Drop(FRActor* item);
    // Drops a carried pet of the kind back into its stock: refused while the stock is full.
    bool PutBack(FRSalePet& pet);
    // The most pets of a species a stock holds: one kitten or puppy, twenty of the others.
    static int StockLimit(PetSpecies species);

    void StartCheerAction();
    void StartRelief();
    void Celebrate();
    void StopCelebrating();
    void RequestCheer() { mCheerRequested = true; }
    void RequestRelief() { mReliefRequested = true; }

    void Update();
    void UpdateCheer();
    void StopVoice();

    // The sprite, mirroring and hand points of a facing with one or two hands.
    KeeperPose PoseOf(Facing facing, int handCount) const;

    // State read by the world, the draw and the tests.
    int GetAction() const { return mAction; }
    unsigned int GetAnimationIndex() const { return mAnimIndex; }
    unsigned int GetIdleTicks() const { return mIdleTicks; }
    float GetVoiceTimer() const { return mVoiceTimer; }
    int GetCheerCounter() const { return mCheerCounter; }
    float GetJumpTimer() const { return mJumpTimer; }
    const TVec2& GetJumpOffset() const { return mJumpOffset; }
    bool IsBusy() const { return mBusy; }
    bool AreSparklesStarted() const { return mSparklesStarted; }
    const TVec2& GetFirstHandPosition() const { return mFirstHandPosition; }
    const TVec2& GetSecondHandPosition() const { return mSecondHandPosition; }
    // The point the figure is drawn at: the feet lifted by the draw offset and the jump.
    TVec2 GetFigurePoint() const;
    const std::shared_ptr<TTexture>& GetAnimation(int index) const { return mAnimations[0][index]; }
    const std::shared_ptr<TAnimatedTexture>& GetCarryAnimation(int hands, WalkPicture sprite) const {
        return hands == 1 ? mCarry1[sprite] : mCarry2[sprite];
    }

    // Where the keeper's questions about pets, bowls, stations and customers go; the world's
    // fittings unless a test gives others. Not owned.
    void SetLink(KeeperShopLink* link) { mLink = link; }
    KeeperShopLink& GetLink();

private:
    void AssignAnimations(const FRShopKeeper& other);
    void PlayLine(std::shared_ptr<TSoundInstance> (ShopWorld::*play)(), float hold);
    void UpdateCheerJump();
    void StepStandingAnimation();
    void ShowFrame(const std::shared_ptr<TTexture>& texture, int frame);
    void DrawHeld(FRActor* item, bool vetMark, const TVec2& handPosition);

    // The arrival actions, one per row of the table in keeper_arrival.cpp.
    bool ArriveAtCage(FRActor& target, int x, int y);
    bool ArriveAtCustomer(FRActor& target, int x, int y);
    bool ArriveAtPet(FRActor& target, int x, int y);
    bool ArriveAtTool(FRActor& target, int x, int y);
    bool ArriveAtAccessoryStation(FRActor& target, int x, int y);
    bool ArriveAtAccessory(FRActor& target, int x, int y);
    bool ArriveAtBowl(FRActor& target, int x, int y);
    bool ArriveAtBowlDispenser(FRActor& target, int x, int y);
    bool ArriveAtGravelDispenser(FRActor& target, int x, int y);
    bool ArriveAtWaterDispenser(FRActor& target, int x, int y);
    bool ArriveAtFillStation(FillStation station, int x, int y);
    bool ArriveAtVetStation(FRActor& target, int x, int y);

    bool mBusy = false;
    FRActor* mFirstHand = nullptr;
    FRActor* mSecondHand = nullptr;
    bool mFirstVetMark = true;
    bool mSecondVetMark = true;
    int mAction = kKeeperAkimbo;
    unsigned int mAnimIndex = 0;
    int mAnimStep = 1;
    unsigned int mIdleTicks = 0;
    unsigned int mLastHumTick = 0;
    TVec2 mJumpOffset;
    float mJumpTimer = 0;
    float mJumpBase = -75.0f;
    int mOutfit = 0;
    std::shared_ptr<TTexture> mAnimations[kOutfits][kAnimationsPerOutfit];
    std::shared_ptr<TAnimatedTexture> mCarry1[4];
    TVec2 mCarry1Offsets[4];
    std::shared_ptr<TAnimatedTexture> mCarry2[4];
    TVec2 mCarry2Offsets[8];
    TVec2 mFirstHandPosition;
    TVec2 mSecondHandPosition;
    std::shared_ptr<TSoundInstance> mVoice;
    float mVoiceTimer = 0;
    int mCheerCounter = 0;
    bool mSparklesStarted = true;
    bool mReliefRequested = false;
    bool mCheerRequested = false;
    int mHandCount = 0;
    KeeperShopLink* mLink = nullptr;
    WorldKeeperShopLink mWorldLink{nullptr};
};
