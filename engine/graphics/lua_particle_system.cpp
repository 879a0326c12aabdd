// The scriptable particle effect: its Lua environment, the expression compiler, particle
// creation and the per-update streams.
#include "engine/graphics/lua_particle_system.h"

#include "engine/core/application.h"
#include "engine/core/guid.h"
#include "engine/core/log.h"
#include "engine/core/path_map.h"
#include "engine/core/random.h"
#include "engine/graphics/animated_texture.h"
#include "engine/graphics/particle_collection.h"
#include "engine/graphics/particle_prelude.h"
#include "engine/graphics/particle_renderer.h"
#include "engine/script/lauxlib.h"
#include "engine/script/lua_binding.h"
#include "engine/script/lua_stack_guard.h"
#include "engine/script/lualib.h"
#include "engine/script/script.h"
#include "engine/script/script_code.h"
#include "engine/script/script_number.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The particle library chunk, compiled from particles.lua at build time.
extern const unsigned char kParticleLibraryChunk[];
extern const std::size_t kParticleLibraryChunkSize;

namespace {

constexpr int kMaxStride = 255;  // the stride is kept in 8 bits

// Counts the live systems, which share gRandom: the first one constructed creates and seeds it,
// the last one destroyed frees it.
int gSystemCount = 0;
int gProgramBuilds = 0;
std::unique_ptr<TRandom> gRandom;

// A member travels through Lua as a boxed 32-bit value: the base in the low 16 bits (signed),
// the size in the high 16.
void* PackMember(int base, int size) {
    // Base 3 with size 4 packs to 0x00040003. The result is a number in pointer form and must not
    // be dereferenced.
    return reinterpret_cast<void*>(uintptr_t((uint32_t(size) << 16) | (uint32_t(base) & 0xFFFFu)));
}

void UnpackMember(void* member, int* base, int* size) {
    const uint32_t packed = uint32_t(reinterpret_cast<uintptr_t>(member));
    *base = int16_t(packed & 0xFFFFu);
    *size = int(packed >> 16);
}

// The system whose native function is running: the closure's upvalue.
template <int (TLuaParticleSystem::*Method)(lua_State*)>
void Bind(lua_State* L, const char* name, TLuaParticleSystem* system) {
    BindLuaRawMember(L, name, system, Method);
}

}  // namespace

// A renderer passed in is borrowed and must outlive the system; with null the system owns a 2D
// one. mRenderer reads mOwnedRenderer, so mOwnedRenderer must be declared first in the class,
// because members are initialised in declaration order.
TLuaParticleSystem::TLuaParticleSystem(TParticleRenderer* renderer)
    : mOwnedRenderer(renderer == nullptr ? std::make_unique<T2dParticleRenderer>() : nullptr),
      mRenderer(renderer != nullptr ? renderer : mOwnedRenderer.get()),
      mCollection(std::make_unique<TParticleCollection>()),
      mStack(std::make_unique<TParticleStack>()) {
    // Seeding from a fresh GUID makes runs differ. Systems constructed later draw from the same
    // sequence and do not reseed it.
    if (gSystemCount++ == 0) {
        gRandom = std::make_unique<TRandom>();
        TGuid guid;
        if (TApplication* application = TApplication::Get())
            application->CreateGuid(&guid);
        else
            NewGuid(&guid);
        gRandom->SeedArray(guid.mWords, 4);
    }
    Reset();
}

TLuaParticleSystem::~TLuaParticleSystem() {
    mCompileList.clear();
    mInitStream.clear();
    mAnimStream.clear();
    // The script's native functions hold a raw pointer to this system, so the script is closed
    // while the collection they work on still exists.
    mScript.reset();
    mCollection.reset();
    if (--gSystemCount == 0)
        gRandom.reset();
}

// Reseeds the generator for all live systems, not just this one. With no system alive there is no
// generator and the call does nothing.
void TLuaParticleSystem::SeedRandom(uint32_t seed) {
    if (gRandom != nullptr)
        gRandom->Seed(seed);
}

int TLuaParticleSystem::GetProgramBuildCount() { return gProgramBuilds; }

int TLuaParticleSystem::GetLiveCount() const { return mCollection->GetLiveCount(); }

