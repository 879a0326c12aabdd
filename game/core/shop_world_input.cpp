// The player's mouse on the shop floor: picking, clicking and dragging (to come with the input code).
#include "game/core/shop_world.h"

void ShopWorld::PickAt(bool) {}
