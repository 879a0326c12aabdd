// The width of the shop's picture, wider than the window, which shows part of it at a time.
#pragma once

inline constexpr float kShopWidth = 1024.0f;
