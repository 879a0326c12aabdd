// Fuzz target: binary chunks through lua_load's loader and code checker. A chunk that loads is
// dumped and the dump must load again.
#include "engine/script/fuzz/fuzz_state.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Only binary chunks: source text is the parser's target.
    const std::string chunk = "\033" + std::string(reinterpret_cast<const char*>(data), size);
    lua_State* L = fuzz::OpenState();
    if (fuzz::Load(L, chunk, size % 61 + 1) == 0)
        fuzz::CheckDumpReloads(L, "a loaded chunk");
    lua_close(L);
    return 0;
}
