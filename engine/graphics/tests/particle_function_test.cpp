// Particle functions: arithmetic, time and random shapes, records and the stack's bounds.
#include "engine/core/random.h"
#include "engine/graphics/particle_function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Values = std::vector<std::vector<float>>;

// Runs one function over argument entries pushed on a fresh stack; the pushed result, or
// nothing when it answered false.
struct Outcome {
    bool ok = false;
    std::vector<float> result;
    bool alive = true;
    // Entries on the stack afterwards: 1 when the function pushed a result, 0 when it pushed none,
    // as FAssign does.
    int top = 0;
};

// Pushes the arguments, then sets the top back to entry 0, so that what the function pushes lands
// at entry 0 and is read back from there. The arguments stay in the stack's arrays, named by mBase
// and mArgumentCount.
Outcome Evaluate(const TParticleFunction& function, const Values& arguments, float* record = nullptr, int stride = 0,
                 uint32_t timeStep = 0, const std::vector<std::shared_ptr<TParticleFunction>>* parameters = nullptr) {
    // One stack serves every call, with old floats still in it; the new eval context below is what
    // makes it start empty.
    static TParticleStack stack;
    TRandom random;
    random.Seed(7);
    TParticleEvalContext eval;
    eval.mStack = &stack;
    eval.mRandom = &random;
    eval.mParameters = parameters;
    for (const std::vector<float>& argument : arguments)
        EXPECT_TRUE(eval.Push(argument.data(), int(argument.size())));
    eval.mArgumentCount = int(arguments.size());
    eval.mBase = 0;
    eval.mTop = 0;
    TParticleContext particle;
    particle.mRecord = record;
    particle.mStride = stride;
    particle.mTimeStep = timeStep;
    Outcome run;
    run.ok = function.Evaluate(particle, eval);
    run.alive = particle.mAlive;
    run.top = eval.mTop;
    // A success with any other number of entries leaves the result empty, which OutcomeText turns
    // into "" and not "false".
    if (run.ok && eval.mTop == 1)
        run.result.assign(stack.mData + stack.mOffsets[0], stack.mData + stack.mOffsets[0] + stack.mWidths[0]);
    return run;
}

// One function over its arguments, and the result as Text gives it.
struct FunctionCase {
    const char* what;
    std::shared_ptr<TParticleFunction> function;
    Values arguments;
    const char* expected;
};

std::string OutcomeText(const Outcome& run) {
    if (!run.ok)
        return "false";
    std::string text;
    for (float v : run.result) {
        char b[32];
        std::snprintf(b, sizeof b, "%s%g", text.empty() ? "" : " ", double(v));
        text += b;
    }
    return text;
}

}  // namespace

TEST(ParticleFunction, ArithmeticAndComparisons) {
    // A fade's arguments are the time, then values with the durations between them. At 150 the
    // first 100 have gone from 0 to 10 and half of the next 100 is over, so the result is 10 + 0.5
    // x (30 - 10) = 20. Times outside 0 to 200 hold the nearest end value.
    const FunctionCase cases[] = {
        {"add", FAdd::Create(), {{1, 2}, {10, 20}}, "11 22"},
        {"add of unequal widths", FAdd::Create(), {{1, 2}, {10}}, "false"},
        {"add of one argument", FAdd::Create(), {{1}}, "false"},
        {"sub", FSub::Create(), {{5, 5, 5}, {1, 2, 3}}, "4 3 2"},
        {"sub of unequal widths", FSub::Create(), {{1}, {1, 2, 3, 4}}, "false"},
        {"mul by a scalar", FMul::Create(), {{2, 3}, {2}}, "4 6"},
        {"mul by a vector", FMul::Create(), {{2, 3}, {2, 2}}, "false"},
        {"div by a scalar", FDiv::Create(), {{2, 3}, {2}}, "1 1.5"},
        {"unm", FUnm::Create(), {{1, -2}}, "-1 2"},
        {"lt 1 2", FLt::Create(), {{1}, {2}}, "1"},
        {"lt 2 2", FLt::Create(), {{2}, {2}}, "0"},
        {"le 2 2", FLe::Create(), {{2}, {2}}, "1"},
        {"lt of vectors", FLt::Create(), {{1, 2}, {2}}, "false"},
        {"vec of scalars", FVec::Create(), {{1}, {2}, {3}}, "1 2 3"},
        {"vec of five", FVec::Create(), {{1}, {2}, {3}, {4}, {5}}, "false"},
        {"rotation", F2dRotation::Create(), {{0}}, "1 0"},
        {"fade between", FFade::Create(), {{150}, {0}, {100}, {10}, {100}, {30}}, "20"},
        {"fade past the end", FFade::Create(), {{250}, {0}, {100}, {10}, {100}, {30}}, "30"},
        {"fade before the start", FFade::Create(), {{-5}, {0}, {100}, {10}, {100}, {30}}, "0"},
        {"fade of one value", FFade::Create(), {{50}, {7}, {100}}, "7"},
        {"fade of vectors", FFade::Create(), {{50}, {0, 10}, {100}, {10, 30}}, "5 20"},
        {"fade of mixed widths", FFade::Create(), {{50}, {0}, {100}, {10, 30}}, "false"},
        {"range of equal ends", FRange::Create(), {{3, 4}, {3, 4}}, "3 4"},
        {"range of unequal widths", FRange::Create(), {{3, 4}, {3}}, "false"},
        {"pick of one", FPick::Create(), {{5, 6}}, "5 6"},
        {"radius of a vector", F2dRadius::Create(), {{1, 1}}, "false"},
    };
    for (const FunctionCase& c : cases)
        EXPECT_EQ(OutcomeText(Evaluate(*c.function, c.arguments)), c.expected) << c.what;
}

