// Drawing the shop (to come with the drawing code).
#include "game/core/shop_world.h"

void ShopWorld::Draw() {}
