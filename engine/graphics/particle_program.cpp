// Running particle streams: the general interpreter, and programs made once from streams of
// fixed shapes, which skip the per-entry calls, copies and checks of the general way.
#include "engine/graphics/particle_program.h"

#include "engine/core/random.h"
#include "engine/graphics/particle_arithmetic.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

bool RunParticleStream(const TParticleStream& stream, TParticleContext& particle, TParticleEvalContext& eval) {
    int top = 0;
    for (const TParticleStreamEntry& entry : stream) {
        if (top < entry.mArgumentCount)
            break;
        eval.mBase = top - entry.mArgumentCount;
        eval.mTop = eval.mBase;
        eval.mArgumentCount = entry.mArgumentCount;
        if (!entry.mFunction->Evaluate(particle, eval))
            break;
        top = eval.mTop;
    }
    return particle.mAlive;
}

enum class TParticleProgram::Kind : uint8_t {
    kConstant,    // mValues
    kRead,        // the record's floats from index mAt
    kAdd,         // a + b
    kSub,         // a - b
    kMul,         // a * b[0]
    kDiv,         // a / b[0]
    kUnm,         // -a
    kLt,          // a[0] < b[0]
    kLe,          // a[0] <= b[0]
    kTimeScale,   // a scaled to the time step
    kAge,         // the time step
    kExpire,      // a[0] != 0, which ends the particle
    kRange,       // between a and b, a random number for each float
    kPick,        // one of mCount arguments of mWidth floats from a, chosen at random
    kFade,        // mCount arguments from a: t, then values of mWidth floats and durations
    kRadius,      // a random point on a circle of radius a[0]
    kRotation,    // the unit vector of angle a[0]
    kIndexAt,     // the record's float at index mAt
    kIndex,       // the record's float that a[0] and b[0] name
    kNewIndexAt,  // the scratch float at mC written to the record at index mAt
    kNewIndex,    // the scratch float at mC written to the record where a[0] and b[0] say
    kAssignAt,    // a written to the record from index mAt
    kAssign,      // a written to the record from the index b[0] gives
};

namespace {

// What is known of one stack entry before anything runs.
struct TShape {
    int mOffset = 0;
    int mWidth = 0;
    bool mKnown = false;  // a one-float constant of the stream
    float mValue = 0;
    int mProducer = -1;  // the step that wrote that constant
};

// The float offset of a new entry at `base` of `width` floats; -1 when it does not fit.
int PushOffset(const std::vector<TShape>& stack, int base, int width) {
    if (base >= TParticleStack::kMaxEntries || width < 0)
        return -1;
    const int offset = base == 0 ? 0 : stack[size_t(base) - 1].mOffset + stack[size_t(base) - 1].mWidth;
    return offset + width > TParticleStack::kMaxFloats ? -1 : offset;
}

// Offset of argument k of a fade from its first: t, then values of n floats and scalar
// durations alternating.
int FadeOffset(int k, int n) { return k == 0 ? 0 : 1 + ((k - 1) / 2) * (n + 1) + ((k - 1) % 2) * n; }

// The record floats from `at` of every particle into n columns, and back: a particle's floats
// together, with the common widths unrolled.
template <int N>
void GatherFixed(float* const* records, int count, int at, float* out) {
    for (int p = 0; p < count; p++) {
        const float* from = records[p] + at;
        for (int i = 0; i < N; i++)
            out[i * TParticleProgram::kColumnBatch + p] = from[i];
    }
}

void Gather(float* const* records, int count, int at, int n, float* out) {
    switch (n) {
    case 1: GatherFixed<1>(records, count, at, out); break;
    case 2: GatherFixed<2>(records, count, at, out); break;
    case 3: GatherFixed<3>(records, count, at, out); break;
    case 4: GatherFixed<4>(records, count, at, out); break;
    default:
        for (int i = 0; i < n; i++)
            GatherFixed<1>(records, count, at + i, out + i * TParticleProgram::kColumnBatch);
    }
}

template <int N>
void ScatterFixed(const float* in, int count, const bool* running, float* const* records, int at) {
    for (int p = 0; p < count; p++) {
        if (!running[p])
            continue;
        float* to = records[p] + at;
        for (int i = 0; i < N; i++)
            to[i] = in[i * TParticleProgram::kColumnBatch + p];
    }
}

void Scatter(const float* in, int count, const bool* running, float* const* records, int at, int n) {
    switch (n) {
    case 1: ScatterFixed<1>(in, count, running, records, at); break;
    case 2: ScatterFixed<2>(in, count, running, records, at); break;
    case 3: ScatterFixed<3>(in, count, running, records, at); break;
    case 4: ScatterFixed<4>(in, count, running, records, at); break;
    default:
        for (int i = 0; i < n; i++)
            ScatterFixed<1>(in + i * TParticleProgram::kColumnBatch, count, running, records, at + i);
    }
}

template <class T>
bool Is(const TParticleFunction& function) {
    return typeid(function) == typeid(T);
}

}  // namespace

