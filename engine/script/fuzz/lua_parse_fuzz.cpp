// Fuzz target: source text, narrow or UTF-16 (after the bytes FF FE), through the lexer, parser and
// code generator. A chunk that compiles is dumped and the dump must load again.
#include "engine/script/fuzz/fuzz_state.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!text.empty() && text[0] == '\033')
        return 0;  // a binary chunk: the chunk loader's target
    lua_State* L = fuzz::OpenState();
    if (fuzz::Load(L, text, size % 13 + 1) == 0)
        fuzz::CheckDumpReloads(L, "a compiled chunk");
    lua_close(L);
    return 0;
}