TEST(ParticleFunction, TimeAgeExpireAndRandomShapes) {
    // The step counts in thousandths: 10 x 50 / 1000 = 0.5 and 20 x 50 / 1000 = 1.
    EXPECT_EQ(OutcomeText(Evaluate(FTimeScale(), {{10, 20}}, nullptr, 0, 50)), "0.5 1");
    EXPECT_EQ(OutcomeText(Evaluate(FAge(), {}, nullptr, 0, 40)), "40");

    const Outcome keep = Evaluate(FExpire(), {{0}});
    EXPECT_EQ(OutcomeText(keep), "0");
    EXPECT_TRUE(keep.alive);
    // 0.5 is not zero and ends the particle, though truncating it to an integer would give 0.
    // Evaluate still answers true: the end is told by mAlive, not by a failure.
    const Outcome end = Evaluate(FExpire(), {{0.5f}});
    EXPECT_EQ(OutcomeText(end), "1");
    EXPECT_FALSE(end.alive);

    const Outcome radius = Evaluate(F2dRadius(), {{3}});
    ASSERT_EQ(radius.result.size(), 2u);
    EXPECT_NEAR(std::hypot(radius.result[0], radius.result[1]), 3.0, 1e-5);
    EXPECT_TRUE(Evaluate(F2dRadius(), {{3}, {1, 1}}).ok);  // a second argument is allowed

    // Each argument holds its own width as its value, so whichever one is picked, the first float
    // tells how many floats the result must have.
    const Outcome pick = Evaluate(FPick(), {{1}, {2, 2}, {3, 3, 3}});
    ASSERT_TRUE(pick.ok);
    EXPECT_EQ(pick.result.size(), size_t(pick.result[0]));  // the copy keeps its own width
}

