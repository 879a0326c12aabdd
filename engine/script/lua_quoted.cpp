// Text handed to a script as a Lua string literal.
#include "engine/script/lua_quoted.h"

#include <cstdio>

// Escapes byte by byte up to Length(), so an embedded zero becomes \000 instead of ending the
// text.
std::string LuaQuoted(const TString& text) {
    std::string out = "'";
    const char* bytes = text.CStr();
    for (int i = 0; i < text.Length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 32 || c > 126 || c == '\'' || c == '\\') {
            char escape[8];
            // Padded because Lua reads up to three digits: newline then "5" gives \0105, while
            // \105 would read as "i".
            std::snprintf(escape, sizeof escape, "\\%03u", unsigned(c));
            out += escape;
        } else {
            out += char(c);
        }
    }
    out += '\'';
    return out;
}
