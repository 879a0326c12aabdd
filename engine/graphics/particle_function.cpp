// The particle expression functions and their value stack.
#include "engine/graphics/particle_function.h"

#include "engine/core/random.h"
#include "engine/graphics/particle_arithmetic.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Evaluates the operations of particle expressions on a shared stack of float entries: arithmetic,
// comparison, random values, fades, and reading or writing the particle's record. An Evaluate
// typically checks the number and widths of its arguments, works out the answer in local storage
// and hands it to Push, which stores it where the arguments began. A false return means that a
// check or the push failed. ResultWidth answers from argument widths alone, without running
// anything. Parameters are expressions themselves and run on the same stack, above the caller's
// entries.
std::shared_ptr<TParticleFunction> NoFactory() { return nullptr; }

// Componentwise a op b over two arguments of one width.
template <class Op>
bool Componentwise(TParticleEvalContext& eval, Op op) {
    if (eval.mArgumentCount != 2 || eval.Width(0) != eval.Width(1))
        return false;
    const int n = eval.Width(0);
    // Push accepts no entry wider than kMaxFloats, so this array holds any argument's width.
    float result[TParticleStack::kMaxFloats];
    const float* a = eval.Argument(0);
    const float* b = eval.Argument(1);
    for (int i = 0; i < n; i++)
        result[i] = op(a[i], b[i]);
    return eval.Push(result, n);
}

// a op b with b a scalar.
template <class Op>
bool Scaled(TParticleEvalContext& eval, Op op) {
    // Only the right operand has to be a scalar: (1, 2, 3) with 2 is accepted, 2 with (1, 2, 3) is
    // refused.
    if (eval.mArgumentCount != 2 || eval.Width(1) != 1)
        return false;
    const int n = eval.Width(0);
    float result[TParticleStack::kMaxFloats];
    const float* a = eval.Argument(0);
    const float b = eval.Argument(1)[0];
    for (int i = 0; i < n; i++)
        result[i] = op(a[i], b);
    return eval.Push(result, n);
}

// Truth is a float on this stack: 1 when op holds, else 0. A NaN on either side gives 0 for both <
// and <=.
template <class Op>
bool Compare(TParticleEvalContext& eval, Op op) {
    if (eval.mArgumentCount != 2 || eval.Width(0) != 1 || eval.Width(1) != 1)
        return false;
    const float result = op(eval.Argument(0)[0], eval.Argument(1)[0]) ? 1.0f : 0.0f;
    return eval.Push(&result, 1);
}

// The width rule for results as wide as the first argument; with no arguments it answers 0 without
// reading widths.
int FirstWidth(int argumentCount, const uint8_t* widths) { return argumentCount > 0 ? widths[0] : 0; }

}  // namespace

// The factory handed out here makes nothing: calling it gives a null pointer.
TParticleFunctionFactory TParticleFunction::BaseClassId() { return &NoFactory; }

// The result goes in at mBase, where the function's arguments begin, and so replaces them. Both
// limits are tested before anything is written, so a refused push leaves the stack as it was.
bool TParticleEvalContext::Push(const float* values, int width) {
    const int index = mBase;
    if (index >= TParticleStack::kMaxEntries || width < 0)
        return false;
    // Entries lie end to end: after entries of widths 3 and 1, the next starts at float 4. FVec
    // relies on this to read a run of scalars as one array.
    const int offset = index == 0 ? 0 : mStack->mOffsets[index - 1] + mStack->mWidths[index - 1];
    if (offset + width > TParticleStack::kMaxFloats)
        return false;
    mStack->mOffsets[index] = offset;
    mStack->mWidths[index] = uint8_t(width);
    float* to = mStack->mData + offset;
    if (width <= 4) {
        // The usual widths (1 to 4) without a library call, read whole before written: the
        // values may lie in the stack itself.
        float held[4];
        for (int i = 0; i < width; i++)
            held[i] = values[i];
        for (int i = 0; i < width; i++)
            to[i] = held[i];
    } else {
        // The source may overlap the destination when a value moves down within the stack, so a
        // plain memcpy would not do.
        std::memmove(to, values, size_t(width) * sizeof(float));
    }
    // Base and top both move past the result, so another push through this context adds an entry
    // behind it.
    mBase = mTop = index + 1;
    return true;
}

