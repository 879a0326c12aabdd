// Functions of the string library that live in files of their own.
#pragma once
#include "engine/script/lua.h"

int str_format(lua_State* L);  // string.format with %B, %Q and %b
int str_lualex(lua_State* L);  // string.lualex
