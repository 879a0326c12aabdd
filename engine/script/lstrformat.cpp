// string.format, with the raw %b forms, %B and the dialect's quoting %Q.
#include "engine/script/lauxfast.h"
#include "engine/script/lauxlib.h"
#include "engine/script/llimits.h"
#include "engine/script/lstrlib.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// Walks a format text once, copying plain characters into a luaL_Buffer and turning each
// conversion into text or raw bytes. A bare %d, %i, %x, %X or %s is written directly; other
// numeric and string conversions pass through scanformat, which copies flags, width and precision
// into a small format string for snprintf. The quoting, boolean and raw-byte conversions use only
// their letters and append to the buffer themselves. Arguments are taken in order, one for each
// conversion except %%, and an unknown or cut-off conversion raises a Lua error.
#define uchar(c) ((unsigned char)(c))
#define L_ESC '%'
#define FLAGS "-+ #0"
// The longest number is %f with precision 99 on a double near 1e308: a sign, 309 digits, the point
// and 99 decimals, 410 characters in all.
#define MAX_ITEM 512   // room for one formatted item
#define MAX_FORMAT 20  // room for one conversion such as %-#20.15g

// %q: goes by length rather than by terminator, so zero bytes inside the string are reached and
// written as escapes.
static void addquoted(lua_State* L, luaL_Buffer* b, int arg) {
    size_t l;
    const char* s = luaL_checklstring(L, arg, &l);
    luaL_putchar(b, '"');
    while (l--) {
        switch (*s) {
        case '"':
        case '\\':
        // The line break itself stays in the output after the backslash, whereas %Q writes the
        // letter n.
        case '\n':
            luaL_putchar(b, '\\');
            luaL_putchar(b, *s);
            break;
        // Three digits are written so that a digit coming next in the string cannot join the
        // escape: a zero byte followed by 7 becomes \0007.
        case '\0': luaL_addlstring(b, "\\000", 4); break;
        default: luaL_putchar(b, *s); break;
        }
        s++;
    }
    luaL_putchar(b, '"');
}

// The escape of a control character the lexer reads back, or 0.
static char ControlEscape(unsigned int c) {
    switch (c) {
    case 7: return 'a';
    case 8: return 'b';
    case 9: return 't';
    case 10: return 'n';
    case 11: return 'v';
    case 12: return 'f';
    case 13: return 'r';
    default: return 0;
    }
}

// One character of a %Q literal: escapes for controls, quotes and backslashes, hex escapes for
// what is not printable (four digits in wide text, which may hold units past 255).
static void addliteralunit(luaL_Buffer* b, unsigned int c, bool wide) {
    // Controls with a letter escape are taken first, so only the remaining ones, such as 1 or 27,
    // reach the hex branch.
    if (char e = ControlEscape(c)) {
        luaL_putchar(b, '\\');
        luaL_putchar(b, e);
    } else if (c == '"' || c == '\\') {
        luaL_putchar(b, '\\');
        luaL_putchar(b, c);
    } else if (c >= 256 || !std::isprint(static_cast<int>(c))) {
        // A 16-bit unit needs at most backslash, x, four digits and the terminator, 7 bytes. The
        // value 1 gives \x01 in narrow text and \x0001 in wide text.
        char item[8];
        std::snprintf(item, sizeof item, wide ? "\\x%04x" : "\\x%02x", c);
        luaL_addstring(b, item);
    } else {
        luaL_putchar(b, c);
    }
}

// %Q: a literal of this dialect that reads back to the same value.
static void addliteral(lua_State* L, luaL_Buffer* b, int arg) {
    // Wide text is picked out by its tag before luaL_checklstring, which serves the narrow case;
    // the L prefix tells the two literals apart.
    if (lua_type(L, arg) == LUA_TWSTRING) {
        size_t n = lua_strlen(L, arg);
        const lua_WChar* w = lua_towstring(L, arg);
        luaL_addlstring(b, "L\"", 2);
        for (size_t i = 0; i < n; i++)
            addliteralunit(b, w[i], true);
        luaL_putchar(b, '"');
        return;
    }
    size_t n;
    const char* s = luaL_checklstring(L, arg, &n);
    luaL_putchar(b, '"');
    // The bytes go through uchar because a negative char, converted to unsigned int, would look
    // like a unit far past 255.
    for (size_t i = 0; i < n; i++)
        addliteralunit(b, uchar(s[i]), false);
    luaL_putchar(b, '"');
}

