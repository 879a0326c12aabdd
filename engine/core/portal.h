// The glue to a games-portal host: the game's state reports become texts posted to the host,
// the host's control codes suspend, resume, restart or mute the game.
#pragma once
#include "engine/core/game_state.h"

#include <cstdint>

namespace tw::platform {
class HostChannel;
}

class TQebTarvoHandler : public TGameStateHandler {
public:
    bool HandleMessage(const char* name, const char* value) override;
    const char* GetValue(const char* name, const char* value) override;
    bool QueryRestartMode() override;
    bool QueryJumpToMenu() override;
    bool QueryMuteGame() override;
    bool QuerySuspended() override;
};

// Edition flags, set by the switches before the handlers exist.
void SetQebEdition();
void SetTarvoEdition();
bool IsQebEdition();
bool IsTarvoEdition();
// Set the edition flag and add a handler to the game-state object.
void AddQebHandler();
void AddTarvoHandler();

// Milliseconds the host kept the game suspended (ended suspensions only).
int PortalGetSuspendedTime();
void PortalPost(const char* text, bool suspend);
void PortalSetHostChannel(tw::platform::HostChannel* host);

// The portal's tick source (ms; the platform clock unless a test gives another) and a reset of
// all portal state, for tests.
using TPortalTickSource = uint32_t (*)();
void PortalSetTickSource(TPortalTickSource source);
void PortalReset();
