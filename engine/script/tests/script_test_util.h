// Helpers of the script library tests: states with libraries, results rendered as text, and every
// chunk run both from source and after a dump and reload.
#pragma once
#include "engine/script/lauxlib.h"
#include "engine/script/lua.h"
#include "engine/script/lualib.h"
#include "engine/script/tests/value_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace script_test {

// Opens a state with base, string and table (the window manager's set), plus math when asked.
inline lua_State* OpenState(bool math = false) {
    lua_State* L = lua_open();
    luaopen_base(L);
    luaopen_string(L);
    luaopen_table(L);
    if (math)
        luaopen_math(L);
    lua_settop(L, 0);
    return L;
}

struct StateCloser {
    void operator()(lua_State* L) const { lua_close(L); }
};
using StatePtr = std::unique_ptr<lua_State, StateCloser>;

// While it lives, the states opened hold at most `limit` bytes: a fault that would build
// gigabytes before it fails meets the limit within a fraction of a second instead, as "not
// enough memory".
class StateMemoryCap {
public:
    explicit StateMemoryCap(size_t limit) : mLimit(limit) { lua_setdefaultallocator(Alloc, this); }
    ~StateMemoryCap() { lua_setdefaultallocator(nullptr, nullptr); }
    StateMemoryCap(const StateMemoryCap&) = delete;
    StateMemoryCap& operator=(const StateMemoryCap&) = delete;

private:
    static void* Alloc(void* ud, void* block, size_t oldsize, size_t newsize, int, int) {
        StateMemoryCap* cap = static_cast<StateMemoryCap*>(ud);
        if (newsize == 0) {
            std::free(block);
            cap->mInUse -= oldsize;
            return nullptr;
        }
        if (newsize > oldsize && cap->mInUse - oldsize + newsize > cap->mLimit)
            return nullptr;
        void* p = std::realloc(block, newsize);
        if (p != nullptr)
            cap->mInUse = cap->mInUse - oldsize + newsize;
        return p;
    }
    size_t mLimit;
    size_t mInUse = 0;  // of all states open, which the tests open one at a time
};

// Runs the loaded function on top; "error: <message>" or the results joined with ", ".
inline std::string CallAndDescribe(lua_State* L) {
    int base = lua_gettop(L) - 1;
    if (lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
        std::string msg = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : Describe(L, -1);
        lua_settop(L, base);
        return "error: " + msg;
    }
    std::string out;
    for (int i = base + 1; i <= lua_gettop(L); i++) {
        if (!out.empty())
            out += ", ";
        out += Describe(L, i);
    }
    lua_settop(L, base);
    return out;
}

inline int StringWriter(lua_State*, const void* p, size_t sz, void* ud) {
    static_cast<std::string*>(ud)->append(static_cast<const char*>(p), sz);
    return 0;
}

// Compiles the chunk to its precompiled form; empty when it does not compile.
inline std::string Compile(lua_State* L, const std::string& code, const char* name = "=t") {
    std::string bytes;
    if (luaL_loadbuffer(L, code.data(), code.size(), name) != 0) {
        lua_pop(L, 1);
        return bytes;
    }
    lua_dump(L, StringWriter, &bytes);
    lua_pop(L, 1);
    return bytes;
}

// Runs the chunk from source in a fresh state.
inline std::string RunSource(const std::string& code, bool math = false) {
    lua_State* L = OpenState(math);
    std::string result;
    if (luaL_loadbuffer(L, code.data(), code.size(), "=t") != 0)
        result = std::string("syntax: ") + lua_tostring(L, -1);
    else
        result = CallAndDescribe(L);
    lua_close(L);
    return result;
}

// Runs the chunk after dumping and reloading it, in a fresh state.
inline std::string RunPrecompiled(const std::string& code, bool math = false) {
    lua_State* L = OpenState(math);
    std::string bytes = Compile(L, code);
    std::string result;
    if (bytes.empty())
        result = "does not compile";
    else if (luaL_loadbuffer(L, bytes.data(), bytes.size(), "=t") != 0)
        result = std::string("load: ") + lua_tostring(L, -1);
    else
        result = CallAndDescribe(L);
    lua_close(L);
    return result;
}

// Runs the chunk both ways, expects the same outcome and returns it.
inline std::string RunScript(const std::string& code, bool math = false) {
    std::string fromSource = RunSource(code, math);
    if (fromSource.rfind("syntax: ", 0) != 0) {
        std::string fromChunk = RunPrecompiled(code, math);
        EXPECT_EQ(fromSource, fromChunk) << "precompiled run differs for: " << code;
    }
    return fromSource;
}

struct Case {
    const char* code;
    const char* expected;
};

inline void RunCases(const Case* cases, size_t count, bool math = false) {
    for (size_t i = 0; i < count; i++)
        EXPECT_EQ(RunScript(cases[i].code, math), cases[i].expected) << cases[i].code;
}

template <size_t N>
void RunCases(const Case (&cases)[N], bool math = false) {
    RunCases(cases, N, math);
}

}  // namespace script_test