// Runs parameter `index` and answers a pointer to its value, or null on failure, in which case
// *width is left untouched. The caller's own base, top and arguments stay as they were.
const float* TParticleEvalContext::EvaluateParameter(TParticleContext& particle, int index, int* width) {
    if (mParameters == nullptr || index < 0 || index >= int(mParameters->size()) || !(*mParameters)[size_t(index)])
        return nullptr;
    // The copy has its own base and top but shares the stack data. Starting at mTop keeps the
    // caller's arguments from being overwritten, and a count of 0 hides them from the parameter.
    TParticleEvalContext inner = *this;
    inner.mBase = mTop;
    inner.mArgumentCount = 0;
    // The parameter must leave exactly one entry: with mTop at 2, its value is entry 2 and
    // inner.mTop has to end at 3.
    if (!(*mParameters)[size_t(index)]->Evaluate(particle, inner) || inner.mTop != mTop + 1)
        return nullptr;
    *width = mStack->mWidths[mTop];
    // The value lies above the caller's top, so it lasts only until something else is pushed
    // there; callers copy it out at once.
    return mStack->mData + mStack->mOffsets[mTop];
}

// The width is held to 1..4 before copying, so `values` must supply at least one float even when
// the width given is 0.
FPush::FPush(const float* values, int width) : mWidth(std::clamp(width, 1, 4)) {
    std::copy(values, values + mWidth, mValues);
}

bool FPush::Evaluate(TParticleContext&, TParticleEvalContext& eval) const { return eval.Push(mValues, mWidth); }

bool FGetParticleParam::Evaluate(TParticleContext& particle, TParticleEvalContext& eval) const {
    // A negative base names a parameter, counted down from -1: -1 is parameter 0 and -3 is
    // parameter 2. The value keeps its own width, and mSize plays no part.
    if (mBase < 0) {
        int width = 0;
        const float* result = eval.EvaluateParameter(particle, -mBase - 1, &width);
        return result != nullptr && eval.Push(result, width);
    }
    // The whole span must fit in the record: base 4 with size 3 needs a stride of at least 7.
    if (mBase + mSize > particle.mStride)
        return false;
    return eval.Push(particle.mRecord + mBase, mSize);
}

int FAdd::ResultWidth(int count, const uint8_t* widths) const { return FirstWidth(count, widths); }
bool FAdd::Evaluate(TParticleContext&, TParticleEvalContext& eval) const {
    return Componentwise(eval, [](float a, float b) { return a + b; });
}

int FSub::ResultWidth(int count, const uint8_t* widths) const { return FirstWidth(count, widths); }
bool FSub::Evaluate(TParticleContext&, TParticleEvalContext& eval) const {
    return Componentwise(eval, [](float a, float b) { return a - b; });
}

int FMul::ResultWidth(int count, const uint8_t* widths) const { return FirstWidth(count, widths); }
bool FMul::Evaluate(TParticleContext&, TParticleEvalContext& eval) const {
    return Scaled(eval, [](float a, float b) { return a * b; });
}

int FDiv::ResultWidth(int count, const uint8_t* widths) const { return FirstWidth(count, widths); }
bool FDiv::Evaluate(TParticleContext&, TParticleEvalContext& eval) const {
    return Scaled(eval, [](float a, float b) { return a / b; });
}

int FUnm::ResultWidth(int count, const uint8_t* widths) const { return FirstWidth(count, widths); }
bool FUnm::Evaluate(TParticleContext&, TParticleEvalContext& eval) const {
    if (eval.mArgumentCount != 1)
        return false;
    const int n = eval.Width(0);
    float result[TParticleStack::kMaxFloats];
    for (int i = 0; i < n; i++)
        result[i] = -eval.Argument(0)[i];
    return eval.Push(result, n);
}

int FLt::ResultWidth(int, const uint8_t*) const { return 1; }
bool FLt::Evaluate(TParticleContext&, TParticleEvalContext& eval) const {
    return Compare(eval, [](float a, float b) { return a < b; });
}

int FLe::ResultWidth(int, const uint8_t*) const { return 1; }
bool FLe::Evaluate(TParticleContext&, TParticleEvalContext& eval) const {
    return Compare(eval, [](float a, float b) { return a <= b; });
}

