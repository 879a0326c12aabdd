// Generic value helpers: equality, numeral readers, formatted messages and chunk ids.
#include "engine/script/lobject.h"
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "engine/script/ldo.h"
#include "engine/script/lstate.h"
#include "engine/script/lstring.h"
#include "engine/script/lvm.h"

// Holds the shared nil value and the low-level helpers for comparing, sizing, parsing and
// describing values. The two numeral readers return 1 on success, and on failure return 0 without
// touching *result; the narrow one filters its input and relies on strtod, the wide one does its
// own arithmetic. Messages are built as separate strings on the Lua stack and joined by
// luaV_concat, so formatting allocates and needs a usable lua_State.
const TObject luaO_nilobject = {LUA_TNIL, {NULL}};

// Packs a size into a "floating-point byte": three low bits of mantissa with the exponent above
// them, which fb2int unpacks. Each halving rounds up, so 9 becomes mantissa 5 and exponent 1,
// stored as 13, and decodes to 10 rather than to something too small.
int luaO_int2fb(unsigned int x) {
    int m = 0;  // mantissa
    while (x >= (1 << 3)) {
        x = (x + 1) >> 1;
        m++;
    }
    return (m << 3) | cast(int, x);
}

// Rounds down: 8 and 9 both give 3. Zero gives -1.
int luaO_log2(unsigned int x) {
    int l = -1;
    while (x) {
        x >>= 1;
        l++;
    }
    return l;
}

// Compares without metamethods. The tags must match first, because they say which member of the
// value union is in use. A NaN is unequal to itself, and collectable values are equal only when
// they are the same object.
int luaO_rawequalObj(const TObject* t1, const TObject* t2) {
    if (ttype(t1) != ttype(t2))
        return 0;
    switch (ttype(t1)) {
    case LUA_TNIL: return 1;
    case LUA_TNUMBER: return nvalue(t1) == nvalue(t2);
    case LUA_TBOOLEAN: return bvalue(t1) == bvalue(t2);  // boolean true must be 1
    case LUA_TLIGHTUSERDATA: return pvalue(t1) == pvalue(t2);
    default: return gcvalue(t1) == gcvalue(t2);
    }
}

int luaO_str2d(const char* s, lua_Number* result) {
    // Only decimal numerals: no hexadecimal, infinity or NaN spellings.
    const char* q = s;
    while (isspace(static_cast<unsigned char>(*q)))
        q++;
    if (*q == '+' || *q == '-')
        q++;
    // strtod would accept "inf" and "nan", so the first character after the sign is tested here. A
    // lone "." passes, but strtod then converts nothing and the endptr test refuses it.
    if (!(isdigit(static_cast<unsigned char>(*q)) || *q == '.'))
        return 0;
    if (q[0] == '0' && (q[1] == 'x' || q[1] == 'X'))
        return 0;
    char* endptr;
    lua_Number res = strtod(s, &endptr);
    if (endptr == s)
        return 0;  // no conversion
    while (isspace(static_cast<unsigned char>(*endptr)))
        endptr++;
    if (*endptr != '\0')
        return 0;  // invalid trailing characters?
    *result = res;
    return 1;
}

int luaO_hexvalue(int c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// isspace is defined only for unsigned char values and EOF, so larger units are ruled out first.
static int iswspaceunit(lua_WChar c) { return c < 256 && isspace(c); }

// At an exponent letter: reads its sign and digits (clamped far beyond any double's range) and
// moves s past them; with no digits it answers false and leaves s on the letter.
static bool readexponent(const lua_WChar*& s, int* exponent) {
    const lua_WChar* p = s + 1;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = (*p++ == '-');
    // The letter then stays unread, and the caller's check for trailing characters refuses a
    // numeral such as "1e".
    if (*p < '0' || *p > '9')
        return false;
    int e = 0;
    while (*p >= '0' && *p <= '9') {
        // Once e reaches six digits the rest are skipped but still consumed, so e cannot overflow:
        // 12345678 is read as 123456.
        if (e < 100000)
            e = e * 10 + (*p - '0');
        p++;
    }
    *exponent = negative ? -e : e;
    s = p;
    return true;
}

int luaO_wstr2d(const lua_WChar* s, lua_Number* result) {
    lua_Number value = 0;
    bool negative = false;
    // The hexadecimal form takes no sign and needs a digit right after the x. A bare "0x" falls to
    // the decimal branch, which reads the 0, stops at the x and is refused at the end.
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && luaO_hexvalue(s[2]) >= 0) {
        s += 2;
        while (luaO_hexvalue(*s) >= 0)
            value = value * 16 + luaO_hexvalue(*s++);
        if (*s == '.') {
            s++;
            lua_Number scale = 1.0 / 16;
            while (luaO_hexvalue(*s) >= 0) {
                value += luaO_hexvalue(*s++) * scale;
                scale /= 16;
            }
        }
        int e;
        // The exponent is a power of two written in decimal: 0x1.8p1 is 1.5 * 2 = 3.
        if ((*s == 'p' || *s == 'P') && readexponent(s, &e))
            value = ldexp(value, e);
    } else {
        if (*s == '+' || *s == '-')
            negative = (*s++ == '-');
        // Counts digits on both sides of the point, so "5." and ".5" are numerals while "." and
        // "-" are not.
        int digits = 0;
        while (*s >= '0' && *s <= '9') {
            value = value * 10 + (*s++ - '0');
            digits++;
        }
        if (*s == '.') {
            s++;
            lua_Number scale = 0.1;
            while (*s >= '0' && *s <= '9') {
                value += (*s++ - '0') * scale;
                scale /= 10;
                digits++;
            }
        }
        if (digits == 0)
            return 0;
        int e;
        // e is set only when readexponent succeeds. A negative exponent divides, as 0.01 has no
        // exact double but 100 does: 5e-2 is 5 / 100.
        if ((*s == 'e' || *s == 'E') && readexponent(s, &e))
            value = e < 0 ? value / pow(10.0, -e) : value * pow(10.0, e);
    }
    while (*s != 0 && iswspaceunit(*s))
        s++;
    if (*s != 0)
        return 0;
    *result = negative ? -value : value;
    return 1;
}

