// Fuzz target: source text, narrow or UTF-16 (after the bytes FF FE), through the lexer, parser and
// code generator. A chunk that compiles is dumped and the dump must load again.
#include "engine/script/fuzz/fuzz_state.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int AppendDump(lua_State*, const void* p, size_t size, void* ud)
{
    static_cast<std::string*>(ud)->append(static_cast<const char*>(p), size);
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!text.empty() && text[0] == '\033')
        return 0;   // a binary chunk: the chunk loader's target
    lua_State* L = fuzz::OpenState();
    if (fuzz::Load(L, text, size % 13 + 1) == 0) {
        std::string dumped;
        lua_dump(L, AppendDump, &dumped);
        if (fuzz::Load(L, dumped, 4096) != 0) {
            std::fprintf(stderr, "a compiled chunk does not load from its dump: %s\n", lua_tostring(L, -1));
            std::abort();
        }
    }
    lua_close(L);
    return 0;
}
