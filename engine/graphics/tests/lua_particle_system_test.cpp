// Scripted particle systems: expressions, updates, creation and expiry, generators and restarts.
#include "engine/graphics/lua_particle_system.h"
#include "engine/graphics/particle_collection.h"
#include "engine/graphics/particle_prelude.h"
#include "engine/script/script.h"
#include "engine/script/tests/script_host_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A stream as text: constants with their floats, member reads with base and size, every other
// function with its argument count.
std::string Dump(const TParticleStream& stream) {
    std::string text;
    for (const TParticleStreamEntry& entry : stream) {
        char item[96];
        // Constants and member reads are picked out by type first, since their values matter to
        // the tests; whatever is left prints as its name and argument count, such as FMul/2.
        if (const auto* push = dynamic_cast<const FPush*>(entry.mFunction.get())) {
            const float* v = push->GetValues();
            const char* formats[] = {"", "Push(%g)", "Push(%g,%g)", "Push(%g,%g,%g)", "Push(%g,%g,%g,%g)"};
            // The width, 1 to 4, picks the format. All four floats are passed each time and the
            // format ignores the surplus, so GetValues must point at four floats even for a single
            // number.
            std::snprintf(item, sizeof item, formats[push->GetWidth()], double(v[0]), double(v[1]), double(v[2]),
                          double(v[3]));
        } else if (const auto* member = dynamic_cast<const FGetParticleParam*>(entry.mFunction.get())) {
            std::snprintf(item, sizeof item, "Member(%d,%d)", member->GetBase(), member->GetSize());
        } else {
            std::snprintf(item, sizeof item, "%s/%d", entry.mFunction->ClassName(), entry.mArgumentCount);
        }
        if (!text.empty())
            text += ' ';
        text += item;
    }
    return text;
}

double Global(TLuaParticleSystem& system, const char* name) {
    // Leaves the value on the Lua stack for PopNumber to take.
    lua_getglobal(system.GetScript()->GetState(), name);
    return system.GetScript()->PopNumber();
}

}  // namespace

using ParticleSystemTest = ScriptHostTest;

// Arguments come before their function. An assignment is the value, the member's first float, its
// float count and FAssign/3: pScale sits at float 4 with size 1, hence Push(4) Push(1).
TEST_F(ParticleSystemTest, ExpressionsCompileToPostfixStreams) {
    struct Case {
        const char* script;
        const char* initStream;
        const char* animStream;
    };
    // Without a member in front, Init and Anim both add to the anim stream. A table of five
    // numbers yields nothing, as a constant holds at most four. fGreater(a, b) turns into FLt with
    // its arguments swapped, which is why Push(3) stands before FAge.
    const Case cases[] = {
        {"pColor:Init(Color(1, 1, 1, 1))", "Push(1,1,1,1) Push(5) Push(4) FAssign/3", ""},
        {"Init(Vec2(1, pScale))", "", "Push(1) Member(4,1) FVec/2"},
        {"Init({1, 2, 3, 4, 5})", "", ""},
        {"pScale:Anim(-pScale)", "", "Member(4,1) FUnm/1 Push(4) Push(1) FAssign/3"},
        {"pPosition:Anim(pPosition + fTimeScale(Vec2(0, 5)) * 2)", "",
         "Member(0,2) Push(0,5) FTimeScale/1 Push(2) FMul/2 FAdd/2 Push(0) Push(2) FAssign/3"},
        {"pColor:Init(pColor[4] + 1)", "Push(5) Push(4) FIndex/2 Push(1) FAdd/2 Push(5) Push(4) FAssign/3", ""},
        {"Anim(fExpire(fGreater(fAge(), 3)))", "", "Push(3) FAge/0 FLt/2 FExpire/1"},
    };
    for (const Case& c : cases) {
        TLuaParticleSystem system;
        EXPECT_TRUE(system.Load(c.script));
        EXPECT_EQ(Dump(system.GetInitStream()), c.initStream) << c.script;
        EXPECT_EQ(Dump(system.GetAnimStream()), c.animStream) << c.script;
    }
    // Counted over all cases, so the five-number table has to be dropped without a Lua error as
    // well.
    EXPECT_EQ(CountLogged("Lua error"), 0);
}

