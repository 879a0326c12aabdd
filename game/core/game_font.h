// The font every text of the shop, its board and its screens is written in, and the black most
// of them are written in.
#pragma once
#include "engine/core/vec.h"

inline constexpr char kGameFont[] = "fonts/kidprint.mvec";
inline const TVec4 kBlack(0.0f, 0.0f, 0.0f, 1.0f);
