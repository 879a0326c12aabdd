// Loading a script by an ordinary path or from standard input, not through the engine's files:
// what the command-line script tools read.
#pragma once
#include "engine/script/lua.h"

// Loads the file as a chunk named chunkName, or "@path" when none is given; pushes the function,
// or the message "cannot read PATH: reason" with LUA_ERRFILE.
int LoadChunkFromPath(lua_State* L, const char* path, const char* chunkName = nullptr);
// Loads standard input as the chunk "=stdin".
int LoadChunkFromStdin(lua_State* L);
