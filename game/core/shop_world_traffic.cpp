// Customer traffic, the pet roster and the per-tick update of the actors' own work. The
// customers, pets and passers-by come with their own code; until then the tick runs the effects.
#include "game/core/shop_world.h"

void ShopWorld::UpdateActors() { mEffects.Update(); }

void ShopWorld::LetPetEscape(FRSalePet*) {}

void ShopWorld::StartPasserby(int, bool) {}

void ShopWorld::UpdatePassersby() {
    for (Passerby& passerby : mPassersby)
        passerby.Update();
}
