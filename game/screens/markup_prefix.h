// The leading part of a marked-up text that holds a number of visible characters.
#pragma once
#include "engine/core/string.h"

// seam: filled by sc1-menu
inline TString MarkupPrefix(const TString& text, int) { return text; }
