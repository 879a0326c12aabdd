// How a draw combines with what is already on the target.
#pragma once
#include <cstdint>

using TBlendMode = int32_t;

constexpr TBlendMode kBlendKeep = -1;        // in DrawParams: leave the renderer's mode as it is
constexpr TBlendMode kBlendNormal = 0;       // source over destination by source alpha
constexpr TBlendMode kBlendOpaque = 1;       // source replaces destination
constexpr TBlendMode kBlendAdditive = 2;     // source x source alpha added to destination
constexpr TBlendMode kBlendSubtractive = 3;  // destination darkened by the source colour
constexpr TBlendMode kBlendMultiply = 4;     // destination multiplied by the source colour
