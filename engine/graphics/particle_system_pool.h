// Loaded particle systems kept idle by script name. Loading an effect builds a Lua state, runs
// the particle library and then the script: more than a tick may spend. A system taken for a
// script loaded before starts over instead, exactly where a fresh load of it would begin.
#pragma once
#include "engine/core/string.h"

#include <map>
#include <memory>
#include <vector>

class TLuaParticleSystem;

class TParticleSystemPool {
public:
    TParticleSystemPool();
    ~TParticleSystemPool();
    TParticleSystemPool(const TParticleSystemPool&) = delete;
    TParticleSystemPool& operator=(const TParticleSystemPool&) = delete;

    // A system holding the script (a file name or Lua text, as TLuaParticleSystem::Load takes),
    // at its start: an idle one when one waits, else one loaded now. Null when the script cannot
    // be loaded; a missing file costs no Lua state, and loads once it is there.
    std::unique_ptr<TLuaParticleSystem> Take(const TString& script);
    // A system Take gave for the script waits idle for the next Take of that name. Take sets
    // kActive back; any other global an owner changed would stay, so an owner that ran other
    // text in the script drops the system instead.
    void Give(const TString& script, std::unique_ptr<TLuaParticleSystem> system);
    // Loads until count systems of the script wait idle (while the owner is being built).
    void Preload(const TString& script, int count);
    int GetIdleCount(const TString& script) const;
    // How many times a script was read and run.
    int GetLoadCount() const { return mLoads; }

private:
    struct TEntry {
        std::vector<std::unique_ptr<TLuaParticleSystem>> mIdle;
        // kActive as the script left it: restored on reuse, the owner having switched it.
        int mActiveType = 0;  // a Lua type; nil when the script sets none
        double mActive = 0;
    };
    std::unique_ptr<TLuaParticleSystem> Load(const TString& script, TEntry& entry);

    std::map<TString, TEntry> mEntries;
    int mLoads = 0;
};