// The programs are built knowing whether parameter functions exist, so adding one makes them
// stale.
void TLuaParticleSystem::AddParameterFunction(const std::shared_ptr<TParticleFunction>& function) {
    mParameterFunctions.push_back(function);
    mProgramsStale = true;
}

// CompileParam looks here only when the prelude has no factory of that name. Replacing a name
// affects later compiles only, since stream entries already made keep their own shared pointer;
// the programs therefore stay current.
void TLuaParticleSystem::AddNamedFunction(const TString& name, const std::shared_ptr<TParticleFunction>& function) {
    mNamedFunctions[name] = function;
}

// Drops everything a script produced (its environment, streams, members and pool) and starts a new
// environment. The parameter and named functions come from the owner and are kept.
void TLuaParticleSystem::Reset() {
    mScript.reset();
    mInitStream.clear();
    mAnimStream.clear();
    mCompileList.clear();
    mMemberSizes.clear();
    // The collection lets go of its records before the block they point into is freed.
    mCollection->Reset();
    mParticles.reset();
    mStride = 0;
    mPoolSized = false;
    mProgramsStale = true;
    BuildEnvironment();
}

// Starts the effect over without running the script again: its globals, the streams and the built
// programs stay, and only the particles, the pending count and the timers go back to the start.
void TLuaParticleSystem::Restart() {
    // The records in the order a freshly sized pool hands them out.
    mCollection->Init(mCollection->GetCapacity(), mCollection->GetStride(), mParticles.get());
    mPending = 0;
    mFinished = false;
    mScript->CallGlobal("RestartTimers", 0);
}

// Fills a fresh Lua state in order: maths and helpers, the member metatable, the native functions,
// and last the library chunk, which then finds all of them defined.
void TLuaParticleSystem::BuildEnvironment() {
    mScript = std::make_unique<TScript>();
    lua_State* L = mScript->GetState();
    {
        LuaStackGuard guard(L);
        luaopen_math(L);
    }
    TParticlePrelude::Get().DefineHelpers(*mScript);
    // This table serves as the type tag of particle members: Allocate attaches it and CompileParam
    // compares against it by identity. Putting another table in the global would make members
    // allocated earlier unrecognisable.
    lua_newtable(L);
    lua_setglobal(L, "ParticleMemberMT");

    Bind<&TLuaParticleSystem::LuaSetRendererOption1>(L, "SetRendererOption1", this);
    Bind<&TLuaParticleSystem::LuaSetNumParticles>(L, "SetNumParticles", this);
    Bind<&TLuaParticleSystem::LuaSetTexture>(L, "_SetTexture", this);
    Bind<&TLuaParticleSystem::LuaCreateParticles>(L, "CreateParticles", this);
    Bind<&TLuaParticleSystem::LuaAllocate>(L, "Allocate", this);
    Bind<&TLuaParticleSystem::LuaRandomRange>(L, "RandomRange", this);
    Bind<&TLuaParticleSystem::LuaRandomFloat>(L, "RandomFloat", this);
    Bind<&TLuaParticleSystem::LuaCompileParam>(L, "CompileParam", this);
    Bind<&TLuaParticleSystem::LuaGetParticleMemberParts>(L, "GetParticleMemberParts", this);
    Bind<&TLuaParticleSystem::LuaAccumulateInitStream>(L, "AccumulateInitStream", this);
    Bind<&TLuaParticleSystem::LuaAccumulateAnimStream>(L, "AccumulateAnimStream", this);
    Bind<&TLuaParticleSystem::LuaDone>(L, "Done", this);

    LuaStackGuard guard(L);
    // On success the compiled chunk is on top of the stack for RunFunction; on failure the error
    // text is there instead. A failure is only logged, and the system goes on without the
    // library's functions.
    if (luaL_loadbuffer(L, reinterpret_cast<const char*>(kParticleLibraryChunk), kParticleLibraryChunkSize,
                        "particles.lua") == 0)
        mScript->RunFunction(0, 0);
    else
        LogPrintf("TLuaParticleSystem::Reset: the particle library does not load: %s", LuaToString(L, -1).CStr());
}