static void pushstr(lua_State* L, const char* str, size_t len) {
    setsvalue2s(L->top, luaS_newlstr(L, str, len));
    incr_top(L);
}

// Formats a message on the stack; handles only %d, %c, %f, %p, %s and %%.
const char* luaO_pushvfstring(lua_State* L, const char* fmt, va_list argp) {
    int n = 0;
    for (;;) {
        const char* e = strchr(fmt, '%');
        if (e == NULL)
            break;
        pushstr(L, fmt, static_cast<size_t>(e - fmt));
        char buff[64];
        switch (*(e + 1)) {
        case 's': {
            const char* s = va_arg(argp, char*);
            if (s == NULL)
                s = "(null)";
            pushstr(L, s, strlen(s));
            break;
        }
        case 'c':
            buff[0] = static_cast<char>(va_arg(argp, int));
            pushstr(L, buff, 1);
            break;
        case 'd':
            snprintf(buff, sizeof(buff), "%d", va_arg(argp, int));
            pushstr(L, buff, strlen(buff));
            break;
        case 'f':
            snprintf(buff, sizeof(buff), LUA_NUMBER_FMT, va_arg(argp, double));
            pushstr(L, buff, strlen(buff));
            break;
        case 'p':
            snprintf(buff, sizeof(buff), "%p", va_arg(argp, void*));
            pushstr(L, buff, strlen(buff));
            break;
        case '%': pushstr(L, "%", 1); break;
        // An unknown conversion is copied as it stands and takes no argument from argp.
        default:
            buff[0] = '%';
            buff[1] = *(e + 1);
            pushstr(L, buff, 2);
            break;
        }
        // Each conversion leaves two pieces, the text before it and its own; the tail adds one
        // more. "%s:%d" makes n = 4 and joins five pieces, empty ones included. Dropping n slots
        // then leaves just the joined string, whose characters the returned pointer refers to.
        n += 2;
        fmt = e + 2;
    }
    pushstr(L, fmt, strlen(fmt));
    if (n > 0)
        luaV_concat(L, n + 1, static_cast<int>(L->top - L->base) - 1);
    L->top -= n;
    return svalue(L->top - 1);
}

const char* luaO_pushfstring(lua_State* L, const char* fmt, ...) {
    va_list argp;
    va_start(argp, fmt);
    const char* msg = luaO_pushvfstring(L, fmt, argp);
    va_end(argp);
    return msg;
}

void luaO_chunkid(char* out, const char* source, int bufflen) {
    if (*source == '=') {
        strncpy(out, source + 1, static_cast<size_t>(bufflen));  // remove first char
        out[bufflen - 1] = '\0';                                 // ensures null termination
    } else if (*source == '@') {                                 // out = "source", or "...source"
        source++;                                                // skip the `@'
        bufflen -= static_cast<int>(sizeof(" `...' "));
        int l = static_cast<int>(strlen(source));
        out[0] = '\0';
        if (l > bufflen) {
            source += (l - bufflen);  // get last part of file name
            strcat(out, "...");
        }
        strcat(out, source);
    } else {                                                // out = [string "string"]
        int len = static_cast<int>(strcspn(source, "\n"));  // stop at first newline
        // The reserve is 17 bytes, so bufflen must be at least that. With 60, up to 43 source
        // characters are kept, and with prefix, dots, closing and terminator they fill 58 bytes.
        bufflen -= static_cast<int>(sizeof(" [string \"...\"] "));
        if (len > bufflen)
            len = bufflen;
        strcpy(out, "[string \"");
        // True for a cut at the length limit and for one at a newline, so "x=1\ny=2" shows as
        // [string "x=1..."].
        if (source[len] != '\0') {  // must truncate?
            strncat(out, source, static_cast<size_t>(len));
            strcat(out, "...");
        } else {
            strcat(out, source);
        }
        strcat(out, "\"]");
    }
}
