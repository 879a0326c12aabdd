// String library: the basic functions, pattern matching and the library as the string metatable.
#include "engine/script/lstrlib.h"

#include "engine/script/lapi.h"
#include "engine/script/lauxfast.h"
#include "engine/script/lauxlib.h"
#include "engine/script/ldebug.h"
#include "engine/script/llimits.h"
#include "engine/script/lualib.h"

#include <cstring>

#define uchar(c) ((unsigned char)(c))

typedef long sint32;  // a signed position inside a string

static sint32 posrelat(sint32 pos, size_t len) {
    // Negative positions count back from the end.
    return (pos >= 0) ? pos : (sint32)len + pos + 1;
}

static int str_len(lua_State* L) {
    size_t l;
    luaLF_checklstring(L, 1, &l);
    luaLF_pushnumber(L, (lua_Number)l);
    return 1;
}

static int str_sub(lua_State* L) {
    size_t l;
    const char* s = luaLF_checklstring(L, 1, &l);
    sint32 start = posrelat(luaLF_checklong(L, 2), l);
    sint32 end = posrelat(luaLF_optlong(L, 3, -1), l);
    if (start < 1)
        start = 1;
    if (end > (sint32)l)
        end = (sint32)l;
    if (start <= end)
        luaLF_pushlstring(L, s + start - 1, (size_t)(end - start + 1));
    else
        lua_pushliteral(L, "");
    return 1;
}

// Case mapping of the C locale: ASCII letters only.
static inline int ToLower(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }
static inline int ToUpper(int c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }
// Case-mapped strings up to this long are built on the C stack.
constexpr size_t kSmallCase = 128;

template <int (*Map)(int)>
static int str_mapcase(lua_State* L) {
    size_t l;
    const char* s = luaLF_checklstring(L, 1, &l);
    if (l <= kSmallCase) {  // often already interned: mapped on the C stack, no block to free
        char small[kSmallCase];
        for (size_t i = 0; i < l; i++)
            small[i] = static_cast<char>(Map(uchar(s[i])));
        luaLF_pushlstring(L, small, l);
        return 1;
    }
    luaA_checkgc(L);  // s is argument 1, safe from it
    TString* block;
    char* out = luaA_openstring(L, l, &block);
    for (size_t i = 0; i < l; i++)
        out[i] = static_cast<char>(Map(uchar(s[i])));
    luaA_pushopenstring(L, block);
    return 1;
}

static int str_lower(lua_State* L) { return str_mapcase<ToLower>(L); }
static int str_upper(lua_State* L) { return str_mapcase<ToUpper>(L); }

static int str_rep(lua_State* L) {
    size_t l;
    const char* s = luaL_checklstring(L, 1, &l);
    int n = luaL_checkint(L, 2);
    // Copies of an empty string add nothing, however many are asked for.
    if (n <= 0 || l == 0) {
        lua_pushlstring(L, "", 0);
        return 1;
    }
    // A result past the largest string fails at once, not after building what fits.
    if (static_cast<double>(l) * n >= LUA_MAXSTRLEN)
        luaG_runerror(L, "string size overflow");
    // The length is known: written once into the result, each copy doubling what is there.
    size_t total = l * static_cast<size_t>(n);
    luaA_checkgc(L);  // s is argument 1, safe from it
    TString* block;
    char* out = luaA_openstring(L, total, &block);
    std::memcpy(out, s, l);
    for (size_t done = l; done < total;) {
        size_t m = done < total - done ? done : total - done;
        std::memcpy(out + done, out, m);
        done += m;
    }
    luaA_pushopenstring(L, block);
    return 1;
}

static int str_byte(lua_State* L) {
    size_t l;
    const char* s = luaLF_checklstring(L, 1, &l);
    sint32 pos = posrelat(luaLF_optlong(L, 2, 1), l);
    if (pos <= 0 || (size_t)pos > l)
        return 0;
    luaLF_pushnumber(L, uchar(s[pos - 1]));
    return 1;
}

static int str_char(lua_State* L) {
    int n = lua_gettop(L);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (int i = 1; i <= n; i++) {
        int c = luaL_checkint(L, i);
        luaL_argcheck(L, uchar(c) == c, i, "invalid value");
        luaL_putchar(&b, uchar(c));
    }
    luaL_pushresult(&b);
    return 1;
}

