// Helpers of the native interface shared with other modules.
#pragma once
#include "engine/script/lobject.h"

void luaA_pushobject(lua_State* L, const TObject* o);
