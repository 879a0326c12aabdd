// Scrolling the shop view (to come with the view code).
#include "game/core/shop_world.h"

void ShopWorld::ScrollViewTo(const TVec2& position) { mScrollTarget = position; }
