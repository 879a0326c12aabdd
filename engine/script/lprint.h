// Lists a prototype's instructions as text, for code-generation checks and debugging.
#pragma once
#include <string>
#include "engine/script/lobject.h"

// One line per instruction: "NAME A B C", "NAME A Bx" or "NAME A sBx".
std::string luaP_listcode(const Proto* f);
