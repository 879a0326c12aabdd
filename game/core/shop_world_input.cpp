// The player's mouse on the shop floor: picking, clicking and dragging (to come with the input code).
#include "game/core/shop_world.h"

void ShopWorld::PickAt(bool) {}

void ShopWorld::ClickObject(const TPoint&, const DrawParams&, int, int) {}

void ShopWorld::KeeperStop() {}
