// Particle programs: what each program's bits select, odd streams and remaking after changes.
#include "engine/core/random.h"
#include "engine/graphics/lua_particle_system.h"
#include "engine/graphics/particle_collection.h"
#include "engine/graphics/particle_program.h"
#include "engine/script/script.h"
#include "engine/script/tests/script_host_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kParticles = 70;  // more than one batch of columns
constexpr uint32_t kSeed = 1234;

// Records of every kind of value a stream meets: ordinary numbers, indices inside and outside
// a record, negatives, zero, huge values and NaN.
std::vector<float> MakeRecords(int stride) {
    const float palette[] = {0, 1, -1, 0.5f, 2.7f, -3.2f, 4, 5, 8, 9, 12, 100, 1.0e6f, 255, -0.5f, std::nanf("")};
    TRandom random;
    // The fixed seed makes every call with the same stride return the same records; the ways of
    // running can be compared only because they start from equal ones.
    random.Seed(99);
    std::vector<float> records(size_t(kParticles) * size_t(stride));
    for (float& value : records) {
        // The range reaches past the palette's 16 entries: a pick of 16 or more takes a random
        // number instead of a palette value.
        const int pick = random.RandomRange(0, int(std::size(palette)) + 3);
        value = pick < int(std::size(palette)) ? palette[pick] : random.RandomFloat() * 20 - 10;
    }
    return records;
}

// What a way of running left behind: the records, alive flags and the generator's next draw
// (which tells whether both drew as often).
struct Outcome {
    std::vector<float> records;
    std::vector<bool> alive;
    uint32_t nextDraw = 0;
};

// Runs `each` over fresh records with the generator seeded; `each` adds the alive flags.
template <class Each>
Outcome RunOver(int stride, Each each) {
    Outcome run{MakeRecords(stride), {}, 0};
    TRandom random;
    random.Seed(kSeed);
    each(run, random);
    run.nextDraw = random.Next();
    return run;
}

// The reference the other two ways are measured against: RunParticleStream evaluates the stream's
// functions on the stack. The one generator passes through the particles in order, so a program
// must draw in that same order to match.
Outcome RunEntryByEntry(const TParticleStream& stream, int stride, uint32_t step) {
    return RunOver(stride, [&](Outcome& run, TRandom& random) {
        // An empty list, so a negative base names no function here; this agrees with programs
        // built with their last argument false.
        const std::vector<std::shared_ptr<TParticleFunction>> noParameters;
        static TParticleStack stack;
        for (int p = 0; p < kParticles; p++) {
            TParticleContext particle;
            particle.mRecord = run.records.data() + size_t(p) * size_t(stride);
            particle.mStride = stride;
            particle.mTimeStep = step;
            // A new context for each particle starts the stack empty, even after a stream that
            // failed halfway.
            TParticleEvalContext eval;
            eval.mStack = &stack;
            eval.mRandom = &random;
            eval.mParameters = &noParameters;
            run.alive.push_back(RunParticleStream(stream, particle, eval));
        }
    });
}

Outcome RunProgram(const TParticleProgram& program, int stride, uint32_t step) {
    return RunOver(stride, [&](Outcome& run, TRandom& random) {
        static TParticleStack stack;
        for (int p = 0; p < kParticles; p++)
            run.alive.push_back(program.Run(run.records.data() + size_t(p) * size_t(stride), step, &random, stack.mData));
    });
}

Outcome RunColumns(const TParticleProgram& program, int stride, uint32_t step) {
    // The generator goes unused here, so nextDraw is the first draw after seeding. It matches the
    // entry-by-entry run only if that drew nothing either.
    return RunOver(stride, [&](Outcome& run, TRandom&) {
        std::vector<float> columns(size_t(program.GetColumnFloats()));
        for (int first = 0; first < kParticles; first += TParticleProgram::kColumnBatch) {
            // The last batch takes what remains and may be short, so the flags copied below stop
            // at its count.
            const int count = std::min(TParticleProgram::kColumnBatch, kParticles - first);
            float* records[TParticleProgram::kColumnBatch];
            bool alive[TParticleProgram::kColumnBatch];
            for (int k = 0; k < count; k++)
                records[k] = run.records.data() + size_t(first + k) * size_t(stride);
            // The answer tells whether any particle of the batch ended, which must agree with the
            // flags.
            const bool ended = program.RunColumns(records, count, step, columns.data(), alive);
            EXPECT_EQ(ended, std::count(alive, alive + count, false) > 0);
            run.alive.insert(run.alive.end(), alive, alive + count);
        }
    });
}