void TParticleProgram::Clear() {
    mSteps.clear();
    mStride = 0;
    mFrameFloats = 0;
    mDrawsRandom = false;
    mBuilt = false;
}

bool TParticleProgram::Build(const TParticleStream& stream, int stride, bool hasParameters) {
    Clear();
    if (!AddSteps(stream, stride, hasParameters)) {
        Clear();
        return false;
    }
    for (const TStep& made : mSteps)
        mDrawsRandom = mDrawsRandom || made.mKind == Kind::kRange || made.mKind == Kind::kPick || made.mKind == Kind::kRadius;
    mBuilt = true;
    return true;
}

// The steps of the stream up to the first entry that fails for every particle; false when some
// entry's shape is only known while running.
bool TParticleProgram::AddSteps(const TParticleStream& stream, int stride, bool hasParameters) {
    mStride = stride;
    std::vector<TShape> stack;
    std::vector<bool> unread;  // by step: its result is never read while running
    stack.reserve(TParticleStack::kMaxEntries);

    // The result of `step` (kind and operands filled in) as a new entry at `base`; false when
    // it does not fit, which stops the stream there.
    auto emit = [&](TStep step, int base, int width) {
        const int offset = PushOffset(stack, base, width);
        if (offset < 0)
            return false;
        step.mOut = uint16_t(offset);
        step.mWidth = uint8_t(width);
        mFrameFloats = std::max(mFrameFloats, offset + width);
        stack.resize(size_t(base));
        stack.push_back({offset, width, false, 0, -1});
        mSteps.push_back(step);
        unread.push_back(false);
        return true;
    };
    // The argument was consumed as a constant known here: the step that wrote it need not run.
    auto consumedAtBuild = [&](const TShape& argument) {
        if (argument.mProducer >= 0)
            unread[size_t(argument.mProducer)] = true;
    };
    auto step = [](Kind kind, int a = 0, int b = 0, int recordIndex = 0) {
        TStep made{};
        made.mKind = kind;
        made.mA = uint16_t(a);
        made.mB = uint16_t(b);
        made.mAt = uint16_t(recordIndex);
        return made;
    };

    for (const TParticleStreamEntry& entry : stream) {
        const int count = entry.mArgumentCount;
        if (int(stack.size()) < count || !entry.mFunction)
            break;
        const int base = int(stack.size()) - count;
        const TShape* args = stack.data() + base;
        auto width = [args](int k) { return args[k].mWidth; };
        auto at = [args](int k) { return args[k].mOffset; };
        auto allWidthsOne = [&] {
            for (int k = 0; k < count; k++)
                if (width(k) != 1)
                    return false;
            return true;
        };
        const TParticleFunction& function = *entry.mFunction;
        bool fits = true;  // false: the entry fails for every particle and the stream stops

        if (Is<FPush>(function)) {
            const FPush& push = static_cast<const FPush&>(function);
            TStep made = step(Kind::kConstant);
            std::copy(push.GetValues(), push.GetValues() + push.GetWidth(), made.mValues);
            fits = emit(made, base, push.GetWidth());
            if (fits && push.GetWidth() == 1)
                stack.back() = {stack.back().mOffset, 1, true, push.GetValues()[0], int(mSteps.size()) - 1};
        } else if (Is<FGetParticleParam>(function)) {
            const FGetParticleParam& member = static_cast<const FGetParticleParam&>(function);
            // A member of no floats would leave an entry a later step reads past.
            if ((member.GetBase() < 0 && hasParameters) || member.GetSize() == 0)
                return false;
            fits = member.GetBase() >= 0 && member.GetBase() + member.GetSize() <= stride &&
                   emit(step(Kind::kRead, 0, 0, member.GetBase()), base, member.GetSize());
        } else if (Is<FAdd>(function) || Is<FSub>(function)) {
            fits = count == 2 && width(0) == width(1) &&
                   emit(step(Is<FAdd>(function) ? Kind::kAdd : Kind::kSub, at(0), at(1)), base, width(0));
        } else if (Is<FMul>(function) || Is<FDiv>(function)) {
            fits = count == 2 && width(1) == 1 &&
                   emit(step(Is<FMul>(function) ? Kind::kMul : Kind::kDiv, at(0), at(1)), base, width(0));
        } else if (Is<FUnm>(function)) {
            fits = count == 1 && emit(step(Kind::kUnm, at(0)), base, width(0));
        } else if (Is<FLt>(function) || Is<FLe>(function)) {
            fits = count == 2 && allWidthsOne() &&
                   emit(step(Is<FLt>(function) ? Kind::kLt : Kind::kLe, at(0), at(1)), base, 1);
        } else if (Is<FTimeScale>(function)) {
            fits = count == 1 && emit(step(Kind::kTimeScale, at(0)), base, width(0));
        } else if (Is<FAge>(function)) {
            fits = count == 0 && emit(step(Kind::kAge), base, 1);
        } else if (Is<FExpire>(function)) {
            fits = count == 1 && width(0) == 1 && emit(step(Kind::kExpire, at(0)), base, 1);
        } else if (Is<FVec>(function)) {
            // Its floats are already in place: only the entry's width changes. It reads as many
            // floats as it has arguments, which must all lie in those arguments.
            if (count >= 1 && count <= 4) {
                if (at(0) + count > at(count - 1) + width(count - 1))
                    return false;
                const int offset = PushOffset(stack, base, count);
                fits = offset >= 0;
                if (fits) {
                    stack.resize(size_t(base));
                    stack.push_back({offset, count, false, 0, -1});
                }
            } else {
                fits = false;
            }
        } else if (Is<FRange>(function)) {
            fits = count == 2 && width(0) == width(1) && emit(step(Kind::kRange, at(0), at(1)), base, width(0));
        } else if (Is<FPick>(function)) {
            // The result's width is that of the argument picked: fixed only when all agree.
            if (count < 1) {
                fits = false;
            } else {
                for (int k = 1; k < count; k++)
                    if (width(k) != width(0))
                        return false;
                TStep made = step(Kind::kPick, at(0));
                made.mCount = uint8_t(count);
                fits = emit(made, base, width(0));
            }
        } else if (Is<FFade>(function)) {
            fits = count >= 2 && width(0) == 1;
            for (int k = 2; fits && k < count; k++)
                fits = width(k) == (k % 2 == 0 ? 1 : width(1));
            if (fits) {
                TStep made = step(Kind::kFade, at(0));
                made.mCount = uint8_t(count);
                fits = emit(made, base, width(1));
            }
        } else if (Is<F2dRadius>(function)) {
            fits = count >= 1 && count <= 2 && width(0) == 1 && (count == 1 || width(1) == 2);
            // The generator is drawn before the result is pushed: one that does not fit has
            // drawn already, which only the general way does.
            if (fits && PushOffset(stack, base, 2) < 0)
                return false;
            fits = fits && emit(step(Kind::kRadius, at(0)), base, 2);
        } else if (Is<F2dRotation>(function)) {
            fits = count >= 1 && width(0) == 1 && emit(step(Kind::kRotation, at(0)), base, 2);
        } else if (Is<FIndex>(function)) {
            fits = count == 2 && allWidthsOne();
            if (fits && args[0].mKnown && args[1].mKnown) {
                if (ParticleTruncate(args[0].mValue) < 0) {
                    if (hasParameters)
                        return false;
                    fits = false;
                } else {
                    const int index = ParticleRecordIndex(stride, args[0].mValue, args[1].mValue);
                    consumedAtBuild(args[0]);
                    consumedAtBuild(args[1]);
                    fits = index >= 0 && emit(step(Kind::kIndexAt, 0, 0, index), base, 1);
                }
            } else if (fits) {
                if (hasParameters)
                    return false;
                fits = emit(step(Kind::kIndex, at(0), at(1)), base, 1);
            }
        } else if (Is<FNewIndex>(function)) {
            fits = count == 3 && allWidthsOne();
            TStep made = step(Kind::kNewIndex, at(0), at(1));
            if (fits && args[0].mKnown && args[1].mKnown) {
                const int index = ParticleRecordIndex(stride, args[0].mValue, args[1].mValue);
                fits = !(args[0].mValue < 0) && index >= 0;
                made = step(Kind::kNewIndexAt, 0, 0, index);
                consumedAtBuild(args[0]);
                consumedAtBuild(args[1]);
            }
            if (fits) {
                made.mC = uint16_t(at(2));
                fits = emit(made, base, 1);
            }
        } else if (Is<FAssign>(function)) {
            // Pushes nothing; its size argument is not used.
            fits = count == 3;
            if (fits) {
                const int n = width(0);
                TStep made = step(Kind::kAssign, at(0), at(1));
                if (args[1].mKnown) {
                    const int first = ParticleTruncate(args[1].mValue);
                    fits = first >= 0 && first + n <= stride;
                    made = step(Kind::kAssignAt, at(0), 0, first);
                    consumedAtBuild(args[1]);
                }
                consumedAtBuild(args[2]);
                if (fits) {
                    made.mWidth = uint8_t(n);
                    mSteps.push_back(made);
                    unread.push_back(false);
                    stack.resize(size_t(base));
                }
            }
        } else {
            return false;  // a class of the host's: only its own evaluation knows its shape
        }
        if (!fits)
            break;
    }

    size_t kept = 0;
    for (size_t i = 0; i < mSteps.size(); i++)
        if (!unread[i])
            mSteps[kept++] = mSteps[i];
    mSteps.resize(kept);
    return true;
}