// %b followed by a letter: the number as raw bytes in the machine's order.
static void addraw(lua_State* L, luaL_Buffer* b, int arg, char code) {
    // The copies go through memcpy and are added with an explicit length, since raw bytes may well
    // contain zeros. F adds 8 bytes, f and d add 4, w adds 2 and b adds 1.
    switch (code) {
    case 'F': {
        double d = luaL_checknumber(L, arg);
        char bytes[sizeof d];
        std::memcpy(bytes, &d, sizeof d);
        luaL_addlstring(b, bytes, sizeof bytes);
        break;
    }
    case 'f': {
        float f = static_cast<float>(luaL_checknumber(L, arg));
        char bytes[sizeof f];
        std::memcpy(bytes, &f, sizeof f);
        luaL_addlstring(b, bytes, sizeof bytes);
        break;
    }
    case 'd': {
        uint32_t v = luaO_tobits32(luaL_checknumber(L, arg));
        char bytes[4];
        std::memcpy(bytes, &v, 4);
        luaL_addlstring(b, bytes, 4);
        break;
    }
    case 'w': {
        // Only the low 16 bits are kept, so the bit pattern 0x00010001 is written as 1.
        uint16_t v = static_cast<uint16_t>(luaO_tobits32(luaL_checknumber(L, arg)));
        char bytes[2];
        std::memcpy(bytes, &v, 2);
        luaL_addlstring(b, bytes, 2);
        break;
    }
    case 'b': luaL_putchar(b, static_cast<char>(luaO_tobits32(luaL_checknumber(L, arg)) & 0xFF)); break;
    default: break;  // any other letter takes its argument and adds nothing
    }
}

// Parses the flags, width and precision after a '%', builds the matching snprintf format in form
// and returns the position of the conversion letter, which it leaves for the caller to check. For
// "-5.2f" it stops at the f, four characters in, and form holds "%-5.2f".
static const char* scanformat(lua_State* L, const char* strfrmt, char* form, int* hasprecision) {
    const char* p = strfrmt;
    // strchr also finds the terminator of FLAGS, so without the zero test the scan would run past
    // the end of the format.
    while (*p != '\0' && std::strchr(FLAGS, *p) != nullptr)
        p++;
    if (std::isdigit(uchar(*p)))
        p++;  // width, at most two digits
    if (std::isdigit(uchar(*p)))
        p++;
    if (*p == '.') {
        p++;
        *hasprecision = 1;
        if (std::isdigit(uchar(*p)))
            p++;  // precision, at most two digits
        if (std::isdigit(uchar(*p)))
            p++;
    }
    // A third digit in the width or precision ends here. The two-digit limit is what keeps a
    // formatted item within MAX_ITEM.
    if (std::isdigit(uchar(*p)))
        luaL_error(L, "invalid format (width or precision too long)");
    // Flags may repeat without limit, so the length needs its own check. With 13 flags and "20.15"
    // the sum is 18 + 2 = 20, the most allowed, and the terminator then lands on form[20], the
    // last element.
    if (p - strfrmt + 2 > MAX_FORMAT)  // room for % and the option
        luaL_error(L, "invalid format (too long)");
    form[0] = '%';
    // The extra character copied is the conversion letter itself.
    std::memcpy(form + 1, strfrmt, (size_t)(p - strfrmt + 1));
    form[p - strfrmt + 2] = 0;
    return p;
}

// The value in decimal, as %d writes it.
static void adddecimal(luaL_Buffer* b, int v) {
    // The longest value, -2147483648, takes 11 characters; no terminator is stored because the
    // length is passed on.
    char digits[12];
    char* end = digits + sizeof digits;
    char* p = end;
    // Negating in unsigned arithmetic also works for the smallest int, whose positive counterpart
    // does not fit an int.
    unsigned int u = v < 0 ? 0u - static_cast<unsigned int>(v) : static_cast<unsigned int>(v);
    // Digits are filled in from the right: -42 stores 2, then 4, then the sign. Testing at the end
    // of the loop gives zero its one digit.
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (v < 0)
        *--p = '-';
    luaL_addlstring(b, p, static_cast<size_t>(end - p));
}

