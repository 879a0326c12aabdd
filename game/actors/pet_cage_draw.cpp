// Drawing a cage: its body, snails, dirt, pets, foreground and gauge in the order of its kind,
// and the status icon of a neglected cage.
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/texture.h"
#include "game/actors/feeder_images.h"
#include "game/actors/pet_cage.h"
#include "game/actors/sale_pet.h"
#include "game/core/shop_world.h"

#include <algorithm>

namespace {

// A rectangle wholly off the screen comes out inverted rather than empty: left 810 and right 812
// become 810 and 800. The caller must therefore test right > left and bottom > top before filling
// it.
TRect ClampRectToScreen(TRect r) {
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, 800);
    r.bottom = std::min(r.bottom, 600);
    return r;
}

}  // namespace

// Only the first entries, as many as the return value, are written. For the ultra fish tank
// order[2] and order[3] stay unset, so a caller must loop to the returned count and not to 4.
int FRPetCage::GetLayerOrder(Layer order[4]) const {
    switch (mUpgradeId) {
    case kUpgradeUltraFishTank:
        order[0] = kLayerPets;
        order[1] = kLayerForeground;
        return 2;
    case kUpgradeFishTank:
    case kUpgradeExoticFishTank:
    case kUpgradeExoticBirdCage:
        order[0] = kLayerDirt;
        order[1] = kLayerPets;
        order[2] = kLayerForeground;
        order[3] = kLayerFeeder;
        return 4;
    // The gauge comes before the pets here, so puppies standing in front of it cover it.
    case kUpgradePuppyPen:
        order[0] = kLayerDirt;
        order[1] = kLayerFeeder;
        order[2] = kLayerPets;
        order[3] = kLayerForeground;
        return 4;
    default:
        order[0] = kLayerDirt;
        order[1] = kLayerPets;
        order[2] = kLayerFeeder;
        order[3] = kLayerForeground;
        return 4;
    }
}

void FRPetCage::Draw() {
    if (!IsEnabled())
        return;
    // DrawBlinking replaces the whole drawing for this frame: pets, gauge, status icon and
    // particles are skipped too.
    if (mBlinkCounter > 0 || (mSprite && mSprite->mParams.mAlpha == 0)) {
        DrawBlinking();
        return;
    }
    DrawBody();
    DrawSnails();
    Layer order[4];
    const int layers = GetLayerOrder(order);
    for (int i = 0; i < layers; ++i)
        switch (order[i]) {
        case kLayerDirt:
            DrawDirt();
            break;
        case kLayerPets:
            DrawPets();
            break;
        case kLayerForeground:
            DrawForeground();
            break;
        case kLayerFeeder:
            DrawFeeder();
            break;
        }
    // The pets' stock numbers over the front, which would hide those of pets near the rim.
    for (FRSalePet* pet : mPets)
        if (pet && pet->ShowsStockLabel())
            pet->DrawStockLabel();
    DrawStatusIcon();
    DrawParticles();
}

void FRPetCage::DrawBody() {
    const DrawParams view = ViewParams();
    if (mAura && mAura->IsVisible())
        mAura->Draw(view, -1);
    if (!mSprite)
        return;
    // The grey is put into the sprite's own parameters and taken out right after the draw.
    // DrawDirt and DrawForeground combine the same parameters later in the frame, so a grey left
    // behind would reach them and the next frame.
    const bool grey = !IsFedAndClean();
    const TVec4 colour = mSprite->mParams.mColor;
    if (grey)
        mSprite->mParams.mColor = TVec4(0.5f, 0.5f, 0.5f, 1.0f);
    mSprite->Draw(view, -1);
    mSprite->mParams.mColor = colour;
    if (mWorld && mWorld->mFocusActor == this)
        DrawHighlighted();
}

