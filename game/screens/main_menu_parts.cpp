// The main menu's buttons and paw trails.
#include "game/screens/main_menu_parts.h"

#include "engine/graphics/sprite.h"
#include "engine/graphics/texture.h"
#include "engine/sound/sound.h"
#include "engine/ui/window.h"

#include <cmath>

namespace {

// Turns elapsed time and pointer position into what the menu draws. The ramp and bump curves give
// a button its scale, and the two alpha curves give each paw its opacity. A button copies position
// and scale into its sprite only when marked dirty, and tests the pointer against that same
// sprite. A trail is laid out once by Set; Update then runs its appear clock to the end before the
// fade clock starts.
constexpr int kHitAlpha = 64;  // the glow and shadow around a button picture are not the button
constexpr float kPawInterval = 0.5f;

void PlayOnce(const std::shared_ptr<TSound>& sound) {
    if (sound)
        sound->Play(false);
}

}  // namespace

// A linear rise clamped to 0..1; the equality test avoids dividing by zero. From 0.25 to 0.75,
// time 0.5 gives 0.5.
float RampFactor(float start, float t, float end) {
    if (end == start)
        return 1.0f;
    if (t <= start)
        return 0.0f;
    if (t >= end)
        return 1.0f;
    return (t - start) / (end - start);
}

float BumpFactor(float start, float t, float end) {
    if (end == start)
        return 1.0f;
    if (t <= start || t >= end)
        return 0.0f;
    // Maps the span to -1..1, so the parabola is 0 at both ends and 1 in the middle. From 0 to
    // 0.5, time 0.125 gives u = -0.5 and a bump of 0.75.
    const float u = 2.0f * (t - start) / (end - start) - 1.0f;
    return 1.0f - u * u;
}

// A paw appears at full opacity and settles to 0.6 within a second: 0.5 gives 0.8. Negative time
// means its turn has not come.
float PawAppearAlpha(float pawTime) {
    if (pawTime < 0.0f)
        return 0.0f;
    if (pawTime < 1.0f)
        return (1.0f - pawTime) * 0.4f + 0.6f;
    return 0.6f;
}

// Starts from the 0.6 where the appear curve ends, so the change of clock causes no jump.
float PawFadeAlpha(float pawTime) {
    if (pawTime < 0.0f)
        return 0.6f;
    if (pawTime < 1.0f)
        return (1.0f - pawTime) * 0.6f;
    return 0.0f;
}

// -- MenuButton --------------------------------------------------------------------------------

MenuButton::MenuButton() : mSprite(TSprite::Create(0)) {}

void MenuButton::SetImages(const std::shared_ptr<TTexture>& normal, const std::shared_ptr<TTexture>& highlight,
                           const std::shared_ptr<TTexture>& pressed) {
    mTextures[Index(ButtonState::kNormal)] = normal;
    mTextures[Index(ButtonState::kMouseOver)] = highlight;
    mTextures[Index(ButtonState::kHeld)] = pressed;
    // The current state's picture is replaced at once, as UpdateState sets one only when the state
    // changes.
    mSprite->SetImage(mTextures[Index(mState)]);
}

void MenuButton::SetSounds(const std::shared_ptr<TSound>& rollover, const std::shared_ptr<TSound>& press) {
    mRollover = rollover;
    mPress = press;
}

void MenuButton::UpdateState(bool held, int x, int y) {
    // The hit test needs the latest scale and position, so pending changes are applied first.
    UpdateSprite();
    const bool hit = mSprite->HitTest(TVec2(float(x), float(y)), DrawParams(), kHitAlpha, 0);
    const ButtonState state = ButtonStateOf(hit, held);
    // Sounds play on a change of state only. Going straight from normal to held plays both.
    if (mState == ButtonState::kNormal && state != ButtonState::kNormal)
        PlayOnce(mRollover);
    if (mState != ButtonState::kHeld && state == ButtonState::kHeld)
        PlayOnce(mPress);
    if (state != mState) {
        mState = state;
        mSprite->SetImage(mTextures[Index(mState)]);
    }
}

