// string.pack and string.unpack: values to and from byte strings, by a format of codes.
#include "engine/script/lauxlib.h"
#include "engine/script/llimits.h"
#include "engine/script/lualib.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

// Counts larger than any string can hold saturate here.
constexpr uint64_t kMaxCount = 0xFFFFFFFFull;

// Output side of pack. Byte and Bytes keep `written` in step with the buffer; a write straight to
// `b` would make the padding of an `@` field come out wrong.
struct PackWriter {
    luaL_Buffer b;
    uint64_t written = 0;  // bytes of the result so far
    bool bigEndian = false;

    void Byte(unsigned int c) {
        luaL_putchar(&b, static_cast<char>(c & 0xFF));
        written++;
    }
    void Bytes(const char* s, size_t n) {
        luaL_addlstring(&b, s, n);
        written += n;
    }
    // The low `size` bytes of v in the current byte order.
    void Unsigned(uint64_t v, int size) {
        // For 0x1234 and size 2, little-endian shifts by 0 and then 8 and writes 34 12; big-endian
        // shifts by 8 and then 0 and writes 12 34.
        for (int i = 0; i < size; i++) {
            int shift = bigEndian ? (size - 1 - i) * 8 : i * 8;
            Byte(static_cast<unsigned int>(v >> shift));
        }
    }
    void Units(const lua_WChar* w, size_t n) {
        for (size_t i = 0; i < n; i++)
            Unsigned(w[i], 2);
    }
};

// Reads decimal digits at *p; absent gives 0.
uint64_t ReadCount(const char*& p) {
    // Clamping after each digit keeps n * 10 far inside 64 bits, so a long run of digits cannot
    // wrap round to a small count.
    uint64_t n = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        n = n * 10 + static_cast<uint64_t>(*p - '0');
        if (n > kMaxCount)
            n = kMaxCount;
        p++;
    }
    return n;
}

// Reads the next code of a format with its 'w' (wide) prefix; false at the end of the format.
bool ReadCode(const char*& p, char& code, bool& wide) {
    // A lone `w` at the end counts as the end of the format. The prefix is accepted before number
    // codes too, where it changes nothing.
    wide = *p == 'w';
    if (wide)
        p++;
    if (*p == '\0')
        return false;
    code = *p++;
    return true;
}

// A repeat count: absent or 0 means once.
uint64_t ReadRepeat(const char*& p) {
    const uint64_t count = ReadCount(p);
    return count == 0 ? 1 : count;
}

// Spacing and byte-order codes, which pack and unpack read alike; true when `code` was one.
bool ReadLayoutCode(char code, bool& bigEndian) {
    switch (code) {
    case ' ':
    case ',': return true;
    case '<':
    case '=': bigEndian = false; return true;
    case '>': bigEndian = true; return true;
    default: return false;
    }
}

int BadCode(lua_State* L, char code) {
    char msg[] = "bad code `?'";
    msg[10] = code;
    return luaL_argerror(L, 1, msg);
}

}  // namespace

// The length before the text: one, two or four bytes for p, P and a; none for the others.
static void PackLength(PackWriter& w, char code, size_t n) {
    // n counts units, not bytes: wide `ab` under `p` is a 2 and then four bytes.
    switch (code) {
    case 'p': w.Unsigned(n, 1); break;
    case 'P': w.Unsigned(n, 2); break;
    case 'a': w.Unsigned(n, 4); break;
    default: break;
    }
}

static void PackString(lua_State* L, PackWriter& w, int arg, char code, bool wide) {
    size_t n;
    if (wide) {
        const lua_WChar* s = luaL_checklwstring(L, arg, &n);
        PackLength(w, code, n);
        w.Units(s, n);
        if (code == 'z')
            w.Unsigned(0, 2);
        return;
    }
    const char* s = luaL_checklstring(L, arg, &n);
    PackLength(w, code, n);
    w.Bytes(s, n);
    if (code == 'z')
        w.Byte(0);
}