// A name containing ".lua" anywhere is a file path; anything else is run as script text. False
// means the file or its code could not be had. A script that fails to compile is logged and still
// answers true.
bool TLuaParticleSystem::Load(const TString& name) {
    mPending = 0;
    if (name.Find(".lua") < 0) {
        mScript->DoLuaString(name);
    } else {
        if (!FileExists(name))
            return false;
        const int slash = name.FindChar('/', kStrBackward);
        // For "fx/fire/spark.lua" the folder is "fx/fire/", slash included; without a slash it is
        // empty. LuaSetTexture puts the same folder before texture names.
        mFolder = slash >= 0 ? name.Substr(0, slash + 1) : TString();
        mScriptCode = TScriptCode::Get(name, mFolder + "?;assets/?;assets/fx/?");
        if (!mScriptCode)
            return false;
        lua_State* L = mScript->GetState();
        LuaStackGuard guard(L);
        const TString bytes = mScriptCode->GetCode();
        // The length is passed separately, so a zero byte inside the code does not cut it short.
        if (luaL_loadbuffer(L, bytes.CStr(), size_t(mScriptCode->GetLength()), name.CStr()) == 0)
            mScript->RunFunction(0, 0);
        else
            LogPrintf("Lua error: %s", LuaToString(L, -1).CStr());
        // A script file has laid down its streams now: made into programs here, while the owner
        // is loading, rather than by the first particles, inside some later frame's update.
        PreparePrograms();
    }
    mFinished = false;
    return true;
}

void TLuaParticleSystem::Update(int milliseconds) {
    // Called every frame: straight to the function rather than through a text compiled each time.
    const double seconds = double(milliseconds) / 1000.0;
    // The script runs before the particles are stepped, so those it creates here already get this
    // update's anim step. If the direct call fails, the same call is tried as text.
    if (!mScript->CallGlobal("Update", seconds))
        mScript->DoLuaString(TString::Format("Update(%f);", seconds));
    if (mCollection->GetLiveCount() == 0)
        return;
    const uint32_t step = uint32_t(milliseconds);
    // Has to follow the script's Update, which may have added stream entries and made the programs
    // stale.
    PreparePrograms();
    if (mAnimProgram.CanRunColumns()) {
        RunAnimInColumns(step);
        return;
    }
    // Release gives the iterator to go on from, so the loop advances by itself only past a
    // particle that stays alive.
    for (auto it = mCollection->BeginActive(); it != mCollection->EndActive();) {
        if (!RunStream(mAnimStream, mAnimProgram, *it, step))
            it = mCollection->Release(it);
        else
            ++it;
    }
}

// The anim program over a batch of particles at a time; the ended ones leave the active list in
// its order, as one at a time would.
void TLuaParticleSystem::RunAnimInColumns(uint32_t step) {
    constexpr int kBatch = TParticleProgram::kColumnBatch;
    // The scratch columns only grow and are kept between updates, so a steady effect does not
    // allocate here each frame.
    if (mColumns.size() < size_t(mAnimProgram.GetColumnFloats()))
        mColumns.resize(size_t(mAnimProgram.GetColumnFloats()));
    TParticleCollection::TRecordList::iterator batch[kBatch];
    float* records[kBatch];
    bool alive[kBatch];
    for (auto it = mCollection->BeginActive(); it != mCollection->EndActive();) {
        int count = 0;
        // The iterator moves past the whole batch before any of it is released, so the loop never
        // continues from a released entry.
        for (; count < kBatch && it != mCollection->EndActive(); ++it, ++count) {
            batch[count] = it;
            records[count] = *it;
        }
        if (!mAnimProgram.RunColumns(records, count, step, mColumns.data(), alive))
            continue;
        for (int k = 0; k < count; k++)
            if (!alive[k])
                mCollection->Release(batch[k]);
    }
}

void TLuaParticleSystem::Draw(const TVec3& origin) {
    if (mCollection->GetLiveCount() > 0)
        mRenderer->Draw(origin, mAlphaFactor, mCollection->GetActive(), mCollection->GetCapacity());
}

// Builds both programs only when something they depend on has changed. Any code that alters the
// stride, a stream or the presence of parameter functions must set mProgramsStale, or particles
// would run through programs made for the old layout.
void TLuaParticleSystem::PreparePrograms() {
    if (!mProgramsStale)
        return;
    const bool hasParameters = !mParameterFunctions.empty();
    ++gProgramBuilds;
    mInitProgram.Build(mInitStream, mStride, hasParameters);
    mAnimProgram.Build(mAnimStream, mStride, hasParameters);
    mProgramsStale = false;
}

