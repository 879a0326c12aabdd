// Placement, depth, footprint, sparkles, blinking and drawing of a floor actor.
#include "game/actors/actor.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/lua_particle_system.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/texture.h"
#include "game/actors/actor_sparkles.h"
#include "game/actors/floor_grid.h"
#include "game/core/shop_world.h"
#include "game/core/step_length.h"

#include <algorithm>
#include <cmath>
#include <string>

FRActor::FRActor() = default;

// The sprites are made even without an image name, so a derived class can set pictures later. The
// aura starts hidden, and its picture is loaded only when asked for.
FRActor::FRActor(ShopWorld* world, const TString& imageName, bool aura) : mWorld(world), mKind(ActorKind::Actor) {
    mSprite = TAnimatedSprite::Create(0);
    mAura = TSprite::Create(0);
    if (!imageName.IsEmpty() && mWorld) {
        mSprite->SetImage(mWorld->GetAssets().GetTexture(imageName));
        if (aura) {
            // The aura's name is the image name up to its dot plus "aura": "cat.png" gives
            // "cataura", and a name without a dot is used whole.
            const int dot = imageName.FindChar('.');
            const std::string stem(imageName.CStr(), size_t(dot >= 0 ? dot : imageName.Length()));
            mAura->SetImage(mWorld->GetAssets().GetTexture(TString::Format("%saura", stem.c_str())));
        }
    }
    mAura->SetVisible(false);
    mEffect = std::make_shared<ActorSparkles>(mWorld ? mWorld->GetParticlePool() : nullptr);
    PreloadSparkles();
    SetFootprintSize(1, 1);
    mFootprintCell = {0, 0};
    mDepth = 0;
    mDepthDirty = true;
}

FRActor::FRActor(const FRActor& other) = default;
FRActor& FRActor::operator=(const FRActor& other) = default;

// The emitter is switched off explicitly rather than left running when the actor goes.
FRActor::~FRActor() {
    if (mEffect)
        mEffect->Run(kParticlesOff);
}

TVec2 FRActor::SpritePosition() const {
    if (!mSprite)
        return TVec2();
    return TVec2(mSprite->mParams.mTransform.m[2][0], mSprite->mParams.mTransform.m[2][1]);
}

void FRActor::SetSpritePosition(const TVec2& position) {
    if (!mSprite)
        return;
    mSprite->mParams.mTransform.m[2][0] = position.x;
    mSprite->mParams.mTransform.m[2][1] = position.y;
}

DrawParams FRActor::ViewParams() const { return mWorld ? mWorld->GetViewDrawParams() : DrawParams(); }