// Walks the format once, with `arg` moving on by one for each value written, so `h3` takes three
// arguments in a row. For string codes too the number is a repeat: `A5` packs five whole strings,
// whereas unpack reads it as one string of five units.
static int str_pack(lua_State* L) {
    const char* p = luaL_checkstring(L, 1);
    // Taken before the buffer is set up, because a luaL_Buffer may keep pieces of its text on the
    // stack, and those must not pass for arguments.
    const int top = lua_gettop(L);
    int arg = 2;
    PackWriter w;
    luaL_buffinit(L, &w.b);
    bool fieldOpen = false;
    uint64_t fieldStart = 0, fieldLength = 0;
    unsigned int fieldFill = 0;
    char code;
    bool wide;
    while (ReadCode(p, code, wide)) {
        if (code == '@') {
            // The first `@` opens a field and the next one closes it. `@8:32A@` with `abc` writes
            // three bytes and then five of value 32; content longer than the field is kept whole,
            // and digits after the closing `@` are read and dropped.
            if (fieldOpen) {
                ReadCount(p);
                uint64_t used = w.written - fieldStart;
                for (; used < fieldLength; used++)
                    w.Byte(fieldFill);
                fieldOpen = false;
            } else {
                fieldLength = ReadRepeat(p);
                fieldFill = 0;
                if (*p == ':') {
                    p++;
                    fieldFill = static_cast<unsigned int>(ReadCount(p) & 0xFF);
                }
                fieldStart = w.written;
                fieldOpen = true;
            }
            continue;
        }
        uint64_t count = ReadRepeat(p);
        if (ReadLayoutCode(code, w.bigEndian))
            continue;
        // Unknown codes are turned down before their arguments are looked at, which also leaves
        // only `d` and `n` for the default case of the second switch.
        switch (code) {
        case 'z':
        case 'A':
        case 'p':
        case 'P':
        case 'a':
        case 'B':
        case 'b':
        case 'c':
        case 'h':
        case 'H':
        case 'i':
        case 'l':
        case 'I':
        case 'L':
        case 'f':
        case 'd':
        case 'n': break;
        default: return BadCode(L, code);
        }
        for (uint64_t r = 0; r < count; r++, arg++) {
            if (code != 'B')
                luaL_checkpresent(L, arg, top, std::strchr("zApPa", code) ? (wide ? "wstring" : "string") : "number");
            switch (code) {
            case 'z':
            case 'A':
            case 'p':
            case 'P':
            case 'a': PackString(L, w, arg, code, wide); break;
            case 'B':
                luaL_argcheck(L, arg <= top && lua_isboolean(L, arg), arg, "expected a boolean");
                w.Byte(lua_toboolean(L, arg) ? 1 : 0);
                break;
            case 'b':
            case 'c': w.Unsigned(luaO_tobits32(luaL_checknumber(L, arg)), 1); break;
            case 'h':
            case 'H': w.Unsigned(luaO_tobits32(luaL_checknumber(L, arg)), 2); break;
            case 'i':
            case 'l':
            case 'I':
            case 'L': w.Unsigned(luaO_tobits32(luaL_checknumber(L, arg)), 4); break;
            case 'f': {
                float f = static_cast<float>(luaL_checknumber(L, arg));
                uint32_t bits;
                std::memcpy(&bits, &f, sizeof bits);
                w.Unsigned(bits, 4);
                break;
            }
            default: {  // d, n
                double d = luaL_checknumber(L, arg);
                uint64_t bits;
                std::memcpy(&bits, &d, sizeof bits);
                w.Unsigned(bits, 8);
                break;
            }
            }
        }
    }
    luaL_pushresult(&w.b);
    return 1;
}

