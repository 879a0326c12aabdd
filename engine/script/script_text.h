// Conversion of wide-string units to UTF-8 for output.
#pragma once
#include "engine/script/lua.h"

#include <cstddef>
#include <string>

// Appends the UTF-16 units as UTF-8; an unpaired surrogate becomes U+FFFD.
void AppendUtf8(std::string& out, const lua_WChar* units, size_t count);