// Empty when both left the same bits behind, else what differs first.
std::string Difference(const Outcome& expected, const Outcome& actual) {
    // Comparing bytes lets a NaN equal the same NaN and tells 0 from -0, which == on floats would
    // not. Both runs must have used the same stride, or the second vector could be read past its
    // end.
    for (size_t i = 0; i < expected.records.size(); i++)
        if (std::memcmp(&expected.records[i], &actual.records[i], sizeof(float)) != 0)
            return "float " + std::to_string(i) + ": " + std::to_string(expected.records[i]) + " against " +
                   std::to_string(actual.records[i]);
    if (expected.alive != actual.alive)
        return "alive flags";
    if (expected.nextDraw != actual.nextDraw)
        return "draws from the generator";
    return "";
}

std::shared_ptr<TParticleFunction> Constant(float value) { return std::make_shared<FPush>(&value, 1); }

// A function class the programs do not know: it pushes its argument count.
class FCountArguments : public TParticleFunction {
public:
    int ResultWidth(int, const uint8_t*) const override { return 1; }
    bool Evaluate(TParticleContext&, TParticleEvalContext& eval) const override {
        const float count = float(eval.mArgumentCount);
        return eval.Push(&count, 1);
    }
};

// A function of `count` copies of a member: every copy is on the stack before the function
// runs, so many of them overflow it.
std::string ManyArguments(const char* member, int count) {
    // The limit reached depends on the member: 300 copies of pScale are 300 entries of one float,
    // 200 copies of the eight-float pBig are 1600 floats.
    return "local t = {}; for i = 1, " + std::to_string(count) + " do t[i] = " + member +
           " end; Anim(CreateValue('add', t))";
}

}  // namespace

using ParticleProgramTest = ScriptHostTest;

