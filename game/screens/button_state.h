// How a drawn button stands under the mouse; its three pictures are kept in this order.
#pragma once
#include <cstddef>

enum class ButtonState { kNormal, kMouseOver, kHeld };
constexpr int kButtonStateCount = 3;

constexpr size_t Index(ButtonState state) { return static_cast<size_t>(state); }

// The state for where the mouse is and whether its button is down.
constexpr ButtonState ButtonStateOf(bool over, bool held) {
    return !over ? ButtonState::kNormal : held ? ButtonState::kHeld : ButtonState::kMouseOver;
}
