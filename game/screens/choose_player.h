// The player list: hands the script the profiles in store order and reads back which of the
// ten player buttons is on. Adding, renaming, deleting and choosing are the script's, through
// the game context's Lua functions.
#pragma once
#include "engine/core/string.h"
#include "engine/ui/window.h"

#include <string>

struct lua_State;

class TChoosePlayer : public TWindow {
public:
    TChoosePlayer();
    ~TChoosePlayer() override;

    static TWindow* Create() { return new TChoosePlayer(); }
    static TWindowFactory GetFactory() { return &TChoosePlayer::Create; }

    const char* GetClassName() const override { return "TChoosePlayer"; }
    bool IsKindOf(TWindowFactory id) const override { return id == GetFactory() || TWindow::IsKindOf(id); }
    void PostInit(TWindowStyle* style) override;

    // The Lua functions.
    void SetPlayerChoices();
    int GetCurrentSelectedUser();
    TString GetSelectedPlayerName();

    // The text SetPlayerChoices runs.
    static std::string PlayerChoicesCall();

    static constexpr int kMaxListed = 10;

private:
    lua_State* mScript = nullptr;
    int mRowSizes[kMaxListed] = {};  // the row labels' font sizes as laid out, before any fitting
};
