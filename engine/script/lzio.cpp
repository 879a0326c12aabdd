// Buffered input streams over a chunk reader, and the growable scratch buffer.
#include "engine/script/lzio.h"
#include <cstring>
#include "engine/script/lmem.h"
#include "engine/script/lstate.h"

int luaZ_fill(ZIO* z) {
    // zgetc has already counted n below zero; keep it at zero so every later read comes back here
    z->n = 0;
    if (z->ended)
        return EOZ;
    size_t size;
    const char* buff = z->reader(z->L, z->data, &size);
    if (buff == NULL || size == 0) {
        z->ended = 1;
        return EOZ;
    }
    z->n = size - 1;
    z->p = buff;
    return char2int(*(z->p++));
}

int luaZ_lookahead(ZIO* z) {
    if (z->n == 0) {
        int c = luaZ_fill(z);
        if (c == EOZ)
            return c;
        z->n++;
        z->p--;
    }
    return char2int(*z->p);
}

void luaZ_init(ZIO* z, lua_Chunkreader reader, void* data, const char* name, lua_State* L) {
    z->reader = reader;
    z->data = data;
    z->name = name;
    z->n = 0;
    z->p = NULL;
    z->wide = 0;
    z->pending = EOZ - 1;
    z->ended = 0;
    z->L = L;
}

size_t luaZ_read(ZIO* z, void* b, size_t n) {
    while (n) {
        if (luaZ_lookahead(z) == EOZ)
            return n;                       // return number of missing bytes
        size_t m = (n <= z->n) ? n : z->n;  // min. between n and z->n
        memcpy(b, z->p, m);
        z->n -= m;
        z->p += m;
        b = static_cast<char*>(b) + m;
        n -= m;
    }
    return 0;
}

int luaZ_getchar(ZIO* z) {
    if (z->pending != EOZ - 1) {
        int p = z->pending;
        z->pending = EOZ - 1;
        return p;
    }
    int c = zgetc(z);
    if (!z->wide || c == EOZ)
        return c;
    int hi = zgetc(z);
    if (hi == EOZ)
        return EOZ;  // a missing second byte ends the stream
    return c | (hi << 8);
}

namespace {
// Marks allocations as scratch-buffer growth for as long as it lives.
struct ScratchFlag {
    explicit ScratchFlag(lua_State* l) : L(l), saved(l->allocflag) { L->allocflag = 1; }
    ~ScratchFlag() { L->allocflag = saved; }
    lua_State* L;
    int saved;
};
}  // namespace

char* luaZ_openspace(lua_State* L, Mbuffer* buff, size_t n) {
    if (n > buff->size) {
        if (n < LUA_MINBUFFER)
            n = LUA_MINBUFFER;
        ScratchFlag flag(L);
        luaZ_resizebuffer(L, buff, n);
    }
    return buff->buffer;
}
