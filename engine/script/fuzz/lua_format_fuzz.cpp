// Fuzz target: string.format with a fuzzed format and up to six arguments of fuzzed types.
#include "engine/core/fuzz/fuzz_input.h"
#include "engine/script/fuzz/fuzz_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> fields = SplitFuzzInput(data, size, 7);
    lua_State* L = fuzz::OpenState();
    lua_pushlstring(L, fields[0].data(), fields[0].size());
    for (size_t i = 1; i < fields.size(); ++i)
        fuzz::PushValue(L, fields[i]);
    fuzz::CallFunction(L, "string", "format", int(fields.size()));
    lua_close(L);
    return 0;
}
