// The main menu's pieces: a button drawn as a sprite with three state pictures and pop-in
// scales, and a trail of paw prints that flash in one by one and fade out in the same order.
#pragma once
#include "engine/core/vec.h"
#include "game/screens/button_state.h"

#include <memory>
#include <vector>

class TSound;
class TSprite;
class TTexture;

class MenuButton {
public:
    MenuButton();

    void SetImages(const std::shared_ptr<TTexture>& normal, const std::shared_ptr<TTexture>& highlight,
                   const std::shared_ptr<TTexture>& pressed);
    void SetSounds(const std::shared_ptr<TSound>& rollover, const std::shared_ptr<TSound>& press);
    // The state under the mouse; plays the rollover sound on leaving kNormal and the press sound
    // on entering kHeld.
    void UpdateState(bool held, int x, int y);
    void UpdateSprite();  // rebuilds the sprite's transform when it is dirty
    void PlayPressSound();

    ButtonState GetState() const { return mState; }
    const std::shared_ptr<TSprite>& GetSprite() const { return mSprite; }
    const std::shared_ptr<TTexture>& GetImage(ButtonState state) const { return mTextures[Index(state)]; }

    float mX = 0.0f, mY = 0.0f;
    float mScaleX = 1.0f, mScaleY = 1.0f;
    bool mDirty = true;
    float mStart = 0.0f, mEnd = 1.0f;

private:
    std::shared_ptr<TTexture> mTextures[kButtonStateCount];
    ButtonState mState = ButtonState::kNormal;
    std::shared_ptr<TSprite> mSprite;
    std::shared_ptr<TSound> mRollover, mPress;
};

class PawTrail {
public:
    PawTrail();

    // Lays the paws out from start towards end, one paw height apart, left and right in turn. A
    // paw picture without height lays out no paws.
    void Set(const TVec2& start, const TVec2& end);
    void Update(float dt);
    bool IsDone() const { return mTotal <= mFadeTime; }

    int GetPawCount() const { return int(mPaws.size()); }
    const std::vector<std::shared_ptr<TSprite>>& GetPaws() const { return mPaws; }
    const std::shared_ptr<TSprite>& GetRoot() const { return mRoot; }

    float mAppearTime = 0.0f;
    float mFadeTime = 0.0f;
    float mTotal = 0.5f;

private:
    TVec2 mStart, mEnd;
    std::shared_ptr<TTexture> mPaw;
    std::shared_ptr<TSprite> mRoot;
    std::vector<std::shared_ptr<TSprite>> mPaws;
};

// Paw trail timing: paw i flashes in at 0.5 i seconds and settles at 0.6; fading runs the same way.
float PawAppearAlpha(float pawTime);
float PawFadeAlpha(float pawTime);
// The intro's scale ramps: 0 before start, 1 after end; the bump peaks at 1 mid-interval.
float RampFactor(float start, float t, float end);
float BumpFactor(float start, float t, float end);
