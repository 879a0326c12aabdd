// Accessories for sale: their pictures and supply kinds, their stock and its label, and drawing.
#include "game/actors/pet_accessory.h"
#include "engine/core/log.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/texture.h"
#include "game/actors/accessory_stand.h"
#include "game/core/game_font.h"
#include "game/core/game_mode.h"
#include "game/core/shop_world.h"

namespace {

// Sells accessories whose stock isn't held in the object: reads and writes go to the world's
// supply counter for the type's kind, so accessories of one type in the same world share a count.
// The setters write that counter and then refresh a cached label, which is laid out in world
// coordinates and shifted by the view offset at draw time. Code that changes the counter directly
// must call UpdateLook itself, or an existing label keeps its old number.
struct AccessoryLook {
    const char* image;
    int supplyKind;
};
// Rows are picked by Index(type), so their order must match the type's indices.
const AccessoryLook kAccessoryLooks[kAccessoryTypeCount] = {
    {"accessories/bone", kSupplyBone},
    {"accessories/diver", kSupplyDiver},
    {"accessories/hamster_wheel", kSupplyHamsterWheel},
    {"accessories/collar_red", kSupplyRedCollar},
    {"accessories/collar_black", kSupplyBlackCollar},
    {"accessories/collar_blue", kSupplyBlueCollar},
};
const AccessoryLook kOtherAccessory = {"accessories/NONE", kNoSupply};

// The type check comes before the lookup, so an unknown type gets the fallback row instead of
// indexing outside the table.
const AccessoryLook& AccessoryLookOf(AccessoryType type) {
    return IsAccessoryType(type) ? kAccessoryLooks[Index(type)] : kOtherAccessory;
}

const char kLabelFormat[] = "<outline color='ffffff' size=2>%d</outline>";

}  // namespace

const char* AccessoryImageName(AccessoryType type) { return AccessoryLookOf(type).image; }
int AccessoryItemKind(AccessoryType type) { return AccessoryLookOf(type).supplyKind; }

FRPetAccessory::FRPetAccessory(ShopWorld* world, AccessoryType type) : FRActor(world, TString(), false), mType(type) {
    mKind = ActorKind::Accessory;
    if (!HasKnownType())
        LogPrintf("FRPetAccessory::FRPetAccessory: no accessory type %d", Number(type));
    if (mWorld && mSprite)
        mSprite->SetImage(mWorld->GetAssets().GetTexture(TString(AccessoryImageName(type))));
    mLabel.reset(TTextBlock::Create(TString::Format(kLabelFormat, 0), 100, 100, 0, TString(kGameFont), 16,
                                    TVec4(0, 0, 0, 1)));
    // This writes to the shop's shared counter: constructing an accessory of a known type zeroes
    // its supply, so saved stock must be restored afterwards.
    SetStock(0);
}

FRPetAccessory::FRPetAccessory(const FRPetAccessory& other) : FRActor(other) { CopyFrom(other); }

FRPetAccessory::FRPetAccessory(FRPetAccessory&& other) noexcept
    : FRActor(other), mType(other.mType), mLabel(std::move(other.mLabel)), mLabelRect(other.mLabelRect),
      mStand(other.mStand), mLabelStock(other.mLabelStock), mLabelAt(other.mLabelAt),
      mLabelLayouts(other.mLabelLayouts) {
    // The source gave its label away, so its record of the number shown goes too.
    other.mLabelStock = -1;
}

FRPetAccessory& FRPetAccessory::operator=(const FRPetAccessory& other) {
    // On self-assignment, CopyFrom would throw away the accessory's own label.
    if (this != &other) {
        FRActor::operator=(other);
        CopyFrom(other);
    }
    return *this;
}

FRPetAccessory& FRPetAccessory::operator=(FRPetAccessory&& other) noexcept {
    if (this != &other) {
        FRActor::operator=(other);
        mType = other.mType;
        mLabel = std::move(other.mLabel);
        mLabelRect = other.mLabelRect;
        mStand = other.mStand;
        mLabelStock = other.mLabelStock;
        mLabelAt = other.mLabelAt;
        mLabelLayouts = other.mLabelLayouts;
        other.mLabelStock = -1;
    }
    return *this;
}

// Each accessory frees its own label; the stand only points at accessories.
FRPetAccessory::~FRPetAccessory() = default;

void FRPetAccessory::CopyFrom(const FRPetAccessory& other) {
    mType = other.mType;
    mStand = other.mStand;
    mLabelRect = other.mLabelRect;
    // The label has one owner, so a copy starts without one; UpdateLook builds it when it finds
    // none.
    mLabel.reset();
    mLabelStock = -1;
    mLabelLayouts = 0;
}

int FRPetAccessory::GetStock() const {
    if (!mWorld || !HasKnownType())
        return 0;
    return mWorld->GetProgress().Supply(AccessoryItemKind(mType));
}

void FRPetAccessory::SetStock(int stock) {
    if (!mWorld || !HasKnownType())
        return;
    mWorld->GetProgress().Supply(AccessoryItemKind(mType)) = stock;
    UpdateLook();
}

void FRPetAccessory::AddStock(int delta) {
    if (IsChallengeModeActive() || !mWorld || !HasKnownType())
        return;
    mWorld->GetProgress().Supply(AccessoryItemKind(mType)) += delta;
    UpdateLook();
}

void FRPetAccessory::UpdateLook() {
    const int stock = GetStock();
    const TVec2 at = GetPosition();
    // With stock 3 at (120, 80), a second call stops here; a move to (121, 80) or a stock of 2
    // goes on to a new layout.
    if (mLabel && stock == mLabelStock && at.x == mLabelAt.x && at.y == mLabelAt.y)
        return;
    const TString text = TString::Format(kLabelFormat, stock);
    if (!mLabel)
        mLabel.reset(TTextBlock::Create(text, 100, 100, 0, TString(kGameFont), 16, kBlack));
    PlaceTextRect(*mLabel, mLabelRect, int(at.x), int(at.y), text, PlaceAlign::kCentre, PlaceAlign::kCentre);
    mLabelStock = stock;
    mLabelAt = at;
    ++mLabelLayouts;
}

bool FRPetAccessory::IsEnabled() { return mWorld && mWorld->HasUpgrade(kUpgradePegboard) && GetStock() > 0; }

// Without a stand there is no cell, which (-1, -1) signals.
CellPos FRPetAccessory::GetCell() { return mStand ? mStand->GetCell() : CellPos{-1, -1}; }

void FRPetAccessory::Draw() {
    if (!IsEnabled())
        return;
    // IsEnabled has already ruled out a null world. Later draws cover earlier ones: aura, picture,
    // highlight, number, particles.
    const DrawParams view = mWorld->GetViewDrawParams();
    if (mAura && mAura->IsVisible())
        mAura->Draw(view, -1);
    if (mSprite)
        mSprite->Draw(view, -1);
    if (mWorld->mFocusActor == this)
        DrawHighlighted();
    if (!IsChallengeModeActive())
        DrawStockLabel();
    DrawParticles();
}

void FRPetAccessory::DrawStockLabel() {
    if (!mWorld)
        return;
    // A copied accessory may reach its first draw with no label yet.
    if (!mLabel)
        UpdateLook();
    if (!mLabel)
        return;
    int dx = 0, dy = 0;
    mWorld->GetViewOffsetInt(dx, dy);
    // Only a copy is shifted; adding the offset to mLabelRect itself would make the number drift
    // further every frame.
    TRect rect = mLabelRect;
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
    mLabel->Draw(rect, 1.0f, 0.0f, 1.0f);
}
