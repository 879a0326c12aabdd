// The registered challenge-mode query.
#include "game/core/game_mode.h"

namespace {
std::function<bool()>& Query() {
    static std::function<bool()> query;
    return query;
}
}  // namespace

bool IsChallengeModeActive() { return Query() ? Query()() : false; }

void SetChallengeModeQuery(std::function<bool()> query) { Query() = std::move(query); }