void FRPetCage::DrawSnails() {
    if (!IsFish() || !mWorld || !mWorld->HasUpgrade(kUpgradeSnails))
        return;
    const TRect b = SpriteBounds();
    // The range starts as -1 to -1, so no snail is drawn until it has been given a width.
    if (b.right - b.left <= 0 || mSnailRight - mSnailLeft <= 0)
        return;
    int vx = 0, vy = 0;
    mWorld->GetViewOffsetInt(vx, vy);
    for (const Snail& s : mSnails) {
        const TRect r = ClampRectToScreen(TRect(s.x + vx, s.y + vy, s.x + 2 + vx, s.y + 2 + vy));
        if (r.right > r.left && r.bottom > r.top)
            TRenderFacade::Get()->FillRect(r, TVec4(0, 0, 0, 1));
    }
}

void FRPetCage::DrawDirt() {
    if (!mSprite)
        return;
    // The clean and messy pictures cross-fade: at a cleanliness of 750, c is 0.75, so the clean
    // one has alpha 0.75 and the mess 0.25.
    const float c = mCleanliness / kFull;
    DrawParams p = mSprite->mParams.Combine(ViewParams());
    if (mCleanImage) {
        p.mAlpha = c;
        mCleanImage->Draw(p);
    }
    if (!mMessImage)
        return;
    p.mAlpha = 1.0f - c;
    mMessImage->Draw(p);
    // Below a fifth, but not yet at zero, the mess is drawn a second time additively in 10 of
    // every 20 ticks, which makes it pulse. The blend mode must go back to normal, or whatever is
    // drawn next would be additive too.
    if (c > 0 && c < 0.2f && mWorld && mWorld->GetTicks() % 20u < 10u) {
        TRenderFacade* facade = TRenderFacade::Get();
        facade->SetBlendMode(kBlendAdditive);
        mMessImage->Draw(p);
        facade->SetBlendMode(kBlendNormal);
    }
}

int FRPetCage::GetPetsInDrawOrder(FRSalePet* order[kSlots]) const {
    // Five slots, so a plain insertion sort; a tie keeps the slots' order.
    int count = 0;
    for (FRSalePet* pet : mPets) {
        if (!pet)
            continue;
        int i = count++;
        // The strict comparison is what keeps ties in slot order. Floor heights 300, 280, 300 come
        // out as slots 1, 0, 2, with the last one drawn in front.
        while (i > 0 && order[i - 1]->GetY() > pet->GetY()) {
            order[i] = order[i - 1];
            --i;
        }
        order[i] = pet;
    }
    return count;
}

void FRPetCage::DrawPets() {
    FRSalePet* order[kSlots];
    const int count = GetPetsInDrawOrder(order);
    for (int i = 0; i < count; ++i)
        order[i]->Draw();
}

void FRPetCage::DrawForeground() {
    if (!mForeground || !mSprite)
        return;
    mForeground->Draw(mSprite->mParams.Combine(ViewParams()));
}

void FRPetCage::DrawFeeder() {
    if (mHideFeedGauge || !mWorld)
        return;
    // Levels go in as fractions of kFull. The last argument is 1 when no award is running; with
    // the counter at 60 it is 0, and at 15 it is 0.75.
    mWorld->mFeederImages.Draw(FeederImages::FeederSetOf(mUpgradeId), mFeederPoint + mWorld->GetViewOffset(),
                               mFood / kFull, mReserve / kFull, HasAutoFeeder(), HasUltraFeeder(),
                               mUpgradeId == kUpgradeRabbitPen, 1.0f - float(mFedCounter) / 60.0f);
}

void FRPetCage::DrawStatusIcon() {
    if (IsFedAndClean())
        return;
    // The early return has ruled out a cage both fed and clean, so with food left the only
    // remaining reason is dirt, and the clean icon needs no test of its own.
    const std::shared_ptr<TTexture>& icon =
        GetFoodTotal() <= 0 ? (mCleanliness <= 0 ? mBothIcon : mFeedIcon) : mCleanIcon;
    if (!icon)
        return;
    TVec2 at;
    GetScreenPosition(at, 0, 0);
    at += mOverlayOffset;
    icon->DrawAt(at.x, at.y, 1.0f, 1.0f, 0.0f, 0);
}