namespace {

// Input side of unpack. `pos` is the zero-based offset of the next byte; Unsigned does no bounds
// check, so Has must have allowed the read first.
struct UnpackReader {
    const unsigned char* s;
    size_t size;
    size_t pos;
    bool bigEndian = false;

    // Written as a subtraction so that a large n cannot overflow pos + n; the first test keeps
    // size - pos from wrapping when pos is size + 1.
    bool Has(uint64_t n) const { return pos <= size && n <= size - pos; }
    uint64_t Unsigned(int n) {
        uint64_t v = 0;
        for (int i = 0; i < n; i++) {
            int shift = bigEndian ? (n - 1 - i) * 8 : i * 8;
            v |= static_cast<uint64_t>(s[pos + static_cast<size_t>(i)]) << shift;
        }
        pos += static_cast<size_t>(n);
        return v;
    }
};

}  // namespace

// Pushes n units from the reader as a wide string.
static void PushUnits(lua_State* L, UnpackReader& r, size_t n) {
    std::basic_string<lua_WChar> units(n, 0);
    for (size_t i = 0; i < n; i++)
        units[i] = static_cast<lua_WChar>(r.Unsigned(2));
    lua_pushlwstring(L, units.data(), n);
}

// One string value of code z, A, p, P or a; false when the data is too short.
static bool UnpackString(lua_State* L, UnpackReader& r, char code, bool wide, uint64_t count) {
    uint64_t unit = wide ? 2 : 1;
    uint64_t length;
    size_t start = r.pos;  // a prefix without all its data is left unread
    switch (code) {
    case 'z': {
        // Without this a repeated `z` would go on yielding empty strings at the end of the data.
        if (r.pos >= r.size)
            return false;
        // Up to the first zero (byte or unit), or the end of the data.
        size_t n = 0;
        // Wide text moves in whole units, so two zero bytes in a row end it only when they form
        // one unit: in 01 00 00 02 they do not.
        while (r.Has((n + 1) * unit)) {
            size_t at = r.pos + n * unit;
            if (r.s[at] == 0 && (!wide || r.s[at + 1] == 0))
                break;
            n++;
        }
        // Must be worked out before the text is read, since reading moves pos. It tells a stop at
        // a zero, which is then skipped, from running out of data.
        bool terminated = r.Has((n + 1) * unit);
        if (wide)
            PushUnits(L, r, n);
        else {
            lua_pushlstring(L, reinterpret_cast<const char*>(r.s + r.pos), n);
            r.pos += n;
        }
        if (terminated)
            r.pos += unit;
        return true;
    }
    // The format gives the length here instead of a repeat; a bare `A` reads one unit, since an
    // absent count arrives as 1.
    case 'A': length = count; break;
    case 'p':
        if (!r.Has(1))
            return false;
        length = r.Unsigned(1);
        break;
    case 'P':
        if (!r.Has(2))
            return false;
        length = r.Unsigned(2);
        break;
    default:  // a
        if (!r.Has(4))
            return false;
        length = r.Unsigned(4);
        break;
    }
    // With the bytes 05 61 62 and code `p`, five bytes are wanted and two remain, so pos goes back
    // to the prefix and the next position points at it.
    if (!r.Has(length * unit)) {
        r.pos = start;
        return false;
    }
    if (wide) {
        PushUnits(L, r, static_cast<size_t>(length));
    } else {
        lua_pushlstring(L, reinterpret_cast<const char*>(r.s + r.pos), static_cast<size_t>(length));
        r.pos += static_cast<size_t>(length);
    }
    return true;
}

static int NumberSize(char code) {
    switch (code) {
    case 'B':
    case 'b':
    case 'c': return 1;
    case 'h':
    case 'H': return 2;
    case 'i':
    case 'l':
    case 'I':
    case 'L':
    case 'f': return 4;
    case 'd':
    case 'n': return 8;
    default: return 0;
    }
}

