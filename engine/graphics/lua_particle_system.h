// A scriptable particle effect. Its own Lua state runs a particle script that reserves
// per-particle members and states, as expressions compiled once into streams of native
// functions, how each member starts and changes; every update then runs the streams over the
// live particles of a fixed pool without calling Lua per particle, and drawing hands them to a
// renderer. Owners switch effects on and off by running Lua text (kParticlesOn) in its script.
#pragma once
#include "engine/core/string.h"
#include "engine/core/vec.h"
#include "engine/graphics/particle_program.h"
#include "engine/script/lua.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// The lines an owner runs in an effect's script to switch it on and off.
inline constexpr char kParticlesOn[] = "kActive = 1;";
inline constexpr char kParticlesOff[] = "kActive = 0;";

class TParticleCollection;
class TParticleRenderer;
class TScript;
class TScriptCode;

class TLuaParticleSystem {
public:
    // A 2D renderer is made (and owned) when none is given.
    explicit TLuaParticleSystem(TParticleRenderer* renderer = nullptr);
    virtual ~TLuaParticleSystem();
    TLuaParticleSystem(const TLuaParticleSystem&) = delete;
    TLuaParticleSystem& operator=(const TLuaParticleSystem&) = delete;

    // A name containing ".lua" names a script file; anything else is run as Lua text. False
    // when the file is missing or does not compile.
    virtual bool Load(const TString& name);
    virtual void Update(int milliseconds);
    // The origin's x and y are added to every particle, its z is the depth of the quads.
    void Draw(const TVec3& origin);
    void Reset();
    // The loaded effect starts over without reading or running its script again: no live
    // particles, nothing pending, the library's generators and timeouts at their start. Globals
    // the script changes itself (kActive) are the owner's to set.
    void Restart();

    TScript* GetScript() const { return mScript.get(); }
    TParticleRenderer* GetRenderer() const { return mRenderer; }
    const TParticleCollection& GetCollection() const { return *mCollection; }
    int GetLiveCount() const;
    float GetPending() const { return mPending; }
    bool IsFinished() const { return mFinished; }
    float GetAlphaFactor() const { return mAlphaFactor; }
    // Held to 0..1: the renderer scales each particle's alpha byte by it, and more would wrap.
    void SetAlphaFactor(float factor) { mAlphaFactor = factor >= 1.0f ? 1.0f : factor > 0.0f ? factor : 0.0f; }
    int GetStride() const { return mStride; }
    const TParticleStream& GetInitStream() const { return mInitStream; }
    const TParticleStream& GetAnimStream() const { return mAnimStream; }
    // Tests: whether each stream runs as a program made from it (else entry by entry).
    bool InitStreamIsProgram();
    bool AnimStreamIsProgram();
    // Functions that members with a negative base stand for (-1 is the first).
    void AddParameterFunction(const std::shared_ptr<TParticleFunction>& function);
    // Functions known by name beside the built-in ones.
    void AddNamedFunction(const TString& name, const std::shared_ptr<TParticleFunction>& function);

    static constexpr int kMaxParticles = 8192;  // 8 shared vertices each stay within 16-bit indices

    // Tests: seeds the generator all live systems share (nothing while none lives).
    static void SeedRandom(uint32_t seed);
    // How often any system has made its streams into programs (tests, benchmarks): a system
    // loaded from a file has them made by Load, so emitting costs no compiling.
    static int GetProgramBuildCount();

private:
    void BuildEnvironment();
    // Remakes the programs after the streams, the stride or the parameter functions changed.
    void PreparePrograms();
    void RunAnimInColumns(uint32_t step);
    bool RunStream(const TParticleStream& stream, const TParticleProgram& program, float* record, uint32_t timeStep);

    // The native functions of the particle library.
    int LuaSetRendererOption1(lua_State* L);
    int LuaSetNumParticles(lua_State* L);
    int LuaSetTexture(lua_State* L);
    int LuaCreateParticles(lua_State* L);
    int LuaAllocate(lua_State* L);
    int LuaRandomRange(lua_State* L);
    int LuaRandomFloat(lua_State* L);
    int LuaCompileParam(lua_State* L);
    int LuaGetParticleMemberParts(lua_State* L);
    int LuaAccumulateInitStream(lua_State* L);
    int LuaAccumulateAnimStream(lua_State* L);
    int LuaDone(lua_State* L);

    std::unique_ptr<TParticleRenderer> mOwnedRenderer;  // when none was given
    TParticleRenderer* mRenderer = nullptr;
    std::unique_ptr<TParticleCollection> mCollection;
    std::unique_ptr<TScript> mScript;
    std::shared_ptr<TScriptCode> mScriptCode;
    TString mFolder;
    std::unique_ptr<float[]> mParticles;
    int mStride = 0;
    bool mPoolSized = false;  // members can no longer be added: records have their size
    std::vector<uint8_t> mMemberSizes;
    std::vector<std::shared_ptr<TParticleFunction>> mParameterFunctions;
    std::map<TString, std::shared_ptr<TParticleFunction>> mNamedFunctions;
    TParticleStream mInitStream;
    TParticleStream mAnimStream;
    TParticleStream mCompileList;
    TParticleProgram mInitProgram;
    TParticleProgram mAnimProgram;
    bool mProgramsStale = true;
    std::vector<float> mColumns;  // the anim program's stack, a column of particles a float
    float mAlphaFactor = 1.0f;
    bool mFinished = false;
    float mPending = 0.0f;
    std::unique_ptr<TParticleStack> mStack;
};
