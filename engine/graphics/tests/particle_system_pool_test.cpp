// The particle system pool: second effects of a loaded script, preloading and failed scripts.
#include "engine/graphics/particle_system_pool.h"
#include "engine/graphics/lua_particle_system.h"
#include "engine/graphics/particle_collection.h"
#include "engine/script/script.h"
#include "engine/script/tests/script_host_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Random starts, a generator with a remainder and kActive gating the emission: everything a
// reused system must set back to look like a fresh load.
const char kPuff[] = R"(
kActive = 0
pVelocity = Allocate(2)
pAge = Allocate(1)
SetNumParticles(16)
pPosition:Init(Vec2(fRange(-10, 10), fRange(-5, 5)))
pVelocity:Init(Vec2(fRange(-3, 3), fRange(-8, -2)))
pAge:Anim(pAge + fAge())
pPosition:Anim(pPosition + fTimeScale(pVelocity))
Anim(fExpire(fGreater(pAge, 300)))
NewParticleGenerator()
function Update(seconds)
    if kActive == 1 then
        CreateParticles(ParticlesPerSecond(45, seconds * 1000))
    end
end
)";

double Global(TLuaParticleSystem& system, const char* name) {
    lua_getglobal(system.GetScript()->GetState(), name);
    return system.GetScript()->PopNumber();
}

// Switched on, then run for some 30 ms steps; the live particles' records after.
std::vector<float> Emit(TLuaParticleSystem& system, int steps) {
    system.GetScript()->DoLuaString("kActive = 1;");
    for (int i = 0; i < steps; ++i)
        system.Update(30);
    std::vector<float> floats;
    for (const float* record : system.GetCollection().GetActive())
        floats.insert(floats.end(), record, record + system.GetStride());
    return floats;
}

}  // namespace

using ParticleSystemPoolTest = ScriptHostTest;

TEST_F(ParticleSystemPoolTest, ASecondEffectOfALoadedScriptReadsNothingAndRunsAsAFreshLoad) {
    WriteAsset("fx/puff.lua", kPuff);
    TParticleSystemPool pool;
    std::unique_ptr<TLuaParticleSystem> first = pool.Take("fx/puff.lua");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pool.GetLoadCount(), 1);
    TLuaParticleSystem fresh;
    ASSERT_TRUE(fresh.Load("fx/puff.lua"));

    // Used and left mid-emission: live particles, a remainder in the generator, switched on, dimmed.
    Emit(*first, 7);
    ASSERT_GT(first->GetLiveCount(), 0);
    first->SetAlphaFactor(0.25f);
    const TLuaParticleSystem* used = first.get();
    pool.Give("fx/puff.lua", std::move(first));
    EXPECT_EQ(pool.GetIdleCount("fx/puff.lua"), 1);

    // The used system itself, started over: the script is neither read nor run again.
    std::unique_ptr<TLuaParticleSystem> second = pool.Take("fx/puff.lua");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second.get(), used);
    EXPECT_EQ(pool.GetLoadCount(), 1);
    EXPECT_EQ(pool.GetIdleCount("fx/puff.lua"), 0);
    EXPECT_EQ(second->GetLiveCount(), 0);
    EXPECT_EQ(second->GetAlphaFactor(), 1.0f);
    EXPECT_EQ(Global(*second, "kActive"), 0) << "switched off as the script leaves it";

    TLuaParticleSystem::SeedRandom(77);
    const std::vector<float> reused = Emit(*second, 9);
    TLuaParticleSystem::SeedRandom(77);
    const std::vector<float> loaded = Emit(fresh, 9);
    ASSERT_FALSE(loaded.empty());
    EXPECT_EQ(reused, loaded) << "same particles, same draws";
}

TEST_F(ParticleSystemPoolTest, PreloadingAndScriptsThatDoNotLoad) {
    WriteAsset("fx/puff.lua", kPuff);
    TParticleSystemPool pool;
    pool.Preload("fx/puff.lua", 2);
    pool.Preload("fx/puff.lua", 2);  // already waiting: nothing more loaded
    EXPECT_EQ(pool.GetIdleCount("fx/puff.lua"), 2);
    EXPECT_EQ(pool.GetLoadCount(), 2);
    auto a = pool.Take("fx/puff.lua");
    auto b = pool.Take("fx/puff.lua");
    EXPECT_TRUE(a && b && a != b);
    EXPECT_EQ(pool.GetLoadCount(), 2);
    auto c = pool.Take("fx/puff.lua");  // none idle: loaded now
    EXPECT_NE(c, nullptr);
    EXPECT_EQ(pool.GetLoadCount(), 3);

    // A missing script builds no Lua state, however often it is asked for; once there, it loads.
    EXPECT_EQ(pool.Take("fx/late.lua"), nullptr);
    pool.Preload("fx/late.lua", 3);
    EXPECT_EQ(pool.GetLoadCount(), 3);
    EXPECT_EQ(pool.GetIdleCount("fx/late.lua"), 0);
    WriteAsset("fx/late.lua", kPuff);
    EXPECT_NE(pool.Take("fx/late.lua"), nullptr);
    EXPECT_EQ(pool.GetLoadCount(), 4);
    // Only a name the pool gave out takes a system back.
    pool.Give("fx/other.lua", std::move(c));
    EXPECT_EQ(pool.GetIdleCount("fx/other.lua"), 0);
}
