// Value slots and the layouts of every collectable object of the interpreter.
#pragma once
#include <cstdarg>
#include "engine/script/llimits.h"

#define LUA_TPROTO 10
#define LUA_TUPVAL 11

union GCObject;

// Header shared by every collectable object.
#define CommonHeader \
    GCObject* next;  \
    lu_byte tt;      \
    lu_byte marked

struct GCheader {
    CommonHeader;
};

union Value {
    GCObject* gc;
    void* p;
    lua_Number n;
    int b;
};

struct TObject {
    int tt;
    Value value;
};

typedef TObject* StkId;

#define ttisnil(o) ((o)->tt == LUA_TNIL)
#define ttisnumber(o) ((o)->tt == LUA_TNUMBER)
#define ttisstring(o) ((o)->tt == LUA_TSTRING)
#define ttiswstring(o) ((o)->tt == LUA_TWSTRING)
#define ttistable(o) ((o)->tt == LUA_TTABLE)
#define ttisfunction(o) ((o)->tt == LUA_TFUNCTION)
#define ttisboolean(o) ((o)->tt == LUA_TBOOLEAN)
#define ttisuserdata(o) ((o)->tt == LUA_TUSERDATA)
#define ttisthread(o) ((o)->tt == LUA_TTHREAD)
#define ttislightuserdata(o) ((o)->tt == LUA_TLIGHTUSERDATA)

#define ttype(o) ((o)->tt)
#define gcvalue(o) ((o)->value.gc)
#define pvalue(o) ((o)->value.p)
#define nvalue(o) ((o)->value.n)
#define tsvalue(o) (&(o)->value.gc->ts)
#define uvalue(o) (&(o)->value.gc->u)
#define clvalue(o) (&(o)->value.gc->cl)
#define hvalue(o) (&(o)->value.gc->h)
#define bvalue(o) ((o)->value.b)
#define thvalue(o) (&(o)->value.gc->th)

#define l_isfalse(o) (ttisnil(o) || (ttisboolean(o) && bvalue(o) == 0))

#define setnvalue(obj, x)      \
    {                          \
        TObject* i_o = (obj);  \
        i_o->tt = LUA_TNUMBER; \
        i_o->value.n = (x);    \
    }
#define chgnvalue(obj, x) ((obj)->value.n = (x))
#define setpvalue(obj, x)             \
    {                                 \
        TObject* i_o = (obj);         \
        i_o->tt = LUA_TLIGHTUSERDATA; \
        i_o->value.p = (x);           \
    }
#define setbvalue(obj, x)       \
    {                           \
        TObject* i_o = (obj);   \
        i_o->tt = LUA_TBOOLEAN; \
        i_o->value.b = (x);     \
    }
#define setgcovalue(obj, x, t)                          \
    {                                                   \
        GCObject* i_x = reinterpret_cast<GCObject*>(x); \
        TObject* i_o = (obj);                           \
        i_o->tt = (t);                                  \
        i_o->value.gc = i_x;                            \
    }
#define setsvalue(obj, x) setgcovalue(obj, x, LUA_TSTRING)
#define setwsvalue(obj, x) setgcovalue(obj, x, LUA_TWSTRING)
#define setanysvalue(obj, x) setgcovalue(obj, x, (x)->tsv.tt)
#define setuvalue(obj, x) setgcovalue(obj, x, LUA_TUSERDATA)
#define setthvalue(obj, x) setgcovalue(obj, x, LUA_TTHREAD)
#define setclvalue(obj, x) setgcovalue(obj, x, LUA_TFUNCTION)
#define sethvalue(obj, x) setgcovalue(obj, x, LUA_TTABLE)
#define setnilvalue(obj) ((obj)->tt = LUA_TNIL)
#define setobj(obj1, obj2)          \
    {                               \
        const TObject* o2 = (obj2); \
        TObject* o1 = (obj1);       \
        o1->tt = o2->tt;            \
        o1->value = o2->value;      \
    }

#define setobjs2s setobj
#define setobj2s setobj
#define setsvalue2s setsvalue
#define setobjt2t setobj
#define setobj2t setobj
#define setobj2n setobj
#define setsvalue2n setsvalue

#define setttype(obj, t) ((obj)->tt = (t))
#define iscollectable(o) (ttype(o) >= LUA_TSTRING)

