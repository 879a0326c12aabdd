// A figure walking past the shop front in a straight line, outside the floor: no cell, no kind,
// no behaviour; the world steps, orders and draws its list of them.
#pragma once
#include "engine/core/string.h"
#include "engine/core/vec.h"
#include "engine/graphics/draw_params.h"

#include <memory>

class ShopWorld;
class TAnimatedTexture;
class TTexture;

class Passerby {
public:
    Passerby() = default;
    // A walk from start to end at speed pixels a step, one animation frame every frameLength
    // pixels, drawn at the scale and mirrored when flipped.
    Passerby(ShopWorld* world, const TString& animationName, float frameLength, const TVec2& start, const TVec2& end,
             float speed, bool flip, float scale);

    // One step a tick until the total is reached; the last one may end slightly past the end.
    void Step();
    void Update() { Step(); }
    bool IsDone() const { return mTotalSteps <= mStepsDone; }
    // Figures further back (smaller y) are drawn first.
    float GetSortY() const;
    void Draw();

    int GetFrame() const { return mFrame; }
    float GetTotalSteps() const { return mTotalSteps; }
    TVec2 GetWalked() const { return mWalked; }
    const DrawParams& GetDrawParams() const { return mParams; }

private:
    TVec2 FigurePoint() const { return mStart + mWalked - mShadowOffset; }

    ShopWorld* mWorld = nullptr;
    std::shared_ptr<TAnimatedTexture> mAnimation;
    int mFrame = 0;
    float mFrameLength = 0;
    TVec2 mStart;
    TVec2 mWalked;
    float mStepsDone = 0;
    float mTotalSteps = 0;
    TVec2 mStepVector;
    DrawParams mParams;
    TVec2 mShadowOffset;
    std::shared_ptr<TTexture> mShadow;
};

// The order of the world's passer-by list: a before b when a stands further back (smaller y).
bool PasserbyOrder(const Passerby& a, const Passerby& b);
