// Text handed to a script as a Lua string literal.
#pragma once
#include "engine/core/string.h"

#include <string>

// A Lua single-quoted literal of the bytes: every byte below 32 or above 126, "'" and "\"
// written as a decimal escape, so any text reaches the script unchanged and runs no code.
std::string LuaQuoted(const TString& text);
