// A game-state handler that lives in a loadable module ("*.qmmod" in the asset folder).
#pragma once
#include "engine/core/game_state.h"
#include "engine/core/game_state_module.h"
#include "platform/module/module.h"

class TDllGameState : public TGameStateHandler {
public:
    TDllGameState() = default;
    ~TDllGameState() override;

    // Loads the module from its full path; false when the library, an export or the handler
    // is missing (whatever was loaded stays for the destructor).
    bool Load(const TString& path);

    bool HandleMessage(const char* name, const char* value) override;
    const char* GetValue(const char* name, const char* value) override;
    bool QueryRestartMode() override;
    bool QueryJumpToMenu() override;
    bool QueryMuteGame() override;
    bool QuerySuspended() override;

private:
    tw::platform::DynamicModule mModule;
    TCreateHandlerFunction mCreate = nullptr;
    TDestroyHandlerFunction mDestroy = nullptr;
    TGameStateModuleHandler* mHandler = nullptr;
    TString mValue;  // our copy of the module's last answer
};