// Brings the programs up to date before answering. False means RunStream interprets the init
// stream entry by entry instead.
bool TLuaParticleSystem::InitStreamIsProgram() {
    PreparePrograms();
    return mInitProgram.IsBuilt();
}

bool TLuaParticleSystem::AnimStreamIsProgram() {
    PreparePrograms();
    return mAnimProgram.IsBuilt();
}

// Answers whether the particle is still alive.
bool TLuaParticleSystem::RunStream(const TParticleStream& stream, const TParticleProgram& program, float* record,
                                   uint32_t timeStep) {
    // A built program replaces the interpreter below. Both draw from gRandom and use this system's
    // stack; the parameter functions are handed over only on the interpreted path.
    if (program.IsBuilt())
        return program.Run(record, timeStep, gRandom.get(), mStack->mData);
    TParticleContext particle;
    particle.mRecord = record;
    particle.mStride = mStride;
    particle.mTimeStep = timeStep;
    particle.mAlive = true;
    TParticleEvalContext eval;
    eval.mStack = mStack.get();
    eval.mRandom = gRandom.get();
    eval.mParameters = &mParameterFunctions;
    return RunParticleStream(stream, particle, eval);
}

int TLuaParticleSystem::LuaSetRendererOption1(lua_State* L) {
    const float value = float(lua_tonumber(L, 2));
    mRenderer->SetOption(LuaToString(L, 1), &value);
    return 0;
}

int TLuaParticleSystem::LuaSetNumParticles(lua_State* L) {
    // A count no int holds reads 0; one outside the pool's range is held to it.
    int requested = 0;
    ScriptNumberToInt(lua_tonumber(L, 1), &requested, "TLuaParticleSystem::SetNumParticles");
    const int count = std::clamp(requested, 0, kMaxParticles);
    if (count != requested)
        LogPrintf("TLuaParticleSystem::SetNumParticles: %d particles held to %d", requested, count);
    // The old records are given up before their block is replaced, so the active list never points
    // into freed memory.
    mCollection->Reset();
    mParticles.reset();
    if (count > 0 && mStride > 0)
        mParticles = std::make_unique<float[]>(size_t(count) * size_t(mStride));
    // Without members or with a count of 0 there is no block, and the capacity becomes 0;
    // CreateParticles then returns at once. Otherwise 200 particles of stride 10 take 2000 floats.
    mCollection->Init(mParticles ? count : 0, mStride, mParticles.get());
    // From here Allocate refuses new members, because the block is laid out for the present
    // stride.
    mPoolSized = true;
    return 0;
}

int TLuaParticleSystem::LuaSetTexture(lua_State* L) {
    const TString path = mFolder + LuaToString(L, 1);
    std::shared_ptr<TTexture> texture;
    const int length = path.Length();
    // The length test keeps Substr from a negative start. An .xml name loads an animated texture,
    // anything else a plain one.
    if (length >= 4 && path.Substr(length - 4) == TString(".xml"))
        texture = TAnimatedTexture::Get(path, "", "");
    else
        texture = TTexture::Get(path, 0);
    mRenderer->SetTexture(texture);
    return 0;
}

int TLuaParticleSystem::LuaCreateParticles(lua_State* L) {
    const float count = float(lua_tonumber(L, 1));
    // A count that is no finite number would leave the pending count NaN or infinite for good.
    if (mCollection->GetCapacity() == 0 || !std::isfinite(count))
        return 0;
    // Fractions carry over between calls. Starting from 0, a count of 2.5 makes three particles
    // and leaves -0.5; the next 2.5 brings it to 2, makes two and leaves 0.
    mPending += count;
    // The renderer's layout may be wider than the script's particle, so no more defaults are
    // copied than the record holds. Members beyond them start at 0.
    const int defaults = std::min(mRenderer->GetStride(), mStride);
    PreparePrograms();
    while (mPending > 0) {
        mPending -= 1;
        float* record = mCollection->Activate();
        // A full pool ends the loop, and what remains in mPending carries over to the next call.
        if (record == nullptr)
            break;
        std::fill(record, record + mStride, 0.0f);
        std::copy(mRenderer->GetMemberLayout(), mRenderer->GetMemberLayout() + defaults, record);
        RunStream(mInitStream, mInitProgram, record, 0);
    }
    return 0;
}

