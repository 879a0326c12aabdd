// Loading and dumping of precompiled chunks.
#pragma once
#include "engine/script/lobject.h"
#include "engine/script/lzio.h"

// Loads a precompiled chunk whose first byte (27) is still in the stream.
Proto* luaU_undump(lua_State* L, ZIO* z, Mbuffer* buff);
// Writes the header and the function through the writer.
int luaU_dump(lua_State* L, const Proto* f, lua_Chunkwriter w, void* data);

#define LUAC_VERSION 0x50
#define TEST_NUMBER ((lua_Number)3.14159265358979323846E7)
