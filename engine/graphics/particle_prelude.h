// What every particle system's Lua state is given before the particle library runs: the same
// for all of them, so made once per process. The value functions known by name, and the Lua
// helpers that build values of those names, compiled once rather than parsed by each new state.
#pragma once
#include "engine/core/string.h"
#include "engine/graphics/particle_function.h"
#include "engine/script/precompiled_text.h"

#include <map>
#include <vector>

class TScript;

class TParticlePrelude {
public:
    // Holds only compiled bytes and function addresses: nothing it keeps can go before it.
    static const TParticlePrelude& Get();

    // Null when the name is no built-in operator or function.
    TParticleFunctionFactory FindFactory(const TString& name) const;
    // Defines the helpers in the script's state, in order, each as running its text would.
    void DefineHelpers(TScript& script) const;
    // Tests: whether each helper loads precompiled (else it is parsed as text every time).
    bool IsCompiled() const;

private:
    TParticlePrelude();

    std::map<TString, TParticleFunctionFactory> mFactories;
    std::vector<TPrecompiledText> mHelpers;
};
