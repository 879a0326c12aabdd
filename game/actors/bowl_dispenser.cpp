// The bowl dispenser: hands out the three kinds of bowl, takes bowls back in its bin, and shows
// the bin's lid swinging shut.
#include "game/actors/bowl_dispenser.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/animated_texture.h"
#include "engine/graphics/sprite.h"
#include "engine/sound/sound.h"
#include "game/actors/bowl.h"
#include "game/actors/sale_pet.h"
#include "game/core/shared_assets.h"
#include "game/core/shop_world.h"

namespace {
// In the order they are tested.
constexpr HotspotSpec kBowlSpots[] = {
    {"circle", 63, 100, -2, 31},
    {"square", 12, 67, 0, 44},
    {"cage", 89, 136, -20, 24},
    {"junk", 10, 47, 38, 97},
};
constexpr int kCircle = 0, kSquare = 1, kCage = 2, kJunk = 3;
constexpr int kLidTicks = 10;

// The bowls on the shelf, each drawn centred on its hotspot: the small cage behind, then the
// round and the square bowl.
constexpr struct {
    int spot;
    BowlType type;
} kShelf[3] = {{kCage, BowlType::kSmallCage}, {kCircle, BowlType::kRound}, {kSquare, BowlType::kSquare}};

bool InArea(const TRect& rect, const TVec2& point) {
    return rect.left <= point.x && point.x < rect.right && rect.top <= point.y && point.y < rect.bottom;
}

// Whether the bowl's picture, drawn centred on its hotspot, shows any ink at the point. A bowl
// whose picture is missing is drawn nowhere: its hotspot's area stands in, so the shelf still
// hands it out.
bool Inked(const std::shared_ptr<TSprite>& sprite, const StationHotspots& spots, int spot, const TVec2& point) {
    if (!sprite)
        return InArea(spots.GetRect(spot), point);
    sprite->mParams = DrawParams(spots.GetCentre(spot), 1.0f);
    return sprite->HitTest(point, DrawParams(), 1, 0);
}
}  // namespace

FRBowlDispenser::FRBowlDispenser(ShopWorld* world) : FRHotspotStation(world, TString(), false) {
    mKind = ActorKind::BowlDispenser;
    if (world) {
        TAssetMap& assets = world->GetAssets();
        mClosedImage = assets.GetTexture(TString("fishbowls/bowl_station_closedauraempty"));
        for (BowlType type : kBowlTypes) {
            std::shared_ptr<TTexture>& image = mBowlImages[Number(type)];
            image = assets.GetTexture(TString::Format("%s.png", BowlImageName(type).CStr()));
            if (image)
                mBowlSprites[Number(type)] = TSprite::Create(0, image);
        }
        mShineImage = assets.GetTexture(TString(kBowlShine));
    }
    mCounterAnim = TAnimatedTexture::Get(TString("fishbowls/bowl_counter.xml"));
    if (mSprite && mCounterAnim) {
        mSprite->SetImage(mCounterAnim);
        mSprite->SetFrame(0);
    }
    if (mAura && mClosedImage)
        mAura->SetImage(mClosedImage);
    CenterOnSprite();
    LayoutHotspots();
}

void FRBowlDispenser::LayoutHotspots() {
    TVec2 corner;
    ComputeAnchor(corner, 0, 0);
    mHotspots.Layout(corner, kBowlSpots, 4);
}

int FRBowlDispenser::SpotAt(const TVec2& point) const {
    // What is drawn in front at the point takes the click: the shelf's bowls front to back where
    // their pictures have ink (the round bowl over the small cage's side, not the cage's area
    // behind it; no bowl where its area reaches past its picture), then the bin behind them.
    for (int i = 2; i >= 0; --i)
        if (Inked(mBowlSprites[Number(kShelf[i].type)], mHotspots, kShelf[i].spot, point))
            return kShelf[i].spot;
    return InArea(mHotspots.GetRect(kJunk), point) ? kJunk : -1;
}

