// The week's event script and its commands (to come with the event-script code).
#include "game/core/shop_world.h"

void ShopWorld::ScriptCommand(const TString&) {}

void ShopWorld::LoadWeekEvents() {}