TEST_F(ParticleSystemTest, UnknownFunctionNamesAreReportedAsData) {
    TLuaParticleSystem system;
    // The name holds a quote, a bracket and a statement. If it were pasted into Lua source for the
    // error report, that statement would run and set Injected.
    system.Load("Init(CreateValue(\"nosuch'); Injected = 1; --\", { 2 }))");
    EXPECT_EQ(CountLogged("Lua error: Type not found: nosuch'); Injected = 1; --"), 1);
    lua_getglobal(system.GetScript()->GetState(), "Injected");
    // A global that was never assigned reads as nil, which shows that the name stayed plain text.
    EXPECT_TRUE(lua_isnil(system.GetScript()->GetState(), -1));
    lua_pop(system.GetScript()->GetState(), 1);
    // The argument was compiled before the function was looked up, so its constant remains in the
    // stream.
    EXPECT_EQ(Dump(system.GetAnimStream()), "Push(2)");
}

// Update takes milliseconds and the script gets seconds: 20 becomes 0.02. A long step of 1234
// arrives whole, neither capped nor split.
TEST_F(ParticleSystemTest, UpdateHandsTheScriptSeconds) {
    TLuaParticleSystem system;
    system.Load("function Update(seconds) got = seconds; calls = (calls or 0) + 1 end");
    system.Update(20);
    EXPECT_DOUBLE_EQ(Global(system, "got"), 0.02);
    system.Update(1234);
    EXPECT_DOUBLE_EQ(Global(system, "got"), 1.234);
    // One call for each Update, and none from Load, which only defines the function.
    EXPECT_EQ(Global(system, "calls"), 2);
}

TEST_F(ParticleSystemTest, CreatingParticlesCarriesFractionsAndStopsAtThePool) {
    TLuaParticleSystem system;
    system.Load("SetNumParticles(10)");
    EXPECT_EQ(system.GetStride(), 10);
    // The request is added to the pending count, and a particle is made as long as that count is
    // above zero: 2.5, 1.5 and 0.5 give three and leave -0.5.
    system.Load("CreateParticles(2.5)");
    EXPECT_EQ(system.GetLiveCount(), 3);
    EXPECT_FLOAT_EQ(system.GetPending(), -0.5f);
    // Brings the pending count from -0.5 to exactly 0, which is not above zero, so no particle is
    // made.
    system.GetScript()->DoLuaString("CreateParticles(0.5)");
    EXPECT_EQ(system.GetLiveCount(), 3);
    // Seven records are free, so twelve requested particles stop at the pool's ten.
    system.GetScript()->DoLuaString("CreateParticles(12)");
    EXPECT_EQ(system.GetLiveCount(), 10);

    // Not a finite number: ignored, so the pending count stays usable.
    TLuaParticleSystem other;
    other.Load("SetNumParticles(4)");
    // Added to the pending count, any of these would leave it infinite or not a number, and no
    // later request could bring it back.
    other.GetScript()->DoLuaString("CreateParticles(0/0); CreateParticles(1/0); CreateParticles(-1/0)");
    EXPECT_EQ(other.GetPending(), 0.0f);
    other.GetScript()->DoLuaString("CreateParticles(1)");
    EXPECT_EQ(other.GetLiveCount(), 1);

    // Without a pool nothing is created or owed.
    TLuaParticleSystem empty;
    empty.Load("CreateParticles(3)");
    EXPECT_EQ(empty.GetLiveCount(), 0);
    // If the three were still owed, they would all appear as soon as a pool was set.
    EXPECT_EQ(empty.GetPending(), 0.0f);
}

TEST_F(ParticleSystemTest, NewParticlesStartFromTheDefaultsAndTheirInitStream) {
    TLuaParticleSystem system;
    // Creation runs the init stream as it stands at that moment, so the Init calls come first.
    // They run in order: pFrame reads the scale of 3 that was just set and becomes 4.
    system.Load("pScale:Init(3); pFrame:Init(pScale + 1); SetNumParticles(2); CreateParticles(1)");
    ASSERT_EQ(system.GetLiveCount(), 1);
    const float* p = system.GetCollection().GetActive().front();
    // The scale is at index 4, the four colour values at 5 to 8 and the frame at 9; apart from
    // scale and frame these are the defaults.
    const float expected[10] = {0, 0, 0, -1, 3, 1, 1, 1, 1, 4};
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(p[i], expected[i]) << i;
}

