// The accessory stand: slots, placing the accessories, hover aura and drawing.
#include "game/actors/accessory_stand.h"
#include "engine/core/log.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/texture.h"
#include "game/actors/pet_accessory.h"
#include "game/actors/shop_keeper.h"
#include "game/core/shop_world.h"

namespace {

// Where each slot's accessory hangs, from the stand picture's top-left corner. A customer at the
// counter's first spot stands before the stand's left end: the red collar hangs low there, its
// number in its ring, and the bone, which its number half covers, hangs clear of him.
const TVec2 kSlotPoints[FRAccessoryStand::kSlotCount] = {{143, 116}, {152, 58}, {69, 35},
                                                         {68, 88}, {180, 73}, {179, 123}};

}  // namespace

// The base class gets an empty image name, so it makes the sprites without pictures and the
// stand's own are set here. Without a world nothing is loaded and the slot offsets stay unset.
FRAccessoryStand::FRAccessoryStand(ShopWorld* world) : FRActor(world, TString(), false) {
    mKind = ActorKind::AccessoryStand;
    if (!mWorld)
        return;
    TAssetMap& assets = mWorld->GetAssets();
    if (mSprite)
        mSprite->SetImage(assets.GetTexture(TString("accessories/accessory_stand")));
    if (mAura)
        mAura->SetImage(assets.GetTexture(TString("accessories/accessory_standaura")));
    mForeground = assets.GetTexture(TString("accessories/accessory_stand_fg"));
    const std::shared_ptr<TTexture>& image = GetTexture();
    const TVec2 centre = image ? TVec2(float(-image->GetWidth() / 2), float(-image->GetHeight() / 2)) : TVec2();
    // Slot points are measured from the picture's corner but the actor's position is its centre,
    // so half the size is taken off. For a picture of 200 by 300, slot 0 at 143, 116 becomes 43,
    // -34.
    for (int slot = 0; slot < kSlotCount; ++slot)
        mSlotOffsets[slot] = centre + kSlotPoints[slot];
}

FRPetAccessory* FRAccessoryStand::GetAccessory(int slot) const {
    return slot >= 0 && slot < kSlotCount ? mSlots[slot] : nullptr;
}

// Null empties a slot. A filled slot also gets the link back from accessory to stand.
void FRAccessoryStand::SetAccessory(int slot, FRPetAccessory* accessory) {
    if (slot < 0 || slot >= kSlotCount) {
        LogPrintf("FRAccessoryStand::SetAccessory: no slot %d", slot);
        return;
    }
    mSlots[slot] = accessory;
    if (accessory)
        accessory->SetStand(this);
}

void FRAccessoryStand::PlaceAccessories() {
    const TVec2 at = GetPosition();
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (FRPetAccessory* accessory = mSlots[slot]) {
            const TVec2 point = at + mSlotOffsets[slot];
            // Position first, then the look, so that UpdateLook works from the new place.
            accessory->SetPosition(point.x, point.y);
            accessory->UpdateLook();
        }
}

// The colour is set only while hovered, since a hidden aura is not drawn.
void FRAccessoryStand::UpdateAura() {
    const bool hovered = mWorld && mWorld->mFocusActor == this;
    ShowAura(hovered);
    if (hovered)
        SetAuraColor(1, 1, 0, 1);
}

// The stand counts only once the pegboard upgrade is owned and at least one slot is filled. True
// also implies a world, which CanInteract and Draw rely on when they use mWorld untested.
bool FRAccessoryStand::IsEnabled() {
    if (!mWorld || !mWorld->HasUpgrade(kUpgradePegboard))
        return false;
    for (FRPetAccessory* accessory : mSlots)
        if (accessory)
            return true;
    return false;
}

// Beyond being enabled, the shop keeper must hold an accessory in either hand; empty hands are
// null and are skipped.
bool FRAccessoryStand::CanInteract() {
    if (!IsEnabled())
        return false;
    FRShopKeeper& keeper = mWorld->GetShopKeeper();
    for (FRActor* held : {keeper.GetFirstHeldItem(), keeper.GetSecondHeldItem()})
        if (held && held->GetKind() == ActorKind::Accessory)
            return true;
    return false;
}

float FRAccessoryStand::PulseLevel(unsigned int ticks) {
    const unsigned int a = ticks % 80u;
    // A triangle wave: 0 to 39 rise, 40 to 79 fall. Tick 0 gives 0.25, tick 40 gives 1.0, tick 60
    // folds to 20 and gives 0.625.
    const unsigned int t = a <= 39u ? a : 80u - a;
    return float(t) * 0.75f / 40.0f + 0.25f;
}

// Paints from back to front: aura and stand, highlight, accessories, foreground board, particles.
// Changing the order would put the accessories behind the stand or in front of the board.
void FRAccessoryStand::Draw() {
    if (!IsEnabled())
        return;
    const bool hovered = mWorld->mFocusActor == this;
    DrawSprites();
    if (hovered)
        DrawHighlighted();
    // Accessories are left out while the stand blinks or is fully transparent, so they do not hang
    // in empty air.
    if (mBlinkCounter < 1 && mSprite && mSprite->mParams.mAlpha != 0.0f)
        for (FRPetAccessory* accessory : mSlots)
            if (accessory)
                accessory->Draw();
    if (mForeground && mSprite) {
        // The board is a bare texture, so it borrows the sprite's parameters and adds the view
        // offset itself. Working on a copy keeps the offset and the pulse colour out of the
        // sprite.
        DrawParams params = mSprite->mParams;
        const TVec2 view = mWorld->GetViewOffset();
        params.mTransform.m[2][0] += view.x;
        params.mTransform.m[2][1] += view.y;
        mForeground->Draw(params);
        if (hovered) {
            const float v = PulseLevel(mWorld->GetTicks());
            params.mColor = TVec4(v, v, v, 1.0f);
            TRenderFacade* facade = TRenderFacade::Get();
            facade->SetBlendMode(kBlendAdditive);
            mForeground->Draw(params);
            // Normal blending has to be put back, or the particles and later actors would be drawn
            // additively too.
            facade->SetBlendMode(kBlendNormal);
        }
    }
    DrawParticles();
}