void MenuButton::UpdateSprite() {
    if (!mDirty)
        return;
    TMat3 transform;
    transform.Scale(mScaleX, mScaleY);
    transform.m[2][0] = mX;
    transform.m[2][1] = mY;
    mSprite->mParams.mTransform = transform;
    mDirty = false;
}

void MenuButton::PlayPressSound() { PlayOnce(mPress); }

// -- PawTrail ----------------------------------------------------------------------------------

PawTrail::PawTrail() : mPaw(TTexture::Get("title/pawprint.png")), mRoot(TSprite::Create(0)) {
    Set(TVec2(0, 0), TVec2(0, 0));
}

void PawTrail::Set(const TVec2& start, const TVec2& end) {
    mStart = start;
    mEnd = end;
    mAppearTime = 0.0f;
    mFadeTime = 0.0f;
    for (const std::shared_ptr<TSprite>& paw : mPaws)
        mRoot->RemoveChild(paw);
    mPaws.clear();

    const TVec2 d = end - start;
    const float h = mPaw ? float(mPaw->GetHeight()) : 0.0f;
    const float w = mPaw ? float(mPaw->GetWidth()) : 0.0f;
    // A paw without height would need endless paws: a missing picture makes an empty trail.
    const double length = std::sqrt(double(d.x) * d.x + double(d.y) * d.y);
    // Rounds up, but an exact fit gains no extra paw: 100 over 40 gives 3, 80 over 40 gives 2.
    const int count = h > 0.0f ? int(length / h + 0.9999) : 0;
    // Leaves the last paw its full second: with 3 paws it starts at 1.0 and ends at 2.0, which is
    // 4 intervals.
    mTotal = float(count + 1) * kPawInterval;
    // Also guards the divisions below, since a count of at least 1 means the length is not zero.
    if (count < 1)
        return;

    const double dx = d.x / length, dy = d.y / length;
    double angle = dx == 0.0 ? 1.5708 : std::atan(dy / dx);
    // atan covers only rightward directions, so a leftward trail needs another half turn: (-295,
    // 600) goes from about -1.11 to 2.03.
    if (dx < 0.0)
        angle += M_PI;
    // Paws are placed along the root's negative y axis; the quarter turn points that axis along
    // the trail.
    TMat3 place = TMat3::Rotation(float(angle + M_PI / 2));
    place.m[2][0] = start.x;
    place.m[2][1] = start.y;
    mRoot->mParams.mTransform = place;

    for (int i = 0; i < count; ++i) {
        std::shared_ptr<TSprite> paw = TSprite::Create(0, mPaw);
        paw->mParams.mAlpha = 0.0f;
        // Even and odd paws sit half a width to either side of the line, like left and right feet.
        paw->mParams.mTransform.m[2][0] = i % 2 == 0 ? w / 2 : -w / 2;
        paw->mParams.mTransform.m[2][1] = -h * float(i);
        mRoot->AddChild(paw);
        mPaws.push_back(paw);
    }
}

void PawTrail::Update(float dt) {
    if (mTotal > mAppearTime) {
        mAppearTime += dt;
        // Each paw runs half a second behind the one before. At 1.2 the first four have alphas
        // 0.6, 0.72, 0.92 and 0.
        for (size_t i = 0; i < mPaws.size(); ++i)
            mPaws[i]->mParams.mAlpha = PawAppearAlpha(mAppearTime - kPawInterval * float(i));
    } else if (mTotal > mFadeTime) {
        mFadeTime += dt;
        for (size_t i = 0; i < mPaws.size(); ++i)
            mPaws[i]->mParams.mAlpha = PawFadeAlpha(mFadeTime - kPawInterval * float(i));
    }
    RequestRedraw();
}
