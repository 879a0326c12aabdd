// Idle loaded particle systems, reused by script name.
#include "engine/graphics/particle_system_pool.h"

#include "engine/core/path_map.h"
#include "engine/graphics/lua_particle_system.h"
#include "engine/script/lua_stack_guard.h"
#include "engine/script/script.h"

// Hands out loaded particle systems and takes them back, with one entry per script holding the
// idle systems and the kActive value read after loading. Take reuses an idle system or falls back
// to Load; Give and Preload fill the idle list. Ownership moves with the unique_ptr each time.
TParticleSystemPool::TParticleSystemPool() = default;
TParticleSystemPool::~TParticleSystemPool() = default;

std::unique_ptr<TLuaParticleSystem> TParticleSystemPool::Load(const TString& script, TEntry& entry) {
    // Any string containing ".lua" is checked as a file name first, so a missing file is not
    // counted in mLoads.
    if (script.Find(".lua") >= 0 && !FileExists(script))
        return nullptr;
    auto system = std::make_unique<TLuaParticleSystem>();
    ++mLoads;
    if (!system->Load(script))
        return nullptr;
    lua_State* L = system->GetScript()->GetState();
    LuaStackGuard guard(L);
    lua_getglobal(L, "kActive");
    entry.mActiveType = lua_type(L, -1);
    entry.mActive = entry.mActiveType == LUA_TNUMBER ? lua_tonumber(L, -1) : 0;
    return system;
}

std::unique_ptr<TLuaParticleSystem> TParticleSystemPool::Take(const TString& script) {
    TEntry& entry = mEntries[script];
    if (entry.mIdle.empty())
        return Load(script, entry);
    std::unique_ptr<TLuaParticleSystem> system = std::move(entry.mIdle.back());
    entry.mIdle.pop_back();
    system->Restart();
    system->SetAlphaFactor(1.0f);
    lua_State* L = system->GetScript()->GetState();
    LuaStackGuard guard(L);
    // Set after Restart, so the recorded value has the last word; a script without a numeric
    // kActive gets nil.
    if (entry.mActiveType == LUA_TNUMBER)
        lua_pushnumber(L, entry.mActive);
    else
        lua_pushnil(L);
    lua_setglobal(L, "kActive");
    return system;
}

void TParticleSystemPool::Give(const TString& script, std::unique_ptr<TLuaParticleSystem> system) {
    auto entry = mEntries.find(script);
    // A system under a name never passed to Take or Preload is destroyed on return.
    if (system && entry != mEntries.end())
        entry->second.mIdle.push_back(std::move(system));
}

void TParticleSystemPool::Preload(const TString& script, int count) {
    TEntry& entry = mEntries[script];
    while (int(entry.mIdle.size()) < count) {
        std::unique_ptr<TLuaParticleSystem> system = Load(script, entry);
        // Stopping here matters: a failing script never lengthens the idle list, so the loop would
        // not end.
        if (!system)
            return;
        entry.mIdle.push_back(std::move(system));
    }
}

int TParticleSystemPool::GetIdleCount(const TString& script) const {
    const auto entry = mEntries.find(script);
    return entry != mEntries.end() ? int(entry->second.mIdle.size()) : 0;
}
