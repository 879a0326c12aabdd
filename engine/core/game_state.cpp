// The hub of named game states and the chain of handlers that hosts attach to it.
#include "engine/core/game_state.h"

#include "engine/core/application.h"
#include "engine/core/engine_layers.h"

#include <cstdlib>

namespace {
// Keeps named text states and reports a change to the handlers in the order they were added, until
// one consumes it. Reads pass along the same chain, with a handler receiving the answer of the one
// before it. The hub is a single object, created by Get once an application exists and kept until
// Destroy. The state "mute" also drives the master volume when no handler consumes its report.
std::unique_ptr<TGameState> gGameState;
}

TGameState* TGameState::Get() {
    if (!TApplication::Get())
        return nullptr;
    if (!gGameState)
        gGameState.reset(new TGameState());  // the constructor is private to Get
    return gGameState.get();
}

void TGameState::Destroy() { gGameState.reset(); }

TGameState::~TGameState() {
    mHandlers.clear();
    mStates.clear();
}

void TGameState::SetState(const TString& givenName, const TString& givenValue) {
    TString name = givenName;
    TString value = givenValue;
    // A "++" prefix counts up and ignores the given value: "++lives" stores "3" when GetState
    // answers "2", so handlers can influence the starting number.
    if (name.Substr(0, 2) == "++") {
        name = name.Substr(2);
        value = TString::Format("%d", GetState(name).ToInt() + 1);
    }
    TString& stored = mStates[name];
    const int previous = stored.ToInt();
    // Stored before the handlers run, so a consumed report still changes the state.
    stored = value;
    for (const auto& handler : mHandlers)
        if (handler->HandleMessage(name.CStr(), value.CStr()))
            return;
    if (!(name == "mute"))
        return;
    TSoundManagerLink* sound = TApplication::Get() ? TApplication::Get()->GetSoundManager() : nullptr;
    if (!sound)
        return;
    const int now = value.ToInt();
    // Acts on a change between zero and non-zero only; otherwise going from "1" to "2" would save
    // the silenced 0 over the real volume.
    if (previous == 0 && now != 0) {
        mSavedVolume = sound->GetMasterVolume();
        sound->SetMasterVolume(0.0f);
    } else if (previous != 0 && now == 0) {
        sound->SetMasterVolume(mSavedVolume);
        mSavedVolume = 0.0f;
    }
}

void TGameState::SetStateInt(const TString& name, int value) { SetState(name, TString::Format("%d", value)); }

TString TGameState::GetState(const TString& name) {
    // Reading an unknown name adds it with an empty text, which handlers may still replace.
    TString value = mStates[name];
    for (const auto& handler : mHandlers) {
        // Copied before the assignment: the answer may be the very text being replaced.
        TString answer = handler->GetValue(name.CStr(), value.CStr());
        value = answer;
    }
    return value;
}

void TGameState::AddHandler(std::unique_ptr<TGameStateHandler> handler) {
    if (handler)
        mHandlers.push_back(std::move(handler));
}

bool TGameState::QueryRestartMode() {
    for (const auto& handler : mHandlers)
        if (handler->QueryRestartMode())
            return true;
    return false;
}

bool TGameState::QueryJumpToMenu() {
    for (const auto& handler : mHandlers)
        if (handler->QueryJumpToMenu())
            return true;
    return false;
}

bool TGameState::QueryMuteGame() {
    for (const auto& handler : mHandlers)
        if (handler->QueryMuteGame())
            return true;
    // With no handler answering yes, the "mute" state decides, as seen through GetValue.
    return GetState("mute").ToInt() != 0;
}

bool TGameState::IsSuspended() {
    for (const auto& handler : mHandlers)
        if (handler->QuerySuspended())
            return true;
    return false;
}