bool FRBowlDispenser::HitTest(const TVec2& point, const DrawParams& params, int threshold) {
    return SpotAt(point) >= 0 || FRActor::HitTest(point, params, threshold);
}

TString FRBowlDispenser::GetHotspotAt(const TVec2& point) {
    const int spot = SpotAt(point);
    return spot >= 0 ? TString(kBowlSpots[spot].name) : TString();
}

void FRBowlDispenser::GetScreenPosition(TVec2& point, int x, int y) {
    const int spot = SpotAt(TVec2(float(x), float(y)));
    point = spot >= 0 ? mHotspots.GetCentre(spot) : SpritePosition();
    if (mWorld)
        point += mWorld->GetViewOffset();
}

bool FRBowlDispenser::IsEnabled() { return mWorld && mWorld->HasUpgrade(kUpgradeWaterStation); }

bool FRBowlDispenser::CanInteract() { return IsEnabled(); }

void FRBowlDispenser::Use(int x, int y) {
    if (!mWorld)
        return;
    const int spot = SpotAt(TVec2(float(x), float(y)));
    if (spot == kCircle || spot == kSquare || spot == kCage) {
        const BowlType type = spot == kCircle   ? BowlType::kRound
                              : spot == kSquare ? BowlType::kSquare
                                                : BowlType::kSmallCage;
        if (mWorld->MakeBowl(type))
            if (std::shared_ptr<TSound> sound = mWorld->GetAssets().GetSound(TString(kPickUpSound)))
                sound->Play(false);
        return;
    }
    FRActor* held = mWorld->GetShopKeeper().GetHeldBowl();
    auto* bowl = held ? static_cast<FRBowl*>(held) : nullptr;
    if (spot == kJunk) {
        if (bowl && bowl->GetPet()) {
            bowl->GetPet()->ChangeStock(1);
            bowl->ClearPet();
        }
        mWorld->KeeperPutDownItem();
        mCounter = kLidTicks;
        if (mCounterAnim && mCounterAnim->GetFrameCount() > 0 && mSprite)
            mSprite->SetFrame(mCounterAnim->GetFrameCount() - 1);
        mWorld->CountKeeperItemUse();
        return;
    }
    if (bowl && bowl->IsEmpty())
        mWorld->KeeperPutDownItem();
}

void FRBowlDispenser::Update() {
    if (mCounter > 0) {
        --mCounter;
        const int frames = mCounterAnim ? mCounterAnim->GetFrameCount() : 0;
        if (frames > 0 && mSprite) {
            const int frame = int(float(mCounter) / float(kLidTicks) * float(frames));
            mSprite->SetFrame(frame < frames ? frame : frames - 1);
        }
    }
    const bool focused = mWorld && mWorld->mFocusActor == this;
    if (focused)
        SetAuraColor(1.0f, 1.0f, 1.0f, 1.0f);
    ShowAura(focused);
}

void FRBowlDispenser::Draw() {
    if (!IsEnabled() || !DrawBodyOrBlink())
        return;
    const TVec2 view = mWorld ? mWorld->GetViewOffset() : TVec2();
    for (const auto& [spot, type] : kShelf)
        if (const std::shared_ptr<TTexture>& image = mBowlImages[Number(type)]) {
            const TVec2 at = mHotspots.GetCentre(spot) + view;
            image->DrawAt(at.x, at.y, 1.0f, 1.0f, 0.0f, 0);
        }
    if (mWorld && mWorld->mFocusActor == this && mShineImage) {
        const int spot = SpotAt(mWorld->FloorPoint(mWorld->mMousePosition));
        if (spot >= 0) {
            const TVec2 at = mHotspots.GetCentre(spot) + view;
            mShineImage->DrawAt(at.x, at.y, 1.0f, 1.0f, 0.0f, 0);
        }
    }
    DrawParticles();
}