int TLuaParticleSystem::LuaAllocate(lua_State* L) {
    // A size no int holds reads 0, as a missing one does.
    int floats = 0;
    ScriptNumberToInt(lua_tonumber(L, 1), &floats, "TLuaParticleSystem::Allocate");
    // luaL_error does not return; the return statement only satisfies the compiler.
    if (mPoolSized)
        return luaL_error(L, "Allocate: members must be allocated before SetNumParticles");
    if (floats < 1)
        return luaL_error(L, "Allocate: a member needs at least one float");
    // Comparing with the room left avoids overflow for huge requests: at stride 250, 5 floats fit
    // and 6 are refused.
    if (floats > kMaxStride - mStride)
        return luaL_error(L, "Allocate: a particle holds at most %d floats", kMaxStride);
    // A member begins where the previous one ended: Allocate(2) then Allocate(3) give bases 0 and
    // 2, and a stride of 5.
    const int base = mStride;
    mStride += floats;
    mProgramsStale = true;
    mMemberSizes.push_back(uint8_t(floats));
    lua_pushboxedpointer(L, PackMember(base, floats));
    lua_getglobal(L, "ParticleMemberMT");
    lua_setmetatable(L, -2);
    return 1;
}

int TLuaParticleSystem::LuaRandomRange(lua_State* L) {
    const int low = LuaArgument<int>::Get(L, 1);
    const int high = LuaArgument<int>::Get(L, 2);
    // Draws from the shared generator, so SeedRandom also fixes the numbers a script sees.
    lua_pushnumber(L, gRandom->RandomRange(low, high));
    return 1;
}

int TLuaParticleSystem::LuaRandomFloat(lua_State* L) {
    lua_pushnumber(L, gRandom->RandomFloat());
    return 1;
}

int TLuaParticleSystem::LuaGetParticleMemberParts(lua_State* L) {
    int base = 0, size = 0;
    // Anything but a userdata answers 0, 0 instead of raising an error.
    if (lua_type(L, 1) == LUA_TUSERDATA)
        UnpackMember(lua_touserdata(L, 1), &base, &size);
    lua_pushnumber(L, base);
    lua_pushnumber(L, size);
    return 2;
}

// Moves what CompileParam has gathered to the end of the init stream. The list is emptied so that
// the next expression starts clean; entries left in it would join whichever stream is accumulated
// next.
int TLuaParticleSystem::LuaAccumulateInitStream(lua_State*) {
    mInitStream.insert(mInitStream.end(), mCompileList.begin(), mCompileList.end());
    mCompileList.clear();
    mProgramsStale = true;
    return 0;
}

int TLuaParticleSystem::LuaAccumulateAnimStream(lua_State*) {
    mAnimStream.insert(mAnimStream.end(), mCompileList.begin(), mCompileList.end());
    mCompileList.clear();
    mProgramsStale = true;
    return 0;
}

// Only raises a flag: Update and Draw go on serving the particles still alive. Load and Restart
// clear it.
int TLuaParticleSystem::LuaDone(lua_State*) {
    mFinished = true;
    return 0;
}

