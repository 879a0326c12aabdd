// A game-state handler loaded from a module in the asset folder.
#include "engine/core/dll_game_state.h"

// Forwards the engine's game-state questions to a handler object created inside a loaded module,
// through a table of function pointers. Load has to succeed first; without a handler the queries
// answer false and GetValue hands back the caller's default. The code that destroys the handler
// lives in the module, so the destructor runs it before closing the module.
TDllGameState::~TDllGameState() {
    if (mHandler && mDestroy)
        mDestroy(mHandler);
    mHandler = nullptr;
    mModule.Close();
}

bool TDllGameState::Load(const TString& path) {
    if (path.IsEmpty() || !mModule.Open(path.CStr()))
        return false;
    mCreate = reinterpret_cast<TCreateHandlerFunction>(mModule.Find("CreateHandler"));
    if (!mCreate)
        return false;
    mDestroy = reinterpret_cast<TDestroyHandlerFunction>(mModule.Find("DestroyHandler"));
    if (!mDestroy)
        return false;
    mHandler = static_cast<TGameStateModuleHandler*>(mCreate());
    // Later calls read the table after checking only mHandler, so a handler without one is given
    // up here.
    if (mHandler && !mHandler->table) {
        mDestroy(mHandler);
        mHandler = nullptr;
    }
    return mHandler != nullptr;
}

bool TDllGameState::HandleMessage(const char* name, const char* value) {
    return mHandler && mHandler->table->handleMessage && mHandler->table->handleMessage(mHandler, name, value) != 0;
}

const char* TDllGameState::GetValue(const char* name, const char* value) {
    if (!mHandler || !mHandler->table->getValue)
        return value;
    const char* answer = mHandler->table->getValue(mHandler, name, value);
    if (!answer)
        return value;
    // Copied so the answer does not depend on the module's memory; the next answer overwrites it,
    // so callers must not keep the pointer.
    mValue = answer;
    return mValue.CStr();
}

bool TDllGameState::QueryRestartMode() {
    return mHandler && mHandler->table->queryRestartMode && mHandler->table->queryRestartMode(mHandler) != 0;
}

bool TDllGameState::QueryJumpToMenu() {
    return mHandler && mHandler->table->queryJumpToMenu && mHandler->table->queryJumpToMenu(mHandler) != 0;
}

bool TDllGameState::QueryMuteGame() {
    return mHandler && mHandler->table->queryMuteGame && mHandler->table->queryMuteGame(mHandler) != 0;
}

bool TDllGameState::QuerySuspended() {
    return mHandler && mHandler->table->querySuspended && mHandler->table->querySuspended(mHandler) != 0;
}