// Every stream is run entry by entry, as a program one particle at a time and, when it draws
// nothing at random, in columns: all three must leave the same bits.
TEST_F(ParticleProgramTest, ProgramsGiveTheBitsOfTheGeneralWay) {
    struct Case {
        const char* what;
        std::string script;
        bool columns;  // whether the anim stream can run in columns
    };
    // The last fade stretches to the end of the life: 80 + 250 + (pLife - 330) = pLife. With a
    // life of 650 the alpha rises for 80, holds for 250 and falls for 320.
    const std::string sparkles =
        "pVelocity = Allocate(2); pAngle = Allocate(1); pSpin = Allocate(1); pAge = Allocate(1); pLife = Allocate(1);"
        "pPosition:Init(f2dRadius(fRange(2, 16))); pVelocity:Init(Vec2(fRange(-14, 14), fRange(-55, -25)));"
        "pAngle:Init(fRange(0, 6.28)); pSpin:Init(fRange(-5, 5)); pScale:Init(fRange(0.35, 0.8));"
        "pLife:Init(fRange(650, 1100)); pColor:Init(Color(1, fRange(0.72, 0.88), fRange(0.18, 0.35), 1));"
        "SetUpGravity(18); pAge:Anim(pAge + fAge()); pPosition:Anim(pPosition + fTimeScale(pVelocity));"
        "pAngle:Anim(pAngle + fTimeScale(pSpin)); pUp:Anim(f2dRotation(pAngle));"
        "pColor:Anim(Color(pColor[1], pColor[2], pColor[3], fFade(pAge, 0, 80, 1, 250, 1, pLife - 330, 0)));"
        "Anim(fExpire(fGreater(pAge, pLife)))";
    // A record starts with ten floats: position 0 and 1, up 2 and 3, scale 4, colour 5 to 8 and
    // frame 9, with allocated members after them. So the constant index {9, 5} names float 13,
    // which a record of ten floats does not have, and the write {5, 2, pScale} goes to float 6.
    // Several rows fail on purpose while running: each way must stop at the same entry with the
    // same floats written.
    const Case cases[] = {
        {"drifting", "pVelocity = Allocate(2); pPosition:Init(Vec2(fRange(30, 770), fRange(30, 570)));"
                     "pVelocity:Init(f2dRadius(20)); pPosition:Anim(pPosition + fTimeScale(pVelocity))", true},
        {"sparkles", sparkles, true},
        {"arithmetic", "pUp:Anim(Vec2(fLessEqual(pScale, pScale), fLess(pFrame, pFrame)));"
                       "pScale:Anim(-pScale * 2 / 3 - pScale); pPosition:Anim(pPosition / pScale - pUp * 0.5);"
                       "pFrame:Anim(fLessEqual(pScale, 0.5) + fLess(pFrame, pScale))", true},
        {"vectors of members", "pPosition:Anim(Vec2(pScale, pFrame)); pColor:Anim(CreateValue('fVec', {pUp, 1, 2}))", true},
        {"fades of vectors", "pColor:Anim(fFade(pScale, pColor, 10, Color(0, 0, 0, 0), pFrame, pColor));"
                             "pUp:Anim(fFade(pFrame, pUp))", true},
        {"indices", "pScale:Anim(pColor[2] + pPosition[1]); pFrame:Anim(CreateValue('index', {pScale, pFrame}));"
                    "pUp:Anim(Vec2(CreateValue('index', {9, 5}), 1))", true},
        {"writes through indices", "Anim(CreateValue('newindex', {5, 2, pScale}));"
                                   "Anim(CreateValue('newindex', {pFrame, 1, pScale})); pScale:Anim(pScale + 1)", true},
        {"assignments at run-time bases",
         "Anim(CreateValue('assign', {Vec2(1, 2), pFrame, 2})); pScale:Anim(7); Anim(fExpire(pUp[1]))", true},
        // In a record of 255 floats, base -1 taken as 255 would name float 254.
        {"an index at a run-time negative base",
         "pBig = Allocate(245); pFrame:Anim(CreateValue('index', {fVec(-1), 0})); pScale:Anim(7)", true},
        {"assignments past the record", "Anim(CreateValue('assign', {Vec2(1, 2), 9, 2})); pScale:Anim(7)", true},
        {"ending particles, and statements after", "Anim(fExpire(fGreater(pScale, 1))); pFrame:Anim(pFrame + 1)", true},
        {"a failed entry stops the rest", "pPosition:Anim(pPosition + pScale); pFrame:Anim(3)", true},
        {"picks of one width", "pPosition:Anim(fPick(pUp, pPosition, Vec2(1, 2)))", false},
        {"picks of mixed widths", "pPosition:Anim(fPick(pUp, pScale))", false},
        {"ranges and radii", "pUp:Anim(f2dRadius(pScale) + fRange(pUp, pPosition)); pScale:Anim(fRange(0, 1))", false},
        {"a radius with its second argument", "pUp:Anim(f2dRadius(1, pPosition))", false},
        {"too many entries", ManyArguments("pScale", 300) + "; pFrame:Anim(1)", true},
        {"too many floats", "pBig = Allocate(8); " + ManyArguments("pBig", 200) + "; pFrame:Anim(1)", false},
        {"an unknown function", "pFrame:Anim(pScale + 1); pScale:Anim(fCount(1, 2))", false},
    };
    for (const Case& c : cases) {
        TLuaParticleSystem system;
        // The function and its Lua wrapper must exist before Load, since the last script calls
        // fCount as it runs. The wrapper hands its variable arguments on in the table arg.
        system.AddNamedFunction("fCount", std::make_shared<FCountArguments>());
        system.GetScript()->DoLuaString("function fCount(...) return CreateValue('fCount', arg) end");
        system.Load(c.script.c_str());
        // Read after Load, because Allocate in the script widens the record: 245 more floats make
        // 255.
        const int stride = system.GetStride();
        // An empty stream would leave the records alone in every way of running, and the
        // comparisons would pass without testing anything.
        ASSERT_FALSE(system.GetAnimStream().empty()) << c.what;
        for (const TParticleStream* stream : {&system.GetInitStream(), &system.GetAnimStream()}) {
            TParticleProgram program;
            const bool built = program.Build(*stream, stride, false);
            // The table speaks of the anim stream alone; the init stream is compared too whenever
            // it can be built.
            if (stream == &system.GetAnimStream()) {
                EXPECT_EQ(program.CanRunColumns(), c.columns) << c.what;
                // These two alone cannot be built; rows that fail only while running, such as
                // assignments past the record, still must build.
                EXPECT_EQ(built, std::string(c.what) != "an unknown function" && std::string(c.what) != "picks of mixed widths")
                    << c.what;
            }
            if (!built)
                continue;
            for (uint32_t step : {0u, 16u, 33u}) {
                const Outcome expected = RunEntryByEntry(*stream, stride, step);
                EXPECT_EQ(Difference(expected, RunProgram(program, stride, step)), "") << c.what << ", step " << step;
                if (program.CanRunColumns()) {
                    EXPECT_EQ(Difference(expected, RunColumns(program, stride, step)), "")
                        << c.what << " in columns, step " << step;
                }
            }
        }
    }
}