bool TParticleProgram::Run(float* record, uint32_t timeStep, TRandom* random, float* scratch) const {
    bool alive = true;
    for (const TStep& step : mSteps) {
        float* out = scratch + step.mOut;
        const float* a = scratch + step.mA;
        const float* b = scratch + step.mB;
        const int n = step.mWidth;
        switch (step.mKind) {
        // Copies are plain loops: they are a few floats, too short for a library call.
        case Kind::kConstant:
            for (int i = 0; i < n; i++)
                out[i] = step.mValues[i];
            break;
        case Kind::kRead:
            for (int i = 0; i < n; i++)
                out[i] = record[step.mAt + i];
            break;
        case Kind::kAdd:
            for (int i = 0; i < n; i++)
                out[i] = a[i] + b[i];
            break;
        case Kind::kSub:
            for (int i = 0; i < n; i++)
                out[i] = a[i] - b[i];
            break;
        case Kind::kMul: {
            const float by = b[0];
            for (int i = 0; i < n; i++)
                out[i] = a[i] * by;
            break;
        }
        case Kind::kDiv: {
            const float by = b[0];
            for (int i = 0; i < n; i++)
                out[i] = a[i] / by;
            break;
        }
        case Kind::kUnm:
            for (int i = 0; i < n; i++)
                out[i] = -a[i];
            break;
        case Kind::kLt: out[0] = a[0] < b[0] ? 1.0f : 0.0f; break;
        case Kind::kLe: out[0] = a[0] <= b[0] ? 1.0f : 0.0f; break;
        case Kind::kTimeScale:
            for (int i = 0; i < n; i++)
                out[i] = ParticleTimeScaled(a[i], timeStep);
            break;
        case Kind::kAge: out[0] = float(timeStep); break;
        case Kind::kExpire: {
            const bool expire = a[0] != 0.0f;
            if (expire)
                alive = false;
            out[0] = expire ? 1.0f : 0.0f;
            break;
        }
        case Kind::kRange:
            if (random == nullptr)
                return alive;
            for (int i = 0; i < n; i++) {
                const float r = random->RandomFloat();
                out[i] = ParticleBetween(a[i], b[i], r);
            }
            break;
        case Kind::kPick: {
            if (random == nullptr)
                return alive;
            const int last = step.mCount - 1;
            const int k = std::clamp(random->RandomRange(0, last), 0, last);
            std::memmove(out, a + k * n, size_t(n) * sizeof(float));
            break;
        }
        case Kind::kFade: {
            float result[TParticleStack::kMaxEntries];
            ParticleFade(step.mCount, n, [a, n](int k) { return a + FadeOffset(k, n); }, result);
            std::copy(result, result + n, out);
            break;
        }
        case Kind::kRadius: {
            if (random == nullptr)
                return alive;
            const float radius = a[0];
            const float angle = ParticleRandomAngle(random->RandomFloat());
            out[0] = std::cos(angle) * radius;
            out[1] = std::sin(angle) * radius;
            break;
        }
        case Kind::kRotation: {
            const float angle = a[0];
            out[0] = std::cos(angle);
            out[1] = std::sin(angle);
            break;
        }
        case Kind::kIndexAt: out[0] = record[step.mAt]; break;
        case Kind::kIndex: {
            // Without parameter functions a negative base names nothing.
            if (ParticleTruncate(a[0]) < 0)
                return alive;
            const int index = ParticleRecordIndex(mStride, a[0], b[0]);
            if (index < 0)
                return alive;
            out[0] = record[index];
            break;
        }
        case Kind::kNewIndexAt: {
            const float value = scratch[step.mC];
            record[step.mAt] = value;
            out[0] = value;
            break;
        }
        case Kind::kNewIndex: {
            if (a[0] < 0)
                return alive;
            const int index = ParticleRecordIndex(mStride, a[0], b[0]);
            if (index < 0)
                return alive;
            const float value = scratch[step.mC];
            record[index] = value;
            out[0] = value;
            break;
        }
        case Kind::kAssignAt:
            for (int i = 0; i < n; i++)
                record[step.mAt + i] = a[i];
            break;
        case Kind::kAssign: {
            const int at = ParticleTruncate(b[0]);
            if (at < 0 || at + n > mStride)
                return alive;
            for (int i = 0; i < n; i++)
                record[at + i] = a[i];
            break;
        }
        }
    }
    return alive;
}