int str_format(lua_State* L) {
    int arg = 1;
    // Read before the buffer is used, because a luaL_Buffer may park pieces on the Lua stack and a
    // later lua_gettop would count them as arguments.
    const int top = lua_gettop(L);
    size_t sfl;
    const char* strfrmt = luaLF_checklstring(L, arg, &sfl);
    const char* strfrmt_end = strfrmt + sfl;
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    // Bounded by length, so a zero byte among the plain characters is copied like the others.
    while (strfrmt < strfrmt_end) {
        if (*strfrmt != L_ESC) {
            luaL_putchar(&b, *strfrmt++);
        } else if (*++strfrmt == L_ESC) {
            luaL_putchar(&b, *strfrmt++);  // %%
        } else {
            char form[MAX_FORMAT + 1];
            char buff[MAX_ITEM];
            int hasprecision = 0;
            if (std::isdigit(uchar(*strfrmt)) && *(strfrmt + 1) == '$')
                return luaL_error(L, "obsolete option (d$) to `format'");
            // Argument 1 is the format, so the first conversion reads argument 2.
            arg++;
            // The plain %d, %x and %s, the common ones, without a round through snprintf.
            if (*strfrmt == 'd' || *strfrmt == 'i') {
                strfrmt++;
                luaL_checkpresent(L, arg, top, "number");
                adddecimal(&b, luaO_toint(luaLF_checknumber(L, arg)));
                continue;
            }
            if (*strfrmt == 'x' || *strfrmt == 'X') {
                const char* digits = *strfrmt++ == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
                luaL_checkpresent(L, arg, top, "number");
                unsigned int v = static_cast<unsigned int>(luaO_tobits32(luaLF_checknumber(L, arg)));
                // Eight digits hold any 32-bit value; they are filled from the right, so 300
                // stores c, 2, 1 and comes out as 12c.
                char hex[8];
                char* p = hex + sizeof hex;
                do {
                    *--p = digits[v & 15];
                    v >>= 4;
                } while (v != 0);
                luaL_addlstring(&b, p, static_cast<size_t>(hex + sizeof hex - p));
                continue;
            }
                        if (*strfrmt == 's') {
                size_t l;
                luaL_checkpresent(L, arg, top, "string");
                const char* s = luaLF_checklstring(L, arg, &l);
                strfrmt++;
                // From 100 bytes on the value is added whole, through a copy on the stack that
                // luaL_addvalue pops.
                if (l >= 100) {
                    lua_pushvalue(L, arg);
                    luaL_addvalue(&b);
                } else {
                    luaL_addlstring(&b, s, std::strlen(s));  // as %s would: up to a zero byte
                }
                continue;
            }
            strfrmt = scanformat(L, strfrmt, form, &hasprecision);
            // A format that ends inside a conversion, such as "%" or "%5", stops scanformat on the
            // terminator, which is exactly strfrmt_end.
            if (strfrmt >= strfrmt_end)
                return luaL_error(L, "invalid option to `format'");
            // Cases that break leave their text in buff, to be appended after the switch; cases
            // that continue have already added their output.
            switch (*strfrmt++) {
            case 'c':
            case 'd':
            case 'i':
                luaL_checkpresent(L, arg, top, "number");
                std::snprintf(buff, sizeof buff, form, luaO_toint(luaLF_checknumber(L, arg)));
                break;
            case 'o':
            case 'u':
            case 'x':
            case 'X':
                luaL_checkpresent(L, arg, top, "number");
                std::snprintf(buff, sizeof buff, form,
                              static_cast<unsigned int>(luaO_tobits32(luaLF_checknumber(L, arg))));
                break;
            case 'e':
            case 'E':
            case 'f':
            case 'g':
            case 'G':
                luaL_checkpresent(L, arg, top, "number");
                std::snprintf(buff, sizeof buff, form, luaLF_checknumber(L, arg));
                break;
            case 'q':
                luaL_checkpresent(L, arg, top, "string");
                addquoted(L, &b, arg);
                continue;
            case 'Q':
                luaL_checkpresent(L, arg, top, "string");
                addliteral(L, &b, arg);
                continue;
            case 'B': {
                luaL_checkpresent(L, arg, top, "boolean");
                int t = lua_type(L, arg);
                // An explicit nil is accepted and written as false.
                if (t != LUA_TBOOLEAN && t != LUA_TNIL)
                    luaL_typerror(L, arg, "boolean");
                luaL_addstring(&b, lua_toboolean(L, arg) ? "true" : "false");
                continue;
            }
            case 'b':
                // %b needs a second letter, and the one consumed by the switch was only the b.
                if (strfrmt >= strfrmt_end)
                    return luaL_error(L, "invalid option to `format'");
                if (*strfrmt != '\0' && std::strchr("Ffdwb", *strfrmt))  // the others take nothing
                    luaL_checkpresent(L, arg, top, "number");
                addraw(L, &b, arg, *strfrmt++);
                continue;
            case 's': {
                size_t l;
                luaL_checkpresent(L, arg, top, "string");
                const char* s = luaLF_checklstring(L, arg, &l);
                // The width is at most 99, so a string of 100 bytes or more would get no padding
                // anyway. With a precision, at most 99 bytes are taken and buff is large enough.
                if (!hasprecision && l >= 100) {
                    // Too long to format: kept whole.
                    lua_pushvalue(L, arg);
                    luaL_addvalue(&b);
                    continue;
                }
                std::snprintf(buff, sizeof buff, form, s);
                break;
            }
            default: return luaL_error(L, "invalid option to `format'");
            }
            luaL_addlstring(&b, buff, std::strlen(buff));
        }
    }
    luaL_pushresult(&b);
    return 1;
}