static int writer(lua_State*, const void* b, size_t size, void* B) {
    luaL_addlstring(static_cast<luaL_Buffer*>(B), static_cast<const char*>(b), size);
    return 1;
}

static int str_dump(lua_State* L) {
    luaL_Buffer b;
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_settop(L, 1);
    luaL_buffinit(L, &b);
    if (!lua_dump(L, writer, &b))
        luaL_error(L, "unable to dump given function");
    luaL_pushresult(&b);
    return 1;
}

// ---- Pattern matching ----------------------------------------------------------------------

#define CAP_UNFINISHED (-1)
#define CAP_POSITION (-2)
#define MAX_CAPTURES 32
// Levels of C recursion one match may use; each quantified item or capture takes one, so a
// deeper pattern is refused with an error instead of overflowing the C stack.
#define MAXMATCHDEPTH 200
#define L_ESC '%'
#define SPECIALS "^$*+?.([%-"

namespace {

struct MatchState {
    const char* src_init;  // start of the subject
    const char* src_end;   // its end (the terminating zero)
    lua_State* L;
    int level;       // captures, finished or not
    int matchdepth;  // levels of recursion left
    struct {
        const char* init;
        sint32 len;
    } capture[MAX_CAPTURES];
};

}  // namespace

static int check_capture(MatchState* ms, int l) {
    l -= '1';
    if (l < 0 || l >= ms->level || ms->capture[l].len == CAP_UNFINISHED)
        return luaL_error(ms->L, "invalid capture index");
    return l;
}

static int capture_to_close(MatchState* ms) {
    int level = ms->level;
    for (level--; level >= 0; level--)
        if (ms->capture[level].len == CAP_UNFINISHED)
            return level;
    return luaL_error(ms->L, "invalid pattern capture");
}

static const char* classend(MatchState* ms, const char* p) {
    switch (*p++) {
    case L_ESC:
        if (*p == '\0')
            luaL_error(ms->L, "malformed pattern (ends with `%%')");
        return p + 1;
    case '[':
        if (*p == '^')
            p++;
        do {  // look for the closing ]
            if (*p == '\0')
                luaL_error(ms->L, "malformed pattern (missing `]')");
            if (*(p++) == L_ESC && *p != '\0')
                p++;  // skip escapes such as %]
        } while (*p != ']');
        return p + 1;
    default: return p;
    }
}

