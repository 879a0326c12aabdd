// The hub between the game and whatever hosts it: named text states, reported to a chain of
// handlers (portal glue, loadable modules) that may act on them, override values read back and
// answer four yes/no questions.
#pragma once
#include "engine/core/string.h"

#include <map>
#include <memory>
#include <vector>

class TGameStateHandler {
public:
    virtual ~TGameStateHandler() = default;
    // True when consumed: no later handler sees the report.
    virtual bool HandleMessage(const char* name, const char* value) = 0;
    // May replace a value being read.
    virtual const char* GetValue(const char* name, const char* value) {
        (void)name;
        return value;
    }
    virtual bool QueryRestartMode() { return false; }
    virtual bool QueryJumpToMenu() { return false; }
    virtual bool QueryMuteGame() { return false; }
    virtual bool QuerySuspended() { return false; }
};

class TGameState {
public:
    // Null while there is no application; otherwise created on first use.
    static TGameState* Get();
    // Deleted by the application teardown.
    static void Destroy();

    void SetState(const TString& name, const TString& value);
    void SetStateInt(const TString& name, int value);
    TString GetState(const TString& name);
    void AddHandler(std::unique_ptr<TGameStateHandler> handler);
    size_t GetHandlerCount() const { return mHandlers.size(); }

    bool QueryRestartMode();
    bool QueryJumpToMenu();
    bool QueryMuteGame();
    bool IsSuspended();

    ~TGameState();

private:
    TGameState() = default;

    std::map<TString, TString> mStates;
    std::vector<std::unique_ptr<TGameStateHandler>> mHandlers;
    float mSavedVolume = 0.0f;
};
