// The mop: on the wall from week 10, and at the pointer while the player carries it.
#include "game/actors/mop.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/texture.h"
#include "game/core/shop_world.h"

FRMop::FRMop(ShopWorld* world) : FRActor(world, TString("images/mop"), false) {
    mKind = ActorKind::Tool;
    SetSpritePosition(TVec2(52.0f, 365.0f));
}

bool FRMop::IsEnabled() { return mWorld && mWorld->IsAfterWeekNine(); }

void FRMop::Draw() {
    if (!IsEnabled())
        return;
    if (mInUse) {
        if (const std::shared_ptr<TTexture>& image = GetTexture())
            image->DrawAt(float(mWorld->mMousePosition.x), float(mWorld->mMousePosition.y), 1.0f, 1.1f, 0.0f, 0);
        return;
    }
    if (!DrawBodyOrBlink())
        return;
    if (mWorld->mFocusActor == this)
        DrawHighlighted();
    DrawParticles();
}
