// The built-in particle functions and their Lua helpers, made once for every system.
#include "engine/graphics/particle_prelude.h"

#include "engine/core/log.h"
#include "engine/script/lua_binding.h"
#include "engine/script/lua_stack_guard.h"
#include "engine/script/script.h"

#include <iterator>

namespace {

// Maps names to particle function factories and keeps one small Lua chunk for each script-callable
// name. Two constant tables feed the constructor, which runs once, on the first Get; after that
// the shared object is only read. Systems look factories up by name, and DefineHelpers loads and
// runs the chunks in each Lua state.
struct TFactoryName {
    const char* mName;
    TParticleFunctionFactory mFactory;
};

// These names go into the factory map only, so no Lua function is defined for them.
const TFactoryName kOperators[] = {
    {"assign", &FAssign::Create},     {"lt", &FLt::Create},   {"le", &FLe::Create},
    {"add", &FAdd::Create},           {"unm", &FUnm::Create}, {"mul", &FMul::Create},
    {"div", &FDiv::Create},           {"sub", &FSub::Create}, {"index", &FIndex::Create},
    {"newindex", &FNewIndex::Create},
};

// Also defined in Lua as functions that build a value of that name.
const TFactoryName kFunctions[] = {
    {"fTimeScale", &FTimeScale::Create},
    {"fAge", &FAge::Create},
    {"fPick", &FPick::Create},
    {"fFade", &FFade::Create},
    {"f2dRadius", &F2dRadius::Create},
    {"f2dRotation", &F2dRotation::Create},
    {"fVec", &FVec::Create},
    {"fRange", &FRange::Create},
    {"fExpire", &FExpire::Create},
    {"fLess", &FLt::Create},
    {"fLessEqual", &FLe::Create},
};

}  // namespace

const TParticlePrelude& TParticlePrelude::Get() {
    static const TParticlePrelude prelude;
    return prelude;
}

TParticlePrelude::TParticlePrelude() {
    for (const TFactoryName& entry : kOperators)
        mFactories[entry.mName] = entry.mFactory;
    mHelpers.reserve(std::size(kFunctions));
    for (const TFactoryName& entry : kFunctions) {
        // Two names may share a factory: "lt" and "fLess" both give FLt::Create. For fAge the text
        // below reads function fAge(...) return CreateValue('fAge',arg); end, and Lua looks
        // CreateValue up when the helper is called, not when it is defined.
        mFactories[entry.mName] = entry.mFactory;
        // Named by its own text, as a script's text is: the functions' source stays what it was.
        const TString text =
            TString::Format("function %s(...) return CreateValue('%s',arg); end", entry.mName, entry.mName);
        mHelpers.emplace_back(text, text);
    }
}

TParticleFunctionFactory TParticlePrelude::FindFactory(const TString& name) const {
    // find, unlike operator[], adds no null entry for an unknown name.
    const auto factory = mFactories.find(name);
    return factory != mFactories.end() ? factory->second : nullptr;
}

void TParticlePrelude::DefineHelpers(TScript& script) const {
    lua_State* L = script.GetState();
    for (const TPrecompiledText& helper : mHelpers) {
        LuaStackGuard guard(L);
        // On failure the message is on top of the stack; it is logged and the loop goes on, so the
        // remaining helpers still get defined.
        if (helper.Load(L) == 0)
            script.RunFunction(0, 1);
        else
            LogPrintf("TParticlePrelude::DefineHelpers: %s", LuaToString(L, -1).CStr());
    }
}

bool TParticlePrelude::IsCompiled() const {
    // One uncompiled helper is enough to answer false.
    for (const TPrecompiledText& helper : mHelpers)
        if (!helper.IsCompiled())
            return false;
    return true;
}
