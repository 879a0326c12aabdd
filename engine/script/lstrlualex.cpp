// string.lualex: the escapes of a string literal read back into the bytes (or, in wide text,
// the 16-bit units) they stand for, as the lexer reads them; the inverse of format's %Q.
#include "engine/script/lauxfast.h"
#include "engine/script/lauxlib.h"
#include "engine/script/lobject.h"
#include "engine/script/lstrlib.h"

#include <cctype>

// Turns the escapes of a string into the characters they stand for, in one left-to-right pass.
// Plain characters and decoded escapes all go through one helper, which writes one byte, or two
// with the low byte first when the second argument is nonzero. Malformed escapes raise no error;
// \xg, for one, gives xg.
#define uchar(c) ((unsigned char)(c))

static void PutDecoded(luaL_Buffer* b, unsigned int c, bool wide) {
    luaL_putchar(b, static_cast<char>(c & 0xFF));
    if (wide)
        luaL_putchar(b, static_cast<char>((c >> 8) & 0xFF));
}

int str_lualex(lua_State* L) {
    size_t l;
    const char* s = luaL_checklstring(L, 1, &l);
    bool wide = luaL_checknumber(L, 2) != 0;
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    size_t i = 0;
    while (i < l) {
        unsigned char c = uchar(s[i++]);
        if (c != '\\') {
            PutDecoded(&b, c, wide);
            continue;
        }
        if (i >= l) {
            PutDecoded(&b, 0, wide);  // a backslash at the very end
            break;
        }
        unsigned char e = uchar(s[i++]);
        switch (e) {
        case 'a': PutDecoded(&b, 7, wide); break;
        case 'b': PutDecoded(&b, 8, wide); break;
        case 'f': PutDecoded(&b, 12, wide); break;
        case 'n': PutDecoded(&b, 10, wide); break;
        case 'r': PutDecoded(&b, 13, wide); break;
        case 't': PutDecoded(&b, 9, wide); break;
        case 'v': PutDecoded(&b, 11, wide); break;
        case 'x': {
            // Digits past the limit stay in the input as plain text: \x4142 is the unit 0x4142 in
            // wide text, but the byte 0x41 followed by the characters 42 otherwise.
            int maxDigits = wide ? 4 : 2;
            unsigned int value = 0;
            int digits = 0;
            while (digits < maxDigits && i < l && luaO_hexvalue(uchar(s[i])) >= 0) {
                value = value * 16 + static_cast<unsigned int>(luaO_hexvalue(uchar(s[i])));
                i++;
                digits++;
            }
            PutDecoded(&b, digits == 0 ? 'x' : value, wide);
            break;
        }
        default:
            if (std::isdigit(e)) {
                unsigned int value = e - '0';
                for (int digits = 1; digits < 3 && i < l && std::isdigit(uchar(s[i])); digits++)
                    value = value * 10 + (uchar(s[i++]) - '0');
                // Three digits can reach 999, so the value wraps to a byte even in wide text: \300
                // gives 44.
                PutDecoded(&b, value % 256, wide);
            } else {
                // Quotes, backslashes, newlines and unknown letters stand for themselves.
                PutDecoded(&b, e, wide);
            }
            break;
        }
    }
    luaL_pushresult(&b);
    return 1;
}
