// A passer-by's straight walk, its frames and its drawing with a shadow.
#include "game/actors/passerby.h"
#include "engine/graphics/animated_texture.h"
#include "game/core/shop_world.h"

// Moves a figure by equal steps from start to end and draws it with its shadow. The constructor
// fixes the number of steps, and Step advances the distance walked, from which the frame, the sort
// position and the drawing point follow.
Passerby::Passerby(ShopWorld* world, const TString& animationName, float frameLength, const TVec2& start,
                   const TVec2& end, float speed, bool flip, float scale)
    : mWorld(world), mFrameLength(frameLength), mStart(start) {
    if (world)
        mAnimation = AssetCast<TAnimatedTexture>(world->GetAssets().Find(animationName));
    if (!mAnimation)
        mAnimation = TAnimatedTexture::Get(animationName);
    mStepVector = end - start;
    // No speed would never arrive: such a figure is done at once, like one going nowhere.
    mTotalSteps = speed > 0 ? mStepVector.Length() / speed : 0.0f;
    mShadowOffset = TVec2(0.0f, mAnimation ? 0.34f * float(mAnimation->GetHeight()) : 0.0f);
    // FigurePoint subtracts mShadowOffset, so the offset must be set before this.
    const TVec2 at = FigurePoint();
    mParams = DrawParams(at, 1.0f, 1.0f, 0);
    mParams.mTransform.Scale(scale);
    if (flip)
        mParams.mFlags |= kDrawMirrorX;
    if (world)
        mShadow = world->GetAssets().GetTexture(TString("images/shadow"));
}

void Passerby::Step() {
    if (IsDone())
        return;
    mStepsDone += 1.0f;
    // The vector spans the whole walk: 100 pixels at speed 3 give 33.3 steps of 3 pixels, so the
    // 34th ends at 102. The IsDone test above also keeps a zero total from being divided by.
    mWalked += mStepVector / mTotalSteps;
    const int frames = mAnimation ? mAnimation->GetFrameCount() : 0;
    // Short or missing animations: the frame stays below the count.
    const int frame = frames > 0 && mFrameLength > 0 ? int(mWalked.Length() / mFrameLength) % frames : 0;
    if (frame != mFrame)
        mFrame = frame;
    const TVec2 at = FigurePoint();
    mParams.mTransform.m[2][0] = at.x;
    mParams.mTransform.m[2][1] = at.y;
    mParams.mTransform.m[2][2] = 1.0f;
}

float Passerby::GetSortY() const { return FigurePoint().y; }

bool PasserbyOrder(const Passerby& a, const Passerby& b) { return a.GetSortY() < b.GetSortY(); }

void Passerby::Draw() {
    const TVec2 view = mWorld ? mWorld->GetViewOffset() : TVec2();
    if (mShadow) {
        const TVec2 feet = mStart + mWalked + view;
        mShadow->DrawAt(feet.x, feet.y, 0.5f, 1.1f, 0.0f, 0);
    }
    if (!mAnimation || mAnimation->GetFrameCount() <= 0)
        return;
    mAnimation->SetFrame(mFrame);
    // A copy takes the view offset; added to mParams it would pile up over draws between steps.
    DrawParams params = mParams;
    params.mTransform.m[2][0] += view.x;
    params.mTransform.m[2][1] += view.y;
    mAnimation->Draw(params);
}
