// Trading, upgrades and their announcements. The effects of owning an upgrade and the
// announcements of new items come with the sales and upgrades code; until then an upgrade only
// changes its flag.
#include "game/core/shop_world.h"

void ShopWorld::ApplyUpgradeEffects() {}

void ShopWorld::RestoreNewItemFittings() {}
