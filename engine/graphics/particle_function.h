// The native functions that particle expressions compile to: a small stack of float vectors,
// the per-particle and per-run contexts, and one class per operator or script function. A stream
// of these in postfix order runs over every particle without calling Lua.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class TParticleFunction;
class TRandom;

// The value stack of one run, reused for every particle. Nothing is ever read or written
// outside it: a push that does not fit fails, and so does the function that made it.
struct TParticleStack {
    static constexpr int kMaxEntries = 255;
    static constexpr int kMaxFloats = 1020;

    float mData[kMaxFloats];
    uint8_t mWidths[kMaxEntries];
    int mOffsets[kMaxEntries + 1];
};

// One particle while a stream runs over it.
struct TParticleContext {
    float* mRecord = nullptr;
    int mStride = 0;         // floats in the record
    uint32_t mTimeStep = 0;  // milliseconds of this update; 0 while a new particle is set up
    bool mAlive = true;      // cleared to end the particle
};

// What a function sees of the run: its arguments are the entries from mBase to mTop.
struct TParticleEvalContext {
    TParticleStack* mStack = nullptr;
    int mBase = 0;
    int mTop = 0;
    int mArgumentCount = 0;
    TRandom* mRandom = nullptr;
    // Functions standing for members with a negative base (-1 is the first).
    const std::vector<std::shared_ptr<TParticleFunction>>* mParameters = nullptr;

    // Argument k (0 is the first): its floats and width.
    const float* Argument(int k) const { return mStack->mData + mStack->mOffsets[mBase + k]; }
    int Width(int k) const { return mStack->mWidths[mBase + k]; }
    // The result replaces the arguments: a new entry at mBase. False when it does not fit.
    bool Push(const float* values, int width);
    // Runs parameter function `index` as an argument-less entry at the top, so its result can be
    // read there; null when there is no such function or it failed.
    const float* EvaluateParameter(TParticleContext& particle, int index, int* width);
};

using TParticleFunctionFactory = std::shared_ptr<TParticleFunction> (*)();

class TParticleFunction {
public:
    virtual ~TParticleFunction() = default;
    virtual const char* ClassName() const { return "TParticleFunction"; }
    // True for the class's own factory and for the base class's id (BaseClassId).
    virtual bool IsKindOf(TParticleFunctionFactory id) const { return id == BaseClassId(); }
    virtual void Prepare() {}
    // Width of the result in floats, for the compiler (0: pushes nothing).
    virtual int ResultWidth(int argumentCount, const uint8_t* argumentWidths) const = 0;
    // False when the arguments do not fit: the particle's stream stops for this update.
    virtual bool Evaluate(TParticleContext& particle, TParticleEvalContext& eval) const = 0;

    static TParticleFunctionFactory BaseClassId();
};

// The class name, id and factory of a function class.
template <class T>
class TParticleFunctionOf : public TParticleFunction {
public:
    static std::shared_ptr<TParticleFunction> Create() { return std::make_shared<T>(); }
    const char* ClassName() const override { return T::kClassName; }
    bool IsKindOf(TParticleFunctionFactory id) const override {
        return id == &Create || TParticleFunction::IsKindOf(id);
    }
};

#define TW_PARTICLE_FUNCTION(Name)                                                            \
    class Name : public TParticleFunctionOf<Name> {                                           \
    public:                                                                                   \
        static constexpr const char* kClassName = #Name;                                      \
        int ResultWidth(int argumentCount, const uint8_t* argumentWidths) const override;     \
        bool Evaluate(TParticleContext& particle, TParticleEvalContext& eval) const override; \
    }

TW_PARTICLE_FUNCTION(FAdd);
TW_PARTICLE_FUNCTION(FSub);
TW_PARTICLE_FUNCTION(FMul);
TW_PARTICLE_FUNCTION(FDiv);
TW_PARTICLE_FUNCTION(FUnm);
TW_PARTICLE_FUNCTION(FLt);
TW_PARTICLE_FUNCTION(FLe);
TW_PARTICLE_FUNCTION(FTimeScale);
TW_PARTICLE_FUNCTION(FAge);
TW_PARTICLE_FUNCTION(FExpire);
TW_PARTICLE_FUNCTION(FVec);
TW_PARTICLE_FUNCTION(FRange);
TW_PARTICLE_FUNCTION(FPick);
TW_PARTICLE_FUNCTION(FFade);
TW_PARTICLE_FUNCTION(F2dRadius);
TW_PARTICLE_FUNCTION(F2dRotation);
TW_PARTICLE_FUNCTION(FIndex);
TW_PARTICLE_FUNCTION(FNewIndex);
TW_PARTICLE_FUNCTION(FAssign);

#undef TW_PARTICLE_FUNCTION

// A constant of 1 to 4 floats.
class FPush : public TParticleFunction {
public:
    FPush(const float* values, int width);
    int ResultWidth(int, const uint8_t*) const override { return mWidth; }
    bool Evaluate(TParticleContext& particle, TParticleEvalContext& eval) const override;
    int GetWidth() const { return mWidth; }
    const float* GetValues() const { return mValues; }

private:
    float mValues[4] = {};
    int mWidth;
};

// A member's floats read from the particle, or for a negative base the parameter function
// that stands for it.
class FGetParticleParam : public TParticleFunction {
public:
    FGetParticleParam(int base, int size) : mBase(int16_t(base)), mSize(uint8_t(size)) {}
    int ResultWidth(int, const uint8_t*) const override { return mSize; }
    bool Evaluate(TParticleContext& particle, TParticleEvalContext& eval) const override;
    int GetBase() const { return mBase; }
    int GetSize() const { return mSize; }

private:
    int16_t mBase;
    uint8_t mSize;
};
