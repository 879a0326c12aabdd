// The interpreter tests' one printer of a Lua value as text.
#pragma once
#include "engine/script/lua.h"

#include <cstdio>
#include <string>

namespace script_test {

inline std::string Hex2(unsigned int c) {
    char b[8];
    std::snprintf(b, sizeof b, "\\x%02x", c);
    return b;
}

// A value as text: strings quoted with \xHH for bytes outside printable ASCII, wide strings as
// L"..." with \x{HHHH} for units outside printable ASCII.
inline std::string Describe(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
    case LUA_TNONE: return "none";
    case LUA_TNIL: return "nil";
    case LUA_TBOOLEAN: return lua_toboolean(L, idx) ? "true" : "false";
    case LUA_TNUMBER: {
        char b[64];
        std::snprintf(b, sizeof b, "%.14g", lua_tonumber(L, idx));
        return b;
    }
    case LUA_TSTRING: {
        std::string out = "\"";
        const char* s = lua_tostring(L, idx);
        size_t n = lua_strlen(L, idx);
        for (size_t i = 0; i < n; i++) {
            unsigned char c = static_cast<unsigned char>(s[i]);
            if (c >= 32 && c < 127 && c != '\\' && c != '"')
                out += static_cast<char>(c);
            else
                out += Hex2(c);
        }
        return out + "\"";
    }
    case LUA_TWSTRING: {
        std::string out = "L\"";
        const lua_WChar* w = lua_towstring(L, idx);
        size_t n = lua_strlen(L, idx);
        for (size_t i = 0; i < n; i++) {
            if (w[i] >= 32 && w[i] < 127 && w[i] != '\\' && w[i] != '"') {
                out += static_cast<char>(w[i]);
            } else {
                char b[16];
                std::snprintf(b, sizeof b, "\\x{%04x}", w[i]);
                out += b;
            }
        }
        return out + "\"";
    }
    default: return lua_typename(L, lua_type(L, idx));
    }
}

}  // namespace script_test