static int str_unpack(lua_State* L) {
    size_t size;
    const char* s = luaL_checklstring(L, 1, &size);
    const char* p = luaL_checkstring(L, 2);
    lua_Number init = luaL_optnumber(L, 3, 1);
    luaL_argcheck(L, init >= 1, 3, "out of range");
    UnpackReader r;
    r.s = reinterpret_cast<const unsigned char*>(s);
    r.size = size;
    // Positions count from 1. A start beyond the last byte becomes size + 1, for which Has fails
    // whatever the length; comparing as numbers first avoids converting a huge value to size_t.
    r.pos = init - 1 >= static_cast<lua_Number>(size) ? size + 1 : static_cast<size_t>(init - 1);
    // Drops the start position, so slot 3 is free for the next position and values follow from
    // slot 4. The two strings stay at 1 and 2, which keeps s and p valid.
    lua_settop(L, 2);
    lua_pushnil(L);  // 3: the next position, filled in at the end
    bool stopped = false;
    char code;
    bool wide;
    while (!stopped && ReadCode(p, code, wide)) {
        uint64_t count = ReadRepeat(p);
        if (ReadLayoutCode(code, r.bigEndian))
            continue;
        switch (code) {
        case 'A':
            luaL_checkstack(L, 1, "too many results to unpack");
            stopped = !UnpackString(L, r, code, wide, count);
            continue;
        case 'z':
        case 'p':
        case 'P':
        case 'a':
            for (uint64_t i = 0; i < count && !stopped; i++) {
                luaL_checkstack(L, 1, "too many results to unpack");
                stopped = !UnpackString(L, r, code, wide, 0);
            }
            continue;
        default: break;
        }
        int n = NumberSize(code);
        if (n == 0)
            return BadCode(L, code);
        // Running short ends the whole unpack without an error; values already pushed are still
        // returned.
        for (uint64_t i = 0; i < count; i++) {
            if (!r.Has(static_cast<uint64_t>(n))) {
                stopped = true;
                break;
            }
            luaL_checkstack(L, 1, "too many results to unpack");
            uint64_t v = r.Unsigned(n);
            switch (code) {
            case 'B': lua_pushboolean(L, v != 0); break;
            case 'b': lua_pushnumber(L, static_cast<lua_Number>(v)); break;
            // The narrowing casts restore the sign: byte FF is -1 for `c` but 255 for `b`, and
            // FFFF is -1 for `h` but 65535 for `H`.
            case 'c': lua_pushnumber(L, static_cast<int8_t>(v)); break;
            case 'h': lua_pushnumber(L, static_cast<int16_t>(v)); break;
            case 'H': lua_pushnumber(L, static_cast<uint16_t>(v)); break;
            case 'i':
            case 'l': lua_pushnumber(L, static_cast<int32_t>(v)); break;
            case 'I':
            case 'L': lua_pushnumber(L, static_cast<uint32_t>(v)); break;
            case 'f': {
                uint32_t bits = static_cast<uint32_t>(v);
                float f;
                std::memcpy(&f, &bits, sizeof f);
                lua_pushnumber(L, f);
                break;
            }
            default: {
                double d;
                std::memcpy(&d, &v, sizeof d);
                lua_pushnumber(L, d);
                break;
            }
            }
        }
    }
    // After a start beyond the data nothing was read, so the caller's own position goes back
    // unchanged; otherwise it is the offset plus one.
    lua_pushnumber(L, static_cast<lua_Number>(r.pos > size ? init : static_cast<lua_Number>(r.pos) + 1));
    lua_replace(L, 3);
    return lua_gettop(L) - 2;
}

static const luaL_reg packlib[] = {
    {"pack", str_pack},
    {"unpack", str_unpack},
    {nullptr, nullptr},
};

int luaopen_pack(lua_State* L) {
    // luaL_openlib adds to the string table if it already exists, so functions registered there
    // earlier stay.
    luaL_openlib(L, LUA_STRLIBNAME, packlib, 0);
    return 1;
}
