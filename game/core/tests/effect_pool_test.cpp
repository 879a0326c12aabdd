// The world's pooled particle effects and the doghouse's rising "z" images.
#include "engine/core/path_map.h"
#include "engine/graphics/lua_particle_system.h"
#include "engine/graphics/particle_collection.h"
#include "game/actors/tests/world_fixture.h"

#include <filesystem>
#include <vector>

using EffectPoolTest = WorldTest;

// The count is emission plus fade: bubbles 5 + 80, sparkles 50 + 60, angry 50 + 80. A change to
// either part of a kind shows up here.
TEST_F(EffectPoolTest, AnEffectEmitsThenFadesThenSwitchesOff) {
    struct Case {
        EffectKind kind;
        int activeUpdates;
    };
    const Case cases[] = {{EffectKind::kBubbles, 85}, {EffectKind::kSparkles, 110}, {EffectKind::kAngry, 130}};
    for (const Case& c : cases) {
        EffectPool pool;
        pool.Play(TVec3(40, 50, 7), c.kind);
        const Effect* effect = pool.GetSlot(0);
        ASSERT_NE(effect, nullptr);
        // Played at z = 7 but placed at 1: the pool sets its own depth and keeps only x and y from
        // the caller.
        EXPECT_EQ(effect->mPlacement.z, 1.0f);
        EXPECT_TRUE(effect->IsActive());
        int updates = 0;
        while (effect->IsActive() && updates < 1000) {
            pool.Update();
            ++updates;
        }
        EXPECT_EQ(updates, c.activeUpdates) << "kind " << Number(c.kind);
    }
}

TEST_F(EffectPoolTest, TheSixthEffectTakesTheFirstSlot) {
    EffectPool pool;
    // Each kind's number goes into x as a mark, so the slots show which effect they hold. Six
    // effects go into five slots: number 5 overwrites number 0 in slot 0, and the next one would
    // go to slot 1.
    for (EffectKind kind : kEffectKinds)
        pool.Play(TVec3(float(Number(kind)), 0, 0), kind);
    EXPECT_EQ(pool.GetNext(), 1);
    EXPECT_EQ(pool.GetSlot(0)->mPlacement.x, 5.0f);
    EXPECT_EQ(pool.GetSlot(0)->GetFadeTicks(), 60) << "the sparkles' fade";
    EXPECT_EQ(pool.GetSlot(1)->mPlacement.x, 1.0f);
}

TEST_F(EffectPoolTest, StopAllSparesEffectsAlreadyFading) {
    EffectPool pool;
    pool.Play(TVec3(), EffectKind::kBubbles);  // 5 ticks of emission
    // Five updates use up the emission and the sixth takes the first fade tick, so the 79 below is
    // 80 - 1. StopAll must leave that count alone, while the hearts, still emitting, go out at
    // once.
    for (int i = 0; i < 6; ++i)
        pool.Update();
    pool.Play(TVec3(), EffectKind::kHearts);  // still emitting
    pool.StopAll();
    EXPECT_TRUE(pool.GetSlot(0)->IsActive()) << "the bubbles fade to their end";
    EXPECT_EQ(pool.GetSlot(0)->GetFadeTicks(), 79);
    EXPECT_FALSE(pool.GetSlot(1)->IsActive());
    EXPECT_EQ(pool.GetSlot(1)->GetEmitTicks(), 0);
}

namespace {
// What the system shows, tick by tick: its live count and every live particle's record.
std::vector<float> Shown(TLuaParticleSystem& system, int ticks) {
    std::vector<float> shown;
    for (int t = 0; t < ticks; ++t) {
        system.Update(20);
        const TParticleCollection& particles = system.GetCollection();
        shown.push_back(float(particles.GetLiveCount()));
        for (const float* record : particles.GetActive())
            shown.insert(shown.end(), record, record + particles.GetStride());
    }
    return shown;
}
}  // namespace

