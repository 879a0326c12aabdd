// Script runner: runs a script file (source or precompiled), or standard input, in a state with
// the libraries of the window manager's script: base, string and table; --math adds math.
// The script itself is named by an ordinary path; files it loads go through the engine's files.
// --batch MARK runs many scripts in one process (the differential tester under the sanitizers,
// where starting and ending a process costs more than a script): each in a fresh state, as if
// alone, and after each "MARK status" on its own line on standard output and "MARK" on the
// error output, so that the caller can split both streams per script.
#include "engine/script/lauxlib.h"
#include "engine/script/lua.h"
#include "engine/script/lualib.h"
#include "engine/script/path_chunk.h"
#include "engine/script/script_text.h"
#include "platform/random/crt_random.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Loads standard input (null path) or the file as a chunk; pushes the function or a message.
int LoadScript(lua_State* L, const char* path) {
    return path == nullptr ? LoadChunkFromStdin(L) : LoadChunkFromPath(L, path);
}

// The error value on top as text; wide messages as UTF-8.
std::string ErrorText(lua_State* L) {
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

// Asked for (--help), the usage goes to standard output and the run succeeds; after a wrong
// command line, to the error output with status 2.
int Usage(FILE* to = stderr) {
    std::fprintf(to, "usage: twlua [--math] [script | -]\n"
                     "       twlua [--math] --batch MARK script...\n"
                     "       twlua --help\n");
    return to == stderr ? 2 : 0;
}

// Runs one script (null: standard input) in a new state; the exit status a process running
// only that script ends with.
int RunScript(const char* path, bool math) {
    // A script sees the random generator as a fresh process does.
    tw::platform::SeedRand(1);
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

    int status = LoadScript(L, path);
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

}  // namespace

int main(int argc, char** argv) {
    bool math = false;
    const char* mark = nullptr;
    std::vector<const char*> scripts;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return Usage(stdout);
        if (std::strcmp(argv[i], "--math") == 0)
            math = true;
        else if (std::strcmp(argv[i], "--batch") == 0) {
            if (mark != nullptr || i + 1 == argc)
                return Usage();
            mark = argv[++i];
        } else
            scripts.push_back(argv[i]);
    }
    if (mark == nullptr) {
        if (scripts.size() > 1)
            return Usage();
        const char* script = scripts.empty() ? nullptr : scripts[0];
        bool fromStdin = script == nullptr || std::strcmp(script, "-") == 0;
        return RunScript(fromStdin ? nullptr : script, math);
    }
    // Standard input cannot be read twice, and an empty mark could not be found again.
    if (scripts.empty() || *mark == '\0')
        return Usage();
    for (const char* script : scripts)
        if (std::strcmp(script, "-") == 0)
            return Usage();
    for (const char* script : scripts) {
        int status = RunScript(script, math);
        std::printf("%s %d\n", mark, status);
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", mark);
        std::fflush(stderr);
    }
    return 0;
}