// Works only when something has marked the depth dirty. Depth is the mean floor y of the
// footprint's corner cells, leaving out corners off the grid.
void FRActor::RefreshDepth() {
    if (!mDepthDirty)
        return;
    const int x0 = mFootprintCell.x, y0 = mFootprintCell.y;
    const int x1 = x0 + mFootprintExtentX - 1, y1 = y0 + mFootprintExtentY - 1;
    // A thin footprint repeats corners without harm: 2 by 1 at cell 3, 4 lists 3, 4 and 4, 4 twice
    // each, and the mean is unchanged.
    const CellPos corners[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    TVec2 sum;
    int counted = 0;
    if (mWorld)
        for (const CellPos& corner : corners)
            if (FloorGrid::IsOnGrid(corner.x, corner.y)) {
                sum += mWorld->GetFloorGrid().CellAt(corner.x, corner.y).mPoint;
                ++counted;
            }
    // With no corner on the floor the mean would be 0/0; the walker's rule keeps the order sound.
    mDepth = counted > 0 ? sum.y / float(counted) : SpritePosition().y + mDrawOffset.y;
    if (mAura && mSprite) {
        // The aura follows the sprite only here, so code that moves the sprite has to mark the
        // depth dirty for the aura to catch up.
        mAura->mParams.mTransform.m[2][0] = mSprite->mParams.mTransform.m[2][0];
        mAura->mParams.mTransform.m[2][1] = mSprite->mParams.mTransform.m[2][1];
    }
    mDepthDirty = false;
}

// The name is ignored and the height is always the middle; only the horizontal side is the
// caller's choice.
void FRActor::GetAnchorPoint(TVec2& point, int horizontal, const TString&) { ComputeAnchor(point, horizontal, 1); }

void FRActor::GetScreenPosition(TVec2& point, int, int) {
    point = SpritePosition() + (mWorld ? mWorld->GetViewOffset() : TVec2());
}

void FRActor::Draw() {
    DrawBodyOrBlink();
    DrawParticles();
}

// True means the body was drawn normally, false that the blink was drawn in its place.
bool FRActor::DrawBodyOrBlink() {
    if (mBlinkCounter > 0) {
        DrawBlinking();
        return false;
    }
    DrawSprites();
    return true;
}

// Measured with default draw parameters, so the view offset is not included.
void FRActor::GetBounds(TRect& rect) { rect = mSprite ? mSprite->GetBounds(DrawParams(), -1) : TRect(); }

bool FRActor::HitTest(const TVec2& point, const DrawParams& params, int threshold) {
    return mSprite && mSprite->HitTest(point, params, threshold, -1);
}

TString FRActor::GetHotspotAt(const TVec2&) { return TString(); }

void FRActor::OnArrive(FRActor*, int, int) {}

// UpdateBlink sets the alpha back to 1 when no blink is running, so dimming has to be applied
// again after each update to last.
void FRActor::SetDimmed(bool dimmed) {
    if (mSprite)
        mSprite->mParams.mAlpha = dimmed ? 0.25f : 1.0f;
}

int FRActor::GetPrice() { return 0; }

bool FRActor::IsEnabled() { return true; }

bool FRActor::CanInteract() { return true; }

CellPos FRActor::GetCell() { return mUseCell; }

// The draw offset is subtracted, so the given point is where the actor stands, not where its
// sprite is anchored. Marking the depth dirty also brings the aura along.
void FRActor::SetPosition(float x, float y) {
    SetSpritePosition(TVec2(x, y) - mDrawOffset);
    mDepthDirty = true;
}

TVec2 FRActor::GetPosition() const { return SpritePosition() - mDrawOffset; }

TVec3 FRActor::GetPosition3D() const { return TVec3(GetPosition(), 0.0f); }

TVec2 FRActor::GetTopCenter() const {
    if (!mSprite)
        return TVec2();
    const TRect bounds = mSprite->GetBounds(DrawParams(), -1);
    return TVec2(float(bounds.left + bounds.right) * 0.5f, float(bounds.top));
}

// Ignored until the sprite has a texture. The sprite is not moved here; the new offset counts from
// the next placement.
void FRActor::SetOffset(const TVec2& offset) {
    if (mSprite && mSprite->GetTexture())
        mDrawOffset = offset;
}

// With a picture 100 high the offset is 0, 50, so an actor then placed at y 300 has its sprite at
// y 250.
void FRActor::CenterOnSprite() {
    const std::shared_ptr<TTexture>& texture = GetTexture();
    mDrawOffset = TVec2(0.0f, texture ? float(texture->GetHeight()) * 0.5f : 0.0f);
}

// The added half turn flips the sign, so the two entries are opposite: an angle of 0.1 gives about
// 0.1 and -0.1. The diagonal entries stay as they are, which makes this a slant for small angles,
// not a full rotation.
void FRActor::TiltSprite(float angle) {
    if (!mSprite)
        return;
    mSprite->mParams.mTransform.m[0][1] = std::sin(angle);
    mSprite->mParams.mTransform.m[1][0] = std::sin(angle + 3.1415927f);
}

// Sets the use cell that GetCell reports; the footprint cell, from which depth is taken, is set by
// SetFootprintPlacement or SetFootprintOrigin.
void FRActor::SetPlacement(float x, float y, int useX, int useY) {
    SetSpritePosition(TVec2(x, y) - mDrawOffset);
    mUseCell = {useX, useY};
    mDepthDirty = true;
}

void FRActor::SetFootprintPlacement(float x, float y, int cellX, int cellY) {
    SetSpritePosition(TVec2(x, y) - mDrawOffset);
    mFootprintCell = {cellX, cellY};
    mDepthDirty = true;
}

// Leaves the depth flag alone, because depth depends on the footprint cell and not on this one.
void FRActor::SetCell(int x, int y) { mUseCell = {x, y}; }

const std::shared_ptr<TTexture>& FRActor::GetTexture() const {
    // Returned by reference, so the empty case needs an object that outlives the call.
    static const std::shared_ptr<TTexture> kNone;
    return mSprite ? mSprite->GetTexture() : kNone;
}

void FRActor::ShowAura(bool show) {
    if (mAura && mAura->IsVisible() != show)
        mAura->SetVisible(show);
}

void FRActor::SetAuraColor(float r, float g, float b, float a) {
    if (!mAura)
        return;
    const TVec4 colour(r, g, b, a);
    TVec4& current = mAura->mParams.mColor;
    if (current.NotEquals(colour))
        current = colour;
}

// Only x and y move the sprite; z merely counts in deciding whether there is any drift.
void FRActor::ApplyOffset() {
    if (mDrift.x == 0 && mDrift.y == 0 && mDrift.z == 0)
        return;
    SetSpritePosition(SpritePosition() + TVec2(mDrift.x, mDrift.y));
    mDepthDirty = false;
}

void FRActor::SetFootprintSize(int extentX, int extentY) {
    mFootprintExtentX = extentX;
    mFootprintExtentY = extentY;
    // Each resize fills the mask again, so cells must be cleared with SetFootprintCell after this
    // call, not before.
    mFootprintMask.assign(size_t(std::max(0, extentX * extentY)), true);
    mDepthDirty = true;
}

void FRActor::SetFootprintCell(int dx, int dy, bool on) {
    // The mask runs along y first. With extents 2 by 3, cell 1, 2 is bit 1 * 3 + 2 = 5, the last
    // of six. The test on dy matters: 0, 3 would otherwise land on bit 3, which belongs to cell 1,
    // 0.
    const int bit = dx * mFootprintExtentY + dy;
    if (dx >= 0 && dy >= 0 && dy < mFootprintExtentY && bit < int(mFootprintMask.size()))
        mFootprintMask[size_t(bit)] = on;
    mDepthDirty = true;
}

void FRActor::SetFootprintOrigin(int x, int y) {
    mFootprintCell = {x, y};
    mDepthDirty = true;
}

// Nothing is stamped when the origin cell is off the grid, even if other cells of the footprint
// would be on it.
void FRActor::StampFootprint(FloorGrid& grid, int behindDepth) const {
    if (!FloorGrid::IsOnGrid(mFootprintCell.x, mFootprintCell.y))
        return;
    grid.StampObstacle(mFootprintCell.x, mFootprintCell.y, mFootprintMask, mFootprintExtentX, mFootprintExtentY,
                       behindDepth);
}

// Leaves the effect loaded but not running, anchored at the sprite's middle. It does not test
// mEffect; callers do so first.
void FRActor::LoadEffect() {
    mEffectLife.Clear();
    mEffect->Load(kSparkleScript);
    mEffectAlignX = 1;
    mEffectAlignY = 1;
}

// Restarts both the effect and the blink. UpdateBlink takes one off the counter each update, so
// the blink lasts 60 updates while the actor stays enabled.
void FRActor::StartSparkles() {
    if (!mEffect)
        return;
    LoadEffect();
    BeginEffect(TimingOfEffect(kSparkleScript));
    mBlinkCounter = 60;
}

// Loads only when another script is in place, so repeated bursts of one effect skip the reload.
void FRActor::HoldEffect(const char* script) {
    if (mEffect->GetScriptName() != TString(script))
        mEffect->Load(script);
}

// The lifetime starts together with the emitter, and mEffectOn lets UpdateEffect and DrawParticles
// take part. Script and anchor must be set before this.
void FRActor::BeginEffect(EffectTiming timing) {
    mEffectLife.Begin(timing);
    mEffectOn = true;
    mEffect->Run(kParticlesOn);
}

void FRActor::BurstOverHead(const char* script) {
    if (!mEffect)
        return;
    HoldEffect(script);
    mEffectAlignX = 1;
    // Vertical 0 anchors the burst at the sprite's top edge, unlike the sparkles at its middle.
    mEffectAlignY = 0;
    BeginEffect(TimingOfEffect(script));
}

// Switches the effect on and straight off again, so the loading is done before the first real
// sparkle. mEffectOn ends false, so nothing is updated or drawn.
void FRActor::PreloadSparkles() {
    if (!mEffect)
        return;
    LoadEffect();
    mEffect->Run(kParticlesOn);
    mEffect->Run(kParticlesOff);
    mEffectOn = false;
}

void FRActor::StopSparkles() {
    StopEffect();
    mBlinkCounter = 0;
}

// With letFade the emitter stops but mEffectOn stays true, so particles already out go on moving
// and being drawn until the lifetime ends. Without it they vanish at once.
void FRActor::StopEffect(bool letFade) {
    if (mEffect)
        mEffect->Run(kParticlesOff);
    if (letFade) {
        mEffectLife.StopEmitting();
        return;
    }
    mEffectOn = false;
    mEffectLife.Clear();
}

void FRActor::DrawBlinking() {
    if (mSprite) {
        const TVec4 colour = mSprite->mParams.mColor;
        mSprite->mParams.mAlpha = BlinkAlpha(mBlinkCounter);
        mSprite->Draw(ViewParams(), -1);
        mSprite->mParams.mColor = colour;
    }
    DrawParticles();
}

// Draws the sprite a second time, additively, in a grey that pulses over 80 ticks: 0.25 at tick 0,
// 1.0 at tick 40, 0.625 at tick 60. An actor that cannot be interacted with gets no pulse.
void FRActor::DrawHighlighted() {
    if (!CanInteract() || !mSprite)
        return;
    int t = int((mWorld ? mWorld->GetTicks() : 0u) % 80u);
    if (t > 39)
        t = 80 - t;
    const float grey = float(t) * 0.75f / 40.0f + 0.25f;
    const TVec4 colour = mSprite->mParams.mColor;
    mSprite->mParams.mColor = TVec4(grey, grey, grey, 1.0f);
    TRenderFacade* facade = TRenderFacade::Get();
    facade->SetBlendMode(kBlendAdditive);
    mSprite->Draw(ViewParams(), -1);
    facade->SetBlendMode(kBlendNormal);
    // The sprite's own colour is put back, since the next ordinary draw uses the same parameters.
    mSprite->mParams.mColor = colour;
}

void FRActor::DrawSprites() {
    const DrawParams view = ViewParams();
    if (mAura && mAura->IsVisible())
        mAura->Draw(view, -1);
    if (mSprite)
        mSprite->Draw(view, -1);
}

void FRActor::DrawParticles() {
    if (!mEffectOn || !mEffect)
        return;
    TVec2 point;
    ComputeAnchor(point, mEffectAlignX, mEffectAlignY);
    // Anchors are in floor coordinates, so the view offset is added to keep the particles with the
    // scrolled sprite.
    mEffect->Draw(point + (mWorld ? mWorld->GetViewOffset() : TVec2()), 0.0f);
}

// For each axis 0 is the near edge (left or top), 1 the middle and 2 the far edge. Half sizes are
// whole pixels: a width of 101 shifts by 50. Without a sprite the point is the origin.
void FRActor::ComputeAnchor(TVec2& point, int horizontal, int vertical) {
    if (!mSprite) {
        point = TVec2();
        return;
    }
    const TRect bounds = mSprite->GetBounds(DrawParams(), -1);
    point = SpritePosition();
    // For a sprite with this flag the start is the middle of its bounds; otherwise it is the
    // sprite position itself.
    if (mSprite->mParams.mFlags & kDrawCentre)
        point = TVec2(float(bounds.left + bounds.right) * 0.5f, float(bounds.top + bounds.bottom) * 0.5f);
    const int halfWidth = (bounds.right - bounds.left) / 2;
    const int halfHeight = (bounds.bottom - bounds.top) / 2;
    if (horizontal == 0)
        point.x -= float(halfWidth);
    else if (horizontal == 2)
        point.x += float(halfWidth);
    if (vertical == 0)
        point.y -= float(halfHeight);
    else if (vertical == 2)
        point.y += float(halfHeight);
}

// Depth comes first, so the aura has caught up with the sprite before the actor is next drawn.
void FRActor::Update() {
    RefreshDepth();
    UpdateBlink();
    UpdateEffect();
}

void FRActor::UpdateEffect() {
    if (!mEffectOn || !mEffect)
        return;
    mEffect->Update(kStepMs);
    switch (mEffectLife.Tick()) {
    case EffectLife::Step::kGoing: break;
    // The first end only stops new particles; the effect keeps being updated until kEnds switches
    // it off.
    case EffectLife::Step::kEmissionEnds: StopEffect(true); break;
    case EffectLife::Step::kEnds: StopEffect(); break;
    }
}

// Returns early when no blink runs and the alpha is already 1. Otherwise it counts down, and on
// reaching 0 restores full alpha, since DrawBlinking may have left the sprite faint.
void FRActor::UpdateBlink() {
    if (!mSprite || (mBlinkCounter < 1 && mSprite->mParams.mAlpha == 1.0f))
        return;
    if (IsEnabled()) {
        if (mBlinkCounter > 0)
            --mBlinkCounter;
    } else {
        // A disabled actor drops its blink at once instead of resuming it when enabled again.
        mBlinkCounter = 0;
        mSprite->mParams.mAlpha = 1.0f;
    }
    if (mBlinkCounter < 1)
        mSprite->mParams.mAlpha = 1.0f;
}