bool TParticleProgram::RunColumns(float* const* records, int count, uint32_t timeStep, float* columns,
                                  bool* alive) const {
    // A particle whose stream stopped keeps its column values computed (they are never read) but
    // writes nothing more to its record and keeps its alive flag.
    bool running[kColumnBatch];
    for (int p = 0; p < count; p++)
        running[p] = alive[p] = true;
    bool ended = false;
    auto column = [columns](int offset) { return columns + offset * kColumnBatch; };
    // Float i of the result from float i of a and float i (or, with bStep 0, the only float) of b.
    auto eachColumn = [&](int n, const TStep& step, int bStep, auto op) {
        for (int i = 0; i < n; i++) {
            float* out = column(step.mOut + i);
            const float* a = column(step.mA + i);
            const float* b = column(step.mB + i * bStep);
            for (int p = 0; p < count; p++)
                out[p] = op(a[p], b[p]);
        }
    };
    for (const TStep& step : mSteps) {
        const int n = step.mWidth;
        switch (step.mKind) {
        case Kind::kConstant:
            for (int i = 0; i < n; i++) {
                float* out = column(step.mOut + i);
                for (int p = 0; p < count; p++)
                    out[p] = step.mValues[i];
            }
            break;
        case Kind::kRead: Gather(records, count, step.mAt, n, column(step.mOut)); break;
        case Kind::kAdd: eachColumn(n, step, 1, [](float x, float y) { return x + y; }); break;
        case Kind::kSub: eachColumn(n, step, 1, [](float x, float y) { return x - y; }); break;
        case Kind::kMul: eachColumn(n, step, 0, [](float x, float y) { return x * y; }); break;
        case Kind::kDiv: eachColumn(n, step, 0, [](float x, float y) { return x / y; }); break;
        case Kind::kUnm: eachColumn(n, step, 0, [](float x, float) { return -x; }); break;
        case Kind::kLt: eachColumn(1, step, 1, [](float x, float y) { return x < y ? 1.0f : 0.0f; }); break;
        case Kind::kLe: eachColumn(1, step, 1, [](float x, float y) { return x <= y ? 1.0f : 0.0f; }); break;
        case Kind::kTimeScale:
            eachColumn(n, step, 0, [timeStep](float x, float) { return ParticleTimeScaled(x, timeStep); });
            break;
        case Kind::kAge: {
            float* out = column(step.mOut);
            for (int p = 0; p < count; p++)
                out[p] = float(timeStep);
            break;
        }
        case Kind::kExpire: {
            float* out = column(step.mOut);
            const float* a = column(step.mA);
            for (int p = 0; p < count; p++) {
                const bool expire = a[p] != 0.0f;
                if (expire && running[p]) {
                    alive[p] = false;
                    ended = true;
                }
                out[p] = expire ? 1.0f : 0.0f;
            }
            break;
        }
        case Kind::kFade: {
            // One particle at a time: its arguments gathered into a row, as the stack holds them.
            const int last = step.mA + 1 + (step.mCount / 2) * n + (step.mCount - 1) / 2;
            for (int p = 0; p < count; p++) {
                float row[TParticleStack::kMaxFloats];
                for (int k = step.mA; k < last; k++)
                    row[k - step.mA] = column(k)[p];
                float result[TParticleStack::kMaxEntries];
                ParticleFade(step.mCount, n, [&row, n](int k) { return row + FadeOffset(k, n); }, result);
                for (int i = 0; i < n; i++)
                    column(step.mOut + i)[p] = result[i];
            }
            break;
        }
        case Kind::kRotation: {
            float* x = column(step.mOut);
            float* y = column(step.mOut + 1);
            const float* a = column(step.mA);
            for (int p = 0; p < count; p++) {
                const float angle = a[p];
                x[p] = std::cos(angle);
                y[p] = std::sin(angle);
            }
            break;
        }
        case Kind::kIndexAt: {
            float* out = column(step.mOut);
            for (int p = 0; p < count; p++)
                out[p] = records[p][step.mAt];
            break;
        }
        case Kind::kIndex: {
            float* out = column(step.mOut);
            const float* a = column(step.mA);
            const float* b = column(step.mB);
            for (int p = 0; p < count; p++) {
                const int index = ParticleTruncate(a[p]) < 0 ? -1 : ParticleRecordIndex(mStride, a[p], b[p]);
                if (index < 0)
                    running[p] = false;
                else if (running[p])
                    out[p] = records[p][index];
            }
            break;
        }
        case Kind::kNewIndexAt:
        case Kind::kNewIndex: {
            float* out = column(step.mOut);
            const float* a = column(step.mA);
            const float* b = column(step.mB);
            const float* value = column(step.mC);
            for (int p = 0; p < count; p++) {
                if (!running[p])
                    continue;
                int index = step.mAt;
                if (step.mKind == Kind::kNewIndex) {
                    index = a[p] < 0 ? -1 : ParticleRecordIndex(mStride, a[p], b[p]);
                    if (index < 0) {
                        running[p] = false;
                        continue;
                    }
                }
                const float v = value[p];
                records[p][index] = v;
                out[p] = v;
            }
            break;
        }
        case Kind::kAssignAt: Scatter(column(step.mA), count, running, records, step.mAt, n); break;
        case Kind::kAssign:
            for (int p = 0; p < count; p++) {
                if (!running[p])
                    continue;
                const int first = ParticleTruncate(column(step.mB)[p]);
                if (first < 0 || first + n > mStride) {
                    running[p] = false;
                    continue;
                }
                for (int i = 0; i < n; i++)
                    records[p][first + i] = column(step.mA + i)[p];
            }
            break;
        case Kind::kRange:
        case Kind::kPick:
        case Kind::kRadius: break;  // never here: such programs run one particle at a time
        }
    }
    return ended;
}
