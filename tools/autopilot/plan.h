// The autopilot's planning rules, kept apart from the world: what the week's customers will
// ask for (the stock is bought to it) and the order in which waiting customers are served.
#pragma once
#include "game/core/shop_world.h"

#include <array>
#include <utility>

// How many customers of the week's script wish for each pet kind (by SalePetIndex); a wish of
// any colour counts for red, a colour every species has. Other commands are ignored.
std::array<int, ShopWorld::kSalePetCount> WishedKinds(const EventList& events);

// The key waiting customers are served in, smallest first, from the seconds the customer still
// waits and about how long its order takes: whoever would leave before long comes first (least
// patient first), then the others by the length of their order (a slow bowl keeps no quick sale
// waiting), and last whoever would leave before its order could be done.
std::pair<int, float> ServiceKey(float secondsLeft, float orderSeconds);