TEST_F(ParticleSystemTest, ExpiredParticlesReturnToThePool) {
    TLuaParticleSystem system;
    // Expires a particle once its scale is above 1. New particles start at exactly 1, so none ends
    // until the test changes a record by hand.
    system.Load("SetNumParticles(3); Anim(fExpire(fLess(1, pScale))); CreateParticles(3)");
    system.GetScript()->DoLuaString("pScale:Init(2); CreateParticles(1)");  // pool full: nothing
    EXPECT_EQ(system.GetLiveCount(), 3);
    system.Update(10);
    EXPECT_EQ(system.GetLiveCount(), 3);  // scale 1 is not above 1
    // Two grown particles end; their records are used again.
    auto it = system.GetCollection().GetActive().begin();
    (*it)[4] = 2;
    (*++it)[4] = 2;
    system.Update(10);
    EXPECT_EQ(system.GetLiveCount(), 1);
    // Two live particles ended and one is left, so the pool of three has room for exactly these
    // two.
    system.GetScript()->DoLuaString("CreateParticles(2)");
    EXPECT_EQ(system.GetLiveCount(), 3);

    // A record used again starts from zero in the members past the renderer's defaults too.
    TLuaParticleSystem single;
    // The extra member lands at index 10, right behind the ten default floats. A pool of one makes
    // sure that the next particle gets the same record.
    single.Load("pExtra = Allocate(1); SetNumParticles(1); Anim(fExpire(fLess(1, pScale))); CreateParticles(1)");
    ASSERT_EQ(single.GetStride(), 11);
    float* record = single.GetCollection().GetActive().front();
    // Leaves a value behind in the extra member; the scale set on the next line then makes the
    // particle expire.
    record[10] = 5;
    record[4] = 2;
    single.Update(10);
    ASSERT_EQ(single.GetLiveCount(), 0);
    single.GetScript()->DoLuaString("CreateParticles(1)");
    ASSERT_EQ(single.GetLiveCount(), 1);
    ASSERT_EQ(single.GetCollection().GetActive().front(), record) << "the same record";
    // Were the record not cleared on reuse, the 5 of the particle before would show up here.
    EXPECT_EQ(record[10], 0.0f);
}

TEST_F(ParticleSystemTest, GeneratorsAndTimeouts) {
    TLuaParticleSystem system;
    // At 10 a second a particle is due every 100 ms. 250 ms give 2 and leave 50; the next 250 make
    // 300, which gives 3. The timeout of 0.5 is used up during the second step of 0.3 but reports
    // it only on the third. The flags become 1 or 0 because Global reads numbers.
    system.Load(
        "gen = NewParticleGenerator(); a = gen(10, 250); b = gen(10, 250);"
        "c = gen(0, 250); d = gen(-3, 250); e = gen(10, 100);"
        "timeout = NewTimeout(0.5); t1 = timeout(0.3); t2 = timeout(0.3); t3 = timeout(0.3);"
        "t1 = t1 and 1 or 0; t2 = t2 and 1 or 0; t3 = t3 and 1 or 0");
    EXPECT_EQ(Global(system, "a"), 2);
    EXPECT_EQ(Global(system, "b"), 3);
    EXPECT_EQ(Global(system, "c"), 0);  // a rate of 0 or less asks for none...
    EXPECT_EQ(Global(system, "d"), 0);
    // The 500 ms passed at rates 0 and -3 are not saved up; with them this call would return more
    // than 1.
    EXPECT_EQ(Global(system, "e"), 1);  // ...and the generator goes on working
    EXPECT_EQ(Global(system, "t1"), 0);
    EXPECT_EQ(Global(system, "t2"), 0);
    EXPECT_EQ(Global(system, "t3"), 1);
}

TEST_F(ParticleSystemTest, RestartStartsTheLoadedEffectOver) {
    TLuaParticleSystem system;
    // The generator and the timeout keep their state in closures made while the script loads, so
    // Restart has to put those back as well as the particles.
    ASSERT_TRUE(
        system.Load("gen = NewParticleGenerator(); timeout = NewTimeout(0.5); SetNumParticles(8);"
                    "function Next() n = gen(10, 130); done = timeout(0.3) and 1 or 0 end"));
    // Three steps leave 90 ms in the generator and the timeout run out; a fraction is owed.
    system.GetScript()->DoLuaString("Next(); Next(); Next(); CreateParticles(2.5); Done()");
    ASSERT_EQ(Global(system, "done"), 1);
    ASSERT_EQ(system.GetLiveCount(), 3);
    ASSERT_NE(system.GetPending(), 0.0f);
    ASSERT_TRUE(system.IsFinished());

    system.Restart();
    EXPECT_EQ(system.GetLiveCount(), 0);
    EXPECT_EQ(system.GetPending(), 0.0f);
    EXPECT_FALSE(system.IsFinished());
    // The pool set by the script survives a restart; only its particles are gone.
    EXPECT_EQ(system.GetCollection().GetCapacity(), 8);
    system.GetScript()->DoLuaString("Next()");
    // 130 ms at 10 a second give 1. With the old 90 ms still in the generator it would be 220 ms
    // and give 2.
    EXPECT_EQ(Global(system, "n"), 1) << "no remainder left from before";
    EXPECT_EQ(Global(system, "done"), 0) << "the timeout runs its time again";
    system.GetScript()->DoLuaString("CreateParticles(8)");
    EXPECT_EQ(system.GetLiveCount(), 8) << "the whole pool is free again";
}