TEST(ParticleFunction, RecordAccessStaysInsideTheRecord) {
    // Each float holds its own index, so a value read names the float it came from.
    float record[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The float named is base + index - 1: 5 + 4 - 1 = 8 is inside, 9 + 2 - 1 = 10 is one past the
    // end and 0 + 0 - 1 lies before the start. The rows share the record, so the 42 written to
    // float 2 is still there for the reads further down.
    const FunctionCase cases[] = {
        {"colour's fourth component", FIndex::Create(), {{5}, {4}}, "8"},
        {"past the record", FIndex::Create(), {{9}, {2}}, "false"},
        {"before the record", FIndex::Create(), {{0}, {0}}, "false"},
        {"a parameter that does not exist", FIndex::Create(), {{-1}, {1}}, "false"},
        {"write inside", FNewIndex::Create(), {{2}, {1}, {42}}, "42"},
        {"write past the record", FNewIndex::Create(), {{9}, {5}, {42}}, "false"},
        {"write at a negative base", FNewIndex::Create(), {{-1}, {1}, {42}}, "false"},
    };
    for (const FunctionCase& c : cases)
        EXPECT_EQ(OutcomeText(Evaluate(*c.function, c.arguments, record, 10)), c.expected) << c.what;
    EXPECT_EQ(record[2], 42);
    EXPECT_EQ(record[9], 9);

    // Assign writes the value's floats at the base and pushes nothing.
    const Outcome assign = Evaluate(FAssign(), {{1, 1, 1, 1}, {5}, {4}}, record, 10);
    EXPECT_TRUE(assign.ok);
    EXPECT_EQ(assign.top, 0);
    EXPECT_EQ(record[5], 1);
    EXPECT_EQ(record[8], 1);
    EXPECT_FALSE(Evaluate(FAssign(), {{1, 1}, {9}, {2}}, record, 10).ok);  // one float too many
    EXPECT_FALSE(Evaluate(FAssign(), {{1}, {-1}, {1}}, record, 10).ok);
    // The refused write of two floats at base 9 had room for its first one; the 9 still here shows
    // that nothing is written unless all of it fits.
    EXPECT_EQ(record[9], 9);

    EXPECT_EQ(OutcomeText(Evaluate(FGetParticleParam(2, 2), {}, record, 10)), "42 3");
    EXPECT_FALSE(Evaluate(FGetParticleParam(9, 2), {}, record, 10).ok);
    EXPECT_FALSE(Evaluate(FGetParticleParam(-1, 2), {}, record, 10).ok);
}

TEST(ParticleFunction, NegativeBasesNameParameterFunctions) {
    float record[4] = {};
    const float constant[3] = {7, 8, 9};
    const std::vector<std::shared_ptr<TParticleFunction>> parameters = {std::make_shared<FPush>(constant, 3)};
    EXPECT_EQ(OutcomeText(Evaluate(FGetParticleParam(-1, 3), {}, record, 4, 0, &parameters)), "7 8 9");
    // Base -1 names parameter 0 and the index counts its floats from 1, so 2 gives 8. Index 4 is
    // past its three floats, and base -2 would need a second parameter.
    EXPECT_EQ(OutcomeText(Evaluate(FIndex(), {{-1}, {2}}, record, 4, 0, &parameters)), "8");
    EXPECT_FALSE(Evaluate(FIndex(), {{-1}, {4}}, record, 4, 0, &parameters).ok);
    EXPECT_FALSE(Evaluate(FGetParticleParam(-2, 3), {}, record, 4, 0, &parameters).ok);
}

TEST(ParticleFunction, TheStackRefusesWhatDoesNotFit) {
    TParticleStack stack;
    TParticleEvalContext eval;
    eval.mStack = &stack;
    const float four[4] = {1, 2, 3, 4};
    int pushed = 0;
    while (eval.Push(four, 4))
        ++pushed;
    EXPECT_EQ(pushed, TParticleStack::kMaxFloats / 4);
    // Setting base and top to 0 empties the stack. One-float entries then run out of entries
    // before floats, while the four-float ones above ran out of floats first.
    eval.mBase = eval.mTop = 0;
    pushed = 0;
    while (eval.Push(four, 1))
        ++pushed;
    EXPECT_EQ(pushed, TParticleStack::kMaxEntries);
}

TEST(ParticleFunction, APushMayCopyFromTheStackItself) {
    // Values read from entries below land on top of them, overlapping where they are wider.
    for (int width : {1, 3, 4, 6}) {
        TParticleStack stack;
        TParticleEvalContext eval;
        eval.mStack = &stack;
        const float first[6] = {1, 2, 3, 4, 5, 6};
        ASSERT_TRUE(eval.Push(first, 2));
        // Fills the floats above the first entry directly, without pushing, so that a source wider
        // than 2 reads known values.
        for (int i = 2; i < 6; i++)
            stack.mData[i] = first[i];
        // With width 3 the source is floats 0 to 2 and the target floats 2 to 4. Copying forwards
        // one by one would put 1 in float 2 before it is read and end with 1 2 1 rather than 1 2
        // 3.
        ASSERT_TRUE(eval.Push(stack.mData, width));
        EXPECT_EQ(stack.mOffsets[1], 2);
        EXPECT_EQ(std::vector<float>(stack.mData + 2, stack.mData + 2 + width), std::vector<float>(first, first + width))
            << "width " << width;
    }
}

TEST(ParticleFunction, ClassNamesAndIds) {
    const std::shared_ptr<TParticleFunction> add = FAdd::Create();
    EXPECT_STREQ(add->ClassName(), "FAdd");
    // A class is identified by the address of its Create function.
    EXPECT_TRUE(add->IsKindOf(&FAdd::Create));
    EXPECT_TRUE(add->IsKindOf(TParticleFunction::BaseClassId()));
    EXPECT_FALSE(add->IsKindOf(&FSub::Create));
    const float one = 1;
    EXPECT_STREQ(FPush(&one, 1).ClassName(), "TParticleFunction");
    EXPECT_STREQ(FGetParticleParam(0, 1).ClassName(), "TParticleFunction");
}
