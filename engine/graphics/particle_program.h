// Streams of particle functions and the two ways of running one over a particle: entry by entry
// through the functions themselves, and as a program of fixed steps made once from a stream
// whose every entry has a shape known before it runs. Both give the same records, the same
// alive flags and the same draws from the generator.
#pragma once
#include "engine/graphics/particle_function.h"

#include <cstdint>
#include <memory>
#include <vector>

class TRandom;

// One compiled step of a stream.
struct TParticleStreamEntry {
    std::shared_ptr<TParticleFunction> mFunction;
    uint8_t mArgumentCount = 0;
    uint8_t mWidth = 0;
};
using TParticleStream = std::vector<TParticleStreamEntry>;

// Runs every entry in order: an entry that finds fewer entries on the stack than its argument
// count, or whose function answers false, stops the stream. Answers the alive flag.
bool RunParticleStream(const TParticleStream& stream, TParticleContext& particle, TParticleEvalContext& eval);

// A stream whose entries all have fixed shapes (widths, argument counts and, where they index the
// record, constant bases) turned into steps over a scratch array: where each entry's values lie
// in the stack, and every check that does not depend on a particle's values, are worked out once.
class TParticleProgram {
public:
    // False (and nothing to run) when some entry's shape is only known while running: a
    // parameter function (`hasParameters`), a function class of the host's, a pick among values
    // of different widths.
    bool Build(const TParticleStream& stream, int stride, bool hasParameters);
    void Clear();
    bool IsBuilt() const { return mBuilt; }
    int GetStepCount() const { return int(mSteps.size()); }

    // Runs over one record of the stride it was built for, with `scratch` holding at least
    // TParticleStack::kMaxFloats floats. Answers the alive flag.
    bool Run(float* record, uint32_t timeStep, TRandom* random, float* scratch) const;

    // Programs that draw no random numbers can run over many particles at once, step by step
    // (the draws would otherwise come in another order): every float of the stack becomes a
    // column of kColumnBatch particles' values.
    static constexpr int kColumnBatch = 64;
    static constexpr int kMaxColumnFloats = 256;  // a deeper stack runs one particle at a time
    bool CanRunColumns() const { return mBuilt && !mDrawsRandom && mFrameFloats <= kMaxColumnFloats; }
    // Floats of `columns` that RunColumns needs.
    int GetColumnFloats() const { return mFrameFloats * kColumnBatch; }
    // Runs over `count` (at most kColumnBatch) distinct records; alive[k] answers for records[k].
    // False when every one of them is still alive.
    bool RunColumns(float* const* records, int count, uint32_t timeStep, float* columns, bool* alive) const;

    enum class Kind : uint8_t;

private:
    bool AddSteps(const TParticleStream& stream, int stride, bool hasParameters);

    struct TStep {
        Kind mKind;
        uint8_t mWidth = 0;  // floats of the result, or of each operand
        uint8_t mCount = 0;  // argument count, where it matters
        uint16_t mOut = 0;   // scratch offset of the result
        uint16_t mA = 0;     // scratch offsets of the operands
        uint16_t mB = 0;
        uint16_t mC = 0;
        uint16_t mAt = 0;    // index into the record
        float mValues[4] = {};
    };

    std::vector<TStep> mSteps;
    int mStride = 0;
    int mFrameFloats = 0;  // floats of the stack the steps use
    bool mDrawsRandom = false;
    bool mBuilt = false;
};
