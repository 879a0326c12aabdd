// What the rival and the celebrity share: walking in like customers, a counter spot taken and
// given up through the customers' own counter routine, the four walk pictures with their
// standing frame, and the common first steps of a think.
#pragma once
#include "game/actors/tile_actor.h"

#include <memory>

class TAnimatedTexture;

// Where a visitor is in its visit: looking round, on its way to the counter, staying there,
// leaving, or out of the shop.
enum class VisitorState { kLooking, kToCounter, kStaying, kLeaving, kGone };

struct VisitorLook {
    ActorKind kind;
    const char* folder;  // the pictures are folder + "_ll", "_lf", "_ul", "_ub"
    float speed;
    float stride;  // pixels walked per animation frame
    int stay;      // stay timer at construction and after each visit
};

class FRVisitor : public FRTileActor {
public:
    static constexpr int kStandingFrame = 6;

    FRVisitor() = default;
    FRVisitor(FloorGrid* grid, ShopWorld* world, float speed, int startX, int startY, bool secondStart,
              const VisitorLook& look);

    void Draw() override;
    bool IsEnabled() override { return mState != VisitorState::kGone; }
    bool CanInteract() override { return false; }  // the keeper cannot serve a visitor

    VisitorState GetState() const { return mState; }
    void SetState(VisitorState state) { mState = state; }
    int GetCounterSpot() const { return mCounterSpot; }
    int GetStayTimer() const { return mStayTimer; }

    void GoToCounter();
    void Leave();
    void Animate();

protected:
    // Think steps 1 and 3 (step 2 is the celebrity's own): false when the think ends here.
    bool ThinkMayGoOn();
    // Whether the store pet, out of its doghouse, shares the visitor's cell.
    bool MeetsStorePet() const;
    bool IsInShop() const { return mWalker.mPosition.y >= 0; }
    bool IsAtExit() const;
    // The two arrivals every visitor takes alike: on a counter spot it stays; at the exit it is
    // gone, its stay timer set again for the next visit. False in the other states.
    bool ArriveAtCounterOrExit();
    void Halt();  // path cleared, step finished
    void WalkToCageOrFreeCell();
    // Whether she stands in her pose at the counter while she stays there.
    virtual bool StandsWhileStaying() const { return false; }

    std::shared_ptr<TAnimatedTexture> mAnims[4];  // ll, lf, ul, ub
    VisitorState mState = VisitorState::kGone;
    int mCounterSpot = -1;
    int mStayTimer = 0;
    int mStayAfterVisit = 0;
    float mWalkStride = 5.0f;
};
