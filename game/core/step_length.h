// The length of the game's fixed step: every screen's animation task runs once a step, and the
// world, its HUD and the progress pages advance their clocks by one step a tick.
#pragma once

constexpr int kStepMs = 20;
constexpr float kStepSeconds = float(kStepMs) / 1000.0f;