TEST_F(EffectPoolTest, FiringReusesLoadedSystemsThatLookFresh) {
    CopyAsset("particles/ptcl_angry.lua");
    CopyAsset("particles/angry.png");
    EffectPool fresh;
    fresh.Play(TVec3(), EffectKind::kAngry);
    // Seeded after the effect is fired and right before the run, here and for the second run
    // below, so both draw the same random numbers whatever loading used up.
    TLuaParticleSystem::SeedRandom(9);
    const std::vector<float> expected = Shown(*fresh.GetSlot(0)->mSystem, 60);
    // Sixty ticks add 60 live counts even when nothing is emitted; a longer result proves that
    // particles were there to compare.
    ASSERT_GT(expected.size(), 60u) << "the angry cloud emits";

    EffectPool pool;
    pool.Preload();
    ASSERT_EQ(pool.GetIdle(EffectKind::kAngry).size(), 1u);
    // Kept to recognise the system by its address as it moves from the idle list to a slot and
    // back into use.
    const TLuaParticleSystem* preloaded = pool.GetIdle(EffectKind::kAngry).front().get();
    // From here on a load of the angry cloud would find no script.
    std::filesystem::remove(std::filesystem::path(mRoot) / "assets/particles/ptcl_angry.lua");
    // Scans again so the asset map forgets the script; from here the cloud can only come from the
    // system already loaded.
    ScanAssetFolder(TString((mRoot + "/assets").c_str()), "");

    pool.Play(TVec3(), EffectKind::kAngry);
    EXPECT_EQ(pool.GetSlot(0)->mSystem.get(), preloaded);
    EXPECT_TRUE(pool.GetIdle(EffectKind::kAngry).empty());
    for (int t = 0; t < 30; ++t)  // live particles and a part-counted next one
        pool.Update();
    ASSERT_GT(pool.GetSlot(0)->mSystem->GetLiveCount(), 0);
    // Fills the remaining slots so that the next effect wraps round to slot 0. The idle list holds
    // no angry cloud by then, so the replaced slot has to give its system back before the new
    // effect looks for one.
    for (int slot = 1; slot < EffectPool::kSlots; ++slot)
        pool.Play(TVec3(), EffectKind::kSparkles);
    pool.Play(TVec3(), EffectKind::kAngry);  // replaces the first angry cloud, still showing
    ASSERT_EQ(pool.GetSlot(0)->mSystem.get(), preloaded) << "the replaced slot's system fires again";
    // Back to the full 50 after 30 updates had been spent, so the emission starts over along with
    // the particles.
    EXPECT_EQ(pool.GetSlot(0)->GetEmitTicks(), 50);
    TLuaParticleSystem::SeedRandom(9);
    EXPECT_EQ(Shown(*pool.GetSlot(0)->mSystem, 60), expected) << "as a freshly loaded angry cloud";

    pool.Play(TVec3(), EffectKind::kHearts);  // no script at all, nothing kept for them
    EXPECT_FALSE(pool.GetSlot(1)->GetKind());
    EXPECT_EQ(pool.GetIdle(EffectKind::kSparkles).size(), 1u) << "the replaced sparkles wait";
}

TEST_F(EffectPoolTest, PreloadedKindsFireWithoutCompilingAnything) {
    const char* const kinds[][2] = {{"ptcl_angry.lua", "angry.png"},     {"ptcl_bubbles.lua", "bubble.png"},
                                    {"ptcl_coin.lua", "coin.png"},       {"ptcl_hearts.lua", "heart.png"},
                                    {"ptcl_smileys.lua", "smiley.png"}, {"ptcl_sparkles.lua", "shiny.png"}};
    for (const auto& files : kinds) {
        CopyAsset(std::string("particles/") + files[0]);
        CopyAsset(std::string("particles/") + files[1]);
    }
    EffectPool pool;
    pool.Preload();
    // The counter belongs to the class and not to this pool, so it is read after the preload and
    // compared at the end.
    const int builtByPreload = TLuaParticleSystem::GetProgramBuildCount();
    for (EffectKind kind : kEffectKinds) {
        pool.Play(TVec3(), kind);
        for (int t = 0; t < 10; ++t)
            pool.Update();
        // The slot filled last is the one before GetNext(). Adding kSlots first keeps the index
        // from going negative when the next slot is 0.
        const Effect* effect = pool.GetSlot((pool.GetNext() + EffectPool::kSlots - 1) % EffectPool::kSlots);
        EXPECT_EQ(effect->GetKind(), kind) << "fired from the preloaded system";
        // Live particles matter here: an effect that had not emitted yet would not have run its
        // programs, and the unchanged count would prove nothing.
        EXPECT_GT(effect->mSystem->GetLiveCount(), 0) << "kind " << Number(kind) << " emits";
    }
    EXPECT_EQ(TLuaParticleSystem::GetProgramBuildCount(), builtByPreload)
        << "the first particles of every kind ran programs made while the pool was preloaded";
}

// At a rate of 2 a second and 0.02 s an update, a z is due every 0.5 / 0.02 = 25 updates, the
// first at once.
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
        // A start shows only as growth of the list. Once the first z reaches two seconds, one can
        // leave in the same update as another arrives and hide it, so only the first four starts
        // are compared.
        if (emitter.GetParticles().size() > before)
            starts.push_back(update);
    }
    ASSERT_GE(starts.size(), 4u);
    EXPECT_EQ(starts[0], 1);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(starts[i] - starts[i - 1], 25) << "a new z every half second";
    const std::vector<SleepEmitter::ZParticle>& zs = emitter.GetParticles();
    // After 190 updates the z's begun at about updates 101, 126, 151 and 176 are alive. The oldest
    // is near 1.8 s: alpha about 0.2, moved some 27 left and 45 up. Fading starts after the first
    // second, so the newest is still at 1.
    EXPECT_EQ(zs.size(), 4u) << "each lives two seconds";
    const SleepEmitter::ZParticle& oldest = zs.front();
    EXPECT_GT(oldest.mAge, 1.0f);
    EXPECT_NEAR(oldest.mParams.mAlpha, 2.0f - oldest.mAge, 1e-5);
    EXPECT_NEAR(oldest.mPosition.x, 100.0f - 15.0f * oldest.mAge, 1e-3);
    EXPECT_NEAR(oldest.mPosition.y, 200.0f - 25.0f * oldest.mAge, 1e-3);
    EXPECT_FLOAT_EQ(zs.back().mParams.mAlpha, 1.0f);

    emitter.SetRate(0);
    // Another 1.6 s takes the z from update 151 past two seconds but leaves the one from 176 at
    // about 1.9; the ten updates after that finish it too.
    for (int i = 0; i < 80; ++i)
        emitter.Update(0.02f);
    EXPECT_EQ(emitter.GetParticles().size(), 1u) << "the visible ones finish";
    for (int i = 0; i < 10; ++i)
        emitter.Update(0.02f);
    EXPECT_TRUE(emitter.GetParticles().empty());
}