namespace {

// Character classes of the C locale, the only one the program runs in (it never calls setlocale):
// a table lookup in place of a call through the locale for every subject character.
enum : unsigned short {
    kAlpha = 1 << 0,
    kCntrl = 1 << 1,
    kDigit = 1 << 2,
    kLower = 1 << 3,
    kPunct = 1 << 4,
    kSpace = 1 << 5,
    kUpper = 1 << 6,
    kXdigit = 1 << 7,
    kAlnum = kAlpha | kDigit,
};

struct CharClasses {
    unsigned short of[256];
    constexpr CharClasses() : of() {
        for (int c = 0; c < 256; c++) {
            unsigned short m = 0;
            bool lower = c >= 'a' && c <= 'z';
            bool upper = c >= 'A' && c <= 'Z';
            bool digit = c >= '0' && c <= '9';
            if (lower || upper)
                m |= kAlpha;
            if (lower)
                m |= kLower;
            if (upper)
                m |= kUpper;
            if (digit)
                m |= kDigit;
            if (c < 32 || c == 127)
                m |= kCntrl;
            if ((c >= 9 && c <= 13) || c == ' ')
                m |= kSpace;
            if (c > 32 && c < 127 && !lower && !upper && !digit)
                m |= kPunct;
            if (digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
                m |= kXdigit;
            of[c] = m;
        }
    }
};

constexpr CharClasses kClasses;

inline bool IsDigit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

// The character-set bits of class letter cl, either case; 0 for a letter that names no set.
static inline unsigned class_mask(int cl) {
    switch (cl | 0x20) {  // letters only: other characters never land on a class letter
    case 'a': return kAlpha;
    case 'c': return kCntrl;
    case 'd': return kDigit;
    case 'l': return kLower;
    case 'p': return kPunct;
    case 's': return kSpace;
    case 'u': return kUpper;
    case 'w': return kAlnum;
    case 'x': return kXdigit;
    default: return 0;
    }
}

// c is a subject character (0..255), cl the letter after '%'; an upper-case letter is the
// complement of its class, any other character stands for itself.
static inline int match_class(int c, int cl) {
    if ((cl | 0x20) == 'z')
        return (c == 0) == (cl == 'z');
    unsigned mask = class_mask(cl);
    if (mask == 0)
        return cl == c;
    if (cl >= 'a')  // a lower-case class letter ('Z' < 'a')
        return (kClasses.of[c] & mask) != 0;
    return (kClasses.of[c] & mask) == 0;
}

static int matchbracketclass(int c, const char* p, const char* ec) {
    int sig = 1;
    if (*(p + 1) == '^') {
        sig = 0;
        p++;
    }
    while (++p < ec) {
        if (*p == L_ESC) {
            p++;
            if (match_class(c, uchar(*p)))
                return sig;
        } else if ((*(p + 1) == '-') && (p + 2 < ec)) {
            p += 2;
            if (uchar(*(p - 2)) <= c && c <= uchar(*p))
                return sig;
        } else if (uchar(*p) == c) {
            return sig;
        }
    }
    return !sig;
}

static int singlematch(int c, const char* p, const char* ep) {
    switch (*p) {
    case '.': return 1;
    case L_ESC: return match_class(c, uchar(*(p + 1)));
    case '[': return matchbracketclass(c, p, ep - 1);
    default: return (uchar(*p) == c);
    }
}

static const char* match(MatchState* ms, const char* s, const char* p);

static const char* matchbalance(MatchState* ms, const char* s, const char* p) {
    if (*p == 0 || *(p + 1) == 0)
        luaL_error(ms->L, "unbalanced pattern");
    if (s >= ms->src_end || *s != *p)
        return nullptr;
    int b = *p;
    int e = *(p + 1);
    int cont = 1;
    while (++s < ms->src_end) {
        if (*s == e) {
            if (--cont == 0)
                return s + 1;
        } else if (*s == b) {
            cont++;
        }
    }
    return nullptr;  // the subject ends out of balance
}

// How many characters from s on the single item at p matches; a class such as %a+ tests its
// table bit in the loop instead of going through singlematch for every character.
static sint32 count_matches(MatchState* ms, const char* s, const char* p, const char* ep) {
    sint32 i = 0;
    sint32 avail = ms->src_end - s;
    if (*p == L_ESC) {
        int cl = uchar(*(p + 1));
        unsigned mask = class_mask(cl);
        if (mask != 0) {
            bool want = cl >= 'a';  // an upper-case letter is the complement
            while (i < avail && ((kClasses.of[uchar(s[i])] & mask) != 0) == want)
                i++;
            return i;
        }
    }
    while (i < avail && singlematch(uchar(*(s + i)), p, ep))
        i++;
    return i;
}

static const char* max_expand(MatchState* ms, const char* s, const char* p, const char* ep) {
    sint32 i = count_matches(ms, s, p, ep);
    while (i >= 0) {  // try the longest repetition first
        const char* res = match(ms, (s + i), ep + 1);
        if (res)
            return res;
        i--;
    }
    return nullptr;
}

static const char* min_expand(MatchState* ms, const char* s, const char* p, const char* ep) {
    for (;;) {
        const char* res = match(ms, s, ep + 1);
        if (res != nullptr)
            return res;
        else if (s < ms->src_end && singlematch(uchar(*s), p, ep))
            s++;
        else
            return nullptr;
    }
}

static const char* start_capture(MatchState* ms, const char* s, const char* p, int what) {
    const char* res;
    int level = ms->level;
    if (level >= MAX_CAPTURES)
        luaL_error(ms->L, "too many captures");
    ms->capture[level].init = s;
    ms->capture[level].len = what;
    ms->level = level + 1;
    if ((res = match(ms, s, p)) == nullptr)
        ms->level--;  // undo the capture
    return res;
}

static const char* end_capture(MatchState* ms, const char* s, const char* p) {
    int l = capture_to_close(ms);
    const char* res;
    ms->capture[l].len = s - ms->capture[l].init;
    if ((res = match(ms, s, p)) == nullptr)
        ms->capture[l].len = CAP_UNFINISHED;
    return res;
}

static const char* match_capture(MatchState* ms, const char* s, int l) {
    l = check_capture(ms, l);
    size_t len = (size_t)ms->capture[l].len;
    if ((size_t)(ms->src_end - s) >= len && std::memcmp(ms->capture[l].init, s, len) == 0)
        return s + len;
    return nullptr;
}

namespace {

// Holds one level of the matcher's recursion and gives it back however match leaves,
// a Lua error's unwinding included.
class MatchDepth {
public:
    explicit MatchDepth(MatchState* ms) : ms_(ms) {
        if (ms->matchdepth == 0)
            luaL_error(ms->L, "pattern too complex");
        ms->matchdepth--;
    }
    ~MatchDepth() { ms_->matchdepth++; }
    MatchDepth(const MatchDepth&) = delete;
    MatchDepth& operator=(const MatchDepth&) = delete;

private:
    MatchState* ms_;
};

}  // namespace

// Every attempt starts with no captures and the whole depth.
static void prepstate(MatchState* ms) {
    ms->level = 0;
    ms->matchdepth = MAXMATCHDEPTH;
}

static const char* match(MatchState* ms, const char* s, const char* p) {
    MatchDepth depth(ms);
init:  // loops stand in for tail calls
    switch (*p) {
    case '(':
        if (*(p + 1) == ')')  // position capture
            return start_capture(ms, s, p + 2, CAP_POSITION);
        return start_capture(ms, s, p + 1, CAP_UNFINISHED);
    case ')': return end_capture(ms, s, p + 1);
    case L_ESC:
        switch (*(p + 1)) {
        case 'b':  // balanced string
            s = matchbalance(ms, s, p + 2);
            if (s == nullptr)
                return nullptr;
            p += 4;
            goto init;
        case 'f': {  // frontier
            const char* ep;
            char previous;
            p += 2;
            if (*p != '[')
                luaL_error(ms->L, "missing `[' after `%%f' in pattern");
            ep = classend(ms, p);
            previous = (s == ms->src_init) ? '\0' : *(s - 1);
            if (matchbracketclass(uchar(previous), p, ep - 1) || !matchbracketclass(uchar(*s), p, ep - 1))
                return nullptr;
            p = ep;
            goto init;
        }
        default:
            if (IsDigit(uchar(*(p + 1)))) {  // back reference %1-%9
                s = match_capture(ms, s, uchar(*(p + 1)));
                if (s == nullptr)
                    return nullptr;
                p += 2;
                goto init;
            }
            goto dflt;
        }
    case '\0': return s;  // end of pattern
    case '$':
        if (*(p + 1) == '\0')
            return (s == ms->src_end) ? s : nullptr;
        goto dflt;
    default:
    dflt : {
        const char* ep = classend(ms, p);
        int m = s < ms->src_end && singlematch(uchar(*s), p, ep);
        switch (*ep) {
        case '?': {
            const char* res;
            if (m && ((res = match(ms, s + 1, ep + 1)) != nullptr))
                return res;
            p = ep + 1;
            goto init;
        }
        case '*': return max_expand(ms, s, p, ep);
        case '+': return (m ? max_expand(ms, s + 1, p, ep) : nullptr);
        case '-': return min_expand(ms, s, p, ep);
        default:
            if (!m)
                return nullptr;
            s++;
            p = ep;
            goto init;
        }
    }
    }
}

// Where the first item of p ends when every match must start with one character that item
// takes (a single item with no '*', '?' or '-' after it); null when a match may start anywhere.
// The scanning loops skip the starts that character rules out without entering match. Called
// where match would first look at p, so a malformed item fails at the same moment.
static const char* first_item_end(MatchState* ms, const char* p) {
    switch (*p) {
    case '(':
    case ')':
    case '\0': return nullptr;
    case '$':
        if (*(p + 1) == '\0')
            return nullptr;
        break;
    case L_ESC:
        if (*(p + 1) == 'b' || *(p + 1) == 'f' || IsDigit(uchar(*(p + 1))))
            return nullptr;
        break;
    default: break;
    }
    const char* ep = classend(ms, p);
    return (*ep == '*' || *ep == '?' || *ep == '-') ? nullptr : ep;
}

// False when a match cannot start at s (see first_item_end).
static inline bool may_start(MatchState* ms, const char* s, const char* p, const char* first) {
    if (first == nullptr)
        return true;
    if (s >= ms->src_end)
        return false;
    int c = uchar(*s);
    switch (*p) {  // singlematch, written out so the class test stays inline
    case '.': return true;
    case L_ESC: return match_class(c, uchar(*(p + 1)));
    case '[': return matchbracketclass(c, p, first - 1);
    default: return uchar(*p) == c;
    }
}

static const char* lmemfind(const char* s1, size_t l1, const char* s2, size_t l2) {
    if (l2 == 0)
        return s1;  // the empty string is everywhere
    if (l2 > l1)
        return nullptr;
    const char* init;
    l2--;  // the first character is found with memchr
    l1 = l1 - l2;
    while (l1 > 0 && (init = static_cast<const char*>(std::memchr(s1, *s2, l1))) != nullptr) {
        init++;
        if (std::memcmp(init, s2 + 1, l2) == 0)
            return init - 1;
        l1 -= (size_t)(init - s1);
        s1 = init;
    }
    return nullptr;
}

static void push_onecapture(MatchState* ms, int i) {
    sint32 l = ms->capture[i].len;
    if (l == CAP_UNFINISHED)
        luaL_error(ms->L, "unfinished capture");
    if (l == CAP_POSITION)
        lua_pushnumber(ms->L, (lua_Number)(ms->capture[i].init - ms->src_init + 1));
    else
        luaLF_pushlstring(ms->L, ms->capture[i].init, (size_t)l);
}

static int push_captures(MatchState* ms, const char* s, const char* e) {
    if (ms->level == 0 && s) {  // no explicit captures: the whole match
        luaLF_pushlstring(ms->L, s, (size_t)(e - s));
        return 1;
    }
    luaL_checkstack(ms->L, ms->level, "too many captures");
    for (int i = 0; i < ms->level; i++)
        push_onecapture(ms, i);
    return ms->level;
}

static int str_find(lua_State* L) {
    size_t l1, l2;
    const char* s = luaL_checklstring(L, 1, &l1);
    const char* p = luaL_checklstring(L, 2, &l2);
    sint32 init = posrelat(luaL_optlong(L, 3, 1), l1) - 1;
    if (init < 0)
        init = 0;  // a start before the string searches from its beginning
    else if ((size_t)init > l1)
        init = (sint32)l1;                                              // one past the end finds only an empty match
    if (lua_toboolean(L, 4) || std::strpbrk(p, SPECIALS) == nullptr) {  // plain search
        const char* s2 = lmemfind(s + init, l1 - (size_t)init, p, l2);
        if (s2) {
            lua_pushnumber(L, (lua_Number)(s2 - s + 1));
            lua_pushnumber(L, (lua_Number)(s2 - s + (sint32)l2));
            return 2;
        }
    } else {
        MatchState ms;
        int anchor = (*p == '^') ? (p++, 1) : 0;
        const char* s1 = s + init;
        ms.L = L;
        ms.src_init = s;
        ms.src_end = s + l1;
        const char* first = first_item_end(&ms, p);
        do {
            const char* res;
            if (!may_start(&ms, s1, p, first))
                continue;
            prepstate(&ms);
            if ((res = match(&ms, s1, p)) != nullptr) {
                lua_pushnumber(L, (lua_Number)(s1 - s + 1));
                lua_pushnumber(L, (lua_Number)(res - s));
                return push_captures(&ms, nullptr, nullptr) + 2;
            }
        } while (s1++ < ms.src_end && !anchor);
    }
    lua_pushnil(L);
    return 1;
}

static int gfind_aux(lua_State* L) {
    MatchState ms;
    size_t ls;
    const char* s;
    const char* p;
    lua_Number start;
    // The subject, the pattern and where to go on, read straight from the iterator's upvalues.
    TObject* up = clvalue(L->base - 1)->c.upvalue;
    bool plain = ttisstring(&up[0]) && ttisstring(&up[1]) && ttisnumber(&up[2]);
    if (plain) [[likely]] {
        s = svalue(&up[0]);
        ls = tsvalue(&up[0])->tsv.len;
        p = svalue(&up[1]);
        start = nvalue(&up[2]);
    } else {
        s = lua_tolstring(L, lua_upvalueindex(1), &ls);
        p = lua_tostring(L, lua_upvalueindex(2));
        start = lua_tonumber(L, lua_upvalueindex(3));
    }
    ms.L = L;
    ms.src_init = s;
    ms.src_end = s + ls;
    const char* src = s + (size_t)start;
    const char* first = src <= ms.src_end ? first_item_end(&ms, p) : nullptr;
    for (; src <= ms.src_end; src++) {
        const char* e;
        if (!may_start(&ms, src, p, first))
            continue;
        prepstate(&ms);
        if ((e = match(&ms, src, p)) != nullptr) {
            sint32 newstart = e - s;
            if (e == src)
                newstart++;  // an empty match moves on by one
            if (plain) {
                setnvalue(&up[2], (lua_Number)newstart);
            } else {
                lua_pushnumber(L, (lua_Number)newstart);
                lua_replace(L, lua_upvalueindex(3));
            }
            return push_captures(&ms, src, e);
        }
    }
    return 0;
}

static int gfind(lua_State* L) {
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    lua_settop(L, 2);
    lua_pushnumber(L, 0);
    lua_pushcclosure(L, gfind_aux, 3);
    return 1;
}

static bool IsNarrow(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    return t == LUA_TSTRING || t == LUA_TNUMBER;
}

static void add_s(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
    lua_State* L = ms->L;
    if (IsNarrow(L, 3)) {
        const char* news = lua_tostring(L, 3);
        size_t l = lua_strlen(L, 3);
        for (size_t i = 0; i < l; i++) {
            if (news[i] != L_ESC) {
                luaL_putchar(b, news[i]);
            } else {
                i++;  // skip the escape
                if (!IsDigit(uchar(news[i]))) {
                    luaL_putchar(b, news[i]);
                } else {
                    int level = check_capture(ms, uchar(news[i]));
                    push_onecapture(ms, level);
                    luaL_addvalue(b);
                }
            }
        }
    } else {  // a function
        lua_pushvalue(L, 3);
        int n = push_captures(ms, s, e);
        lua_call(L, n, 1);
        if (IsNarrow(L, -1))
            luaL_addvalue(b);
        else
            lua_pop(L, 1);  // not a narrow string: adds nothing for this match
    }
}

static int str_gsub(lua_State* L) {
    size_t srcl;
    const char* src = luaL_checklstring(L, 1, &srcl);
    const char* p = luaL_checkstring(L, 2);
    int max_s = luaL_optint(L, 4, (int)(srcl + 1));
    int anchor = (*p == '^') ? (p++, 1) : 0;
    int n = 0;
    MatchState ms;
    luaL_Buffer b;
    luaL_argcheck(L, lua_gettop(L) >= 3 && (IsNarrow(L, 3) || lua_isfunction(L, 3)), 3, "string or function expected");
    luaL_buffinit(L, &b);
    ms.L = L;
    ms.src_init = src;
    ms.src_end = src + srcl;
    const char* first = n < max_s ? first_item_end(&ms, p) : nullptr;
    while (n < max_s) {
        const char* e = nullptr;
        if (may_start(&ms, src, p, first)) {
            prepstate(&ms);
            e = match(&ms, src, p);
        }
        if (e) {
            n++;
            add_s(&ms, &b, src, e);
        }
        if (e && e > src)
            src = e;  // skip the match
        else if (src < ms.src_end)
            luaL_putchar(&b, *src++);
        else
            break;
        if (anchor)
            break;
    }
    luaL_addlstring(&b, src, (size_t)(ms.src_end - src));
    luaL_pushresult(&b);
    lua_pushnumber(L, (lua_Number)n);
    return 2;
}

static const luaL_reg strlib[] = {
    {"len", str_len}, {"sub", str_sub},   {"lower", str_lower},   {"upper", str_upper}, {"char", str_char},
    {"rep", str_rep}, {"byte", str_byte}, {"format", str_format}, {"dump", str_dump},   {"find", str_find},
    {"gfind", gfind}, {"gsub", str_gsub}, {"lualex", str_lualex}, {nullptr, nullptr},
};

int luaopen_string(lua_State* L) {
    luaL_openlib(L, LUA_STRLIBNAME, strlib, 0);
    // Every string indexes the library: s:upper(), ("%d"):format(5).
    lua_getglobal(L, LUA_STRLIBNAME);
    lua_settypemetatable(L, LUA_TSTRING);
    luaopen_pack(L);
    return 1;
}
