// Text compiled once: loads as the text would, runs the same, and keeps the text's source name.
#include "engine/script/precompiled_text.h"
#include "engine/script/lauxlib.h"
#include "engine/script/lua.h"
#include "engine/script/script_number.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

struct StateCloser {
    void operator()(lua_State* L) const { lua_close(L); }
};
using StatePtr = std::unique_ptr<lua_State, StateCloser>;

// The chunk's status, then its source name (and what it returns, run) or the error message.
std::string Outcome(lua_State* L, int status) {
    if (status != 0)
        return "error " + std::to_string(status) + ": " + lua_tostring(L, -1);
    lua_pushvalue(L, -1);
    lua_Debug ar;
    lua_getinfo(L, ">S", &ar);
    std::string text = std::string("source ") + ar.source;
    if (lua_pcall(L, 0, 1, 0) != 0)
        return text + " failed: " + lua_tostring(L, -1);
    int result = 0;
    if (!lua_isnumber(L, -1) || !ScriptNumberToInt(lua_tonumber(L, -1), &result, "Outcome"))
        return text + " returned nothing";
    return text + " returned " + std::to_string(result);
}

}  // namespace

TEST(TPrecompiledText, LoadsAsItsTextWould) {
    struct Case {
        const char* what;
        const char* text;
        const char* name;
        bool compiles;
    };
    const Case cases[] = {
        {"a chunk that returns", "local a = 20 return a + 22", "answer", true},
        {"a chunk named by its own text", "function twice(x) return 2 * x end", nullptr, true},
        {"a chunk with nested functions and upvalues",
         "local n = 3 local function add(x) return function() return x + n end end return add(4)()", "=nested", true},
        {"text that does not compile", "return 1 +", "broken", false},
    };
    for (const Case& c : cases) {
        const char* name = c.name != nullptr ? c.name : c.text;
        const TPrecompiledText compiled(c.text, name);
        EXPECT_EQ(compiled.IsCompiled(), c.compiles) << c.what;
        StatePtr fromText(lua_open());
        StatePtr fromChunk(lua_open());
        const std::string expected =
            Outcome(fromText.get(), luaL_loadbuffer(fromText.get(), c.text, std::strlen(c.text), name));
        EXPECT_EQ(Outcome(fromChunk.get(), compiled.Load(fromChunk.get())), expected) << c.what;
        // Loaded again, into another state: the kept chunk is not used up.
        StatePtr again(lua_open());
        EXPECT_EQ(Outcome(again.get(), compiled.Load(again.get())), expected) << c.what;
    }
}