TEST_F(ParticleProgramTest, HandMadeStreamsOfOddShapes) {
    const float pair[2] = {3, 4};
    struct Case {
        const char* what;
        TParticleStream stream;
        // Both rows that set this cannot be built and so are never run, which matters because
        // RunEntryByEntry passes an empty parameter list.
        bool hasParameters;
        // Building and succeeding differ: the first row builds, though its FAdd wants two
        // arguments from an empty stack.
        bool built;
    };
    // In the second row the entries 5 and 6 are the two arguments of the FPush, which takes their
    // place with 3 and 4. With base 0 and count 2 on top, FAssign then has its three arguments and
    // writes 3 and 4 to floats 0 and 1.
    const Case cases[] = {
        {"too few entries for the first", {{FAdd::Create(), 2, 1}, {Constant(1), 0, 1}}, false, true},
        {"a constant that replaces its arguments",
         {{Constant(5), 0, 1}, {Constant(6), 0, 1}, {std::make_shared<FPush>(pair, 2), 2, 2}, {Constant(0), 0, 1},
          {Constant(2), 0, 1}, {FAssign::Create(), 3, 0}},
         false, true},
        {"a negative base names nothing", {{std::make_shared<FGetParticleParam>(-1, 2), 0, 2}}, false, true},
        {"a member of no floats", {{std::make_shared<FGetParticleParam>(2, 0), 0, 0}}, false, false},
        {"a negative base may name a parameter function", {{std::make_shared<FGetParticleParam>(-1, 2), 0, 2}}, true, false},
        {"an index at a negative constant base, with parameters",
         {{Constant(-1), 0, 1}, {Constant(1), 0, 1}, {FIndex::Create(), 2, 1}}, true, false},
        {"a write at a negative base",
         {{Constant(-1), 0, 1}, {Constant(1), 0, 1}, {Constant(8), 0, 1}, {FNewIndex::Create(), 3, 1}}, false, true},
        {"an age with an argument", {{Constant(1), 0, 1}, {FAge::Create(), 1, 1}, {Constant(1), 0, 1}}, false, true},
        {"a vector of five", {{Constant(1), 0, 1}, {Constant(1), 0, 1}, {Constant(1), 0, 1}, {Constant(1), 0, 1},
                              {Constant(1), 0, 1}, {FVec::Create(), 5, 1}}, false, true},
    };
    for (const Case& c : cases) {
        TParticleProgram program;
        EXPECT_EQ(program.Build(c.stream, 10, c.hasParameters), c.built) << c.what;
        if (!c.built) {
            // A failed Build leaves no steps behind that could be run by mistake.
            EXPECT_EQ(program.GetStepCount(), 0) << c.what;
            continue;
        }
        for (uint32_t step : {0u, 16u}) {
            const Outcome expected = RunEntryByEntry(c.stream, 10, step);
            EXPECT_EQ(Difference(expected, RunProgram(program, 10, step)), "") << c.what;
            if (program.CanRunColumns()) {
                EXPECT_EQ(Difference(expected, RunColumns(program, 10, step)), "") << c.what << " in columns";
            }
        }
    }
}

// The programs drop the constants only their checks read: the drifting update is five steps.
TEST_F(ParticleProgramTest, ConstantsReadOnlyByChecksCostNothing) {
    TLuaParticleSystem system;
    system.Load("pVelocity = Allocate(2); pPosition:Anim(pPosition + fTimeScale(pVelocity))");
    TParticleProgram program;
    ASSERT_TRUE(program.Build(system.GetAnimStream(), system.GetStride(), false));
    // Five fits reading the position, reading the velocity, scaling, adding and assigning; the
    // base and width of the assignment are the constants that take no step.
    EXPECT_EQ(program.GetStepCount(), 5);
    EXPECT_TRUE(program.CanRunColumns());
}

// The system remakes its programs when what they were made from changes.
TEST_F(ParticleProgramTest, SystemsRemakeProgramsAfterChanges) {
    TLuaParticleSystem system;
    system.Load("SetNumParticles(4); pScale:Init(2); pScale:Anim(pScale + 1); CreateParticles(1)");
    EXPECT_TRUE(system.AnimStreamIsProgram());
    system.Update(10);
    // The pointer is kept across the updates below, which works because the script never ends this
    // particle.
    const float* record = system.GetCollection().GetActive().front();
    EXPECT_EQ(record[4], 3);
    // The frame reads the float the scale names: while the scale is 4, the scale's own.
    system.GetScript()->DoLuaString("pFrame:Anim(CreateValue('index', {pScale, 1}))");
    // The scale's statement runs first and makes it 4; the frame then reads float 4 + 1 - 1 = 4.
    system.Update(10);
    EXPECT_EQ(record[4], 4);
    EXPECT_EQ(record[9], 4);
    EXPECT_TRUE(system.AnimStreamIsProgram());
    // Now a base read while running could be negative and name a parameter function.
    system.AddParameterFunction(Constant(1));
    EXPECT_FALSE(system.AnimStreamIsProgram());
    // The init stream only assigns a constant and reads no base while running, so a parameter
    // function changes nothing for it.
    EXPECT_TRUE(system.InitStreamIsProgram());
    // The update must give right values by the general way too: the scale becomes 5 and the index
    // names float 5.
    system.Update(10);
    EXPECT_EQ(record[4], 5);
    EXPECT_EQ(record[9], 1);  // float 5, the colour's red
}
