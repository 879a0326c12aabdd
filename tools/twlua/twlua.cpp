// Script runner: runs a script file (source or precompiled), or standard input, in a state with
// the libraries of the window manager's script: base, string and table; --math adds math.
#include "engine/script/lauxlib.h"
#include "engine/script/lua.h"
#include "engine/script/lualib.h"
#include "engine/script/script_text.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct StdinReader {
    char buffer[4096];
};

const char* ReadStdin(lua_State*, void* ud, size_t* size)
{
    StdinReader* reader = static_cast<StdinReader*>(ud);
    size_t n = std::fread(reader->buffer, 1, sizeof reader->buffer, stdin);
    if (n == 0)
        return nullptr;
    *size = n;
    return reader->buffer;
}

// The error value on top as text; wide messages as UTF-8.
std::string ErrorText(lua_State* L)
{
    int t = lua_type(L, -1);
    if (t == LUA_TSTRING || t == LUA_TNUMBER)
        return std::string(lua_tostring(L, -1), lua_strlen(L, -1));
    if (t == LUA_TWSTRING) {
        std::string text;
        AppendUtf8(text, lua_towstring(L, -1), lua_strlen(L, -1));
        return text;
    }
    return std::string("(error object is a ") + lua_typename(L, t) + " value)";
}

int Usage()
{
    std::fprintf(stderr, "usage: twlua [--math] [script | -]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    bool math = false;
    const char* script = nullptr;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--math") == 0)
            math = true;
        else if (script == nullptr)
            script = argv[i];
        else
            return Usage();
    }
    lua_State* L = lua_open();
    if (L == nullptr) {
        std::fprintf(stderr, "twlua: cannot create a script state\n");
        return 1;
    }
    luaopen_base(L);
    luaopen_string(L);
    luaopen_table(L);
    if (math)
        luaopen_math(L);
    lua_settop(L, 0);

    int status;
    if (script == nullptr || std::strcmp(script, "-") == 0) {
        StdinReader reader;
        status = lua_load(L, ReadStdin, &reader, "=stdin");
    } else {
        status = luaL_loadfile(L, script);
    }
    if (status == 0)
        status = lua_pcall(L, 0, 0, 0);
    if (status != 0) {
        std::fflush(stdout);
        std::fprintf(stderr, "twlua: %s\n", ErrorText(L).c_str());
    }
    std::fflush(stdout);
    lua_close(L);
    return status == 0 ? 0 : 1;
}
