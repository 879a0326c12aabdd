// The leading part of a marked-up text that shows a given number of characters: tags do not
// count and are never cut, a UTF-8 character counts once and is never cut, and an escaped
// character ("\<") counts as the one character it shows.
#pragma once
#include "engine/core/string.h"

TString MarkupPrefix(const TString& text, int visible);
