// The world's pooled particle effects and the doghouse's rising "z" images.
#include "engine/graphics/lua_particle_system.h"
#include "game/actors/tests/world_fixture.h"

using EffectPoolTest = WorldTest;

TEST_F(EffectPoolTest, AnEffectEmitsThenFadesThenSwitchesOff) {
    struct Case {
        int kind;
        int activeUpdates;
    };
    const Case cases[] = {{1, 85}, {5, 110}, {0, 130}};
    for (const Case& c : cases) {
        EffectPool pool;
        pool.Play(TVec3(40, 50, 7), c.kind);
        const Effect* effect = pool.GetSlot(0);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->mPlacement.z, 1.0f);
        EXPECT_TRUE(effect->IsActive());
        int updates = 0;
        while (effect->IsActive() && updates < 1000) {
            pool.Update();
            ++updates;
        }
        EXPECT_EQ(updates, c.activeUpdates) << "kind " << c.kind;
    }
}

TEST_F(EffectPoolTest, TheSixthEffectTakesTheFirstSlot) {
    EffectPool pool;
    for (int kind = 0; kind < 6; ++kind)
        pool.Play(TVec3(float(kind), 0, 0), kind);
    EXPECT_EQ(pool.GetNext(), 1);
    EXPECT_EQ(pool.GetSlot(0)->mPlacement.x, 5.0f);
    EXPECT_EQ(pool.GetSlot(0)->GetFadeTicks(), 60) << "the sparkles' fade";
    EXPECT_EQ(pool.GetSlot(1)->mPlacement.x, 1.0f);
}

TEST_F(EffectPoolTest, StopAllSparesEffectsAlreadyFading) {
    EffectPool pool;
    pool.Play(TVec3(), 1);  // bubbles: 5 ticks of emission
    for (int i = 0; i < 6; ++i)
        pool.Update();
    pool.Play(TVec3(), 3);  // hearts, still emitting
    pool.StopAll();
    EXPECT_TRUE(pool.GetSlot(0)->IsActive()) << "the bubbles fade to their end";
    EXPECT_EQ(pool.GetSlot(0)->GetFadeTicks(), 79);
    EXPECT_FALSE(pool.GetSlot(1)->IsActive());
    EXPECT_EQ(pool.GetSlot(1)->GetEmitTicks(), 0);
}

TEST_F(EffectPoolTest, SleepingZsRiseAndFade) {
    SleepEmitter emitter;
    emitter.SetOrigin(100, 200);
    emitter.Update(0.02f);
    EXPECT_TRUE(emitter.GetParticles().empty()) << "rate 0 emits nothing";
    emitter.SetRate(2.0f);
    std::vector<int> starts;
    for (int update = 1; update <= 190; ++update) {
        const size_t before = emitter.GetParticles().size();
        emitter.Update(0.02f);
        if (emitter.GetParticles().size() > before)
            starts.push_back(update);
    }
    ASSERT_GE(starts.size(), 4u);
    EXPECT_EQ(starts[0], 1);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(starts[i] - starts[i - 1], 25) << "a new z every half second";
    const std::vector<SleepEmitter::ZParticle>& zs = emitter.GetParticles();
    EXPECT_EQ(zs.size(), 4u) << "each lives two seconds";
    const SleepEmitter::ZParticle& oldest = zs.front();
    EXPECT_GT(oldest.mAge, 1.0f);
    EXPECT_NEAR(oldest.mParams.mAlpha, 2.0f - oldest.mAge, 1e-5);
    EXPECT_NEAR(oldest.mPosition.x, 100.0f - 15.0f * oldest.mAge, 1e-3);
    EXPECT_NEAR(oldest.mPosition.y, 200.0f - 25.0f * oldest.mAge, 1e-3);
    EXPECT_FLOAT_EQ(zs.back().mParams.mAlpha, 1.0f);

    emitter.SetRate(0);
    for (int i = 0; i < 80; ++i)
        emitter.Update(0.02f);
    EXPECT_EQ(emitter.GetParticles().size(), 1u) << "the visible ones finish";
    for (int i = 0; i < 10; ++i)
        emitter.Update(0.02f);
    EXPECT_TRUE(emitter.GetParticles().empty());
}