int FTimeScale::ResultWidth(int count, const uint8_t* widths) const { return FirstWidth(count, widths); }
bool FTimeScale::Evaluate(TParticleContext& particle, TParticleEvalContext& eval) const {
    if (eval.mArgumentCount != 1)
        return false;
    const int n = eval.Width(0);
    float result[TParticleStack::kMaxFloats];
    // The step is in milliseconds: a rate of 50 per second over a 20 ms step gives 1.
    for (int i = 0; i < n; i++)
        result[i] = ParticleTimeScaled(eval.Argument(0)[i], particle.mTimeStep);
    return eval.Push(result, n);
}

int FAge::ResultWidth(int, const uint8_t*) const { return 1; }
bool FAge::Evaluate(TParticleContext& particle, TParticleEvalContext& eval) const {
    if (eval.mArgumentCount != 0)
        return false;
    // The value is the length of the current step in milliseconds, the same mTimeStep that
    // FTimeScale scales by.
    const float age = float(particle.mTimeStep);
    return eval.Push(&age, 1);
}

int FExpire::ResultWidth(int, const uint8_t*) const { return 1; }
bool FExpire::Evaluate(TParticleContext& particle, TParticleEvalContext& eval) const {
    if (eval.mArgumentCount != 1 || eval.Width(0) != 1)
        return false;
    // Any non-zero value expires the particle. Zero leaves mAlive alone, so it cannot revive one
    // that has already expired.
    const bool expire = eval.Argument(0)[0] != 0.0f;
    if (expire)
        particle.mAlive = false;
    const float result = expire ? 1.0f : 0.0f;
    return eval.Push(&result, 1);
}

// The compiler is told 1, whatever the count: the run-time result is what counts.
int FVec::ResultWidth(int, const uint8_t*) const { return 1; }
bool FVec::Evaluate(TParticleContext&, TParticleEvalContext& eval) const {
    const int n = eval.mArgumentCount;
    if (n < 1 || n > 4)
        return false;
    float result[4];
    // Reads n floats in one run from the first argument on; with scalar arguments these are the
    // arguments in order.
    std::copy(eval.Argument(0), eval.Argument(0) + n, result);
    return eval.Push(result, n);
}

int FRange::ResultWidth(int count, const uint8_t* widths) const { return FirstWidth(count, widths); }
bool FRange::Evaluate(TParticleContext&, TParticleEvalContext& eval) const {
    if (eval.mArgumentCount != 2 || eval.Width(0) != eval.Width(1) || eval.mRandom == nullptr)
        return false;
    const int n = eval.Width(0);
    float result[TParticleStack::kMaxFloats];
    for (int i = 0; i < n; i++) {
        // A fresh number is drawn for each component, so they vary independently. Between 2 and 6,
        // a draw of 0.25 gives 3.
        const float r = eval.mRandom->RandomFloat();
        result[i] = ParticleBetween(eval.Argument(0)[i], eval.Argument(1)[i], r);
    }
    return eval.Push(result, n);
}

int FPick::ResultWidth(int count, const uint8_t* widths) const { return FirstWidth(count, widths); }
bool FPick::Evaluate(TParticleContext&, TParticleEvalContext& eval) const {
    if (eval.mArgumentCount < 1 || eval.mRandom == nullptr)
        return false;
    // The clamp keeps k a valid argument index whatever the generator returns.
    const int k = std::clamp(eval.mRandom->RandomRange(0, eval.mArgumentCount - 1), 0, eval.mArgumentCount - 1);
    float result[TParticleStack::kMaxFloats];
    // The chosen argument sets the width; the arguments are not required to match one another.
    const int n = eval.Width(k);
    std::copy(eval.Argument(k), eval.Argument(k) + n, result);
    return eval.Push(result, n);
}

// Argument 0 is the time, so the width comes from the first value, argument 1.
int FFade::ResultWidth(int count, const uint8_t* widths) const { return count > 1 ? widths[1] : 0; }
bool FFade::Evaluate(TParticleContext&, TParticleEvalContext& eval) const {
    const int count = eval.mArgumentCount;
    if (count < 2 || eval.Width(0) != 1)
        return false;
    // Values share the first value's width and durations are scalars, so the blend below
    // reads only floats of its two values.
    const int n = eval.Width(1);
    // From argument 2 on, even positions are durations and odd ones values.
    for (int k = 2; k < count; k++) {
        if (eval.Width(k) != (k % 2 == 0 ? 1 : n))
            return false;
    }
    float result[TParticleStack::kMaxFloats];
    // With arguments 1.5, 0, 1, 10, 2, 4 the first second is used up, leaving 0.5 of the 2 between
    // 10 and 4: 10 + 0.25 * -6 = 8.5. Past the last duration the final value holds.
    ParticleFade(count, n, [&eval](int k) { return eval.Argument(k); }, result);
    return eval.Push(result, n);
}