// Ten floats are taken by default and a record may have 255, so 245 more fit and 246 do not. A
// refused request leaves the stride at 10, and a fraction is cut off: 2.9 adds 2.
TEST_F(ParticleSystemTest, MemberAllocationIsChecked) {
    struct Case {
        const char* script;
        int stride;  // after the script
        const char* logged;
    };
    // The largest int is among the cases because adding it to the ten floats in use would overflow
    // an int.
    const Case cases[] = {
        {"pExtra = Allocate(3)", 13, nullptr},
        {"SetNumParticles(4); pLate = Allocate(1)", 10, "must be allocated before SetNumParticles"},
        {"pNone = Allocate(0)", 10, "at least one float"},
        {"pHuge = Allocate(246)", 10, "at most 255 floats"},
        {"pAll = Allocate(245)", 255, nullptr},
        {"pHalf = Allocate(2.9)", 12, nullptr},
        {"pMost = Allocate(2147483647)", 10, "at most 255 floats"},
        {"pNaN = Allocate(0/0)", 10, "nan is no number an int holds"},
        {"pHuge = Allocate(1e300)", 10, "TLuaParticleSystem::Allocate: 1e+300 is no number an int holds"},
    };
    for (const Case& c : cases) {
        const int before = CountLogged("Lua error");
        // The log keeps the lines of earlier cases and some messages repeat, so each case compares
        // against the count before it.
        const int loggedBefore = c.logged != nullptr ? CountLogged(c.logged) : 0;
        TLuaParticleSystem system;
        system.Load(c.script);
        EXPECT_EQ(system.GetStride(), c.stride) << c.script;
        if (c.logged != nullptr) {
            EXPECT_EQ(CountLogged(c.logged) - loggedBefore, 1) << c.script;
        } else {
            EXPECT_EQ(CountLogged("Lua error"), before) << c.script;
        }
    }
}

// Sizes outside 0 to 8192 are brought to the nearer end and logged. Values an int cannot hold give
// 0, also logged, while the fraction of 2.7 is dropped silently.
TEST_F(ParticleSystemTest, PoolSizesAreHeldToTheSharedBuffers) {
    struct Case {
        const char* count;
        int capacity;
        bool logged;
    };
    const Case cases[] = {{"0", 0, false},  {"8192", 8192, false}, {"8193", 8192, true}, {"-5", 0, true},
                          {"0/0", 0, true}, {"2.7", 2, false},     {"1e300", 0, true},   {"2147483647", 8192, true}};
    for (const Case& c : cases) {
        // Taken before the load, so that only this case's messages are counted.
        const int before = CountLogged("TLuaParticleSystem::SetNumParticles:");
        TLuaParticleSystem system;
        system.Load(TString("SetNumParticles(") + c.count + ")");
        EXPECT_EQ(system.GetCollection().GetCapacity(), c.capacity) << c.count;
        EXPECT_EQ(CountLogged("TLuaParticleSystem::SetNumParticles:") - before, c.logged ? 1 : 0) << c.count;
    }
}

TEST_F(ParticleSystemTest, LoadingFilesAndFinishing) {
    WriteAsset("fx/glow.lua", "loaded = 1; Done()");
    WriteAsset("fx/broken.lua", "loaded = ");
    TLuaParticleSystem system;
    // Load takes a file path as well as script text. A missing file and one that does not compile
    // both return false, and the same system must still load a good file afterwards.
    EXPECT_FALSE(system.Load("fx/missing.lua"));
    EXPECT_FALSE(system.Load("fx/broken.lua"));
    EXPECT_TRUE(system.Load("fx/glow.lua"));
    EXPECT_EQ(Global(system, "loaded"), 1);
    EXPECT_FALSE(system.IsFinished());  // loading clears what the script set
    // Called once loading is over, Done takes effect and stays in effect.
    system.GetScript()->DoLuaString("Done()");
    EXPECT_TRUE(system.IsFinished());

    system.Load("SetNumParticles(2); CreateParticles(2); pExtra = Allocate(1)");
    // Goes further than Restart: the streams are emptied and the record is back at its ten default
    // floats.
    system.Reset();
    EXPECT_EQ(system.GetStride(), 10);
    EXPECT_EQ(system.GetLiveCount(), 0);
    EXPECT_TRUE(system.GetInitStream().empty());
}

