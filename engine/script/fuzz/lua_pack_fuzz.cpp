// Fuzz target: string.pack with a fuzzed format and values, then string.unpack of fuzzed bytes by
// the same format and of the packed result.
#include "engine/core/fuzz/fuzz_input.h"
#include "engine/script/fuzz/fuzz_state.h"

#include <cctype>

namespace {

// A format may ask for gigabytes by design ("@4000000000" pads a field that far), as string.rep
// may: counts are kept to four digits so one input stays small.
bool HasHugeCount(const std::string& format) {
    int digits = 0;
    for (char c : format) {
        digits = std::isdigit(static_cast<unsigned char>(c)) ? digits + 1 : 0;
        if (digits > 4)
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // format, bytes to unpack, start position, then the values to pack
    const std::vector<std::string> fields = SplitFuzzInput(data, size, 8);
    const std::string& format = fields[0];
    if (HasHugeCount(format))
        return 0;
    lua_State* L = fuzz::OpenState();

    lua_pushlstring(L, format.data(), format.size());
    for (size_t i = 3; i < fields.size(); ++i)
        fuzz::PushValue(L, fields[i]);
    fuzz::CallFunction(L, "string", "pack", int(fields.size()) - 2);

    lua_pushlstring(L, fields[1].data(), fields[1].size());
    lua_pushlstring(L, format.data(), format.size());
    fuzz::PushValue(L, fields[2]);
    fuzz::CallFunction(L, "string", "unpack", 3);

    // What pack makes, unpack by the same format must read.
    lua_pushliteral(L, "string");
    lua_gettable(L, LUA_GLOBALSINDEX);
    lua_pushliteral(L, "pack");
    lua_gettable(L, -2);
    lua_pushlstring(L, format.data(), format.size());
    for (size_t i = 3; i < fields.size(); ++i)
        fuzz::PushValue(L, fields[i]);
    if (lua_pcall(L, int(fields.size()) - 2, 1, 0) == 0 && lua_isstring(L, -1)) {
        lua_pushliteral(L, "unpack");
        lua_gettable(L, -3);
        lua_insert(L, -2);
        lua_pushlstring(L, format.data(), format.size());
        lua_pcall(L, 2, 0, 0);
    }
    lua_close(L);
    return 0;
}
