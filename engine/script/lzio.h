// Buffered input streams over a chunk reader, and the growable scratch buffer.
#pragma once
#include "engine/script/lobject.h"

#define EOZ (-1)  // end of stream

struct Zio {
    size_t n;       // bytes still unread
    const char* p;  // current position in buffer
    lua_Chunkreader reader;
    void* data;  // additional data
    const char* name;
    int wide;     // 1 when the text is read as 16-bit units
    int pending;  // a byte given back to luaZ_getchar, or EOZ - 1 when none
    int ended;    // the reader has reported the end; it is not asked again
    lua_State* L;
};
typedef Zio ZIO;

#define char2int(c) cast(int, cast(unsigned char, (c)))
#define zgetc(z) (((z)->n--) > 0 ? char2int(*(z)->p++) : luaZ_fill(z))
#define zname(z) ((z)->name)

void luaZ_init(ZIO* z, lua_Chunkreader reader, void* data, const char* name, lua_State* L);
size_t luaZ_read(ZIO* z, void* b, size_t n);  // read next n bytes; returns bytes missing
int luaZ_lookahead(ZIO* z);
int luaZ_fill(ZIO* z);
// Reads one character: a byte, or a 16-bit little-endian unit in wide text; EOZ at the end.
int luaZ_getchar(ZIO* z);

struct Mbuffer {
    char* buffer;
    size_t size;
};

#define luaZ_initbuffer(L, buff) ((buff)->buffer = NULL, (buff)->size = 0)
#define luaZ_sizebuffer(buff) ((buff)->size)
#define luaZ_buffer(buff) ((buff)->buffer)
#define luaZ_resizebuffer(L, buff, sz) \
    ((buff)->buffer = static_cast<char*>(luaM_realloc(L, (buff)->buffer, (buff)->size, sz)), (buff)->size = sz)
#define luaZ_freebuffer(L, buff) luaZ_resizebuffer(L, buff, 0)

char* luaZ_openspace(lua_State* L, Mbuffer* buff, size_t n);
