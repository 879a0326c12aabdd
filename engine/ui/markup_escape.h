// Puts text of the player's own (a name) into marked-up text so that it shows as typed: a "<"
// cannot open a tag and a backslash cannot hide the next character.
#pragma once
#include "engine/core/string.h"

TString EscapeMarkup(const TString& text);
