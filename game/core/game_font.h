// The font every text of the shop, its board and its screens is written in.
#pragma once

inline constexpr char kGameFont[] = "fonts/kidprint.mvec";