int F2dRadius::ResultWidth(int, const uint8_t*) const { return 2; }
bool F2dRadius::Evaluate(TParticleContext&, TParticleEvalContext& eval) const {
    const int count = eval.mArgumentCount;
    if (count < 1 || count > 2 || eval.Width(0) != 1 || (count == 2 && eval.Width(1) != 2) || eval.mRandom == nullptr)
        return false;
    const float radius = eval.Argument(0)[0];
    // Only the direction is random; the point lies on the circle itself, not inside it. A draw of
    // 0.25 with radius 3 gives about (0, 3).
    const float angle = ParticleRandomAngle(eval.mRandom->RandomFloat());
    const float result[2] = {std::cos(angle) * radius, std::sin(angle) * radius};
    return eval.Push(result, 2);
}

int F2dRotation::ResultWidth(int, const uint8_t*) const { return 2; }
bool F2dRotation::Evaluate(TParticleContext&, TParticleEvalContext& eval) const {
    if (eval.mArgumentCount < 1 || eval.Width(0) != 1)
        return false;
    const float angle = eval.Argument(0)[0];
    // The unit vector for an angle in radians: 0 gives (1, 0).
    const float result[2] = {std::cos(angle), std::sin(angle)};
    return eval.Push(result, 2);
}

int FIndex::ResultWidth(int, const uint8_t*) const { return 1; }
bool FIndex::Evaluate(TParticleContext& particle, TParticleEvalContext& eval) const {
    if (eval.mArgumentCount != 2 || eval.Width(0) != 1 || eval.Width(1) != 1)
        return false;
    const float base = eval.Argument(0)[0];
    const float component = eval.Argument(1)[0];
    // Negative bases name parameters as in FGetParticleParam. The test follows truncation, so -0.5
    // counts as 0 and reads the record.
    if (ParticleTruncate(base) < 0) {
        int width = 0;
        const float* value = eval.EvaluateParameter(particle, -ParticleTruncate(base) - 1, &width);
        // Components are counted from 1, so component 1 is value[0].
        const int k = ParticleTruncate(component) - 1;
        if (value == nullptr || k < 0 || k >= width)
            return false;
        const float result = value[k];
        return eval.Push(&result, 1);
    }
    // Base 4 with component 2 reads float 5. Only the low byte of the base counts, so 260 reads
    // the same float.
    const int index = ParticleRecordIndex(particle.mStride, base, component);
    if (index < 0)
        return false;
    return eval.Push(particle.mRecord + index, 1);
}

int FNewIndex::ResultWidth(int, const uint8_t*) const { return 1; }
bool FNewIndex::Evaluate(TParticleContext& particle, TParticleEvalContext& eval) const {
    if (eval.mArgumentCount != 3 || eval.Width(0) != 1 || eval.Width(1) != 1 || eval.Width(2) != 1)
        return false;
    // Parameters cannot be written, so a negative base is refused. This tests the untruncated
    // float, so -0.5 fails here though FIndex accepts it.
    if (eval.Argument(0)[0] < 0)
        return false;
    const int index = ParticleRecordIndex(particle.mStride, eval.Argument(0)[0], eval.Argument(1)[0]);
    if (index < 0)
        return false;
    const float value = eval.Argument(2)[0];
    // The record changes at once, so functions evaluated later see the new value, which is also
    // left as the result.
    particle.mRecord[index] = value;
    return eval.Push(&value, 1);
}

int FAssign::ResultWidth(int, const uint8_t*) const { return 0; }
bool FAssign::Evaluate(TParticleContext& particle, TParticleEvalContext& eval) const {
    if (eval.mArgumentCount != 3)
        return false;
    // Argument 0 is the value and argument 1 the first float to write. This base is not cut to its
    // low byte as in FIndex, so 260 needs a record that long.
    const int base = ParticleTruncate(eval.Argument(1)[0]);
    const int n = eval.Width(0);
    if (base < 0 || base + n > particle.mStride)
        return false;
    std::copy(eval.Argument(0), eval.Argument(0) + n, particle.mRecord + base);
    // Dropping the top to the base discards the arguments and leaves no result, in line with the
    // ResultWidth of 0.
    eval.mTop = eval.mBase;
    return true;
}
