// The HUD's per-tick work and the goal banners (to come with the HUD).
#include "game/core/shop_world.h"

void ShopWorld::UpdateHud() {}

void ShopWorld::UpdateGoalBanners() {}