// Compiles one Lua value into entries at the end of mCompileList and returns how many floats it
// leaves on the particle stack, or nothing if it cannot be compiled. Each entry holds a function,
// its argument count and its result width. A command with params 1 and {2, 3} becomes a push of
// width 1, a push of width 2, then the command with two arguments.
int TLuaParticleSystem::LuaCompileParam(lua_State* L) {
    lua_settop(L, 1);
    switch (lua_type(L, 1)) {
    case LUA_TNUMBER: {
        const float value = float(lua_tonumber(L, 1));
        mCompileList.push_back({std::make_shared<FPush>(&value, 1), 0, 1});
        lua_pushnumber(L, 1);
        return 1;
    }
    case LUA_TUSERDATA: {
        // Only a userdata carrying the member metatable can be unpacked as base and size; any
        // other compiles to nothing. The settop drops the two tables compared.
        bool isMember = false;
        if (lua_getmetatable(L, 1)) {
            lua_getglobal(L, "ParticleMemberMT");
            isMember = lua_rawequal(L, -1, -2) != 0;
            lua_settop(L, 1);
        }
        if (!isMember)
            return 0;
        int base = 0, size = 0;
        UnpackMember(lua_touserdata(L, 1), &base, &size);
        mCompileList.push_back({std::make_shared<FGetParticleParam>(base, size), 0, uint8_t(size)});
        lua_pushnumber(L, size);
        return 1;
    }
    case LUA_TTABLE: break;
    default: return 0;
    }

    const int n = luaL_getn(L, 1);
    lua_pushstring(L, "cmd");
    lua_gettable(L, 1);
    const bool hasCommand = !lua_isnil(L, -1);
    const TString command = LuaToString(L, -1);
    lua_pop(L, 1);
    if (!hasCommand) {
        // A table without a command that holds only numbers becomes a single push: {1, 0.5, 0} has
        // width 3. Lengths other than 2 to 4 compile to nothing, which also keeps values within
        // bounds.
        bool allNumbers = true;
        for (int i = 1; i <= n && allNumbers; i++) {
            lua_rawgeti(L, 1, i);
            allNumbers = lua_type(L, -1) == LUA_TNUMBER;
            lua_pop(L, 1);
        }
        if (allNumbers) {
            if (n < 2 || n > 4)
                return 0;
            float values[4];
            for (int i = 0; i < n; i++) {
                lua_rawgeti(L, 1, i + 1);
                values[i] = float(lua_tonumber(L, -1));
                lua_pop(L, 1);
            }
            mCompileList.push_back({std::make_shared<FPush>(values, n), 0, uint8_t(n)});
            lua_pushnumber(L, n);
            return 1;
        }
    }

    TString name = command;
    // A mixed table such as {member, 1} is treated as an fVec command whose arguments are the
    // table's own elements.
    if (name.IsEmpty()) {
        name = "fVec";
        lua_pushvalue(L, 1);
    } else {
        lua_pushstring(L, "params");
        lua_gettable(L, 1);
    }
    // The arguments first, so the stream is postfix.
    const int argumentCount = lua_istable(L, -1) ? luaL_getn(L, -1) : 0;
    lua_getglobal(L, "CompileParameters");
    lua_insert(L, -2);
    lua_call(L, 1, 1);
    // Only arguments that left a value on the stack count: one that compiled to nothing, or to
    // something that pushes nothing, is not there at run time.
    uint8_t widths[TParticleStack::kMaxEntries];
    int count = 0;
    if (lua_istable(L, -1)) {
        // Runs to the argument count, not the result's length, since a nil among the widths could
        // end that early. A nil reads as 0 and is skipped: 1, nil, 3 gives two widths, 1 and 3.
        for (int i = 1; i <= argumentCount; i++) {
            lua_rawgeti(L, -1, i);
            int width = 0;
            ScriptNumberToInt(lua_tonumber(L, -1), &width, "TLuaParticleSystem::CompileParam");
            lua_pop(L, 1);
            if (width >= 1 && count < TParticleStack::kMaxEntries)
                widths[count++] = uint8_t(std::min(width, 255));
        }
    }
    lua_settop(L, 1);

    std::shared_ptr<TParticleFunction> function;
    // The prelude comes first, so a named function cannot replace a built-in one. A factory makes
    // a new object for each use, while a named function is shared by all its uses.
    if (const TParticleFunctionFactory factory = TParticlePrelude::Get().FindFactory(name))
        function = factory();
    else if (auto named = mNamedFunctions.find(name); named != mNamedFunctions.end())
        function = named->second;
    if (!function) {
        // Through the interface, not as Lua text: the name is the script's data.
        lua_getglobal(L, "_ALERT");
        LuaPushString(L, TString("Type not found: ") + name);
        // The protected call keeps a missing or failing _ALERT from stopping the script; its error
        // text is dropped by the settop.
        lua_pcall(L, 1, 0, 0);
        lua_settop(L, 1);
        return 0;
    }
    // The function works out its width from its arguments' widths. The enclosing command receives
    // it as one of its own argument widths, and a result of 0 is not counted there.
    const int width = function->ResultWidth(count, widths);
    mCompileList.push_back({function, uint8_t(count), uint8_t(width)});
    lua_pushnumber(L, width);
    return 1;
}