// Narrow strings (tag 4) and wide strings (tag 9) share this header; the content follows it with
// one zero terminator (a byte, or a 16-bit unit for wide strings). len counts bytes or units.
struct TStringHeader {
    CommonHeader;
    lu_byte reserved;
    lu_hash hash;
    size_t len;
};
union TString {
    TStringHeader tsv;
    double dummyAlign;
    void* dummyAlign2;
};

#define getstr(ts) reinterpret_cast<const char*>((ts) + 1)
#define getwstr(ts) reinterpret_cast<const lua_WChar*>((ts) + 1)
#define svalue(o) getstr(tsvalue(o))
#define wsvalue(o) getwstr(tsvalue(o))
#define sizestring(l) (sizeof(TString) + (l) + 1)
#define sizewstring(l) (sizeof(TString) + ((l) + 1) * sizeof(lua_WChar))

struct Table;

// Full userdata; the payload follows. Bit 0 of len set marks a boxed pointer.
struct UdataHeader {
    CommonHeader;
    Table* metatable;
    size_t len;
};
union Udata {
    UdataHeader uv;
    double dummyAlign;
    void* dummyAlign2;
};
#define UD_BOXED 1u
#define sizeudata(u) (sizeof(Udata) + (((u)->uv.len & UD_BOXED) ? sizeof(void*) : (u)->uv.len))

struct LocVar {
    TString* varname;
    int startpc;  // first point where variable is active
    int endpc;    // first point where variable is dead
};

// Function prototypes.
struct Proto {
    CommonHeader;
    TObject* k;  // constants used by the function
    Instruction* code;
    Proto** p;      // functions defined inside the function
    int* lineinfo;  // map from opcodes to source lines
    LocVar* locvars;
    TString** upvalues;  // upvalue names
    TString* source;
    int sizeupvalues;
    int sizek;
    int sizecode;
    int sizelineinfo;
    int sizep;
    int sizelocvars;
    int lineDefined;
    GCObject* gclist;
    lu_byte nups;
    lu_byte numparams;
    lu_byte is_vararg;
    lu_byte maxstacksize;
};

struct UpVal {
    CommonHeader;
    TObject* v;     // points to stack or to its own value
    TObject value;  // the value (when closed)
};

#define ClosureHeader  \
    CommonHeader;      \
    lu_byte isC;       \
    lu_byte nupvalues; \
    GCObject* gclist

struct CClosure {
    ClosureHeader;
    lua_CFunction f;
    TObject upvalue[1];
};

struct LClosure {
    ClosureHeader;
    Proto* p;
    TObject g;  // global table
    UpVal* upvals[1];
};

union Closure {
    CClosure c;
    LClosure l;
};

#define iscfunction(o) (ttype(o) == LUA_TFUNCTION && clvalue(o)->c.isC)
#define isLfunction(o) (ttype(o) == LUA_TFUNCTION && !clvalue(o)->c.isC)

struct Node {
    TObject i_key;
    TObject i_val;
    Node* next;  // for chaining
};

struct Table {
    CommonHeader;
    lu_byte flags;      // 1 << p means tagmethod(p) is not present
    lu_byte lsizenode;  // log2 of size of `node' array
    lu_byte inarray;    // array slots made in the table's own block (after it)
    lu_byte innode;     // 1 + log2 of the nodes made in the table's own block; 0: none
    Table* metatable;
    TObject* array;
    Node* node;
    Node* firstfree;  // this position is free; all positions after it are full
    GCObject* gclist;
    int sizearray;
};

#define lmod(s, size) ((s) & ((size)-1))
#define twoto(x) (1 << (x))
#define sizenode(t) (twoto((t)->lsizenode))

extern const TObject luaO_nilobject;

int luaO_log2(unsigned int x);
int luaO_int2fb(unsigned int x);
#define fb2int(x) (((x)&7) << ((x) >> 3))

int luaO_rawequalObj(const TObject* t1, const TObject* t2);
// The value of a hexadecimal digit, or -1 for any other character.
int luaO_hexvalue(int c);
int luaO_str2d(const char* s, lua_Number* result);
int luaO_wstr2d(const lua_WChar* s, lua_Number* result);

const char* luaO_pushvfstring(lua_State* L, const char* fmt, va_list argp);
const char* luaO_pushfstring(lua_State* L, const char* fmt, ...);
void luaO_chunkid(char* out, const char* source, int len);