TEST_F(ParticleSystemTest, AlphaFactorIsHeldBetweenZeroAndOne) {
    struct Case {
        float set, held;
    };
    // Both ends themselves must pass unchanged. The values are exact in a float, so they can be
    // compared for equality.
    const Case cases[] = {{1.5f, 1}, {-0.5f, 0}, {0.25f, 0.25f}, {1, 1}, {0, 0}};
    TLuaParticleSystem system;
    for (const Case& c : cases) {
        system.SetAlphaFactor(c.set);
        EXPECT_EQ(system.GetAlphaFactor(), c.held) << c.set;  // beyond 1 the alpha byte would wrap
    }
}

// The generator is shared by all systems, so the same seed must give the same first number in two
// systems that live one after the other.
TEST_F(ParticleSystemTest, TheSharedGeneratorIsSeededByTheHook) {
    double first, second;
    {
        TLuaParticleSystem system;
        // Seeded right before the load, so nothing else draws in between. RandomRange comes after
        // RandomFloat in the script and so cannot shift the number that is compared.
        TLuaParticleSystem::SeedRandom(99);
        system.Load("r = RandomFloat(); n = RandomRange(1, 6)");
        first = Global(system, "r");
        EXPECT_GE(Global(system, "n"), 1);
        EXPECT_LE(Global(system, "n"), 6);
    }
    {
        TLuaParticleSystem system;
        TLuaParticleSystem::SeedRandom(99);
        system.Load("r = RandomFloat()");
        second = Global(system, "r");
    }
    EXPECT_EQ(first, second);
    // RandomFloat may return 0 but never 1, while RandomRange includes both of its ends.
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 1);
}

// Every system's state gets the compiled helpers of its own: one script's systems build the same
// streams, and what one does (switched on, a helper replaced) is not seen by the other.
TEST_F(ParticleSystemTest, SystemsOfOneScriptShareTheCompiledPreludeAndRunApart) {
    // Checked first, because the rest of the test is about systems that start from the compiled
    // helpers.
    ASSERT_TRUE(TParticlePrelude::Get().IsCompiled());
    WriteAsset("fx/spray.lua", R"(
kActive = 0
pVelocity = Allocate(2)
SetNumParticles(8)
pPosition:Init(Vec2(fRange(-4, 4), 0))
pVelocity:Init(fVec(1, 2))
function Update(seconds)
    if kActive == 1 then CreateParticles(2) end
end
)");
    TLuaParticleSystem first;
    TLuaParticleSystem second;
    ASSERT_TRUE(first.Load("fx/spray.lua"));
    ASSERT_TRUE(second.Load("fx/spray.lua"));
    EXPECT_EQ(Dump(second.GetInitStream()), Dump(first.GetInitStream()));
    // Makes sure that the streams compared above are not just both empty: the helper's function
    // really is in them.
    EXPECT_NE(Dump(first.GetInitStream()).find("FRange/2"), std::string::npos);

    // Changes a variable and removes a helper in the first state only. The first system can still
    // create particles, since its init stream was built at load and no longer needs the helper.
    first.GetScript()->DoLuaString("kActive = 1; fRange = nil");
    first.Update(30);
    second.Update(30);
    EXPECT_EQ(first.GetLiveCount(), 2);
    // The second system ran the same Update, but its own kActive is still 0.
    EXPECT_EQ(second.GetLiveCount(), 0);

    // The helpers keep the source their text gave them.
    lua_State* L = second.GetScript()->GetState();
    // The helper was removed from the first state, so finding it here shows that the two states do
    // not share their globals.
    lua_getglobal(L, "fRange");
    ASSERT_TRUE(lua_isfunction(L, -1));
    lua_Debug ar;
    // The > option takes the function off the stack, so no pop is needed afterwards; S fills in
    // where it was defined.
    lua_getinfo(L, ">S", &ar);
    EXPECT_STREQ(ar.source, "function fRange(...) return CreateValue('fRange',arg); end");
    // Loaded after the first state lost its helper, so this shows that the shared compiled helpers
    // were not touched by it.
    TLuaParticleSystem third;
    ASSERT_TRUE(third.Load("fx/spray.lua"));
    EXPECT_EQ(Dump(third.GetInitStream()), Dump(first.GetInitStream()));
}
